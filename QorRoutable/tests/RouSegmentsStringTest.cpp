// Segments strings built from polylines: their nodes, segments and connectors, turn checks and lengths,
// and the structural edits (insert a node, delete a segment).
#include "QorIRouConnectable.h"
#include "QorIRouConnector.h"
#include "QorIRouNode.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouStringTopology.h"
#include "RouModelFixture.h"
#include "QorIRouProduct.h"
#include "QorIRouRoundSection.h"
#include "QorRouInputError.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "Kernbase/QorTrace.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Builds strings from short polylines whose lengths, tangents and node counts can be worked out by
// hand, edits them, and reads the result back through the interfaces. RouSegments works on the
// fixture's instance, which has to be filled by Build() first; RouJoin adds strings of its own
// under the root, for breaking and joining. Segments and nodes are fetched again by position for
// most checks, because an edit changes what stands at a position. List positions count from 1.
void ExpectPoint(const QorMathPoint& p, double x, double y, double z) { RouExpectPoint(p, x, y, z); }

// The string instance's segments string.
class RouSegments : public RouModelFixture {
protected:
  // The base class goes first because it makes the instance that is viewed here as a segments
  // string.
  void SetUp() override
  {
    RouModelFixture::SetUp();
    string = QorIRouSegmentsString_var(static_cast<QorBaseUnknown*>(instance));
    ASSERT_TRUE(string);
  }
  void TearDown() override
  {
    // Let go before the base class takes the model down, so that no handle into it is left.
    string = QorIRouSegmentsString_var();
    RouModelFixture::TearDown();
  }
  // Works once per string: a product that already has connectors is refused.
  HRESULT Build(std::initializer_list<QorMathPoint> iPoints)
  {
    QorListValQorMathPoint points;
    for (auto& p : iPoints) points.Append(p);
    return string->Initialize(QorIMovable_var(), points);
  }
  // Lists afresh on each call, so the position counts in the string as it is now. A position past
  // the end gives an empty handle; i must be at least 1.
  QorIRouSegment_var Segment(int i)
  {
    QorListValQorIRouSegment_var l;
    string->ListSegments(l);
    return i <= l.Size() ? l[i] : QorIRouSegment_var();
  }
  QorIRouNode_var Node(int i)
  {
    QorListValQorIRouNode_var l;
    string->ListNodes(l);
    return i <= l.Size() ? l[i] : QorIRouNode_var();
  }
  // True counts segments, false counts nodes.
  int Count(bool iSegments)
  {
    QorListValQorIRouSegment_var s;
    QorListValQorIRouNode_var n;
    string->ListSegments(s);
    string->ListNodes(n);
    return iSegments ? s.Size() : n.Size();
  }
  QorIRouSegmentsString_var string;
};
}  // namespace

TEST_F(RouSegments, APolylineMakesSegmentsNodesAndConnectors)
{
  ASSERT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(1000, 0, 0), QorMathPoint(1000, 1000, 0)}), S_OK);
  EXPECT_EQ(Count(true), 2);
  EXPECT_EQ(Count(false), 3);
  QorListValQorIRouConnector_var ctrs;
  QorIRouConnectable_var(static_cast<QorBaseUnknown*>(instance))->ListConnectors(IID_QorIRouConnector, ctrs);
  EXPECT_EQ(ctrs.Size(), 9);

  // Topology: segment i runs from node i to node i + 1; the instance's sub-objects are handed out.
  QorIRouNode_var a, b;
  Segment(2)->GetNodes(a, b);
  QorMathPoint p;
  a->GetPoint(QorIMovable_var(), p);
  ExpectPoint(p, 1000, 0, 0);
  b->GetPoint(QorIMovable_var(), p);
  ExpectPoint(p, 1000, 1000, 0);
  QorISpecObject_var father(QorISpecObject_var(static_cast<QorBaseUnknown*>(b))->GetFather(), QorAdopt);
  // The node was reached through the instance, so its father is the instance and not the reference
  // that holds the data.
  EXPECT_EQ(father->GetImpl(), instance->GetImpl());
  int pos = -1;
  Node(1)->GetNodePosition(pos);
  // Node positions count from 0, while the lists count from 1.
  EXPECT_EQ(pos, 0);
  Node(2)->GetNodePosition(pos);
  EXPECT_EQ(pos, 1);
  Node(3)->GetNodePosition(pos);
  EXPECT_EQ(pos, 2);

  // Clock planes: horizontal, carried over the turn.
  QorMathPlane plane;
  Segment(2)->GetOrientationPlane(QorIMovable_var(), plane);
  // The polyline lies in the xy plane; fabs accepts a normal pointing either way.
  EXPECT_NEAR(std::fabs(plane.GetNormal().GetZ()), 1.0, 1e-9);

  double length = 0;
  string->GetStringLength(QorIMovable_var(), length);
  EXPECT_NEAR(length, 2000.0, 1e-6);
  double angle = 0;
  QorRouNodeGeomStatus status = QorRouGeomStatusNone;
  EXPECT_EQ(Node(2)->CalculateAngle(angle, status), S_OK);
  // CalculateAngle answers degrees, while the angle stored by SetAngleParam is read back in
  // radians.
  EXPECT_NEAR(angle, 90.0, 1e-9);
  EXPECT_EQ(status, SuprtLinesInt);
  EXPECT_EQ(Node(2)->SetAngleParam(), S_OK);
  Node(2)->GetAngle(angle);
  EXPECT_NEAR(angle, M_PI / 2, 1e-9);

  // Bad input changes nothing.
  EXPECT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(5, 0, 0)}), E_FAIL);  // the product has connectors
  EXPECT_EQ(Count(true), 2);
}

TEST_F(RouSegments, TurnsFitOrNotAndShortenTheString)
{
  ASSERT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(1000, 0, 0), QorMathPoint(1000, 1000, 0)}), S_OK);
  QorIRouNode_var n = Node(2);
  ASSERT_EQ(n->SetBendRadius(100.0), S_OK);
  double r = 0;
  n->GetBendRadius(r);
  EXPECT_NEAR(r, 100.0, 1e-9);
  QorMathPoint t1, t2;
  QorRouNodeGeomStatus status = QorRouGeomStatusNone;
  ASSERT_EQ(n->HasValidTurn(0, QorIMovable_var(), t1, t2, status), S_OK);
  EXPECT_EQ(status, TurnFits);
  // At a right angle the tangent length equals the radius, so the turn starts 100 before the node
  // at (1000, 0, 0) and ends 100 after it.
  ExpectPoint(t1, 900, 0, 0);
  ExpectPoint(t2, 1000, 100, 0);
  QorMathLine line;
  // One entry for each end of the segment. Entry 1 is the turn at node 2, its centre 100 away from
  // both tangent points: (900, 100).
  QorMathPointf centres[2];
  QorMathDirectionf normals[2], starts[2];
  float radii[2], a0[2], a1[2];
  ASSERT_EQ(Segment(1)->GetTurnLimitedSupportLine(QorIMovable_var(), line, centres, normals, radii, starts, a0, a1), S_OK);
  EXPECT_NEAR(centres[1].x, 900, 1e-3);
  EXPECT_NEAR(centres[1].y, 100, 1e-3);
  double length = 0;
  string->GetStringLength(QorIMovable_var(), length);
  // Each leg loses 100 to the tangent, leaving 900 + 900, and the quarter circle adds 100 * pi /
  // 2.
  EXPECT_NEAR(length, 1800 + 50 * M_PI, 1e-2);  // 1957.08

  struct Case {
    double radius;
    QorRouNodeGeomStatus status;
  } cases[] = {{1000.0, TurnFits}, {1200.0, TurnDoesNotFit}};
  // A radius of 1000 uses up both legs exactly and still fits, with the tangent points on the end
  // nodes; 1200 is longer than a leg.
  for (auto& c : cases) {
    n->SetBendRadius(c.radius);
    n->HasValidTurn(0, QorIMovable_var(), t1, t2, status);
    EXPECT_EQ(status, c.status) << c.radius;
  }
  // An extremity has no turn.
  EXPECT_EQ(Node(1)->HasValidTurn(0, QorIMovable_var(), t1, t2, status), E_FAIL);
  // The loop above left TurnDoesNotFit in status, so the failing call must have reset it.
  EXPECT_EQ(status, QorRouGeomStatusNone);
  QorMathPoint q1, q2;
  Node(1)->GetSupportLinePoint(QorIMovable_var(), q1, q2, status);
  EXPECT_EQ(status, ExtremityNodeConnected);
}

TEST_F(RouSegments, InsertingANodeAndDeletingSegmentsKeepTheStringConsistent)
{
  ASSERT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(1000, 0, 0), QorMathPoint(1000, 1000, 0)}), S_OK);
  QorIRouNode_var made;
  QorIRouSegment_var added;
  // Splits the first leg at x = 400: segment 1 now runs from 0 to 400, and the piece from 400 to
  // 1000 becomes segment 2, ahead of the old second leg.
  ASSERT_EQ(Segment(1)->InsertNode(QorIMovable_var(), QorMathPoint(400, 0, 0), made, added), S_OK);
  ASSERT_TRUE(made && added);
  EXPECT_EQ(Count(true), 3);
  EXPECT_EQ(Count(false), 4);
  QorIRouNode_var a, b;
  Segment(2)->GetNodes(a, b);
  QorMathPoint p;
  a->GetPoint(QorIMovable_var(), p);
  ExpectPoint(p, 400, 0, 0);
  b->GetPoint(QorIMovable_var(), p);
  ExpectPoint(p, 1000, 0, 0);
  Segment(1)->GetNodes(a, b);
  b->GetPoint(QorIMovable_var(), p);
  ExpectPoint(p, 400, 0, 0);

  // The middle of three goes: two segments, three nodes, the first now ends where the third starts.
  QorIRouSegment_var middle = Segment(2);
  // The node at x = 400 goes with the segment, and segment 1 is stretched to the node at x = 1000,
  // so the string has no gap.
  ASSERT_EQ(string->DeleteSegment(middle), S_OK);
  EXPECT_EQ(Count(true), 2);
  EXPECT_EQ(Count(false), 3);
  Segment(1)->GetNodes(a, b);
  b->GetPoint(QorIMovable_var(), p);
  ExpectPoint(p, 1000, 0, 0);
  QorIRouSegment_var s1, s2;
  b->GetSegments(s1, s2);
  // The node knows a segment on both sides, so the links were mended and not only the coordinates.
  EXPECT_TRUE(s1 && s2);

  // A segment of another string is refused.
  QorIRouSegment_var foreign;
  EXPECT_EQ(string->DeleteSegment(foreign), E_FAIL);
  EXPECT_EQ(Count(true), 2);
  // The last segment: its end node goes, the previous node becomes an extremity.
  QorIRouSegment_var last = Segment(2);
  ASSERT_EQ(string->DeleteSegment(last), S_OK);
  EXPECT_EQ(Count(true), 1);
  EXPECT_EQ(Count(false), 2);
  unsigned char extremity = 0;
  Node(2)->IsExtremity(extremity);
  EXPECT_EQ(extremity, 1);
}

namespace {
// What the traces print under the switch iSwitch while iDump runs.
std::string Dumped(const char* iSwitch, const std::function<void()>& iDump)
{
  // Copied into a string before the switch changes, so that the old setting can be put back for
  // the tests that follow.
  std::string saved = QorTrace::GetActivation();
  QorTrace::SetActivation(iSwitch);
  // Capturing starts only after the switch is set, so that just what iDump prints is returned.
  testing::internal::CaptureStderr();
  iDump();
  std::string printed = testing::internal::GetCapturedStderr();
  QorTrace::SetActivation(saved.c_str());
  return printed;
}
}  // namespace

TEST_F(RouSegments, TheDumpsListTheSegmentsAndNodesByName)
{
  ASSERT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(1000, 0, 0), QorMathPoint(1000, 1000, 0)}), S_OK);
  auto name = [](QorBaseUnknown* o) { return QorISpecObject_var(o)->GetName().ToUtf8(); };
  const std::string title = "RoutableModelDmp Trace ";
  // A heading with the count, then one name per line in string order, each line with the trace's
  // own prefix.
  std::string expected = title + "**** #ListSegments=2\n" + title + name(Segment(1)) + "\n" + title + name(Segment(2)) + "\n";
  EXPECT_EQ(Dumped("RoutableModelDmp:2", [&] { DumpListSegments(string); }), expected);
  expected = title + "**** #ListNodes=3\n";
  for (int i = 1; i <= 3; ++i) expected += title + name(Node(i)) + "\n";
  // DumpListNodes takes the more general QorIRouString, so that interface is asked of the same
  // object.
  EXPECT_EQ(Dumped("RoutableModelDmp:2", [&] { DumpListNodes(QorIRouString_var(static_cast<QorBaseUnknown*>(string))); }),
            expected);
  // Nothing for an empty handle, nor below level 2.
  EXPECT_EQ(Dumped("RoutableModelDmp:2", [] { DumpListSegments(QorIRouSegmentsString_var()); }), "");
  EXPECT_EQ(Dumped("RoutableModelDmp:2", [] { DumpListNodes(QorIRouString_var()); }), "");
  EXPECT_EQ(Dumped("RoutableModelDmp:1", [&] { DumpListSegments(string); }), "");
}

TEST_F(RouSegments, TooFewOrCoincidentPointsAreRefused)
{
  EXPECT_EQ(Build({QorMathPoint(0, 0, 0)}), E_FAIL);
  EXPECT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(0, 0, 0)}), E_FAIL);
  EXPECT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(std::nan(""), 0, 0)}), E_FAIL);
  // A string left partly built would make the later calls fail for having connectors already. The
  // zero counts show that each refusal was due to its points.
  EXPECT_EQ(Count(true), 0);
  EXPECT_EQ(Count(false), 0);
}

namespace {
// Strings made under the root by the root's routable product.
class RouJoin : public RouSegments {
protected:
  // Without a father the string goes under the root. The creator's result is not passed on, so
  // callers test the handle.
  QorIRouSegmentsString_var Make(std::initializer_list<QorMathPoint> iPoints, const QorIProduct_var& iFather = QorIProduct_var())
  {
    QorListValQorMathPoint points;
    for (auto& p : iPoints) points.Append(p);
    QorIRouSegmentsString_var s;
    QorIRouProduct_var(static_cast<QorBaseUnknown*>(iFather ? iFather : root))
        ->AddSegmentsString(QorIMovable_var(), "RoutableSegmentsString", points, s);
    return s;
  }
  static int Size(const QorIRouSegmentsString_var& s, bool iSegments)
  {
    QorListValQorIRouSegment_var g;
    QorListValQorIRouNode_var n;
    s->ListSegments(g);
    s->ListNodes(n);
    return iSegments ? g.Size() : n.Size();
  }
  static QorIRouNode_var NodeOf(const QorIRouSegmentsString_var& s, int i)
  {
    QorListValQorIRouNode_var n;
    s->ListNodes(n);
    return i <= n.Size() ? n[i] : QorIRouNode_var();
  }
  // Answers the id of the input error that iCall raises, or 999, which no check expects, when it
  // raises none. The error is thrown as a pointer, so it is released here once its id has been
  // read.
  static unsigned int RaisedBy(const std::function<void()>& iCall)
  {
    try {
      iCall();
    } catch (QorRouInputError* e) {
      unsigned int id = e->GetId();
      e->Release();
      return id;
    }
    return 999;
  }
};
}  // namespace

TEST_F(RouJoin, BreakMovesTheSegmentsAfterTheNodeToANewString)
{
  QorIRouSegmentsString_var s1 = Make({QorMathPoint(0, 0, 0), QorMathPoint(100, 0, 0), QorMathPoint(200, 0, 0), QorMathPoint(200, 100, 0)});
  ASSERT_TRUE(s1);
  QorIRouRoundSection_var section;
  s1->AddRoundSection(50.0, section);
  // The two radii differ, so that the one carried to the new string can be told from the one at
  // the break.
  ASSERT_EQ(NodeOf(s1, 3)->SetBendRadius(20.0), S_OK);
  ASSERT_EQ(NodeOf(s1, 2)->SetBendRadius(10.0), S_OK);
  QorIAsmGraphicProperties_var(static_cast<QorBaseUnknown*>(s1))->SetColor(10, 20, 30, -1);

  QorIRouSegmentsString_var s2;
  // At either end node there would be no segment on one side, so the break is refused.
  EXPECT_EQ(s1->Break(NodeOf(s1, 1), s2), E_FAIL);
  EXPECT_EQ(s1->Break(NodeOf(s1, 4), s2), E_FAIL);
  EXPECT_EQ(s1->Break(Node(1), s2), E_FAIL);  // a node of another string
  EXPECT_EQ(Size(s1, true), 3);

  // Node 2 exists in both strings afterwards: four nodes become 2 + 3, while the three segments
  // are shared out as 1 + 2.
  ASSERT_EQ(s1->Break(NodeOf(s1, 2), s2), S_OK);
  ASSERT_TRUE(s2);
  EXPECT_EQ(Size(s1, true), 1);
  EXPECT_EQ(Size(s1, false), 2);
  EXPECT_EQ(Size(s2, true), 2);
  EXPECT_EQ(Size(s2, false), 3);
  QorMathPoint p;
  NodeOf(s2, 1)->GetPoint(QorIMovable_var(), p);
  RouExpectPoint(p, 100, 0, 0);
  NodeOf(s2, 3)->GetPoint(QorIMovable_var(), p);
  RouExpectPoint(p, 200, 100, 0);
  double r = -1;
  NodeOf(s2, 2)->GetBendRadius(r);
  // The second node of the new string was node 3 of the old one and keeps its radius.
  EXPECT_NEAR(r, 20.0, 1e-9);
  NodeOf(s1, 2)->GetBendRadius(r);
  // The break node is now an end of the first string, where no turn is possible, so its radius of
  // 10 is gone.
  EXPECT_EQ(r, 0.0);
  QorIRouSection_var carried;
  // The section and the colour set before the break must come along to the new string.
  s2->GetSection(carried);
  double d = 0;
  QorIRouRoundSection_var(static_cast<QorBaseUnknown*>(carried))->GetDiameter(d);
  EXPECT_NEAR(d, 50.0, 1e-9);
  int red = 0, green = 0, blue = 0;
  QorIAsmGraphicProperties_var(static_cast<QorBaseUnknown*>(s2))->GetColor(red, green, blue);
  EXPECT_EQ(red, 10);
  EXPECT_EQ(blue, 30);
  double length = 0;
  s2->GetStringLength(QorIMovable_var(), length);
  // Two legs of 100 each lose 20 to the tangent and gain an arc of 20 * pi / 2 = 10 * pi, about
  // 191.42 in all.
  EXPECT_NEAR(length, 200 - 2 * 20 + 10 * M_PI, 1e-2);  // one right-angle turn of radius 20
  QorIRouSegment_var g1, g2;
  NodeOf(s2, 1)->GetSegments(g1, g2);
  // The first node of the new string has no segment before it; the link to the one left behind is
  // cut.
  EXPECT_FALSE(g1);
  EXPECT_TRUE(g2);
}

TEST_F(RouJoin, ConcatenateJoinsCoincidentEndsOfSiblingStrings)
{
  QorIRouSegmentsString_var master = Make({QorMathPoint(0, 0, 0), QorMathPoint(100, 0, 0), QorMathPoint(200, 0, 0)});
  QorIRouSegmentsString_var slave = Make({QorMathPoint(200, 0, 0), QorMathPoint(300, 0, 0), QorMathPoint(300, 100, 0)});
  // Starts 0.0011 from the master's end, which is too far to join. The next string is 0.0005 off
  // on each axis, about 0.00087 in all, and is accepted.
  QorIRouSegmentsString_var far = Make({QorMathPoint(200.0011, 0, 0), QorMathPoint(400, 0, 0)});
  QorIRouSegmentsString_var near = Make({QorMathPoint(0.0005, 0.0005, -0.0005), QorMathPoint(0, -100, 0)});
  // Meets the master's end exactly but hangs under the instance, so only the differing father can
  // cause its refusal.
  QorIRouSegmentsString_var elsewhere = Make({QorMathPoint(200, 0, 0), QorMathPoint(200, 0, 100)}, instance);
  ASSERT_TRUE(master && slave && far && near && elsewhere);

  // The refusals in turn: strings under different fathers, a master node that is not an end, a
  // slave node that is not an end, and ends too far apart.
  EXPECT_EQ(RaisedBy([&] { master->Concatenate(NodeOf(master, 3), elsewhere, NodeOf(elsewhere, 1)); }), 3u);
  EXPECT_EQ(RaisedBy([&] { master->Concatenate(NodeOf(master, 2), slave, NodeOf(slave, 1)); }), 4u);
  EXPECT_EQ(RaisedBy([&] { master->Concatenate(NodeOf(master, 3), slave, NodeOf(slave, 2)); }), 5u);
  EXPECT_EQ(RaisedBy([&] { master->Concatenate(NodeOf(master, 3), far, NodeOf(far, 1)); }), 6u);
  // Refused joins leave the master as it was.
  EXPECT_EQ(Size(master, true), 2);

  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIRouSegmentsString");
  int before = kids->Size();
  delete kids;
  ASSERT_EQ(master->Concatenate(NodeOf(master, 3), slave, NodeOf(slave, 1)), S_OK);
  // Two and two segments make four; three and three nodes make five, since the ends that meet
  // become one node.
  EXPECT_EQ(Size(master, true), 4);
  EXPECT_EQ(Size(master, false), 5);
  kids = root->ListChildren("QorIRouSegmentsString");
  // The emptied slave product is removed from the root.
  EXPECT_EQ(kids->Size(), before - 1);
  delete kids;
  QorMathPoint p;
  NodeOf(master, 5)->GetPoint(QorIMovable_var(), p);
  RouExpectPoint(p, 300, 100, 0);
  QorListValQorIRouSegment_var segments;
  master->ListSegments(segments);
  QorIRouNode_var a, b;
  segments[3]->GetNodes(a, b);
  // The first segment taken over starts at the master's own node, not at a second node in the same
  // place.
  EXPECT_EQ(a->GetImpl(), NodeOf(master, 3)->GetImpl());
  double length = 0;
  master->GetStringLength(QorIMovable_var(), length);
  EXPECT_NEAR(length, 400, 1e-6);
  // Ends 0.0005 apart on each axis are taken as one.
  // Case C: the slave comes first, reversed, so every segment runs one way.
  EXPECT_EQ(master->Concatenate(NodeOf(master, 1), near, NodeOf(near, 1)), S_OK);
  EXPECT_EQ(Size(master, true), 5);
  NodeOf(master, 1)->GetPoint(QorIMovable_var(), p);
  // The two strings meet start to start, so the slave's far end becomes the new first node.
  RouExpectPoint(p, 0, -100, 0);
  // The list still holds the four segments from before; the check below relies on the call to
  // replace them.
  master->ListSegments(segments);
  QorMathLine first;
  segments[1]->GetSupportLine(QorIMovable_var(), first);
  // This segment was made running along -y from the origin; turned round, it runs along +y into
  // the master.
  EXPECT_NEAR(first.GetDirection().GetY(), 1.0, 1e-9);
  master->GetStringLength(QorIMovable_var(), length);
  // The tolerance is wider than for the 400 above, because the joined ends were not exactly in one
  // place.
  EXPECT_NEAR(length, 500, 1e-2);
}

TEST_F(RouSegments, TheBuildTurnsASupportRunningAgainstItsNodes)
{
  ASSERT_EQ(Build({QorMathPoint(0, 0, 0), QorMathPoint(100, 0, 0)}), S_OK);
  // Starts at the second node and runs back towards the first, against the order of the nodes.
  ASSERT_EQ(Segment(1)->SetSupportLine(QorIMovable_var(), QorMathLine(QorMathPoint(100, 0, 0), QorMathVector(-1, 0, 0))), S_OK);
  QorISpecObject_var ref(QorIProduct_var(instance->GetReferenceProduct(), QorAdopt).Ptr());
  // Marked out of date first, so that Update builds the reference again; the instance is then
  // read.
  ref->SetUpToDate(0);
  ref->Update(QorIDomain_var());
  QorMathLine support;
  Segment(1)->GetSupportLine(QorIMovable_var(), support);
  // The line is turned as a whole: its origin moves to the first node and its direction becomes
  // +x.
  RouExpectPoint(support.GetOrigin(), 0, 0, 0);
  EXPECT_NEAR(support.GetDirection().GetX(), 1, 1e-12);
  QorMathPlane plane;
  Segment(1)->GetOrientationPlane(QorIMovable_var(), plane);
  // The orientation plane has to follow, or its first direction would run against the support
  // line.
  EXPECT_NEAR(plane.GetFirstDirection().GetX(), 1, 1e-12);
}
