#pragma once
// What the wall-like features (walls, flanges, rolled walls) share: the unfolding's questions
// (QorIShmMapRequirements) for a feature that moves as one piece, the folded build that joins the feature's
// piece to the part, and the steps of the flat-pattern build around the mapping's development.
#pragma GCC visibility push(default)
#include "QorShfBuild.h"
#include "QorShmItfTypes.h"

#include "QorIShmComponent.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorShmGraph;

// A wall-like feature has none of a bend's walls, angle, length or orientations (each answers empty, 0);
// its top and bottom faces are those its folded component's solid names for it; it stays in place in the
// unfolding (type 1) when it is the part's reference feature and moves (2) otherwise. A derived class
// answers the axis, the thickness and its own transformation list.
class QorShfWallLikeMap : public QorExtensionAdapter {
public:
  // The sheet-metal part the feature belongs to; 1.
  int GetShePart(QorISpecObject_var& oShePart);
  int GetTransfoType(int& oType);
  int GetMapGraph(QorShmGraph* ioGraph);
  int GetTopFaces(QorListPtrQorFace& oFaces) { return Faces(true, oFaces); }
  int GetBottomFaces(QorListPtrQorFace& oFaces) { return Faces(false, oFaces); }
  int GetWall1(QorISpecObject_var& oWall);
  int GetWall2(QorISpecObject_var& oWall);
  int GetBendAngle(double& oAngle);
  int GetBendLength(double& oLength);
  int GetFirstOrientation(int& oOrientation);
  int GetSecondOrientation(int& oOrientation);
  int IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked);
  int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo);
  // Empties the list first.
  int GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo);

protected:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  // The sheet-metal feature the answers are about: the object itself, or the father of a component.
  virtual QorISpecObject_var SheetFeature() const;

private:
  int Faces(bool iTop, QorListPtrQorFace& oFaces);
};

// The folded build of a wall-like feature. BuildShape makes the piece, the build feature's own result; Build
// then stores the component's folded output: made when read among the pieces, or, where the piece starts the
// part, the piece alone. A feature answers where the part before it stands and how its piece joins; the rest is
// shared.
class QorShfWallLikeBuild : public QorShfFoldedBuild {
public:
  int Build() override;

protected:
  // How the piece joins the part.
  struct Joining {
    // Without a part before the feature, the piece alone is the part's solid; otherwise nothing is stored.
    bool pieceAlone = true;
    // The naming scope the folded output held before is dropped (when it is not the build's own).
    bool dropOutputScope = true;
    // The folded output is made when read (the pieces put together).
    bool outputWhenRead = false;
    // A part before the feature that has material but no pieces is united with the piece, the union the
    // folded output; otherwise such a part fails the build with the union failure of the feature's kind.
    bool unitesWithPartBefore = false;
  };
  virtual Joining HowItJoins() const = 0;
  // Whether pieces stand before the feature in the unmerged folded view, among which its piece joins the part.
  bool JoinsAmongPieces() const;
  // The feature whose result is the part's solid before the feature, and that solid; empty when the piece
  // starts the part.
  virtual void PartBefore(QorISpecObject_var& oShape, QorBody_var& oBody) = 0;
  // The end of BuildShape: the held operator's result, the piece, becomes the build feature's own result (its
  // former naming scope dropped first; its journal checked against the inputs given, if any); iFailure is
  // raised when the operator made none.
  void StorePiece(QorShfBuildContext& ioContext, const char* iFailure,
                  std::initializer_list<std::pair<QorBody*, int>> iCheck = {});
  // The naming scope the folded output (iOutput) holds is dropped when it is not the build's own.
  static void DropOutputScope(QorShfBuildContext& ioContext, const QorISpecObject_var& iOutput);
};

// The diagnostic of a wall's or a flange's build (iBuild) whose piece cannot be put together with the part:
// "Build of Wall Folded : Topological Problem In Union.", "Build of Flange Folded : ...", for a bend "Relimit of
// Folded Bends : Topological Problem."; "Build of Wall Flat : ...", "Build of Flange Flat : ...", "Relimit of Flat
// Bends : ..." for the flat-pattern builds; null for another build.
// The folded build raises it where the part before has material but no pieces to join, the making of a view
// where the pieces cannot be put together.
const char* QorShfUnionFailure(const QorISpecObject_var& iBuild);
// The failure a wall's, a flange's or a bend's build carries when the pieces it puts together make no valid solid
// (the kernel's checker finds faults in the folded or flat view); null for another build.
const char* QorShfInvalidSolidFailure(const QorISpecObject_var& iBuild);

// The flat-pattern build of a wall-like feature: the build is its feature's component, its dual the folded
// build; Develop has the mapping develop the feature and stores the results. Failures are thrown.
class QorShfWallLikeFlatBuild : public QorMfShapeFeature {
public:
  int Build() override;

protected:
  virtual void Develop(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, const QorIShmComponent_var& iComponent,
                       const QorISpecObject_var& iFolded, const QorISpecObject_var& iFeature) = 0;
  // The error of a feature that lacks the mapping's services or the data the build reads.
  [[noreturn]] static void NoServices();
};

// What a flat-pattern build of a wall-like feature hands to the mapping and takes back: the component's
// results in and out of its three views (unmerged folded, unmerged flattened, flattened: the order the
// mapping fills them in), and the bodies and journals the mapping fills, one per view (0 to 2), then the
// feature's own development (3). The bodies and journals are the run's until kept.
struct QorShfFlatPiece {
  QorISpecObject_var in[3], out[3];
  QorBody_var inBody[3];
  QorBody_var made[4];
  QorTpkJournalList* journal[4] = {};
  // A solid from outside the chain of views whose cells the unmerged folded view also holds: one more input
  // of that view's report and journal check.
  QorISpecObject_var before;
  QorBody_var beforeBody;
  // The flattened view is stored to be made when read (its unmerged flattened view put together): its input is
  // not read, and the mapping gets no body for it (made[2] null) and makes none.
  bool flatWhenRead = false;
  // The flattened views (1 and 2) the feature leaves as they are: the mapping gets no input for them and
  // StoreViews passes each input on, its body made (a copy of the input) only when it cannot be.
  bool flatViewsKept = false;
  // iOwnFirst: the own development's body is made before the views' ones. iFlatWhenRead: see flatWhenRead.
  QorShfFlatPiece(const QorIShmComponent_var& iComponent, QorShfFlatRun& ioRun, bool iOwnFirst,
                  bool iFlatWhenRead = false);
  // The pieces of the unmerged folded view before the feature (iPieces) with the negative pieces the feature's
  // piece (iOwn) meets cut by it (QorShfBendTools::GiveBackToNegativePieces): the folded build unites the piece
  // with the part, which so has that material back. The report goes first into that view's journal; iPieces
  // when no negative piece lost anything.
  QorBody_var GiveBackToNegativePieces(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, QorBody* iOwn,
                                       const QorBody_var& iPieces);
  // Stores the views' bodies as their outputs, each with its journal and chained to the output before it
  // (the first to the folded build iFolded). With iPassEmpty, an output the mapping left empty passes its
  // view's input on instead, so that the flat pattern of the features before stays. iNotStored: the text of
  // the error thrown when a result is not stored.
  void StoreViews(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, const QorISpecObject_var& iFolded,
                  QorBody* iFoldedBody, bool iPassEmpty, const char* iNotStored);
};
#pragma GCC visibility pop
