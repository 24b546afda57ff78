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
#include "QorIRouProduct.h"
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSubObject.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorRouInputError.h"
#include "QorRouModelTools.h"
#include "QorRouServices.h"
#include "QorRouStringTopology.h"

#include <cmath>
#include <string>
#include <vector>

using namespace QorRouTools;

namespace {
QorMathVector Vec(const QorMathDirection& d) { return QorMathVector(d.GetX(), d.GetY(), d.GetZ()); }

// Needed beside the distance tests: a comparison with NaN is false, so a NaN distance would not
// count as shorter than the resolution.
bool Finite(const QorMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }
}  // namespace

// Edits the string as two ordered lists, segments and nodes, where segment i runs from node i to
// node i + 1. Every edit has to keep the lists, the links between segments and nodes, and the
// connectors in step. Initialize and AddSegment build through AddAndLinkSegments, Break and
// Concatenate move existing pieces between two strings, and CalculateClockPlane gives new or moved
// segments their orientation.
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
  // Expands to one forwarding method per string operation. Each returns E_FAIL when this object
  // offers no QorIRouString.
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
    // Points are checked before the first node is made, so a bad point late in the list does not
    // leave half a string behind.
    for (int i = 1; i <= iPoints.Size(); ++i)
      if (!Finite(iPoints[i]) || (i > 1 && (iPoints[i] - iPoints[i - 1]).Norm() < 1.0e-3)) return E_FAIL;
    QorListValQorIRouConnector_var existing;
    connectable->ListConnectors(IID_QorIRouConnector, existing);
    if (existing.Size() > 0) return E_FAIL;
    string->SetVisuMode(QorRouVisuRealSection);
    QorListValQorIRouSegment_var segments;
    ListSegments(segments);
    QorIRouSegment_var before = segments.Size() > 0 ? segments[segments.Size()] : QorIRouSegment_var();
    // start is the node the next segment begins at. startNew is set only while that node is new
    // and still has to be linked and given a connector.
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
      // With points P1, P2, P3 the first pass builds P1-P2 with both nodes new. The second builds
      // P2-P3 with startNew empty, so its start is taken from the end node of the segment before.
      AddAndLinkSegments(iAxis, iPoints[i], iPoints[i + 1], startNew, end, before, segment, QorIRouSegment_var());
      before = segment;
      start = end;
      startNew = QorIRouNode_var();
    }
    return rc;
  }
  // Inserts before iLinkTo when that segment is in the string. An empty or unknown iLinkTo leaves
  // the position at 0, and the segment goes to the end. An empty string gets two new nodes, the
  // other cases one.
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
      // In a string S1, S2 with iLinkTo S2, the new segment gets a new start node, which also
      // becomes the end of S1, and ends at the node where S2 starts.
      object->AddNode(startNew);
      after = segments[at];
      before = at > 1 ? segments[at - 1] : QorIRouSegment_var();
      QorIRouNode_var end, unused;
      after->GetNodes(end, unused);
      AddAndLinkSegments(iAxis, iPoint1, iPoint2, startNew, QorIRouNode_var(), before, segment, after, end);
    } else if (segments.Size() > 0) {
      // The start is the last segment's end node, which keeps its own point; iPoint1 shapes just
      // the new segment's line and orientation.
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
    // The new segment takes the string's section when there is one, so it matches its neighbours.
    if (section) SetSegmentSection(segment, section);
    // The caller receives the segment as seen from this string's own feature, looked up from the
    // reference sub-object, rather than the handle AddSegment gave.
    oSegment = QorIRouSegment_var(GetInstSubObject(Spec(GetImpl()), GetRefSubObject(Spec(segment))).Ptr());
    return S_OK;
  }
  // The order of the HasSegments attribute is the order along the string, and the other methods
  // use the 1-based positions of this list. Entries that are not segments are skipped.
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
    // A string cannot be left without segments, so deleting the last one removes the whole product
    // from its father. Without a father this is refused.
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
    // Deleting the first segment drops its start node, and n2 becomes the start of the string.
    // UnlinkNodeSegment is given 1 for the side before a node and 2 for the side after it.
    if (!previous) {
      object->RemoveNode(n1);
      LinkNodeSegments(n2, QorIRouSegment_var(), next);
      UnlinkNodeSegment(n2, 1);
    } else if (!next) {
      object->RemoveNode(n2);
      LinkNodeSegments(n1, previous, QorIRouSegment_var());
      UnlinkNodeSegment(n1, 2);
    } else {
      // In A-s1-B-s2-C-s3-D, deleting s2 removes B, and s1 then runs from A to C. Just the links
      // change in this branch; no line, plane or point is recomputed.
      object->RemoveNode(n1);
      LinkSegmentNodes(previous, QorIRouNode_var(), n2);
      LinkNodeSegments(n2, previous, next);
    }
    HRESULT rc = object->RemoveSegment(ioSegment);
    GetRefSubObject(Spec(GetImpl()));
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    // The sub-objects sit on the reference, so its instances are brought in line after the
    // removal.
    if (ref) ref->SynchronizeAllInstances(nullptr, nullptr);
    // The handle is cleared even when RemoveSegment reports a failure, so callers must go by the
    // returned result.
    ioSegment = QorIRouSegment_var();
    return rc;
  }
  // Cuts the string at an inner node: the segments after it, with their nodes, move to a new string
  // beside this one, which gets a first node of its own at the cut. The new string is made before
  // anything of this one changes.
  HRESULT Break(const QorIRouNode_var& iNode, QorIRouSegmentsString_var& oNewString)
  {
    // Emptied first, so that each refusal below returns no string.
    oNewString = QorIRouSegmentsString_var();
    QorIProduct_var self(GetImpl());
    QorIProduct_var father(self ? self->GetFatherProduct() : nullptr, QorAdopt);
    QorIRouString_var s1(GetImpl());
    QorIRouProduct_var fatherRou(static_cast<QorBaseUnknown*>(father));
    if (!father || !s1 || !fatherRou) return E_FAIL;
    QorListValQorIRouNode_var nodes;
    QorListValQorIRouSegment_var segments;
    s1->ListNodes(nodes);
    ListSegments(segments);
    int c1 = nodes.Size(), s1n = segments.Size(), k = 0;
    for (int i = 1; i <= c1 && !k; ++i)
      if (Same(nodes[i], iNode)) k = i;
    // Also covers a node that was not found, where k is 0. Cutting at either end would leave one
    // string without segments.
    if (k <= 1 || k >= c1) return E_FAIL;
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorIRouProduct_var made;
    // The new string has the same type as this one's reference and is created under the same
    // father.
    fatherRou->AddRoutable(QorString(ref->GetType().ToUtf8().c_str()), made, 0, nullptr);
    QorIRouSegmentsString_var s2(static_cast<QorBaseUnknown*>(made));
    QorIRouString_var s2s(static_cast<QorBaseUnknown*>(made));
    QorIRouObject_var s2o(static_cast<QorBaseUnknown*>(made));
    QorIRouConnectable_var s2c(static_cast<QorBaseUnknown*>(made));
    // A product lacking one of the four interfaces is taken out again before this string has been
    // touched.
    if (!s2 || !s2s || !s2o || !s2c) {
      if (made) father->RemoveProduct(QorIProduct_var(static_cast<QorBaseUnknown*>(made)));
      return E_FAIL;
    }
    // Position, display and colour of this string.
    QorMathTransformation position;
    int context = 0;
    if (QorIMovable_var(GetImpl())->GetPosition(position, QorIMovable_var(), context, 1) == S_OK)
      made->SetPosition(QorIMovable_var(), position);
    QorRouStringVisuMode mode = QorRouVisuRealSection;
    s1->GetVisuMode(mode);
    s2s->SetVisuMode(mode);
    int red = 0, green = 0, blue = 0;
    QorIAsmGraphicProperties_var colour(GetImpl());
    if (colour && colour->GetColor(red, green, blue) == S_OK)
      QorRouServices::SetAllColor(QorIProduct_var(static_cast<QorBaseUnknown*>(made)), double(red), double(green), double(blue));
    // The first node of the new string, at the cut.
    UnlinkNodeSegment(iNode, 2);
    QorIRouNode_var first;
    s2o->AddNode(first);
    QorMathPoint cut;
    iNode->GetPoint(QorIMovable_var(), cut);
    // The cut node is linked before others are moved in, so it is node 1 of the new string and the
    // moved nodes follow it.
    LinkStringNode(s2s, first, QorIRouNode_var());
    QorBaseUnknown_var point;
    s2c->AddConnector(QorIMovable_var(), cut, point);
    LinkNodeCtr(first, QorIRouPointConnector_var(point.Ptr()));
    // Radii are read before the nodes change string. Entry 0 belongs to the cut node, and -1 marks
    // a node without a radius parameter.
    std::vector<double> radii;
    for (int i = k; i <= c1; ++i) {
      QorIRweParm_var p;
      nodes[i]->GetBendRadiusParam(p);
      double r = -1;
      if (p) nodes[i]->GetBendRadius(r);
      radii.push_back(r);
    }
    // With 5 nodes, 4 segments and k = 3, segments 3 and 4 and nodes 4 and 5 move. The cut node
    // stays as the end of this string, and the new string's own first node stands in for it there.
    for (int i = k; i <= s1n; ++i) ChangeSegmentFather(segments[i], s1, s2s, 0, 0);
    for (int i = k + 1; i <= c1; ++i) ChangeNodeFather(nodes[i], s1, s2s, 0, 0);
    QorListValQorIRouNode_var nodes2;
    QorListValQorIRouSegment_var segments2;
    s2s->ListNodes(nodes2);
    s2->ListSegments(segments2);
    if (segments2.Size() > 0 && nodes2.Size() > 0) {
      // The first moved segment started at the cut node of the old string; its start is now tied
      // to the new first node.
      LinkSegmentNodes(segments2[1], nodes2[1], QorIRouNode_var());
      LinkNodeSegments(nodes2[1], QorIRouSegment_var(), segments2[1]);
    }
    QorIRouSection_var section;
    s1->GetSection(section);
    CopySection(section, s2s);
    // Node j of the new string was node k + j - 1, so its radius is entry j - 1. The loop leaves
    // out both end nodes, where no bend can be, and the entries of -1.
    for (int j = 2; j < nodes2.Size() && j - 1 < int(radii.size()); ++j)
      if (radii[size_t(j - 1)] >= 0) nodes2[j]->SetBendRadius(radii[size_t(j - 1)]);
    QorIRweParm_var cutRadius;
    iNode->GetBendRadiusParam(cutRadius);
    // The cut node was a bend between two segments and is now an end, so its radius is set to
    // zero.
    if (cutRadius) iNode->SetBendRadius(0.0);
    QorListValQorISpecObject_var* all = QorSpecListAllInstances(ref);
    for (int i = 2; all && i <= all->Size(); ++i) (*all)[i]->Reset();
    // The list is owned here and must be deleted after use; deleting a null list is harmless.
    delete all;
    oNewString = s2;
    return S_OK;
  }
  // Joins iOther to this string where an end node of each coincide (0.001 per coordinate); iOther's
  // segments and nodes move here and iOther goes. Refused with QorRouInputError 3 to 6, nothing changed.
  HRESULT Concatenate(const QorIRouNode_var& iEndNode, const QorIRouSegmentsString_var& iOther, const QorIRouNode_var& iOtherEndNode)
  {
    QorIProduct_var p1(GetImpl()), p2(static_cast<QorBaseUnknown*>(iOther));
    QorIProduct_var f1(p1 ? p1->GetFatherProduct() : nullptr, QorAdopt), f2(p2 ? p2->GetFatherProduct() : nullptr, QorAdopt);
    QorIRouString_var s1(GetImpl()), s2(static_cast<QorBaseUnknown*>(iOther));
    // Ends the call by throwing. The code after each refusal relies on that, for instance when it
    // uses s2 or indexes with k1 and k2.
    auto refuse = [](unsigned int iId, const char* iKey) {
      Trace(2).TraPrint(2, std::string("QorRouSegmentsString::Concatenate Throw ") + iKey + " Error");
      QorRouNewInputError(iId, iKey)->Throw(__FILE__, __LINE__);
    };
    if (!f1 || !f2 || !Same(f1, f2) || !s2) refuse(3, "ConcatenateStringsNotInSameAssembly");
    QorListValQorIRouNode_var n1, n2;
    QorListValQorIRouSegment_var g1, g2;
    s1->ListNodes(n1);
    s2->ListNodes(n2);
    ListSegments(g1);
    iOther->ListSegments(g2);
    // Positions count from 1, so 0 means that the node is not in its string.
    int k1 = 0, k2 = 0, c1 = n1.Size(), c2 = n2.Size(), sc2 = g2.Size();
    for (int i = 1; i <= c1 && !k1; ++i)
      if (Same(n1[i], iEndNode)) k1 = i;
    for (int i = 1; i <= c2 && !k2; ++i)
      if (Same(n2[i], iOtherEndNode)) k2 = i;
    if (!k1 || (k1 != 1 && k1 != c1)) refuse(4, "ConcatenateInvalidNodeOnMaster");
    if (!k2 || (k2 != 1 && k2 != c2)) refuse(5, "ConcatenateInvalidNodeOnSlave");
    QorIMovable_var fatherAxis(static_cast<QorBaseUnknown*>(f1)), axis1(GetImpl());
    QorMathPoint a, b;
    // Both points are read in the father's axis, as the two strings can have different positions
    // of their own.
    iEndNode->GetPoint(fatherAxis, a);
    iOtherEndNode->GetPoint(fatherAxis, b);
    if (std::fabs(a.GetX() - b.GetX()) > 0.001 || std::fabs(a.GetY() - b.GetY()) > 0.001 || std::fabs(a.GetZ() - b.GetZ()) > 0.001)
      refuse(6, "ConcatenateNodesNotCoincide");
    bool atEnd = k1 == c1, atStart = k2 == 1;
    // A joins this end to the other's start, B end to end, C start to start, D this start to the
    // other's end. In B and C the other string runs backwards and has to be reversed; in C and D
    // its pieces go in front of this string's.
    char kase = atEnd ? (atStart ? 'A' : 'B') : (atStart ? 'C' : 'D');
    // The points are saved in this string's frame while the nodes still belong to iOther. Slot 0
    // is unused, so indices match the 1-based node list.
    std::vector<QorMathPoint> P(size_t(c2) + 1);
    for (int i = 1; i <= c2; ++i) n2[i]->GetPoint(axis1, P[size_t(i)]);
    // Segments, then nodes (the slave node at the joint is left out).
    for (int j = 1; j <= sc2; ++j) {
      // With three segments, A and D take them as 1, 2, 3 and B and C as 3, 2, 1. Position 0
      // appends, while C and D insert at 1, 2, 3 ahead of the existing segments. The last argument
      // is 1 when the direction is reversed.
      int js = (kase == 'A' || kase == 'D') ? j : sc2 - j + 1;
      int pos = kase == 'C' ? j : kase == 'D' ? j : 0;
      ChangeSegmentFather(g2[js], s2, s1, pos, (kase == 'B' || kase == 'C') ? 1 : 0);
    }
    // For four nodes the order is 2, 3, 4 in A, 3, 2, 1 in B, 4, 3, 2 in C and 1, 2, 3 in D. The
    // node left out is the one at the joint, where iEndNode takes over.
    std::vector<int> order;
    if (kase == 'A') for (int j = 2; j <= c2; ++j) order.push_back(j);
    if (kase == 'B') for (int j = c2 - 1; j >= 1; --j) order.push_back(j);
    if (kase == 'C') for (int j = c2; j >= 2; --j) order.push_back(j);
    if (kase == 'D') for (int j = 1; j <= c2 - 1; ++j) order.push_back(j);
    for (size_t i = 0; i < order.size(); ++i) {
      int pos = (kase == 'C' || kase == 'D') ? int(i) + 1 : 0;
      ChangeNodeFather(n2[order[i]], s2, s1, pos, (kase == 'B' || kase == 'C') ? 1 : 0);
    }
    // The lists are read again and the joint searched again, because C and D have put nodes in
    // front of it and shifted its index.
    s1->ListNodes(n1);
    ListSegments(g1);
    int k = 0;
    for (int i = 1; i <= n1.Size() && !k; ++i)
      if (Same(n1[i], iEndNode)) k = i;
    if (kase == 'A' || kase == 'B') {
      // Node k starts segment k and ends segment k - 1. The moved segment at the joint is
      // therefore g1[k] when pieces were appended and g1[k - 1] when they were put in front.
      LinkSegmentNodes(g1[k], iEndNode, QorIRouNode_var());
      LinkNodeSegments(iEndNode, QorIRouSegment_var(), g1[k]);
    } else {
      LinkSegmentNodes(g1[k - 1], QorIRouNode_var(), iEndNode);
      LinkNodeSegments(iEndNode, g1[k - 1], QorIRouSegment_var());
    }
    // The moved segments' lines and planes, and their nodes' points, in this string's frame.
    QorIRouSection_var section;
    s1->GetSection(section);
    for (int i = 1; i <= c2 - 1; ++i) {
      // Runs outward from the joint, so that each segment's neighbour on the joint side already
      // has its final line and plane. With four slave nodes, A and k = 3 visit segments 3, 4, 5; C
      // and k = 4 visit 3, 2, 1.
      int at = (kase == 'A' || kase == 'B') ? k + i - 1 : k - i;
      QorMathPoint from, to;
      // from and to follow this string's direction, not the other's. For i = 1 and four nodes, A
      // runs from point 1 to 2, B from 4 to 3, C from 2 to 1 and D from 3 to 4.
      if (kase == 'A') { from = P[size_t(i)]; to = P[size_t(i + 1)]; }
      if (kase == 'B') { from = P[size_t(c2 - i + 1)]; to = P[size_t(c2 - i)]; }
      if (kase == 'C') { from = P[size_t(i + 1)]; to = P[size_t(i)]; }
      if (kase == 'D') { from = P[size_t(c2 - i)]; to = P[size_t(c2 - i + 1)]; }
      QorIRouSegment_var seg = g1[at];
      QorIRouSegment_var previous = (kase == 'A' || kase == 'B') && at > 1 ? g1[at - 1] : QorIRouSegment_var();
      QorIRouSegment_var next = (kase == 'C' || kase == 'D') && at < g1.Size() ? g1[at + 1] : QorIRouSegment_var();
      QorMathPlane clock;
      // When no plane can be computed, the segment keeps the orientation it came with.
      if (CalculateClockPlane(axis1, from, to, previous, next, clock) == S_OK) seg->SetOrientationPlane(axis1, clock);
      seg->SetSupportLine(axis1, QorMathLine(from, to));
      QorIRouNode_var na, nb;
      seg->GetNodes(na, nb);
      // The joint node keeps its own point, which may differ from the slave's by the accepted
      // tolerance.
      if (na && !Same(na, iEndNode)) na->SetPoint(axis1, from);
      if (nb && !Same(nb, iEndNode)) nb->SetPoint(axis1, to);
      if (section) SetSegmentSection(seg, section);
    }
    // Comes last: until here iOther may still be needed, and its segments and nodes have to be
    // moved out before the product goes.
    f2->RemoveProduct(p2);
    return S_OK;
  }
  // Builds a plane at iPoint1 spanned by the segment's direction D and b = m x D, where m is a
  // reference normal. Taking m from a neighbour carries its orientation along the string. Without
  // one, D = (1, 0, 0) and m = (0, 0, 1) give b = (0, 1, 0) and a plane normal along Z.
  HRESULT CalculateClockPlane(const QorIMovable_var& iAxis, const QorMathPoint& iPoint1, const QorMathPoint& iPoint2,
                              const QorIRouSegment_var& iPrevious, const QorIRouSegment_var& iNext, QorMathPlane& oPlane)
  {
    QorMathVector dv = iPoint2 - iPoint1;
    // Written as a negation so that a NaN length is rejected together with zero.
    if (!(dv.Norm() > 0)) return E_FAIL;
    QorMathDirection d(dv);
    QorMathVector D = Vec(d), v = D, m(0, 0, 1);
    // The previous segment wins when both are given; the next one serves only when there is no
    // previous.
    QorIRouSegment_var neighbour = iPrevious ? iPrevious : iNext;
    QorMathLine nLine;
    bool haveNeighbour = false;
    if (neighbour) {
      QorMathPlane plane;
      // Both the line and the plane must be readable, otherwise the segment is oriented as if it
      // stood alone.
      if (neighbour->GetSupportLine(iAxis, nLine) == S_OK && neighbour->GetOrientationPlane(iAxis, plane) == S_OK) {
        v = Vec(nLine.GetDirection());
        m = Vec(plane.GetNormal());
        haveNeighbour = true;
      }
    }
    // For a segment along Z the default normal would be parallel to it and the cross product zero,
    // so Y is used instead.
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
    // Happens when the normal is parallel to the segment. AddAndLinkSegments then falls back on a
    // plane made from the point and direction, while Concatenate keeps the existing one.
    if (!(b.Norm() > 0)) return E_FAIL;
    oPlane = QorMathPlane(iPoint1, d, QorMathDirection(b));
    return S_OK;
  }
  // Collects the connections of the segments, then those of the nodes. One attached to several of
  // them is listed once, at its first occurrence.
  HRESULT ListNetworkConnections(QorListValQorIRouConnection_var& oConnections)
  {
    oConnections.RemoveAll();
    auto add = [&](const QorIRouSubObject_var& s) {
      if (!s) return;
      QorListValQorIRouConnection_var l;
      s->ListConnections(l);
      for (int i = 1; i <= l.Size(); ++i) {
        // An empty entry starts out as known, which skips both the comparison and the append.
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
  // Adds up straight parts and arcs segment by segment, so a string without segments has length 0.
  // iAxis is passed on to the line queries.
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
      // The straight part lies between parameters 0 and 1 of the shortened line. The arc adds
      // radius times angle in radians, taken from slot 1 alone: radius 100 and a quarter turn add
      // about 157.08.
      oLength += (line.EvalPoint(1) - line.EvalPoint(0)).Norm() + double(radii[1]) * double(a1[1]);
    }
    return S_OK;
  }

private:
  // Makes a section of the target's own from the dimensions instead of sharing iSection.
  // Dimensions that could not be read stay 0, and then no section is made.
  static void CopySection(const QorIRouSection_var& iSection, const QorIRouString_var& iTo)
  {
    QorIRouRoundSection_var round(static_cast<QorBaseUnknown*>(iSection));
    QorIRouRectSection_var rect(static_cast<QorBaseUnknown*>(iSection));
    if (round) {
      double d = 0;
      round->GetDiameter(d);
      QorIRouRoundSection_var made;
      if (d > 0) iTo->AddRoundSection(d, made);
    } else if (rect) {
      double w = 0, h = 0;
      rect->GetWidth(w);
      rect->GetHeight(h);
      QorIRouRectSection_var made;
      if (w > 0 && h > 0) iTo->AddRectSection(w, h, made);
    }
  }
  // New segment b between a (before) and c (after); e and f its new start and end nodes when made (an
  // empty one is an existing node), g the end node of c.
  void AddAndLinkSegments(const QorIMovable_var& iAxis, const QorMathPoint& iP1, const QorMathPoint& iP2,
                          QorIRouNode_var iNewStart, QorIRouNode_var iNewEnd, const QorIRouSegment_var& a,
                          QorIRouSegment_var& b, const QorIRouSegment_var& c, const QorIRouNode_var& iEndOfNew = QorIRouNode_var())
  {
    QorIRouString_var string(GetImpl());
    QorIRouConnectable_var connectable(GetImpl());
    QorIRouNode_var e, f, d, g;
    // Existing nodes come from the neighbours: e is the end of the segment before, f the start of
    // the segment after. New nodes override them below.
    if (a) a->GetNodes(d, e);
    if (c) {
      QorIRouNode_var unused;
      c->GetNodes(f, g);
    }
    if (iNewStart) e = iNewStart;
    if (iNewEnd) f = iNewEnd;
    if (!f) f = iEndOfNew;
    // The segment goes in front of c, or to the end of the list when c is empty.
    LinkStringSegment(string, b, c);
    // The new start must be linked before the new end, so that both land in order when they are
    // appended. When inserting, it goes in front of f, the node at which the new segment ends.
    if (iNewStart) LinkStringNode(string, iNewStart, c ? f : QorIRouNode_var());
    if (iNewEnd) LinkStringNode(string, iNewEnd, QorIRouNode_var());
    if (iNewStart) e = iNewStart;
    if (iNewEnd) f = iNewEnd;
    LinkSegmentNodes(b, e, f);
    if (c) LinkSegmentNodes(c, f, g);
    LinkNodeSegments(e, a, b);
    LinkNodeSegments(f, b, c);
    // Inserting before S2 in N1-S1-N2-S2-N3 with new node M gives S1 from N1 to M, the new segment
    // from M to N2, and S2 unchanged from N2 to N3.
    if (a && iNewStart) LinkSegmentNodes(a, d, iNewStart);
    QorMathPlane clock;
    if (CalculateClockPlane(iAxis, iP1, iP2, a, c, clock) != S_OK) clock = QorMathPlane(iP1, iP2 - iP1);
    QorMathLine line(iP1, iP2);
    QorBaseUnknown_var support, centre, orientation;
    // Support and centre line begin with the same geometry but are two connectors, so each can
    // later be given its own line.
    connectable->AddConnector(iAxis, line, support);
    connectable->AddConnector(iAxis, line, centre);
    connectable->AddConnector(iAxis, clock, orientation);
    LinkSegmentCtrs(b, QorIRouLineConnector_var(support.Ptr()), QorIRouLineConnector_var(centre.Ptr()),
                    QorIRouPlaneConnector_var(orientation.Ptr()));
    // Point connectors are made for new nodes only; a shared node already has one.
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
    // In the grid of GetSetPointLine, 7 is column 0 and row -1, the middle of the edge on the
    // negative side of the normal. The zero offsets and angle put that point on the support line.
    b->SetSectionSetPoint(7);
    b->SetSectionPosition(0.0, 0.0, 0.0);
  }
};
QOR_IMPLEMENT_CLASS(QorRouSegmentsString, QorBaseUnknown, QorKindDataExtension, "RoutableSegmentsString", "QorRoutable")
QOR_TIE(QorIRouSegmentsString, QorRouSegmentsString)
