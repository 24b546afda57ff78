// Segment-string services on hand-computed cases.
#include "QorRouSegmentsStringServices.h"
#include "RouTestFixtures.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using S = QorRouSegmentsStringServices;

namespace {
// Checks the static segment-string services against tables of worked cases: each row gives the
// input and the expected result and points, and SCOPED_TRACE names the row in a failure. Output
// arguments start with values that no row expects, so a call that writes nothing is noticed. NaN
// is used to show that bad input is refused. The mirror test replaces the product model with plain
// test objects that count their writes.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The list counts from 1 and the vector from 0, hence the shifted index. Sizes are compared first,
// since a shorter vector would be read past its end.
void ExpectRoute(const QorListValQorMathPoint& route, const std::vector<QorMathPoint>& expected)
{
  ASSERT_EQ(route.Size(), static_cast<int>(expected.size()));
  for (int i = 1; i <= route.Size(); ++i) {
    EXPECT_LE(route[i].DistanceTo(expected[i - 1]), 1e-9) << "point " << i << ": " << route[i];
    EXPECT_TRUE(std::isfinite(route[i].GetX()) && std::isfinite(route[i].GetY()) && std::isfinite(route[i].GetZ()));
  }
}
}  // namespace

TEST(SmartRoute, HandComputedRoutes)
{
  const QorMathDirection X = QorMathI, Y = QorMathJ;
  struct Case {
    const char* what;
    QorMathPoint p1;
    // Both directions lead away from their own end: in the crossing row the second end at y = 50
    // has -Y and so heads down to the crossing at y = 0.
    QorMathDirection d1;
    QorMathPoint p2;
    QorMathDirection d2;
    // Chooses how corners are made. In the dogleg rows {0, 0} keeps the corner (50, 50, 0), while
    // {2, 0} goes from (50, 0, 0) straight to (50, 50, 30).
    int modes[2];
    // Sets the clearances: a quarter of it beyond an end that has to turn, half of it for a side
    // step. With 40, the row with both ends behind goes to x = -10 and 110 and steps aside to y =
    // 20.
    double d;
    // Not the number of points: the skew row answers 1 with two points, and the row with both ends
    // behind answers 2 with four.
    int result;
    // The points between the two ends; P1 and P2 are not added to them.
    std::vector<QorMathPoint> route;
  };
  const Case cases[] = {
      // Crossing lines, both ends heading for the crossing: the crossing alone.
      {"crossing", {0, 0, 0}, X, {50, 50, 0}, -Y, {2, 0}, 70, 1, {{50, 0, 0}}},
      // Skew lines, both ahead: the two closest points.
      {"skew", {0, 0, 0}, X, {50, 50, 10}, -Y, {2, 0}, 70, 1, {{50, 0, 0}, {50, 0, 10}}},
      // Start turned away, the callers' modes: Q1 = P1 + d/4 D1, then Q2 = P2 + d/4 V.
      {"start away {2,0}", {0, 0, 0}, -X, {50, 50, 0}, -Y, {2, 0}, 40, 2, {{-10, 0, 0}, {50, 40, 0}}},
      {"start away skew {1,0}", {0, 0, 0}, -X, {50, 50, 10}, -Y, {1, 0}, 40, 2,
       {{-10, 0, 0}, {-10, 0, 10}, {-10, 40, 10}, {50, 40, 10}}},
      {"start away skew {0,0}", {0, 0, 0}, -X, {50, 50, 10}, -Y, {0, 0}, 40, 2,
       {{-10, 0, 0}, {-10, 40, 0}, {50, 40, 0}, {50, 40, 10}}},
      // Parallel runs offset sideways, leaving towards each other: A, corner C, B on the mid-plane x = 50
      // (its axes: y, then -z).
      {"parallel dogleg", {0, 0, 0}, X, {100, 50, 30}, -X, {0, 0}, 10, 2, {{50, 0, 0}, {50, 50, 0}, {50, 50, 30}}},
      {"parallel dogleg cut back", {0, 0, 0}, X, {100, 50, 30}, -X, {2, 0}, 10, 2, {{50, 0, 0}, {50, 50, 30}}},
      {"parallel, corner at the end", {0, 0, 0}, X, {100, 50, 0}, -X, {0, 0}, 10, 1, {{50, 0, 0}, {50, 50, 0}}},
      // Start behind the mid-plane: the plane moves to P1 + d/4 D1.
      {"parallel, start behind", {0, 0, 0}, X, {-100, 50, 0}, X, {0, 0}, 40, 1, {{10, 0, 0}, {10, 50, 0}}},
      // Both ends behind: a side step of d/2 towards P2's line, then around.
      {"parallel, both behind", {0, 0, 0}, -X, {100, 50, 0}, X, {0, 0}, 40, 2,
       {{-10, 0, 0}, {-10, 20, 0}, {110, 20, 0}, {110, 50, 0}}},
      // One line, facing each other: the middle.
      {"same line", {0, 0, 0}, X, {100, 0, 0}, -X, {2, 0}, 100, 1, {{50, 0, 0}}},
      // One line, facing away: four-point detour on the side the mode picks (plane normal -x: y, then -z).
      {"same line away {2,0}", {0, 0, 0}, -X, {100, 0, 0}, X, {2, 0}, 100, 2,
       {{-50, 0, 0}, {-50, 0, -50}, {150, 0, -50}, {150, 0, 0}}},
      {"same line away {0,0}", {0, 0, 0}, -X, {100, 0, 0}, X, {0, 0}, 100, 2,
       {{-50, 0, 0}, {-50, 50, 0}, {150, 50, 0}, {150, 0, 0}}},
      // Degenerate: coincident ends on one line (d = 0) and at a right angle.
      {"coincident, same line", {5, 5, 5}, X, {5, 5, 5}, -X, {2, 0}, 0, 1, {{5, 5, 5}}},
      {"coincident, right angle", {5, 5, 5}, X, {5, 5, 5}, Y, {2, 0}, 0, 2, {{5, 5, 5}, {5, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list for each row, because SmartRoute appends to what it is given.
    QorListValQorMathPoint route;
    EXPECT_EQ(S::SmartRoute(c.p1, c.d1, c.p2, c.d2, 0, c.modes, c.d, route), c.result);
    ExpectRoute(route, c.route);
  }
}

TEST(SmartRoute, AppendsToTheCallersListAndRefusesBadInput)
{
  const int modes[2] = {2, 0};
  QorListValQorMathPoint route;
  // Stands for a route the caller has already begun; it must stay in first place.
  route.Append(QorMathPoint(1, 2, 3));
  EXPECT_EQ(S::SmartRoute({0, 0, 0}, QorMathI, {100, 0, 0}, -QorMathI, 0, modes, 100, route), 1);
  ExpectRoute(route, {{1, 2, 3}, {50, 0, 0}});
  // Nothing written for a NaN point, a NaN length or missing modes.
  EXPECT_EQ(S::SmartRoute({kNaN, 0, 0}, QorMathI, {100, 0, 0}, -QorMathI, 0, modes, 100, route), 1);
  // Refused input answers 1 just like a good route, so only the unchanged list size tells the two
  // apart.
  EXPECT_EQ(S::SmartRoute({0, 0, 0}, QorMathI, {100, 0, 0}, -QorMathI, 0, modes, kNaN, route), 1);
  EXPECT_EQ(S::SmartRoute({0, 0, 0}, QorMathI, {100, 0, 0}, -QorMathI, 0, nullptr, 100, route), 1);
  EXPECT_EQ(route.Size(), 2);
  // Start flag set: Q1 is not added.
  QorListValQorMathPoint other;
  // The same input with flag 0 gives (-10, 0, 0) and (50, 40, 0) in the table above. Here the
  // route starts with the corner (-10, 40, 0), which has the x of Q1 and the y of Q2.
  EXPECT_EQ(S::SmartRoute({0, 0, 0}, -QorMathI, {50, 50, 0}, -QorMathJ, 1, modes, 40, other), 2);
  ExpectRoute(other, {{-10, 40, 0}, {50, 40, 0}});
}

TEST(ProjectToLine, InsideOutsideAndDegenerateSegments)
{
  const QorMathPoint A(0, 0, 0), B(10, 0, 0);
  struct Case {
    const char* what;
    int mode;
    QorMathPoint p, a, b;
    QorMathDirection d;
    // 1 when the foot lies on the segment, ends included, and 0 when it lies outside; the point is
    // then the nearer end.
    int result;
    QorMathPoint point;
    // For a foot on the segment, the distance from p to it. Outside, it is the overshoot along the
    // line: p = (15, 2, 0) beyond B = (10, 0, 0) gives 5, not the distance to B of about 5.39.
    double distance;
  };
  const Case cases[] = {
      {"inside", 0, {4, 3, 0}, A, B, QorMathK, 1, {4, 0, 0}, 3},
      {"beyond B", 0, {15, 2, 0}, A, B, QorMathK, 0, {10, 0, 0}, 5},
      {"before A", 0, {-3, 1, 0}, A, B, QorMathK, 0, {0, 0, 0}, 3},
      {"at B", 0, {10, 5, 0}, A, B, QorMathK, 1, {10, 0, 0}, 5},
      {"along a direction", 1, {4, 3, 5}, A, B, -QorMathJ, 1, {4, 0, 0}, std::sqrt(34.0)},
      {"direction along AB", 1, {4, 3, 0}, A, B, QorMathI, 1, {4, 0, 0}, 3},
      {"point-like segment", 0, {1, 4, 5}, {1, 0, 1}, {1, 0, 1}, QorMathK, 1, {1, 0, 1}, std::sqrt(32.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QorMathPoint point(-1, -1, -1);
    double distance = -1;
    EXPECT_EQ(S::ProjectToLine(c.mode, c.p, c.a, c.b, c.d, point, distance), c.result);
    EXPECT_LE(point.DistanceTo(c.point), 1e-12) << point;
    EXPECT_NEAR(distance, c.distance, 1e-12);
  }
  QorMathPoint untouched(7, 7, 7);
  double distance = 7;
  // A NaN point also answers 0, the result for a foot outside, but leaves both outputs as they
  // were.
  EXPECT_EQ(S::ProjectToLine(0, {kNaN, 0, 0}, A, B, QorMathK, untouched, distance), 0);
  EXPECT_EQ(untouched, QorMathPoint(7, 7, 7));
  EXPECT_EQ(distance, 7);
}

TEST(GetClosestPoint, MiddleAndMovedPointNearTheEnds)
{
  const QorMathPoint A(0, 0, 0), B(10, 0, 0);
  struct Case {
    const char* what;
    int mode;
    QorMathPoint p;
    QorMathPoint a, b;
    QorMathDirection d;
    // A foot well inside is returned and p stays. Near or beyond an end the middle of the segment
    // is returned instead, and p moves along with it: (12, 3, 0) has its foot at x = 12, so it
    // shifts by -7 to (5, 3, 0). A point-like segment returns its point and leaves p alone.
    QorMathPoint returned, moved;
  };
  const Case cases[] = {
      {"inside", 0, {4, 3, 0}, A, B, QorMathK, {4, 0, 0}, {4, 3, 0}},
      {"near A", 0, {0.005, 3, 2}, A, B, QorMathK, {5, 0, 0}, {5, 3, 2}},
      {"beyond B, mode 1", 1, {12, 3, 0}, A, B, QorMathK, {5, 0, 0}, {5, 3, 0}},
      {"beyond B, direction along AB", 1, {12, 3, 0}, A, B, QorMathI, {5, 0, 0}, {5, 3, 0}},
      {"point-like segment", 0, {3, 3, 3}, {1, 1, 1}, {1, 1, 1}, QorMathK, {1, 1, 1}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QorMathPoint moved(-1, -1, -1);
    QorMathPoint returned = S::GetClosestPoint(c.mode, c.p, c.a, c.b, c.d, moved);
    EXPECT_LE(returned.DistanceTo(c.returned), 1e-12) << returned;
    EXPECT_LE(moved.DistanceTo(c.moved), 1e-12) << moved;
  }
}

TEST(CheckTurnRadius, TurnsAcceptedAndRefused)
{
  const QorMathPoint O(0, 0, 0), N(100, 0, 0);
  const double s3 = std::sqrt(3.0);
  struct Case {
    const char* what;
    QorMathPoint end2;
    double radius;
    QorRouNodeGeomStatus status;
    // The tangent points lie radius * tan(turn / 2) before and after the node N. For the 60 degree
    // row that is 10 * sqrt(3) * tan(30) = 10, giving x = 90 on the first segment. They are
    // reported even when they fall off a segment, as -50 does for radius 150. Without a usable
    // tangent length both are N.
    QorMathPoint t1, t2;
  };
  const Case cases[] = {
      {"straight on", {200, 0, 0}, 30, TurnFits, N, N},
      {"right angle", {100, 100, 0}, 30, TurnFits, {70, 0, 0}, {100, 30, 0}},
      {"right angle, tangent at the start", {100, 100, 0}, 100, TurnFits, {0, 0, 0}, {100, 100, 0}},
      {"right angle, first segment too short", {100, 200, 0}, 150, TurnDoesNotFit, {-50, 0, 0}, {100, 150, 0}},
      {"right angle, second segment too short", {100, 20, 0}, 30, TurnDoesNotFit, {70, 0, 0}, {100, 30, 0}},
      {"60 degrees", {150, 50 * s3, 0}, 10 * s3, TurnFits, {90, 0, 0}, {105, 5 * s3, 0}},
      {"120 degrees", {50, 50 * s3, 0}, 10, TurnFits, {100 - 10 * s3, 0, 0}, {100 - 5 * s3, 15, 0}},
      {"back along the first line", {50, 0, 0}, 10, TurnDoesNotFit, N, N},
      {"back along, zero radius", {50, 0, 0}, 0, TurnFits, N, N},
      {"negative radius", {100, 100, 0}, -5, TurnDoesNotFit, N, N},
      {"NaN radius", {100, 100, 0}, kNaN, TurnDoesNotFit, N, N},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QorMathPoint t1(-1, -1, -1), t2(-1, -1, -1);
    EXPECT_EQ(S::CheckTurnRadius(QorMathLine(O, N), QorMathLine(N, c.end2), c.radius, t1, t2), c.status);
    EXPECT_LE(t1.DistanceTo(c.t1), 1e-9) << t1;
    EXPECT_LE(t2.DistanceTo(c.t2), 1e-9) << t2;
  }
  // Nearly back along the first line: a long but finite tangent, refused.
  QorMathPoint t1, t2;
  // The turn misses a full reversal by about 0.0001 radians, so the tangent is near 10 * 20000 =
  // 200000, far longer than either segment of about 100.
  EXPECT_EQ(S::CheckTurnRadius(QorMathLine(O, N), QorMathLine(N, QorMathPoint(0, 0.01, 0)), 10, t1, t2),
            TurnDoesNotFit);
  EXPECT_TRUE(std::isfinite(t1.GetX()) && std::isfinite(t2.GetX()));
}

TEST(SymmetryMove, MirrorsSupportLinesThenNodes)
{
  // Made on the heap because it is reference counted; the segments and nodes live on the stack and
  // must outlast it.
  RouTestString* string = new RouTestString;
  RouTestSegment s1(QorMathLine(QorMathPoint(0, 0, 0), QorMathPoint(40, 0, 0)));
  RouTestSegment s2(QorMathLine(QorMathPoint(40, 0, 0), QorMathPoint(40, 30, 5)));
  RouTestSegment unreadable(QorMathLine(QorMathPoint(1, 2, 3), QorMathPoint(4, 5, 6)));
  unreadable.readable = false;
  RouTestNode n1({0, 0, 0}), n2({40, 0, 0}), n3({40, 30, 5});
  string->segments = {&s1, &s2, &unreadable};
  string->nodes = {&n1, &n2, &n3};
  QorIRouSegmentsString_var handle(static_cast<QorBaseUnknown*>(string));
  // The handle holds its own reference, so giving up the one from new leaves it as the sole owner
  // until handle.Release().
  string->Release();
  // Mirror plane x = 50.
  S::SymmetryMove(handle, QorMathPlane(QorMathPoint(50, 0, 0), QorMathVector(1, 0, 0)), QorIMovable_var());
  // Mirroring at x = 50 turns x into 100 - x and leaves y and z: 0 becomes 100, 40 becomes 60.
  EXPECT_EQ(s1.line.EvalPoint(0), QorMathPoint(100, 0, 0));
  EXPECT_EQ(s1.line.EvalPoint(1), QorMathPoint(60, 0, 0));
  EXPECT_EQ(s2.line.EvalPoint(1), QorMathPoint(60, 30, 5));
  EXPECT_EQ(unreadable.writes, 0);  // its geometry is not replaced by a default line
  EXPECT_EQ(unreadable.line.EvalPoint(0), QorMathPoint(1, 2, 3));
  EXPECT_EQ(n1.point, QorMathPoint(100, 0, 0));
  EXPECT_EQ(n3.point, QorMathPoint(60, 30, 5));
  // The node between the two segments is moved once, not once for each segment; a second mirroring
  // would bring it back to x = 40.
  EXPECT_EQ(n2.writes, 1);
  // An empty handle: nothing happens.
  S::SymmetryMove(QorIRouSegmentsString_var(), QorMathPlane(), QorIMovable_var());
  handle.Release();
  EXPECT_EQ(s1.GetRefCount(), 1u);  // the lists let go of the segments
}
