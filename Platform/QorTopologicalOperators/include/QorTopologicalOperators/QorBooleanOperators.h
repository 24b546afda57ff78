#pragma once
// Booleans. Types: 1 union, 2 intersection (common part), 3 subtraction of the second body from the
// first. Faces and edges of the arguments that end in one result cell are merged (coplanar faces,
// collinear edges). Journal: 23 (one image), 24 (several), 25 (several argument cells into one), 21 for
// section edges from the pair of faces that made them, 26 for argument faces and edges not in the
// result; cells passed unchanged get no item.
#pragma GCC visibility push(default)
#include "QorTopologicalOperators/QorTopOperator.h"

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

private:
  int _type;
  QorBody* _first;
  QorBody* _second;
  int _unify = 1;
};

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
