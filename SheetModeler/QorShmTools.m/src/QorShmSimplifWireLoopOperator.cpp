// Collinear-edge merge of wire and loop bodies.
#include "QorShmSimplifWireLoopOperator.h"

#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"

#include <algorithm>

QorShmSimplifWireLoopOperator::QorShmSimplifWireLoopOperator(QorGeoFactory* iFactory, const QorBody_var& iBody,
                                                             QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _input(iBody)
{
  if (_input) _input->Complete();
}

QorShmSimplifWireLoopOperator::QorShmSimplifWireLoopOperator(const QorShmSimplifWireLoopOperator& iOther)
    : QorTopOperator(iOther), _input(iOther._input)
{
}

QorShmSimplifWireLoopOperator& QorShmSimplifWireLoopOperator::operator=(const QorShmSimplifWireLoopOperator& iOther)
{
  QorTopOperator::operator=(iOther);
  _input = iOther._input;
  return *this;
}

QorShmSimplifWireLoopOperator::~QorShmSimplifWireLoopOperator() { _input = QorBody_var(); }

// A result is set only when at least one merge succeeded; a body with nothing to merge leaves the
// operator without one. The return value is 0 in both cases.
int QorShmSimplifWireLoopOperator::Run()
{
  QorBody_var result;
  simplifSomeVertices(result);
  if (result) {
    result->Complete();
    SetResult(result);
  }
  return 0;
}

namespace
{
// The straight curve of an edge (null for another curve).
QorLine* LineOf(QorEdge* iEdge)
{
  QorEdgeCurve* c = iEdge ? iEdge->GetCurve() : nullptr;
  QorCurve* base = c ? c->GetCurve3D() : nullptr;
  // A missing edge, edge curve or 3D curve ends as null here too, so callers test one value only.
  return dynamic_cast<QorLine*>(base);
}

// Two edges meeting at the vertex in the body, both straight and parallel.
bool CollinearPair(QorVertex* iVertex, QorBody* iBody, QorEdge*& oFirst, QorEdge*& oSecond)
{
  QorListPtrQorCell edges;
  iVertex->GetBoundedCells(iBody, edges);
  // One edge means a free end and three or more a branch; in both cases the vertex has to stay.
  if (edges.Size() != 2) return false;
  oFirst = dynamic_cast<QorEdge*>(edges[1]);
  oSecond = dynamic_cast<QorEdge*>(edges[2]);
  QorLine* l1 = LineOf(oFirst);
  QorLine* l2 = LineOf(oSecond);
  if (!l1 || !l2 || oFirst == oSecond) return false;
  QorMathVector d1(1.0, 0.0, 0.0), d2(1.0, 0.0, 0.0);
  d1 = l1->GetDirection();
  d2 = l2->GetDirection();
  // Two parallel lines through a common vertex are the same line, so no distance test is needed.
  return d1.IsParallel(d2);
}
} // namespace

long QorShmSimplifWireLoopOperator::simplifSomeVertices(QorBody_var& oBody)
{
  // Each merge works on the body the former merges made; a merge that fails leaves it as it was.
  QorBody_var current = _input;
  // Each vertex is tried once over all passes. For A, B, C, D on one line, the first pass merges
  // AB and BC into AC, and the next one takes C and merges AC and CD into AD.
  QorListPtrQorCell tried;
  bool merged = true;
  while (merged) {
    merged = false;
    QorListPtrQorCell vertices;
    current->GetAllCells(vertices, 0);
    for (QorCell* c : vertices) {
      if (tried.Locate(c)) continue;
      tried.Append(c);
      QorEdge* e1 = nullptr;
      QorEdge* e2 = nullptr;
      if (!CollinearPair(static_cast<QorVertex*>(c), current, e1, e2)) continue;
      QorEdge_var first(e1), second(e2);
      QorBody_var r;
      if (simplifTwoLineSegments(first, second, current, r) != S_OK) continue;
      // Bodies made on the way are removed once the next one replaces them, but the input body is
      // kept.
      if (current.Ptr() != _input.Ptr()) GetFactory()->Remove(current, 0);
      current = r;
      oBody = r;
      merged = true;
      // The vertex list belongs to the body just replaced, so the search starts again on the new
      // one.
      break;
    }
  }
  return 0;
}

// Builds a new body in which one edge replaces the two. All refusals come before the body is
// created and before the journal is written, so on E_FAIL the arguments are unchanged. On success
// ioFirst is the merged edge and ioSecond is null.
long QorShmSimplifWireLoopOperator::simplifTwoLineSegments(QorEdge_var& ioFirst, QorEdge_var& ioSecond,
                                                           const QorBody_var& iSource, QorBody_var& oBody)
{
  QorListPtrQorDomain domains;
  QorShmTopoTools::getBoundedDomains(QorCell_var(ioFirst.Ptr()), iSource, domains);
  // The count is taken between the two calls, which append to the same list. If both edges lie in
  // one wire, the list goes from 1 to 2 and back to 1 without duplicates. A further domain brought
  // by the second edge makes the sizes differ, and the merge is refused.
  const int n = domains.Size();
  QorShmTopoTools::getBoundedDomains(QorCell_var(ioSecond.Ptr()), iSource, domains);
  domains.RemoveDuplicates();
  if (n == 0 || domains.Size() != n) return E_FAIL;

  // The domain giving the order of the two edges: the first one of the source holding both.
  QorDomain* order = nullptr;
  for (QorDomain* d : domains)
    if (d->Contains(ioFirst) && d->Contains(ioSecond)) {
      order = d;
      break;
    }
  if (!order) return E_FAIL;
  int p1 = 0, p2 = 0;
  short o1 = 1, o2 = 1;
  order->GetCellPosition(ioFirst, p1, o1);
  order->GetCellPosition(ioSecond, p2, o2);
  // Gives the ends of an edge in the running direction of the domain: an edge used with
  // orientation -1 has them swapped.
  auto ends = [](QorEdge* e, short o, QorVertex*& a, QorVertex*& b) {
    a = o == 1 ? e->GetStartVertex() : e->GetEndVertex();
    b = o == 1 ? e->GetEndVertex() : e->GetStartVertex();
  };
  QorVertex *a1, *b1, *a2, *b2;
  ends(ioFirst, o1, a1, b1);
  ends(ioSecond, o2, a2, b2);
  // The second edge may follow or precede the first. With A to B then B to C, s is A and t is C;
  // with C to A before A to B, a2 differs from b1, so s is C and t is B.
  QorVertex* s = a2 == b1 ? a1 : a2;
  QorVertex* t = a2 == b1 ? b2 : b1;
  // Equal ends mean that the two edges close on each other, and the merged edge would have no
  // length.
  if (!s || !t || s == t) return E_FAIL;

  QorGeoFactory* factory = GetFactory();
  QorBody* out = factory->CreateBody();
  oBody = out;
  if (QorTpkJournalList* j = GetJournal()) j->Report(QorTpkModification, iSource.Ptr(), out);

  // The merged edge, from s to t on a copy of the first edge's line.
  QorEdge* f = out->CreateEdge();
  f->AddVertex(s, 1);
  f->AddVertex(t, -1);
  QorLine* line = factory->CreateLine(LineOf(ioFirst), s->GetMathPoint(), t->GetMathPoint());
  QorEdgeCurve* curve = factory->CreateEdgeCurve(line);
  f->SetCurve(curve, 1);
  if (QorTpkJournalList* j = GetJournal()) {
    QorListPtrQorGeometry old, made;
    old.Append(ioFirst.Ptr());
    old.Append(ioSecond.Ptr());
    made.Append(f);
    j->Report(QorTpkMerge, old, made, nullptr);
  }

  // The source's domains again, the two edges replaced by the merged one at the first one's place.
  for (int i = 1; i <= iSource->GetNumberOfDomains(); ++i) {
    QorDomain* g = iSource->GetDomain(i);
    int dim = 1, k1 = 3, k2 = 3;
    g->GetDefinition(dim, k1, k2);
    QorDomain* copy = out->CreateDomain(dim, k1, k2);
    int q1 = 0, q2 = 0;
    short og = 1, unused = 1;
    g->GetCellPosition(ioFirst, q1, og);
    g->GetCellPosition(ioSecond, q2, unused);
    // In a loop of four where the edges stand at 4 and 1, the merged edge goes to 1 and cell 4 is
    // dropped. A domain without both edges gives 0 and is copied cell by cell; its cells are
    // shared with the source.
    const int at = q1 > 0 && q2 > 0 ? std::min(q1, q2) : 0;
    for (int k = 1; k <= g->GetNumberOfCells(); ++k) {
      short o = 1;
      QorCell* c = g->GetCell(k, &o);
      if (at > 0 && k == at)
        copy->AddCell(f, og * o1 > 0 ? 1 : -1);
      else if (at > 0 && (c == ioFirst.Ptr() || c == ioSecond.Ptr()))
        continue;
      else
        copy->AddCell(c, o);
    }
    out->AddDomain(copy);
  }
  factory->Remove(line, 0);
  factory->Remove(curve, 0);
  ioFirst = f;
  ioSecond = QorEdge_var();
  return S_OK;
}
