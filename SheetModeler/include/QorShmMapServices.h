#pragma once
// Flattening services of the sheet-metal features: QorShmMapServices dispatches each operation of
// QorIShmMapServices to the per-feature mapping class (wall, bend, flange, rolled wall), built on the stack
// for one call. A derived extension bound to the feature types offers it as QorIShmMapServices; the feature
// an operation works on is always the object it is called on. The folding-back operations and the PFF, NFF
// and CF kinds do nothing and answer 0.
//
// The four view results passed around: unmerged folded (every domain a separate domain marked with the
// feature that made it), unmerged flattened (likewise), flattened (fused), and a fourth body.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorShmGraph.h"
#include "QorShmMapTools.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorIShmMapListTransfo_var;
class QorIShmMapRequirements_var;

class QorShmMapServices : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmMapServices)
public:
  QorShmMapServices();
  ~QorShmMapServices() override;
  virtual int FlatWall(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn,
                       QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var& oUMFolded, QorTpkJournalList* iJ1,
                       QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3,
                       QorBody_var& oFourth, QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo);
  virtual int UnFlatWall(QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn,
                         QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                         QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                         QorIShmMapListTransfo_var& oListTransfo);
  virtual int FlatRolledWall(QorIContainer_var& iContainer, const QorBody_var& iFolded, const QorBody_var& iUMFoldedIn,
                             const QorBody_var& iUMFlatIn, const QorBody_var& iFlatIn, QorBody_var& oFirst,
                             QorBody_var& oUMFolded, QorBody_var& oUMFlat, QorBody_var& oFlat, QorTpkJournalList* iJ1,
                             QorTpkJournalList* iJ2, QorTpkJournalList* iJ3, QorTpkJournalList* iJ4,
                             QorIShmMapListTransfo_var& oListTransfo);
  virtual int FlatBend(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn,
                       QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var iNegShapeWall1,
                       QorBody_var iNegShapeWall2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1,
                       QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3,
                       QorBody_var& oFourth, QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo);
  virtual int UnFlatBend(QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn,
                         QorBody_var iNegShapeWall1, QorBody_var iNegShapeWall2, QorBody_var& oUMFolded,
                         QorTpkJournalList* iJ1, QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                         QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                         QorIShmMapListTransfo_var& oListTransfo);
  virtual int FlatFlange(QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn,
                         QorBody_var iUMFlatIn, QorBody_var iFlatIn, double iThickness1, double iThickness2,
                         QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                         QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                         QorIShmMapListTransfo_var& oListTransfo);
  virtual int UnFlatFlange(QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn,
                           double iThickness1, double iThickness2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1,
                           QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3,
                           QorBody_var& oFourth, QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo);
  virtual int FlatPFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                      QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                      QorTpkJournalList*);
  virtual int UnFlatPFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                        QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                        QorTpkJournalList*);
  virtual int FlatNFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                      QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*);
  virtual int UnFlatNFF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                        QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*);
  virtual int FlatCF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                     QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                     QorTpkJournalList*);
  virtual int UnFlatCF(QorBody_var, QorBody_var, QorBody_var, QorBody_var, QorBody_var&, QorTpkJournalList*,
                       QorBody_var&, QorTpkJournalList*, QorBody_var&, QorTpkJournalList*, QorBody_var&,
                       QorTpkJournalList*);

protected:
  QorISpecObject_var Self() const;
};

// Wall flattening: the reference wall (first node of the graph's first root) stores the identity and enters
// the flattened results in place; any other wall only enters the unmerged folded result. 0 when the wall
// has no domain to contribute (the build raises its error).
class QorShmMapWall {
public:
  QorShmMapWall() = default;
  QorShmMapWall(const QorShmMapWall&) = default;
  QorShmMapWall& operator=(const QorShmMapWall&) = default;
  virtual ~QorShmMapWall();
  virtual int FlatWall(QorIContainer_var& iContainer, const QorISpecObject_var& iWall, QorBody_var iFolded,
                       QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var& oUMFolded,
                       QorTpkJournalList* iJ1, QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                       QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                       QorIShmMapListTransfo_var& oListTransfo);
  virtual int UnFlatWall(const QorISpecObject_var& iWall);
  // Whether the unfolding leaves the wall where it stands: the feature of the first node of the first root of
  // the wall's map graph.
  virtual bool IsReference(const QorISpecObject_var& iWall);
};

// Bend unfolding: the wall nearer the reference wall stays, the other one turns about the bend axis into its
// plane; every bend met further out carries the walls behind it. Stores a rigid transformation per carried
// wall and a cylindrical one per bend in the bend's list. Raises "Loop in a set of bend" for a loop in the
// graph's first root.
class QorShmMapBend {
public:
  QorShmMapBend() = default;
  QorShmMapBend(const QorShmMapBend&) = default;
  QorShmMapBend& operator=(const QorShmMapBend&) = default;
  virtual ~QorShmMapBend();
  virtual int FlatBend(QorIContainer_var& iContainer, const QorISpecObject_var& iBend, QorBody_var iFolded,
                       QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorBody_var iNegShape1,
                       QorBody_var iNegShape2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var& oUMFlat,
                       QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                       QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo);
  virtual int UnFlatBend(const QorISpecObject_var& iBend);
  virtual int FlatBendInTree(QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                             const QorISpecObject_var& iFixedWall, QorBody_var iUMFolded, QorBody_var iUMFlatIn,
                             QorBody_var iFlatIn, QorBody_var iFixedNegShape, QorGeoFactory* iFactory,
                             QorShmGraph* iGraph, QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                             QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                             QorIShmMapListTransfo_var& oListTransfo);
  virtual int RecursiveUnBending(QorIContainer_var& iContainer, const QorISpecObject_var& iBend, QorBody_var iUMFolded,
                                 QorBody_var iNegShape, QorGeoFactory* iFactory, QorShmGraph* iGraph,
                                 QorIShmMapRequirements_var iRequirements, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                                 QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                                 QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo);
  // A bend's build keeps its cut of the fixed wall's folded piece with the part's geometry, to take it again in
  // its next build when the piece holds the same cells and the negative shape is made anew on the same
  // geometry (QorGeoFactory::SetKeeping(false): every build cuts).
  // The cuts taken again so far in this process, by every bend.
  static long GetCutsTakenAgainInProcess();
  // Likewise its unbending's moves of the wall it carries and of its zone, taken again when they read the same
  // cells with the same values: so far in this process, by every bend.
  static long GetMovesTakenAgainInProcess();
  // Pairings of a folded piece with its flattened piece taken from the cut before, in this process.
  static long GetPairingsTakenAgainInProcess();

private:
  // The fixed wall's flattened piece less its flattened negative shape where the wall stays in place between the
  // views and both pair with its folded ones cell for cell, at the same points: the folded cut's topology, holding
  // the flattened piece's own cells where the cut kept the wall's, with the cut's journal carried over into
  // ioJournal. Null otherwise: the caller cuts.
  QorBody_var CutInPlace(const QorBody_var& iFlatWall, const QorBody_var& iFlatNeg,
                         const QorIShmMapTransfo_var& iTransfo, QorGeoFactory* iFactory,
                         QorTpkJournalList* ioJournal);
  // While FlatBend runs: the bend, the fixed wall's folded piece, its negative shape, the piece less it and the
  // cut's journal.
  struct FixedCut {
    const void* bend = nullptr;
    QorBody* wall = nullptr;
    QorBody* negative = nullptr;
    QorBody* cut = nullptr;
    const QorTpkJournalList* journal = nullptr;
  };
  FixedCut _fixedCut;
  // While FlatBendInTree runs: the fixed wall and its stored transformation (looked for back through the
  // features, as far as the wall's own list on a tray's base), which its unbending reads again.
  struct FixedTransfo {
    const void* wall = nullptr;
    QorBaseUnknown* transfo = nullptr;  // held by FlatBendInTree
  };
  FixedTransfo _fixedTransfo;
};

// Flange unfolding: the guide in the folded and flattened states, the profile offset to the flange's
// reference surface in both, the view normals and the thickness direction make a swept transformation
// stored for the flange; applied to the flange's domain, thickened and fused with the flattened result.
// Raises "Loop in a set of Flange" for a loop in the graph's first root, "The Profile is not connected with
// the Guide." when the profile does not touch the guide, and "Internal Error" when an input is missing.
class QorShmMapFlange {
public:
  QorShmMapFlange() = default;
  QorShmMapFlange(const QorShmMapFlange&) = default;
  QorShmMapFlange& operator=(const QorShmMapFlange&) = default;
  virtual ~QorShmMapFlange();
  virtual int FlatFlange(QorIContainer_var& iContainer, const QorISpecObject_var& iFlange, QorBody_var iFolded,
                         QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, double iThickness1,
                         double iThickness2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var& oUMFlat,
                         QorTpkJournalList* iJ2, QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                         QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo);
  virtual int UnFlatFlange(const QorISpecObject_var& iFlange);
  virtual int FlatFlangeInTree(QorIContainer_var& iContainer, const QorISpecObject_var& iFlange, QorBody_var iUMFolded,
                               QorBody_var iUMFlatIn, QorBody_var iFlatIn, QorGeoFactory* iFactory, QorShmGraph* iGraph,
                               double iThickness1, double iThickness2, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                               QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                               QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo,
                               QorISpecObject_var iCaller);
  virtual int RecursiveUnFlangeing(QorIContainer_var& iContainer, const QorISpecObject_var& iFlange,
                                   QorBody_var iUMFolded, QorGeoFactory* iFactory, QorShmGraph* iGraph,
                                   double iThickness1, double iThickness2, QorIShmMapRequirements_var iRequirements,
                                   QorBody_var iUMFlatIn, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                                   QorBody_var iFlatIn, QorBody_var& oFlat, QorTpkJournalList* iJ3,
                                   QorBody_var& oFourth, QorTpkJournalList* iJ4,
                                   QorIShmMapListTransfo_var& oListTransfo, QorISpecObject_var iCaller);
  // A new edge on the 3D curve of an edge lying on a bend (1 when made).
  static int Clean(QorGeoFactory* iFactory, QorEdge* iEdge, QorTpkJournalList* iJournal, QorEdge*& oEdge);
};

// Rolled-wall flattening in one step: a cylindrical transformation for the rolled wall and the flat wall
// (the developed neutral fibre, extruded and thickened) added to the flattened results.
class QorShmMapRolledWall {
public:
  QorShmMapRolledWall() = default;
  QorShmMapRolledWall(const QorShmMapRolledWall&) = default;
  QorShmMapRolledWall& operator=(const QorShmMapRolledWall&) = default;
  virtual ~QorShmMapRolledWall();
  // O1 and J1 are not used; O2, O3 and O4 must be made by the caller. 0 when the flat wall cannot be made.
  virtual int FlatRolledWall(QorIContainer_var& iContainer, const QorISpecObject_var& iRolledWall,
                             const QorBody_var& iFolded, const QorBody_var& iUMFoldedIn, const QorBody_var& iUMFlatIn,
                             const QorBody_var& iFlatIn, QorBody_var& oFirst, QorBody_var& oUMFolded,
                             QorBody_var& oUMFlat, QorBody_var& oFlat, QorTpkJournalList* iJ1,
                             QorTpkJournalList* iJ2, QorTpkJournalList* iJ3, QorTpkJournalList* iJ4,
                             QorIShmMapListTransfo_var& oListTransfo);
};

#pragma GCC visibility pop
