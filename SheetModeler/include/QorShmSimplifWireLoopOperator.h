#pragma once
// Merges, in a wire or loop body, consecutive straight edges that are collinear into one straight edge.
// Each merge makes a new body from the current one, sharing the untouched cells; the journal gets a
// report 23 from the former body to the new one and a report 25 from the two edges to the merged edge.
// The result is empty when nothing was merged (the caller keeps its own profile).
#pragma GCC visibility push(default)
#include "QorTopologicalOperators/QorTopOperator.h"

class QorShmSimplifWireLoopOperator : public QorTopOperator {
public:
  // The input body is completed (frozen).
  QorShmSimplifWireLoopOperator(QorGeoFactory* iFactory, const QorBody_var& iBody, QorTpkJournalList* iJournal);
  QorShmSimplifWireLoopOperator(const QorShmSimplifWireLoopOperator& iOther);
  QorShmSimplifWireLoopOperator& operator=(const QorShmSimplifWireLoopOperator& iOther);
  ~QorShmSimplifWireLoopOperator() override;
  // Always 0; the result is empty when no merge succeeded.
  int Run() override;

private:
  long simplifSomeVertices(QorBody_var& oBody);
  // S_OK, or E_FAIL when the edges do not share their domains (nothing made).
  long simplifTwoLineSegments(QorEdge_var& ioFirst, QorEdge_var& ioSecond, const QorBody_var& iSource,
                              QorBody_var& oBody);
  QorBody_var _input;
};
#pragma GCC visibility pop
