// The automatic bends: one generated bend for each pair of touching walls that meet at an angle, kept
// across updates, made when missing, removed when no longer wanted. The walls must touch as a tree.
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmComponent.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmRecognition.h"

#include "Kernbase/QorDictionary.h"
#include "QorMathematics/QorMathVector.h"


// Each pass works by elimination. Build lists the bends left by the pass before, strikes off those
// that still join an angled pair of touching walls, creates a bend for each angled pair that has
// none, and removes whatever is left on the list.
class QorShfBendGenerator : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfBendGenerator)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfBendGenerator, QorMfShapeFeature, QorKindDataExtension, "BendGenerator", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfBendGenerator)

namespace {
bool Same(const QorISpecObject_var& iA, const QorISpecObject_var& iB) { return iA && iB && iA->IsEqual(iB); }

// A wall that offers no prism keeps the default (1, 0, 0), so two such walls compare as parallel
// and get no bend between them.
QorMathVector Direction(const QorISpecObject_var& iWall)
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iWall));
  double d[3] = {1, 0, 0};
  if (prism) prism->GetDirection(d);
  return QorMathVector(d);
}

// Side 1 gives the first wall and any other value the second. A null bend gives a null wall, which
// Same never matches, so an earlier result that is not a bend is never found and ends among the
// stale ones.
QorISpecObject_var WallOf(const QorIBend_var& iBend, int iSide)
{
  QorISpecObject_var wall;
  if (iBend) iSide == 1 ? iBend->GetWall1(wall) : iBend->GetWall2(wall);
  return wall;
}
}  // namespace

int QorShfBendGenerator::Build()
{
  const QorISpecObject_var self(GetImpl());
  QorShfFlatProtected(
      self, __FILE__,
      [&](QorShfBuildContext& c) {
        const QorISpecObject_var father = QorShmFather(self);
        QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(self)));
        QorListValQorISpecObject_var nearestFirst;
        if (parameters && father) parameters->GetPreviousWalls(father, nearestFirst);
        QorListValQorISpecObject_var walls;
        // Positions count from 1, so walking down from Size() reverses the list: walls received as
        // A, B, C reach CreateGraph as C, B, A.
        for (int i = nearestFirst.Size(); i >= 1; --i) walls.Append(nearestFirst[i]);
        // The part before the feature, every wall its own marked domain.
        QorISpecObject_var inputResult;
        if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(self)})
          component->GetResultIN(QorShmViewUnmergedFolded, inputResult);
        QorBody_var input = QorShfPiecesBody(QorShfPiecesOf(inputResult));
        // With no body from the component, the father's own unmerged folded result is used. If
        // that gives none either, the creator receives a null input.
        if (!input) {
          QorIShmShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(father));
          if (shape) input = QorShfPiecesBody(QorShfPiecesOf(shape->GetResultIN(QorShmViewUnmergedFolded)));
        }
        QorShmBendCreator creator(QorGeoFactory_var(c.factory), c.container, input);
        creator.CreateGraph(walls);
        // Tested before any bend is created or removed, so a failure here leaves the feature's
        // result list as the last pass left it.
        if (!creator.IsBasicAutoBend()) QOR_SHF_UPDATE_FAIL("Build of Feature Autobend : the input is not a tree");

        QorIShmGenerativeFeature_var generative(static_cast<QorBaseUnknown*>(self));
        if (!generative) (new QorMfErrNullPointerAccess("QorIShmGenerativeFeature"))->Throw(__FILE__, __LINE__);
        QorListValQorISpecObject_var earlier;
        generative->ListResults("QorIShmFeature", earlier);
        QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(c.container));
        QorIPrtContainer_var partContainer(static_cast<QorBaseUnknown*>(c.container));
        const QorISpecObject_var part = partContainer ? partContainer->GetPart() : QorISpecObject_var();

        QorListPtrQorShGraphElement arcs;
        creator.GetGraph()->GetAllArcs(arcs);
        for (QorShGraphElement* element : arcs) {
          auto* arc = static_cast<QorShGraphArc*>(element);
          const QorISpecObject_var wa(static_cast<QorBaseUnknown*>(arc->GetBeginNode()->GetData()));
          const QorISpecObject_var wb(static_cast<QorBaseUnknown*>(arc->GetEndNode()->GetData()));
          // Walls with parallel directions need no bend, even when they touch.
          const bool angled = !Direction(wa).IsParallel(Direction(wb));
          int found = 0;
          for (int i = 1; i <= earlier.Size() && !found; ++i) {
            QorIBend_var bend(static_cast<QorBaseUnknown*>(earlier[i]));
            const QorISpecObject_var w1 = WallOf(bend, 1), w2 = WallOf(bend, 2);
            // The arc may name the two walls in the opposite order to the bend, so both orders
            // count as a match. As positions start at 1, found = 0 can stand for no match.
            if ((Same(w1, wa) && Same(w2, wb)) || (Same(w1, wb) && Same(w2, wa))) found = i;
          }
          // Leaving this list is what keeps a bend. With earlier bends A, B, C and arcs matching A
          // and C, B remains and is removed below. A bend whose walls have become parallel is
          // found but stays listed, so it goes too, and the next line keeps it from being made
          // again.
          if (found && angled) earlier.RemovePosition(found);
          if (found || !angled || !factory) continue;
          QorISpecObject_var created;
          factory->CreateBend(part, created, 1);
          QorIBend_var bend(static_cast<QorBaseUnknown*>(created));
          if (!bend) continue;
          generative->AppendToResult(created);
          bend->SetWall1(wa);
          bend->SetWall2(wb);
          bend->ComputeOrientations();
        }
        for (int i = 1; i <= earlier.Size(); ++i) {
          QorISpecObject_var stale = earlier[i];
          generative->RemoveFromResult(stale);
        }
        // The part's update leaves the generated tool to its generator: the bends are built here, in
        // result order, the last one's folded output being the feature's.
        QorListValQorISpecObject_var bends;
        // Listed afresh, because bends were added and removed since the first listing and that
        // local list now holds the removed ones.
        generative->ListResults("QorIShmFeature", bends);
        for (int i = 1; i <= bends.Size(); ++i) bends[i]->Update(QorIDomain_var());
        QorShfBuildDone(self);
      },
      true);
  return 0;
}
