// Segments strings: a polyline of segments joined at nodes, each segment with support, centre-line and
// orientation connectors, each node with a point connector, all on the string product.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnection.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNode.h"
#include "QorIRouObject.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSubObject.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <cmath>

using namespace QorRouTools;

namespace {
QorMathVector Vec(const QorMathDirection& d) { return QorMathVector(d.GetX(), d.GetY(), d.GetZ()); }

bool Finite(const QorMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }
}  // namespace

class QorRouSegmentsString : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouSegmentsString)
public:
  // The string's own operations are those of the string extension.
#define QOR_ROU_STRING_FWD(R, N, P, A, Q) \
  R N P                                    \
  {                                        \
    QorIRouString_var s(GetImpl());        \
    return s ? s->N A : E_FAIL;            \
  }
  QorIRouString_OPS(QOR_ROU_STRING_FWD)
#undef QOR_ROU_STRING_FWD

  // Refused (E_FAIL, nothing made) with fewer than two points, points that are not finite, two
  // consecutive points closer than the model resolution, or a product that already has connectors.
  virtual HRESULT Initialize(const QorIMovable_var& iAxis, const QorListValQorMathPoint& iPoints)
  {
    QorIRouConnectable_var connectable(GetImpl());
    QorIRouObject_var object(GetImpl());
    QorIRouString_var string(GetImpl());
    if (!connectable || !object || !string || iPoints.Size() < 2) return E_FAIL;
    for (int i = 1; i <= iPoints.Size(); ++i)
      if (!Finite(iPoints[i]) || (i > 1 && (iPoints[i] - iPoints[i - 1]).Norm() < 1.0e-3)) return E_FAIL;
    QorListValQorIRouConnector_var existing;
    connectable->ListConnectors(IID_QorIRouConnector, existing);
    if (existing.Size() > 0) return E_FAIL;
    string->SetVisuMode(QorRouVisuRealSection);
    QorListValQorIRouSegment_var segments;
    ListSegments(segments);
    QorIRouSegment_var before = segments.Size() > 0 ? segments[segments.Size()] : QorIRouSegment_var();
    QorIRouNode_var start, startNew;
    if (before) {
      QorIRouNode_var n1;
      before->GetNodes(n1, start);
    } else {
      object->AddNode(startNew);
      start = startNew;
    }
    HRESULT rc = S_OK;
    for (int i = 1; i < iPoints.Size(); ++i) {
      QorIRouNode_var end;
      QorIRouSegment_var segment;
      object->AddNode(end);
      rc = object->AddSegment(segment);
      if (!segment || !end || !start) return E_FAIL;
      AddAndLinkSegments(iAxis, iPoints[i], iPoints[i + 1], startNew, end, before, segment, QorIRouSegment_var());
      before = segment;
      start = end;
      startNew = QorIRouNode_var();
    }
    return rc;
  }
  HRESULT AddSegment(const QorIMovable_var& iAxis, const QorMathPoint& iPoint1, const QorMathPoint& iPoint2,
                     const QorIRouSegment_var& iLinkTo, QorIRouSegment_var& oSegment)
  {
    oSegment = QorIRouSegment_var();
    QorIRouObject_var object(GetImpl());
    if (!object || !Finite(iPoint1) || !Finite(iPoint2) || (iPoint2 - iPoint1).Norm() < 1.0e-3) return E_FAIL;
    QorListValQorIRouSegment_var segments;
    ListSegments(segments);
    int at = 0;
    for (int i = 1; i <= segments.Size() && iLinkTo && !at; ++i)
      if (Same(segments[i], iLinkTo)) at = i;
    QorIRouSegment_var segment;
    object->AddSegment(segment);
    if (!segment) return E_FAIL;
    QorIRouNode_var startNew, endNew;
    QorIRouSegment_var before, after;
    if (at) {
      object->AddNode(startNew);
      after = segments[at];
      before = at > 1 ? segments[at - 1] : QorIRouSegment_var();
      QorIRouNode_var end, unused;
      after->GetNodes(end, unused);
      AddAndLinkSegments(iAxis, iPoint1, iPoint2, startNew, QorIRouNode_var(), before, segment, after, end);
    } else if (segments.Size() > 0) {
      object->AddNode(endNew);
      before = segments[segments.Size()];
      AddAndLinkSegments(iAxis, iPoint1, iPoint2, QorIRouNode_var(), endNew, before, segment, QorIRouSegment_var());
    } else {
      object->AddNode(startNew);
      object->AddNode(endNew);
      AddAndLinkSegments(iAxis, iPoint1, iPoint2, startNew, endNew, QorIRouSegment_var(), segment, QorIRouSegment_var());
    }
    QorIRouSection_var section;
    QorIRouString_var(GetImpl())->GetSection(section);
    if (section) SetSegmentSection(segment, section);
    oSegment = QorIRouSegment_var(GetInstSubObject(Spec(GetImpl()), GetRefSubObject(Spec(segment))).Ptr());
    return S_OK;
  }
  virtual HRESULT ListSegments(QorListValQorIRouSegment_var& oSegments)
  {
    oSegments.RemoveAll();
    QorISpecAttribute_var a = Attr(Spec(GetImpl()), "HasSegments");
    if (!a) return S_OK;
    for (int i = 1, n = a->Size(); i <= n; ++i) {
      QorIRouSegment_var s(QorISpecObject_var(a->GetSpecObject(i), QorAdopt).Ptr());
      if (s) oSegments.Append(s);
    }
    return S_OK;
  }
  // A segment that is not in the string is refused (E_FAIL, nothing changed).
  virtual HRESULT DeleteSegment(QorIRouSegment_var& ioSegment)
  {
    QorIRouObject_var object(GetImpl());
    QorListValQorIRouSegment_var segments;
    ListSegments(segments);
    int at = 0;
    for (int i = 1; i <= segments.Size() && !at; ++i)
      if (Same(segments[i], ioSegment)) at = i;
    if (!object || !at) return E_FAIL;
    int n = segments.Size();
    if (n == 1) {
      QorIProduct_var self(GetImpl());
      QorIProduct_var father(self ? self->GetFatherProduct() : nullptr, QorAdopt);
      if (!father) return E_FAIL;
      return father->RemoveProduct(self);
    }
    QorIRouSegment_var previous = at > 1 ? segments[at - 1] : QorIRouSegment_var();
    QorIRouSegment_var next = at < n ? segments[at + 1] : QorIRouSegment_var();
    QorIRouNode_var n1, n2;
    ioSegment->GetNodes(n1, n2);
    if (!previous) {
      object->RemoveNode(n1);
      LinkNodeSegments(n2, QorIRouSegment_var(), next);
      UnlinkNodeSegment(n2, 1);
    } else if (!next) {
      object->RemoveNode(n2);
      LinkNodeSegments(n1, previous, QorIRouSegment_var());
      UnlinkNodeSegment(n1, 2);
    } else {
      object->RemoveNode(n1);
      LinkSegmentNodes(previous, QorIRouNode_var(), n2);
      LinkNodeSegments(n2, previous, next);
    }
    HRESULT rc = object->RemoveSegment(ioSegment);
    GetRefSubObject(Spec(GetImpl()));
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    if (ref) ref->SynchronizeAllInstances(nullptr, nullptr);
    ioSegment = QorIRouSegment_var();
    return rc;
  }
  HRESULT Break(const QorIRouNode_var&, QorIRouSegmentsString_var&) { return E_NOTIMPL; }
  HRESULT Concatenate(const QorIRouNode_var&, const QorIRouSegmentsString_var&, const QorIRouNode_var&) { return E_NOTIMPL; }
  HRESULT CalculateClockPlane(const QorIMovable_var& iAxis, const QorMathPoint& iPoint1, const QorMathPoint& iPoint2,
                              const QorIRouSegment_var& iPrevious, const QorIRouSegment_var& iNext, QorMathPlane& oPlane)
  {
    QorMathVector dv = iPoint2 - iPoint1;
    if (!(dv.Norm() > 0)) return E_FAIL;
    QorMathDirection d(dv);
    QorMathVector D = Vec(d), v = D, m(0, 0, 1);
    QorIRouSegment_var neighbour = iPrevious ? iPrevious : iNext;
    QorMathLine nLine;
    bool haveNeighbour = false;
    if (neighbour) {
      QorMathPlane plane;
      if (neighbour->GetSupportLine(iAxis, nLine) == S_OK && neighbour->GetOrientationPlane(iAxis, plane) == S_OK) {
        v = Vec(nLine.GetDirection());
        m = Vec(plane.GetNormal());
        haveNeighbour = true;
      }
    }
    if (!haveNeighbour && D.IsParallel(QorMathVector(0, 0, 1))) m = QorMathVector(0, 1, 0);
    QorMathVector b;
    if (!haveNeighbour || v.IsParallel(D)) {
      b = m.Cross(D);
    } else {
      // Mirror through the plane spanned by D - v and v x D: it carries v onto D.
      double t1 = 0, t2 = 0;
      int g = 0;
      QorMathLine own(iPoint1, D);
      own.Distance(nLine, t1, t2, g);
      QorMathPoint at = own.EvalPoint(t1);
      QorMathVector a = D - v, c = v.Cross(D);
      QorMathTransformation mirror(QorMathPlane(at, QorMathDirection(a), QorMathDirection(c)));
      QorMathVector m2 = mirror * m;
      b = m2.Cross(D);
    }
    if (!(b.Norm() > 0)) return E_FAIL;
    oPlane = QorMathPlane(iPoint1, d, QorMathDirection(b));
    return S_OK;
  }
  HRESULT ListNetworkConnections(QorListValQorIRouConnection_var& oConnections)
  {
    oConnections.RemoveAll();
    auto add = [&](const QorIRouSubObject_var& s) {
      if (!s) return;
      QorListValQorIRouConnection_var l;
      s->ListConnections(l);
      for (int i = 1; i <= l.Size(); ++i) {
        bool known = !static_cast<QorBaseUnknown*>(l[i]);
        for (int k = 1; k <= oConnections.Size() && !known; ++k) known = Same(oConnections[k], l[i]);
        if (!known) oConnections.Append(l[i]);
      }
    };
    QorListValQorIRouSegment_var segments;
    ListSegments(segments);
    for (int i = 1; i <= segments.Size(); ++i) add(QorIRouSubObject_var(static_cast<QorBaseUnknown*>(segments[i])));
    QorListValQorIRouNode_var nodes;
    QorIRouString_var(GetImpl())->ListNodes(nodes);
    for (int i = 1; i <= nodes.Size(); ++i) add(QorIRouSubObject_var(static_cast<QorBaseUnknown*>(nodes[i])));
    return S_OK;
  }
  HRESULT GetStringLength(const QorIMovable_var& iAxis, double& oLength)
  {
    oLength = 0.0;
    QorListValQorIRouSegment_var segments;
    ListSegments(segments);
    for (int i = 1; i <= segments.Size(); ++i) {
      QorMathLine line;
      QorMathPointf centres[2];
      QorMathDirectionf normals[2], starts[2];
      float radii[2] = {0, 0}, a0[2] = {0, 0}, a1[2] = {0, 0};
      if (segments[i]->GetTurnLimitedSupportLine(iAxis, line, centres, normals, radii, starts, a0, a1) != S_OK) {
        // A turn that does not fit: the segment counts between its nodes.
        if (segments[i]->GetLimitedSupportLine(iAxis, line) == S_OK) oLength += line.GetVector().Norm();
        continue;
      }
      oLength += (line.EvalPoint(1) - line.EvalPoint(0)).Norm() + double(radii[1]) * double(a1[1]);
    }
    return S_OK;
  }

private:
  // New segment b between a (before) and c (after); e and f its new start and end nodes when made (an
  // empty one is an existing node), g the end node of c.
  void AddAndLinkSegments(const QorIMovable_var& iAxis, const QorMathPoint& iP1, const QorMathPoint& iP2,
                          QorIRouNode_var iNewStart, QorIRouNode_var iNewEnd, const QorIRouSegment_var& a,
                          QorIRouSegment_var& b, const QorIRouSegment_var& c, const QorIRouNode_var& iEndOfNew = QorIRouNode_var())
  {
    QorIRouString_var string(GetImpl());
    QorIRouConnectable_var connectable(GetImpl());
    QorIRouNode_var e, f, d, g;
    if (a) a->GetNodes(d, e);
    if (c) {
      QorIRouNode_var unused;
      c->GetNodes(f, g);
    }
    if (iNewStart) e = iNewStart;
    if (iNewEnd) f = iNewEnd;
    if (!f) f = iEndOfNew;
    LinkStringSegment(string, b, c);
    if (iNewStart) LinkStringNode(string, iNewStart, c ? f : QorIRouNode_var());
    if (iNewEnd) LinkStringNode(string, iNewEnd, QorIRouNode_var());
    if (iNewStart) e = iNewStart;
    if (iNewEnd) f = iNewEnd;
    LinkSegmentNodes(b, e, f);
    if (c) LinkSegmentNodes(c, f, g);
    LinkNodeSegments(e, a, b);
    LinkNodeSegments(f, b, c);
    if (a && iNewStart) LinkSegmentNodes(a, d, iNewStart);
    QorMathPlane clock;
    if (CalculateClockPlane(iAxis, iP1, iP2, a, c, clock) != S_OK) clock = QorMathPlane(iP1, iP2 - iP1);
    QorMathLine line(iP1, iP2);
    QorBaseUnknown_var support, centre, orientation;
    connectable->AddConnector(iAxis, line, support);
    connectable->AddConnector(iAxis, line, centre);
    connectable->AddConnector(iAxis, clock, orientation);
    LinkSegmentCtrs(b, QorIRouLineConnector_var(support.Ptr()), QorIRouLineConnector_var(centre.Ptr()),
                    QorIRouPlaneConnector_var(orientation.Ptr()));
    if (iNewStart) {
      QorBaseUnknown_var p;
      connectable->AddConnector(iAxis, iP1, p);
      LinkNodeCtr(iNewStart, QorIRouPointConnector_var(p.Ptr()));
    }
    if (iNewEnd) {
      QorBaseUnknown_var p;
      connectable->AddConnector(iAxis, iP2, p);
      LinkNodeCtr(iNewEnd, QorIRouPointConnector_var(p.Ptr()));
    }
    b->SetSectionSetPoint(7);
    b->SetSectionPosition(0.0, 0.0, 0.0);
  }
};
QOR_IMPLEMENT_CLASS(QorRouSegmentsString, QorBaseUnknown, QorKindDataExtension, "RoutableSegmentsString", "QorRoutable")
QOR_TIE(QorIRouSegmentsString, QorRouSegmentsString)
