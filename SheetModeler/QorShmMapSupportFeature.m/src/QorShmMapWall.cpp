// Wall flattening, and the services' dispatch to the per-feature classes.
#include "QorShmMapServices.h"
#include "QorShmMapSupport.h"

#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"

#include "Kernbase/QorDictionary.h"

using namespace QorShmMapSupport;

// --- Services ---

QOR_IMPLEMENT_CLASS(QorShmMapServices, QorExtensionAdapter, QorKindDataExtension, "QorNull", "SheetModeler")

QorShmMapServices::QorShmMapServices() = default;
QorShmMapServices::~QorShmMapServices() = default;

// The services are an extension, so the feature to flatten is the object they extend; the
// per-feature classes receive it as an argument.
QorISpecObject_var QorShmMapServices::Self() const { return QorISpecObject_var(GetImpl()); }

// A new QorShmMapWall serves each call, so nothing carries over from one wall to the next. Each
// output body is followed by its journal, and iJ1 belongs to oUMFolded.
int QorShmMapServices::FlatWall(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn,
                                QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var& oUMFolded,
                                QorTpkJournalList* iJ1, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                                QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                                QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo)
{
  QorShmMapWall wall;
  return wall.FlatWall(iContainer, Self(), iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iJ1, oUMFlat, iJ2,
                       oFlat, iJ3, oFourth, iJ4, oListTransfo);
}

// The bodies, journals and list are dropped and only the feature is passed on, so the outputs stay
// as the caller gave them. UnFlatBend and UnFlatFlange forward in the same way.
int QorShmMapServices::UnFlatWall(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&,
                                  QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                                  QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorIShmMapListTransfo_var&)
{
  return QorShmMapWall().UnFlatWall(Self());
}

// The layout differs from FlatWall: four output bodies come first, then four journals. The
// numbering is also shifted by one, since oFirst takes the first place: iJ2 goes with oUMFolded
// here, where FlatWall uses iJ1. Swapping two journals would still compile.
int QorShmMapServices::FlatRolledWall(QorIContainer_var& iContainer, const QorBody_var& iFolded,
                                      const QorBody_var& iUMFoldedIn, const QorBody_var& iUMFlatIn,
                                      const QorBody_var& iFlatIn, QorBody_var& oFirst, QorBody_var& oUMFolded,
                                      QorBody_var& oUMFlat, QorBody_var& oFlat, QorTpkJournalList* iJ1,
                                      QorTpkJournalList* iJ2, QorTpkJournalList* iJ3, QorTpkJournalList* iJ4,
                                      QorIShmMapListTransfo_var& oListTransfo)
{
  QorShmMapRolledWall rolled;
  return rolled.FlatRolledWall(iContainer, Self(), iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oFirst, oUMFolded,
                               oUMFlat, oFlat, iJ1, iJ2, iJ3, iJ4, oListTransfo);
}

// Same layout as FlatWall, with the two wall bodies inserted between the inputs and the outputs.
int QorShmMapServices::FlatBend(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn,
                                QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var iNegShapeWall1,
                                QorBody_var iNegShapeWall2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1,
                                QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                                QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                                QorIShmMapListTransfo_var& oListTransfo)
{
  QorShmMapBend bend;
  return bend.FlatBend(iContainer, Self(), iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, iNegShapeWall1, iNegShapeWall2,
                       oUMFolded, iJ1, oUMFlat, iJ2, oFlat, iJ3, oFourth, iJ4, oListTransfo);
}

int QorShmMapServices::UnFlatBend(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var,
                                  QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                                  QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorIShmMapListTransfo_var&)
{
  return QorShmMapBend().UnFlatBend(Self());
}

// The two thicknesses are handed on unchanged, in the same order.
int QorShmMapServices::FlatFlange(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn,
                                  QorBody_var iUMFlatIn, QorBody_var iFlatIn, double iThickness1, double iThickness2,
                                  QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var& oUMFlat,
                                  QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3,
                                  QorBody_var& oFourth, QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo)
{
  QorShmMapFlange flange;
  return flange.FlatFlange(iContainer, Self(), iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, iThickness1, iThickness2,
                           oUMFolded, iJ1, oUMFlat, iJ2, oFlat, iJ3, oFourth, iJ4, oListTransfo);
}

int QorShmMapServices::UnFlatFlange(QorBody_var, QorBody_var, QorBody_var, QorBody_var, double, double, QorBody_var&,
                                    QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                                    QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorIShmMapListTransfo_var&)
{
  return QorShmMapFlange().UnFlatFlange(Self());
}

// This and the five methods that follow do no work: they return 0 and leave their output bodies
// and journals untouched.
int QorShmMapServices::FlatPFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                               QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                               QorTpkJournalList*)
{
  return 0;
}

int QorShmMapServices::UnFlatPFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                                 QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                                 QorTpkJournalList*)
{
  return 0;
}

// The NFF pair takes three output bodies with their journals, where PFF and CF take four.
int QorShmMapServices::FlatNFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                               QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*)
{
  return 0;
}

int QorShmMapServices::UnFlatNFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                                 QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*)
{
  return 0;
}

int QorShmMapServices::FlatCF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                              QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                              QorTpkJournalList*)
{
  return 0;
}

int QorShmMapServices::UnFlatCF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                                QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                                QorTpkJournalList*)
{
  return 0;
}

// --- Wall ---

QorShmMapWall::~QorShmMapWall() = default;

// Nothing is undone for a wall; the 0 goes straight back through QorShmMapServices::UnFlatWall.
int QorShmMapWall::UnFlatWall(const QorISpecObject_var&) { return 0; }

// The reference wall is the feature held by the first node of root 1 in the map graph. FlatWall
// gives this wall alone an identity transformation and a place in the flat bodies.
bool QorShmMapWall::IsReference(const QorISpecObject_var& iWall)
{
  QorIShmMapRequirements_var req(iWall);
  QorShmGraph graph;
  if (req) req->GetMapGraph(&graph);
  QorShmGraphRoot* root = nullptr;
  QorShmGraphNode* first = nullptr;
  QorISpecObject_var feature;
  // The order of the tests matters: each call fills the pointer that the next one uses, and a
  // failure at any step gives false. The last test compares object identity, so another wall with
  // the same geometry is not the reference.
  return graph.GetRoot(1, root) && root->GetFirstNode(first) && first && first->GetNodeFeature(feature) && feature &&
         feature.Ptr() == iWall.Ptr();
}

// The bodies are filled in a chain: iFolded goes into oUMFolded, the reference wall's domains are
// taken from there into oUMFlat, and from there into oFlat. Each body must therefore be completed
// before the next step reads it. The first journal and the fourth body with its journal are not
// used.
int QorShmMapWall::FlatWall(QorIContainer_var& iContainer, const QorISpecObject_var& iWall, QorBody_var iFolded,
                            QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var& oUMFolded,
                            QorTpkJournalList*, QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                            QorTpkJournalList* iJ3, QorBody_var&, QorTpkJournalList*,
                            QorIShmMapListTransfo_var& oListTransfo)
{
  // A wall without requirements is still added to the folded body; it just cannot be the
  // reference.
  QorIShmMapRequirements_var req(iWall);
  if (!iFolded || !iFolded->GetGeoFactory()) return 0;
  QorGeoFactory* factory = iFolded->GetGeoFactory();
  if (!oUMFolded) oUMFolded = factory->CreateBody();
  if (iUMFoldedIn) QorShmMapTools::AddDomains(iContainer, iUMFoldedIn, oUMFolded, QorISpecObject_var(), nullptr);
  // Counted after the earlier domains and before the wall's own, so that only the latter decide
  // the result: with 3 earlier domains and 1 from the wall, own is 4 - 3 = 1; if the wall adds
  // none, it is 3 - 3 = 0.
  const int before = oUMFolded->GetNumberOfDomains();
  QorShmMapTools::AddDomains(iContainer, iFolded, oUMFolded, iWall, nullptr);
  // A wall that brings no domain makes no flat pattern.
  const int own = oUMFolded->GetNumberOfDomains() - before;
  // Must precede the call to Marked below, which reads the wall's domains back from this body.
  oUMFolded->Complete();

  const bool reference = req && IsReference(iWall);
  if (reference && oListTransfo) {
    // Nine coefficients of an identity rotation, then a zero translation: the reference wall lies
    // in the same place folded and flat, and RigidMove gives no displacement from either view.
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    oListTransfo->AddTransfoRig(iContainer, iWall, identity);
  }

  if (!oUMFlat) oUMFlat = factory->CreateBody();
  if (iUMFlatIn) QorShmMapTools::AddDomains(iContainer, iUMFlatIn, oUMFlat, QorISpecObject_var(), nullptr);
  // For any other wall, oUMFlat receives just the earlier domains, and the method can still return
  // 1.
  if (reference) {
    // This body hides the domain count of the same name, which is read again at the final return.
    // The mark is kept (1) and the domains are added under iWall, which lets the flattened part
    // below find them in oUMFlat by feature.
    QorBody_var own = Marked(iContainer, factory, iWall, oUMFolded, 1);
    QorShmMapTools::AddDomains(iContainer, own, oUMFlat, iWall, nullptr);
    // The faces are read from the temporary body, so they must be reported before it is removed.
    KeepFaces(own, iJ2);
    Remove(factory, own, 0);
  }
  oUMFlat->Complete();

  // The flattened part, when it is made (oFlat given).
  if (oFlat) {
    if (iFlatIn) QorShmMapTools::AddDomains(iContainer, iFlatIn, oFlat, QorISpecObject_var(), nullptr);
    if (reference) {
      // Taken from oUMFlat, not from the folded body, this time with iKeepMark 0 and a null
      // feature in the call that adds the domains to oFlat.
      QorBody_var temporary = Marked(iContainer, factory, iWall, oUMFlat, 0);
      QorShmMapTools::AddDomains(iContainer, temporary, oFlat, QorISpecObject_var(), nullptr);
      KeepFaces(temporary, iJ3);
      Remove(factory, temporary, 0);
    }
    oFlat->Complete();
  }
  // The result depends only on the folded side: a wall that brought a domain gives 1 whether or
  // not it is the reference, and even if oFlat was null.
  return own > 0 ? 1 : 0;
}
