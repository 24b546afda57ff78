#pragma once
// Booleans. Types: 1 union, 2 intersection (common part), 3 subtraction of the second body from the
// first. Faces and edges of the arguments that end in one result cell are merged (coplanar faces,
// collinear edges). Journal: 23 (one image), 24 (several), 25 (several argument cells into one), 21 for
// section edges from the pair of faces that made them, 26 for argument faces and edges not in the
// result; cells passed unchanged get no item.
#pragma GCC visibility push(default)
#include "QorTopologicalOperators/QorTopOperator.h"
#include "QorMathematics/QorMathTransformation.h"

#include <memory>
#include <vector>

enum QorBooleanType { QorBooleanUnion = 1, QorBooleanIntersection = 2, QorBooleanSubtraction = 3 };

class QorDynCreateBoolean : public QorTopOperator {
public:
  QorDynCreateBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iSecond,
                      QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateBoolean() override;
  // 0 on success; the result is empty (and the run code 0) when the operation yields nothing.
  int Run() override;
  // Same-domain unification of the result (1, the default).
  void SetUnification(int iUnify) { _unify = iUnify; }
  // 1: faces of the first body that lie on one surface across an edge of it (a face split on purpose) stay apart
  // through the unification, as do the pieces of such an edge. 0, the default: they are merged.
  void SetKeepingSplitFaces(int iKeep) { _keepSplitFaces = iKeep; }
  // A subtraction by a tool that reaches a few of the first body's faces (one solid) rebuilds those faces only,
  // at a cost that does not grow with the rest of the body: the same cells and journal, the result's faces in
  // another order than the whole cut's (the body's, each split face's parts in its place, the tool's last).
  // 0, the default: the whole cut.
  void SetLocalToTheTool(int iLocal) { _local = iLocal; }

private:
  int _type;
  QorBody* _first;
  QorBody* _second;
  int _unify = 1;
  int _local = 0;
  int _keepSplitFaces = 0;
};

// A body united with (type 1) or cut by (type 3) copies of one tool, each moved by its placement: one
// kernel boolean takes every copy but the last, run in parallel, and a second one the last copy, so that
// the result's faces and edges come in the order that applying the copies one after the other gives
// (names by position and the ordinals of new cells' names follow that order); every copy's faces and edges
// come out as the second arguments' would. Journal as QorDynCreateBoolean's, the copies' cells standing
// for the second body's. A copy whose move fails is left out. Out of memory, Run throws std::bad_alloc.
class QorDynCreatePatternBoolean : public QorTopOperator {
public:
  QorDynCreatePatternBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iTool,
                             std::vector<QorMathTransformation> iPlacements, QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreatePatternBoolean() override;
  QorDynCreatePatternBoolean(const QorDynCreatePatternBoolean&) = delete;
  QorDynCreatePatternBoolean& operator=(const QorDynCreatePatternBoolean&) = delete;
  // 0 on success; 1 without a placement or when the kernel fails.
  int Run() override;
  // The copies Run applies, made anew as one body with a domain for each solid of each copy, in the
  // placements' order (the first body is not read); null without tool or placement, or when the kernel fails.
  // The body belongs to the caller. Out of memory, throws std::bad_alloc.
  QorBody* MakeCopies();

private:
  int _type;
  QorBody* _first;
  QorBody* _tool;
  std::vector<QorMathTransformation> _placements;
};

// A body united with (type 1) or cut by (type 3) other bodies, in the order given, as the pattern boolean
// applies its copies: every other body but the last in one kernel boolean run in parallel, the last in a
// second one, so that faces and edges come in the order applying them one after the other gives. Null
// bodies are passed over. Journal as QorDynCreateBoolean's. When its first body and the others are the last
// pattern boolean's first body and copies made anew (the same sub-shapes in the same order, places and
// tolerances), it takes that boolean's result, its new cells made anew, instead of running the kernel again:
// the cells, their order and the journal are those the kernel gives. Out of memory, Run throws std::bad_alloc.
class QorDynCreateMultiBoolean : public QorTopOperator {
public:
  QorDynCreateMultiBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, std::vector<QorBody*> iOthers,
                           QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateMultiBoolean() override;
  QorDynCreateMultiBoolean(const QorDynCreateMultiBoolean&) = delete;
  QorDynCreateMultiBoolean& operator=(const QorDynCreateMultiBoolean&) = delete;
  // 0 on success; 1 without another body or when the kernel fails.
  int Run() override;

private:
  int _type;
  QorBody* _first;
  std::vector<QorBody*> _others;
};

// What an assembly keeps of its last run for the next one to fuse again only the pieces that changed: the
// pieces it was given, its result and the history from the ones to the other, as kernel shapes (no cell). One
// per assembled view, held by the caller.
class QorTopAssemblyKept;
std::shared_ptr<QorTopAssemblyKept> QorTopNewAssemblyKept();

// The solids of several bodies put together by one kernel fuse, as a part is assembled from pieces that
// meet on faces (walls and bend zones): glued (shared faces found without intersecting the pieces' faces
// with each other), run in parallel, then same-domain faces merged. Pieces that share volume are
// fused again without the glue: the glued result's volume is not the pieces' sum, or it holds several solids
// and two pieces whose boxes overlap have a common part of some volume. Journal as
// QorDynCreateBoolean's, each piece's cells standing for themselves. Pieces given in another order give
// the same cells (in another order). Negatives given are cut from the fused pieces in the same run. It runs on
// copies of the pieces (on their curves and surfaces): the result shares no shape with them. Out of memory, Run
// throws std::bad_alloc.
class QorDynCreateAssembly : public QorTopOperator {
public:
  QorDynCreateAssembly(QorGeoFactory* iFactory, std::vector<QorBody*> iPieces, QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateAssembly() override;
  QorDynCreateAssembly(const QorDynCreateAssembly&) = delete;
  QorDynCreateAssembly& operator=(const QorDynCreateAssembly&) = delete;
  // 0 on success; 1 without a solid or when the kernel fails.
  int Run() override;
  // Whether the last run could keep the glued fuse (0: the pieces shared volume).
  int WasGlued() const { return _glued; }
  // 1: two edges on one curve that the fuse's unification left split at a vertex where pieces met are joined
  // (one edge, as booleans applied one after another leave it; arcs of an ellipse or other curves than lines
  // and circles too, on the same curve). Off by default.
  void SetJoiningSplitEdges(int iJoin) { _joiningSplitEdges = iJoin; }
  // 1: faces of a piece that lie on one surface, one inside a hole of the other (an outline traced inside a face,
  // as a stamp's trace), stay apart through the unification, as do the pieces of the edges between them; where a
  // piece has such faces, the kept run is neither used nor kept (SetKept). 0, the default: they are merged, as are
  // faces of a piece split across from side to side either way.
  void SetKeepingTraces(int iKeep) { _keepTraces = iKeep; }
  // Solids taken out of the fused pieces afterwards, in the same run (one cut by all of them, unified as the
  // fuse is): material the pieces keep that the part has lost. Their cells are inputs of the journal.
  void SetNegatives(std::vector<QorBody*> iNegatives) { _negatives = std::move(iNegatives); }
  // The last glued run of an assembly, kept (updated by Run). Pieces alike, face for face, edge for edge and
  // vertex for vertex, to pieces it put together stand as they came out of it: its pieces that are gone are cut
  // out of a copy of its result, the new ones fused in, where they reach only (else by the glued boolean), the
  // faces made and their neighbours unified and the split edges joined, as the whole run does; the journal is
  // that of the whole run, each piece's cells standing for themselves. The whole run instead where more than
  // half of the pieces changed, the negatives changed or reach a changed piece, or a glued boolean that stood in
  // gives another volume than the kept one less the pieces gone plus the new ones.
  void SetKept(std::shared_ptr<QorTopAssemblyKept> iKept) { _kept = std::move(iKept); }
  // How many pieces the last run cut out and fused in from the kept run; -1 when it put every piece together.
  int PiecesFusedAgain() const { return _fusedAgain; }

private:
  std::vector<QorBody*> _pieces;
  std::vector<QorBody*> _negatives;
  std::shared_ptr<QorTopAssemblyKept> _kept;
  int _fusedAgain = -1;
  int _glued = 0;
  int _joiningSplitEdges = 0;
  int _keepTraces = 0;
};

// A copy of the body whose faces on one surface and edges on one curve are merged, as a boolean's result is
// unified (edges left split where faces merged joined in a second pass, as an assembly joins them); the
// caller's. Null when the kernel fails.
QorBody* QorTopUnifiedCopy(QorGeoFactory* iFactory, QorBody* iBody);

// Booleans of faces and skins, and the intersection test.
class QorTopologicalOperator : public QorTopOperator {
public:
  QorTopologicalOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal = nullptr, QorBody* iBody = nullptr);
  // Union / common part (faces in one plane come out unified); the bodies answered belong to the caller.
  QorBody* Union(QorBody* iFirst, QorBody* iSecond);
  QorBody* Inter(QorBody* iFirst, QorBody* iSecond);
  // True when the bodies share a point within the resolution (touching counts); false for an empty body.
  bool IsIntersecting(QorBody* iFirst, QorBody* iSecond);
  // The parts of the skin outside the body (iInside 0) or inside it (1).
  QorBody* RelimitSkin(QorBody* iBody, QorBody* iSkin, int iInside = 0);
};

class QorTopBooleanOperator : public QorTopOperator {
public:
  QorTopBooleanOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal = nullptr);
  // +1: the part of the second body inside the first; -1: the part outside. The body belongs to the caller.
  QorBody* RelimitBody(QorBody* iFirst, QorBody* iSecond, int iSide);
};
#pragma GCC visibility pop
