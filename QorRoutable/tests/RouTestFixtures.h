#pragma once
// Small fixture objects of the routable tests: strings, segments and nodes that keep their geometry,
// each deriving its interface directly (operations not needed answer E_NOTIMPL).
#include "QorRoutableItf.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include <vector>

#define ROU_TEST_STUB(R, N, P, A, Q) R N P Q override { return E_NOTIMPL; }

class RouStubNode : public QorIRouNode {
public:
  QorIRouNode_OPS(ROU_TEST_STUB)
};
class RouStubSegment : public QorIRouSegment {
public:
  QorIRouSegment_OPS(ROU_TEST_STUB)
};
class RouStubSegmentsString : public QorIRouSegmentsString {
public:
  QorIRouString_OPS(ROU_TEST_STUB)
  QorIRouSegmentsString_OPS(ROU_TEST_STUB)
};

// A node at a point; a node made unreadable answers E_FAIL to GetPoint.
class RouTestNode : public RouStubNode {
  QOR_DECLARE_CLASS(RouTestNode)
public:
  explicit RouTestNode(const QorMathPoint& p = QorMathPoint()) : point(p) {}
  HRESULT GetPoint(const QorIMovable_var&, QorMathPoint& oPoint) override
  {
    if (!readable) return E_FAIL;
    oPoint = point;
    return S_OK;
  }
  HRESULT SetPoint(const QorIMovable_var&, const QorMathPoint& iPoint) override
  {
    point = iPoint;
    ++writes;
    return S_OK;
  }
  QorMathPoint point;
  bool readable = true;
  int writes = 0;
};

// A segment keeping its support line.
class RouTestSegment : public RouStubSegment {
  QOR_DECLARE_CLASS(RouTestSegment)
public:
  explicit RouTestSegment(const QorMathLine& l = QorMathLine()) : line(l) {}
  HRESULT GetSupportLine(const QorIMovable_var&, QorMathLine& oLine) override
  {
    if (!readable) return E_FAIL;
    oLine = line;
    return S_OK;
  }
  HRESULT SetSupportLine(const QorIMovable_var&, const QorMathLine& iLine) override
  {
    line = iLine;
    ++writes;
    return S_OK;
  }
  QorMathLine line;
  bool readable = true;
  int writes = 0;
};

// A string listing its segments and nodes in order.
class RouTestString : public RouStubSegmentsString {
  QOR_DECLARE_CLASS(RouTestString)
public:
  HRESULT ListSegments(QorListValQorIRouSegment_var& oSegments) override
  {
    oSegments.RemoveAll();
    for (auto* s : segments) oSegments.Append(QorIRouSegment_var(s));
    return S_OK;
  }
  HRESULT ListNodes(QorListValQorIRouNode_var& oNodes) override
  {
    oNodes.RemoveAll();
    for (auto* n : nodes) oNodes.Append(QorIRouNode_var(n));
    return S_OK;
  }
  std::vector<RouTestSegment*> segments;  // not owned
  std::vector<RouTestNode*> nodes;        // not owned
};
