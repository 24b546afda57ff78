// Turn geometry of segments strings: limited lines, the arcs of turns, the support bend radius and the
// length of a string with turns, together with the turn-radius check.
#include "QorMathematics/QorMathConstants.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorRouGeomImpl.h"
#include "QorRouSegmentsStringServices.h"
#include "QorRouTurnGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace {
// Exercises the turn-geometry functions with right-angled and straight layouts whose results can
// be worked out by hand, then checks that the geometry skeletons refuse their operations in a
// controlled way. Most tests run a table of cases through one loop, with a trace naming the
// failing case. Status and output points are checked together, since a refused or undefined turn
// must leave its outputs alone or give finite values. The helpers here compare with a tolerance of
// 1e-9 and define what a degenerate arc looks like.
void ExpectPoint(const QorMathPoint& p, double x, double y, double z)
{
  EXPECT_NEAR(p.GetX(), x, 1e-9);
  EXPECT_NEAR(p.GetY(), y, 1e-9);
  EXPECT_NEAR(p.GetZ(), z, 1e-9);
}
// Adding the vector to the origin turns its components into coordinates, so vectors share the
// tolerance of points.
void ExpectVector(const QorMathVector& v, double x, double y, double z) { ExpectPoint(QorMathPoint(0, 0, 0) + v, x, y, z); }

// True when no coordinate, angle or radius of the arc is NaN or infinite.
bool Finite(const QorRouTurnArc& a)
{
  double c[3], n[3], s[3];
  a.center.GetCoord(c);
  a.normal.GetCoord(n);
  a.startDirection.GetCoord(s);
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(c[i]) || !std::isfinite(n[i]) || !std::isfinite(s[i])) return false;
  return std::isfinite(a.radius) && std::isfinite(a.startAngle) && std::isfinite(a.endAngle);
}

// A degenerate arc sits at the tangent point with fixed Z and X directions. Radius and end angle
// are exactly 0, so its length, radius times end angle, adds nothing to a string.
void ExpectDegenerate(const QorRouTurnArc& a, const QorMathPoint& t)
{
  EXPECT_TRUE(Finite(a));
  ExpectPoint(a.center, t.GetX(), t.GetY(), t.GetZ());
  ExpectVector(a.normal, 0, 0, 1);
  ExpectVector(a.startDirection, 1, 0, 0);
  EXPECT_EQ(a.radius, 0.0);
  EXPECT_EQ(a.endAngle, 0.0);
}
}  // namespace

// The string (0,0,0), (1000,0,0), (1000,1000,0) with the turn at its middle node: each segment's piece
// between its tangent points plus the arc at its second node, the arc counted once.
TEST(RouTurnGeometry, StringWithOneTurnAtSeveralRadii)
{
  const QorMathPoint a(0, 0, 0), b(1000, 0, 0), c(1000, 1000, 0);
  const QorMathDirection x(1, 0, 0), y(0, 1, 0);
  // The turn angle is in degrees, whereas the end angle of an arc is in radians.
  EXPECT_NEAR(QorRouTurnAngle(x, y), 90.0, 1e-9);

  struct Case {
    double radius;
    QorRouNodeGeomStatus status;
    double length;
  };
  // Each leg is 1000 long and a right-angled turn uses up R of both. At R = 100 that leaves 900 +
  // 900 plus a quarter circle of 100 * pi / 2. At R = 1000 nothing is left of the legs but two
  // token pieces of 0.001, and 1200 is longer than a leg.
  const Case cases[] = {{0.0, TurnFits, 2000.0},
                        {100.0, TurnFits, 1800.0 + 50.0 * QorPI},
                        {1000.0, TurnFits, 500.0 * QorPI + 0.002},  // both pieces keep their token length
                        {1200.0, TurnDoesNotFit, 0.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.radius);
    QorMathLine seg1, seg2;
    ASSERT_TRUE(QorRouLimitedLine(x, a, b, seg1));
    ASSERT_TRUE(QorRouLimitedLine(y, b, c, seg2));
    QorMathPoint t1, t2;
    EXPECT_EQ(QorRouSegmentsStringServices::CheckTurnRadius(seg1, seg2, k.radius, t1, t2), k.status);
    // A turn that does not fit has no tangent points to rely on, so the length in its case is not
    // compared.
    if (k.status != TurnFits) continue;
    // For 90 degrees the tangent distance is R * tan(45) = R: with R = 100 the arc runs from
    // (900,0,0) to (1000,100,0).
    ExpectPoint(t1, 1000.0 - k.radius, 0, 0);
    ExpectPoint(t2, 1000.0, k.radius, 0);

    QorMathLine piece1, piece2;
    ASSERT_TRUE(QorRouTurnLimitedLine(x, a, t1, piece1));
    ASSERT_TRUE(QorRouTurnLimitedLine(y, t2, c, piece2));
    // The flag tells which end is meant: false goes with the tangent point on the first segment,
    // true with the one on the second. Both must find the same centre, (900,100,0) for R = 100.
    const QorRouTurnArc arcOn1 = QorRouNodeArc(x, y, false, t1, k.radius);
    const QorRouTurnArc arcOn2 = QorRouNodeArc(x, y, true, t2, k.radius);
    // The string ends here, so the same direction is passed twice with radius 0 and the arc must
    // come out degenerate.
    const QorRouTurnArc atEnd = QorRouNodeArc(y, y, false, c, 0.0);
    ExpectPoint(arcOn1.center, 1000.0 - k.radius, k.radius, 0);
    ExpectPoint(arcOn2.center, 1000.0 - k.radius, k.radius, 0);
    ExpectDegenerate(atEnd, c);
    // The second view of the arc is left out, as adding it would count the turn twice.
    const double length = piece1.GetLength() + arcOn1.radius * arcOn1.endAngle + piece2.GetLength() +
                          atEnd.radius * atEnd.endAngle;
    EXPECT_NEAR(length, k.length, 1e-6);
  }
  EXPECT_NEAR(1800.0 + 50.0 * QorPI, 1957.08, 0.005);
}

// A left turn from X to Y at the origin with radius r: the arc seen from either segment.
TEST(RouTurnGeometry, ArcOfALeftTurnFromBothSegments)
{
  const double r = 25.0;
  const QorMathDirection d1(1, 0, 0), d2(0, 1, 0);
  // From the second segment the arc starts at (0,25,0), which lies along +X from the centre
  // (-25,25,0). A quarter turn about -Z leads back to (-25,0,0), the tangent point on the first
  // segment.
  const QorRouTurnArc atFirst = QorRouNodeArc(d1, d2, true, QorMathPoint(0, r, 0), r);
  ExpectPoint(atFirst.center, -r, r, 0);
  ExpectVector(atFirst.normal, 0, 0, -1);
  ExpectVector(atFirst.startDirection, 1, 0, 0);
  // From the first segment the same arc runs the other way: it starts along -Y from the centre and
  // turns about +Z, ending at (0,25,0).
  const QorRouTurnArc atSecond = QorRouNodeArc(d1, d2, false, QorMathPoint(-r, 0, 0), r);
  ExpectPoint(atSecond.center, -r, r, 0);
  ExpectVector(atSecond.normal, 0, 0, 1);
  ExpectVector(atSecond.startDirection, 0, -1, 0);
  for (const QorRouTurnArc& a : {atFirst, atSecond}) {
    EXPECT_EQ(a.radius, r);
    EXPECT_EQ(a.startAngle, 0.0);
    EXPECT_NEAR(a.endAngle, QorPI / 2.0, 1e-12);
  }
}

// An interior node where the segments run on in one line (either way) has no turn plane: the arc is
// degenerate and finite instead of a raised error or NaN; so is an arc of a non-finite radius.
TEST(RouTurnGeometry, CollinearOrBadTurnsGiveDegenerateArcs)
{
  const QorMathDirection x(1, 0, 0);
  const QorMathPoint t(500, 0, 0);
  // Both ends are tried, once with the segments running straight on and once doubling back on
  // themselves.
  for (bool first : {true, false}) {
    ExpectDegenerate(QorRouNodeArc(x, x, first, t, 100.0), t);
    ExpectDegenerate(QorRouNodeArc(x, -x, first, t, 100.0), t);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The directions do span a plane here, so the NaN radius alone must be caught. Only finiteness
  // is required, not a particular arc.
  EXPECT_TRUE(Finite(QorRouNodeArc(x, QorMathDirection(0, 1, 0), true, t, nan)));
  EXPECT_NEAR(QorRouTurnAngle(x, x), 0.0, 1e-12);
}

TEST(RouTurnGeometry, LimitedAndTurnLimitedLines)
{
  const QorMathDirection x(1, 0, 0);
  // Nodes in the line's direction and against it; coincident nodes (a zero-length segment) give no line.
  QorMathLine l;
  ASSERT_TRUE(QorRouLimitedLine(x, QorMathPoint(0, 0, 0), QorMathPoint(300, 0, 0), l));
  ExpectPoint(l.GetOrigin(), 0, 0, 0);
  ExpectPoint(l.EvalPoint(1.0), 300, 0, 0);
  // Swapping the nodes must not flip the line: it still starts at 0 and runs along x to 300, with
  // the vector carrying the full length so that parameter 1 is the far end.
  ASSERT_TRUE(QorRouLimitedLine(x, QorMathPoint(300, 0, 0), QorMathPoint(0, 0, 0), l));
  ExpectPoint(l.GetOrigin(), 0, 0, 0);
  ExpectPoint(l.EvalPoint(1.0), 300, 0, 0);
  // Kept to show that a refused call leaves the caller's line as it was.
  const QorMathLine before = l;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(QorRouLimitedLine(x, QorMathPoint(7, 0, 0), QorMathPoint(7, 0, 0), l));
  EXPECT_FALSE(QorRouLimitedLine(x, QorMathPoint(7, 0, 0), QorMathPoint(nan, 0, 0), l));
  EXPECT_TRUE(l == before);

  QorMathLine piece = before;
  // Going from 600 to 400 is -200 along x, so the turns at the two ends claim the same stretch and
  // no piece remains.
  EXPECT_FALSE(QorRouTurnLimitedLine(x, QorMathPoint(600, 0, 0), QorMathPoint(400, 0, 0), piece));  // overlap
  EXPECT_TRUE(piece == before);
  EXPECT_FALSE(QorRouTurnLimitedLine(x, QorMathPoint(nan, 0, 0), QorMathPoint(400, 0, 0), piece));
  EXPECT_TRUE(piece == before);
  // A gap of zero or of rounding size still succeeds, with a piece of 0.001 along the segment so
  // that the line keeps a direction. These are the token lengths in the string test above.
  for (double gap : {0.0, 1.0e-9}) {  // turns that meet
    ASSERT_TRUE(QorRouTurnLimitedLine(x, QorMathPoint(500, 0, 0), QorMathPoint(500 + gap, 0, 0), piece));
    ExpectVector(piece.GetVector(), 0.001, 0, 0);
  }
  ASSERT_TRUE(QorRouTurnLimitedLine(x, QorMathPoint(100, 0, 0), QorMathPoint(900, 0, 0), piece));
  ExpectPoint(piece.EvalPoint(1.0), 900, 0, 0);
}

// The turn centre lies R from centre line 1 towards segment 2; the radius seen from support line 1 is the
// centre's distance from it.
TEST(RouTurnGeometry, SupportBendRadius)
{
  const QorMathLine s1(QorMathPoint(0, 0, 0), QorMathVector(1000, 0, 0));
  const QorMathLine s2(QorMathPoint(1000, 0, 0), QorMathVector(0, 1000, 0));
  struct Case {
    QorMathPoint centreOrigin;
    double radius;
    double expected;
  };
  // With the centre line at y = 50 the centre lies at y = 150, hence 150. With it at y = -50 and z
  // = 20 the centre is at y = 50, and the answer is 50 rather than the spatial distance of about
  // 53.9, so the offset across the turn plane does not count. Zero, negative and NaN radii give 0.
  const Case cases[] = {{QorMathPoint(0, 0, 0), 100.0, 100.0},
                        {QorMathPoint(0, 50, 0), 100.0, 150.0},
                        {QorMathPoint(0, -50, 20), 100.0, 50.0},
                        {QorMathPoint(0, 0, 0), 0.0, 0.0},
                        {QorMathPoint(0, 0, 0), -5.0, 0.0},
                        {QorMathPoint(0, 0, 0), std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    const QorMathLine c1(k.centreOrigin, QorMathVector(1000, 0, 0));
    EXPECT_NEAR(QorRouSupportBendRadius(s1, s2, c1, k.radius), k.expected, 1e-9);
  }
  // Parallel support lines have no side to turn towards, so the answer is 0 although the radius is
  // valid.
  const QorMathLine parallel(QorMathPoint(0, 300, 0), QorMathVector(-1000, 0, 0));
  EXPECT_EQ(QorRouSupportBendRadius(s1, parallel, s1, 100.0), 0.0);
}

// Where the support lines of a node's segments meet, for crossing, skew, coinciding and parallel lines
// and for a node with one segment or none.
TEST(RouTurnGeometry, SupportLinesPoint)
{
  // The odd coordinates match no expected point, so they reveal whether a call wrote its outputs.
  const QorMathPoint node(1000, 0, 0), untouched(-1, -2, -3);
  const QorMathLine alongX(QorMathPoint(0, 0, 0), QorMathVector(1000, 0, 0));
  const QorMathLine upY(node, QorMathVector(0, 1000, 0));
  // Passing 0.02 above the X line is enough to count as skew; each output is then the point on its
  // own line.
  const QorMathLine skewY(QorMathPoint(1000, 0, 0.02), QorMathVector(0, 1000, 0));
  const QorMathLine onX(node, QorMathVector(1000, 0, 0));
  const QorMathLine nearX(QorMathPoint(1000, 0.005, 0), QorMathVector(1000, 0, 0));
  const QorMathLine farX(QorMathPoint(1000, 50, 0), QorMathVector(1000, 0, 0));
  struct Case {
    const char* name;
    const QorMathLine* l1;
    const QorMathLine* l2;
    bool broken;
    QorRouNodeGeomStatus status;
    QorMathPoint p1, p2;
  };
  // The two coinciding cases share their geometry, so the broken flag alone changes the status.
  // With a single segment both outputs are the node projected on its line, for example (1000,0,0)
  // to (1000,50,0) on the line at y = 50.
  const Case cases[] = {
      {"crossing", &alongX, &upY, false, SuprtLinesInt, node, node},
      {"skew", &alongX, &skewY, false, SuprtLinesSkew, node, QorMathPoint(1000, 0, 0.02)},
      {"coinciding", &alongX, &onX, false, SuprtLinesInt, node, node},
      {"coinciding broken", &alongX, &onX, true, SuprtLinesSkew, node, node},
      {"parallel close", &alongX, &nearX, false, SuprtLinesInt, node, node},
      {"parallel apart", &alongX, &farX, false, SuprtLinesSkew, node, QorMathPoint(1000, 50, 0)},
      {"first only", &farX, nullptr, false, ExtremityNodeConnected, QorMathPoint(1000, 50, 0), QorMathPoint(1000, 50, 0)},
      {"second only", nullptr, &upY, false, ExtremityNodeConnected, node, node},
      {"no segment", nullptr, nullptr, false, ExtremityNodeConnected, untouched, untouched},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Reset for each case, so that the one without segments can show that nothing was written.
    QorMathPoint p1 = untouched, p2 = untouched;
    EXPECT_EQ(QorRouSupportLinesPoint(k.l1, k.l2, node, k.broken, p1, p2), k.status);
    ExpectPoint(p1, k.p1.GetX(), k.p1.GetY(), k.p1.GetZ());
    ExpectPoint(p2, k.p2.GetX(), k.p2.GetY(), k.p2.GetZ());
  }
}

// Centre lines 50 off the support lines towards the turn meet at (950, 50, 0); lifted, crossing skew
// support lines, running on in one line, and a node with one segment or none.
TEST(RouTurnGeometry, CenterLinesPoint)
{
  const QorMathPoint node(1000, 0, 0), untouched(-1, -2, -3);
  const QorMathLine s1(QorMathPoint(0, 0, 0), QorMathVector(1000, 0, 0)), s2(node, QorMathVector(0, 1000, 0));
  const QorMathLine c1(QorMathPoint(0, 50, 0), QorMathVector(1000, 0, 0));
  const QorMathLine c2(QorMathPoint(950, 0, 0), QorMathVector(0, 1000, 0));
  // Lifted by 1, this line no longer meets the first centre line, while the support lines still
  // cross.
  const QorMathLine c2Lifted(QorMathPoint(950, 0, 1), QorMathVector(0, 1000, 0));
  const QorMathLine s2Skew(QorMathPoint(1000, 0, 5), QorMathVector(0, 1000, 0));
  const QorMathLine c2Skew(QorMathPoint(950, 0, 5), QorMathVector(0, 1000, 0));
  const QorMathLine s2On(node, QorMathVector(1000, 0, 0)), c2On(QorMathPoint(1000, 50, 0), QorMathVector(1000, 0, 0));
  struct Case {
    const char* name;
    // A missing segment is passed as null for both its support line and its centre line.
    const QorMathLine *s1, *c1, *s2, *c2;
    QorRouNodeGeomStatus status;
    QorMathPoint p1, p2;
  };
  // What the points mean depends on the status. When only the centre lines miss each other, each
  // point is the node projected on its own centre line: (1000,50,0) and (950,0,1). When the
  // support lines are skew too, the points are where the centre lines pass closest, (950,50,0) and
  // (950,50,5).
  const Case cases[] = {
      {"crossing", &s1, &c1, &s2, &c2, SuprtLinesIntAndCntrLinesInt, QorMathPoint(950, 50, 0), QorMathPoint(950, 50, 0)},
      {"centre lines lifted", &s1, &c1, &s2, &c2Lifted, SuprtLinesIntAndCntrLinesSkew, QorMathPoint(1000, 50, 0),
       QorMathPoint(950, 0, 1)},
      {"support lines skew", &s1, &c1, &s2Skew, &c2Skew, SuprtLinesSkew, QorMathPoint(950, 50, 0),
       QorMathPoint(950, 50, 5)},
      {"straight on", &s1, &c1, &s2On, &c2On, SuprtLinesColinearAndCntrLinesColinear, QorMathPoint(1000, 50, 0),
       QorMathPoint(1000, 50, 0)},
      {"first only", &s1, &c1, nullptr, nullptr, ExtremityNodeConnected, QorMathPoint(1000, 50, 0),
       QorMathPoint(1000, 50, 0)},
      {"second only", nullptr, nullptr, &s2, &c2, ExtremityNodeConnected, QorMathPoint(950, 0, 0), QorMathPoint(950, 0, 0)},
      {"no segment", nullptr, nullptr, nullptr, nullptr, ExtremityNodeConnected, untouched, untouched},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QorMathPoint p1 = untouched, p2 = untouched;
    EXPECT_EQ(QorRouCenterLinesPoint(k.s1, k.c1, k.s2, k.c2, node, p1, p2), k.status);
    ExpectPoint(p1, k.p1.GetX(), k.p1.GetY(), k.p1.GetZ());
    ExpectPoint(p2, k.p2.GetX(), k.p2.GetY(), k.p2.GetZ());
  }
}

// The geometry skeletons exist for derivation only: nothing creates them by name.
TEST(RouGeomSkeletons, MetaobjectsCreateNoObject)
{
  for (const char* name : {"QorRouGeomImpl", "QorRouPlaneImpl"}) EXPECT_EQ(QorCreateObjectByName("RoutableModel", name), nullptr) << name;
  // Construction in code still works; only creation by name answers null.
  QorRouPlaneImpl plane;
  EXPECT_EQ(plane.Check(), 0);
  EXPECT_TRUE(plane.IsAKindOf("QorRouGeomImpl"));
}

// Each unsupported operation fails one assertion naming its skeleton and answers its neutral value,
// leaving its outputs as they were; Check fails none.
TEST(RouGeomSkeletons, UnsupportedOperationsAssertAndAnswerNeutralValues)
{
  // An aborting assertion would end the process at the first case.
  if (std::getenv("QOR_ASSERT_ABORT")) GTEST_SKIP() << "assertions abort";
  QorRouPlaneImpl plane;
  // Called through the base, yet the expected source shows that the base skeleton itself answers
  // these operations.
  QorRouGeomImpl& geometry = plane;
  // Preset with recognisable values, so that an operation writing to its outputs is noticed.
  QorMathPoint point(1, 2, 3);
  QorSurParam param(4, 5);
  QorSurLimits limits(0, 1, 0, 1);
  long count = 7, other = 8;
  double equation[4] = {9, 9, 9, 9};
  const char* kGeom = "QorRoutable\\RoutableModel.m\\src\\QorRouGeomImpl";
  const char* kPlane = "QorRoutable\\RoutableModel.m\\src\\QorRouPlaneImpl";
  struct Case {
    const char* source;
    // Runs the operation and tells whether its answer, and any output it was given, is neutral.
    // The captures are by reference, so it sees the variables above.
    std::function<bool()> neutral;
  };
  const Case cases[] = {
      {kGeom, [&] { return geometry.GetBoundingBox().IsEmpty() == QorMathBox().IsEmpty(); }},
      {kGeom, [&] { return geometry.GetPersistentTag() == 0; }},
      {kGeom, [&] { return geometry.Clone(nullptr) == nullptr; }},
      {kGeom, [&] { return geometry.GetContainer() == nullptr; }},
      {kGeom, [&] { return geometry.IsATypeOf(1) == 0; }},
      {kPlane, [&] { plane.EvalPoint(param, point); return point.GetX() == 1 && point.GetZ() == 3; }},
      {kPlane, [&] { return plane.GetAxis().GetOrigin().GetX() == QorMathPlane().GetOrigin().GetX(); }},
      {kPlane, [&] { plane.GetNumberOfComponent(count, other); return count == 7 && other == 8; }},
      {kPlane, [&] { return plane.GetNumberOfComponent().empty(); }},
      {kPlane, [&] { plane.GetEquation(equation); return equation[0] == 9 && equation[3] == 9; }},
      {kPlane, [&] { return plane.GetParam(point, param, limits) == 0 && param.GetU() == 4; }},
      {kPlane, [&] { return plane.GetParamOnIsopar(point, 1, 0.5, param) == 0 && param.GetV() == 5; }},
      {kPlane, [&] { return plane.GetKnotVectorU() == nullptr && plane.GetMappingV() == nullptr; }},
      {kPlane, [&] { return plane.CreateOffset(10) == nullptr && plane.IsInvariant(nullptr) == 0; }},
  };
  for (const Case& c : cases) {
    // The failure counter keeps running across cases, so only the difference counts.
    int before = QorAssertFailureCount();
    testing::internal::CaptureStderr();
    bool neutral = c.neutral();
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(neutral) << printed;
    // At least one, not exactly one, because some cases call two operations and each of them
    // asserts.
    EXPECT_GE(QorAssertFailureCount() - before, 1) << printed;
    // The printed source proves which skeleton raised the assertion.
    EXPECT_NE(printed.find(std::string("Assertion failed: 0 in ") + c.source + " line "), std::string::npos) << printed;
  }
  int before = QorAssertFailureCount();
  EXPECT_EQ(geometry.Check(), 0);
  EXPECT_EQ(QorAssertFailureCount(), before);
}
