// Lines and planes: projections, parameters, distances and intersections, degenerate input.
#include "MathTestSupport.h"
#include <cmath>

TEST(Line, ParametersRunFromTheFirstPointToTheSecond)
{
  // The vector runs from the first point to the second, so parameters count in units of its length
  // 4: 0.25 is one unit from (1,1,1), which gives (2,1,1).
  QorMathLine l(QorMathPoint(1, 1, 1), QorMathPoint(5, 1, 1));
  EXPECT_EQ(l.GetVector(), QorMathVector(4, 0, 0));  // not normalised
  EXPECT_EQ(l.EvalPoint(0.25), QorMathPoint(2, 1, 1));
  EXPECT_EQ(l.GetDirection(), QorMathI);
  EXPECT_DOUBLE_EQ(l.GetLength(), 4.0);
  struct Case { QorMathPoint p; double t; QorMathPoint foot; double distance; };
  const Case cases[] = {
      {{3, 7, 2}, 0.5, {3, 1, 1}, std::sqrt(37.0)},
      {{9, 0, 1}, 2.0, {9, 1, 1}, 1.0},
      {{-1, 1, 1}, -0.5, {-1, 1, 1}, 0.0},
  };
  // Projection gives (p - origin).V / |V|^2. For (3,7,2) that is (2,6,1).(4,0,0) / 16 = 0.5, and
  // the rest (0,6,1) has length sqrt(37). Parameters 2.0 and -0.5 show that the line is not cut at
  // its two points.
  for (const Case& c : cases) {
    QorMathPoint foot;
    EXPECT_DOUBLE_EQ(l.Projection(c.p, &foot), c.t);
    ExpectNear(foot, c.foot);
    ExpectNear(c.p.Projection(l), c.foot);
    EXPECT_NEAR(Distance(c.p, l), c.distance, 1e-12);
  }
  // Reversal keeps the origin and negates the vector, so parameter 1 lands at x = 1 - 4 = -3.
  QorMathLine r = l;
  r.ReverseDirection();
  EXPECT_EQ(r.EvalPoint(1), QorMathPoint(-3, 1, 1));
}

TEST(Line, GetParamWithToleranceAndRange)
{
  QorMathLine l(QorMathPoint(1, 1, 1), QorMathPoint(5, 1, 1));  // |V| = 4: range slack 0.01 / 4
  struct Case { QorMathPoint p; int found; double t; };
  const Case cases[] = {
      {{3, 1.005, 1}, 1, 0.5},       // within the tolerance of the line
      {{3, 1.02, 1}, 0, 0},          // off the line
      {{0.991, 1, 1}, 1, -0.00225},  // before the range, within the slack
      {{0.98, 1, 1}, 0, 0},          // before the range, beyond the slack
      {{5.009, 1, 1}, 1, 1.00225},
  };
  // The tolerance is a length, so it is divided by |V| before it widens the range: 0.01 / 4 =
  // 0.0025. The point at x = 0.991 has t = -0.009 / 4 = -0.00225 and passes; x = 0.98 gives -0.005
  // and fails. The returned t is not clamped to [0, 1].
  for (const Case& c : cases) {
    double t = 42.0;  // preset: unchanged on failure
    EXPECT_EQ(l.GetParam(c.p, 0.01, 0.0, 1.0, t), c.found) << c.p;
    EXPECT_NEAR(t, c.found ? c.t : 42.0, 1e-12) << c.p;
  }
}

TEST(Line, LineToLineDiagnosticsOnNonUnitVectors)
{
  // With |V| = 2 here and other lengths in the cases, a result measured in millimetres instead of
  // vector lengths would fail.
  QorMathLine l1(QorMathPoint(0, 0, 0), QorMathVector(2, 0, 0));
  struct Case { const char* what; QorMathLine l2; int diag; double t1, t2, distance; };
  const Case cases[] = {
      {"crossing", {QorMathPoint(1, -1, 0), QorMathVector(0, 4, 0)}, 1, 0.5, 0.25, 0},
      {"skew", {QorMathPoint(1, -1, 3), QorMathVector(0, 4, 0)}, 1, 0.5, 0.25, 3},
      {"oblique", {QorMathPoint(4, 0, 0), QorMathVector(1, 1, 0)}, 1, 2, 0, 0},
      {"parallel", {QorMathPoint(4, 5, 0), QorMathVector(-1, 0, 0)}, 0, 0, 4, 5},
      {"same line", {QorMathPoint(3, 0, 0), QorMathVector(0.5, 0, 0)}, 2, 0, -6, 0},
      {"within 1e-6", {QorMathPoint(3, 5e-7, 0), QorMathVector(0.5, 0, 0)}, 2, 0, -6, 5e-7},
      {"1e-5 apart", {QorMathPoint(3, 1e-5, 0), QorMathVector(0.5, 0, 0)}, 0, 0, -6, 1e-5},
  };
  // diag is 1 for a single pair of closest points, 0 for parallel lines and 2 for the same line.
  // When it is 0 or 2, t1 is 0 and t2 is the foot of l1's origin on l2: 3 + 0.5 * t2 = 0 gives -6.
  // The true gap, such as 5e-7, is returned even when diag is 2.
  for (const Case& c : cases) {
    double t1 = -1, t2 = -1;
    int diag = -1;
    double d = Distance(l1, c.l2, t1, t2, diag);
    EXPECT_EQ(diag, c.diag) << c.what;
    EXPECT_NEAR(t1, c.t1, 1e-12) << c.what;
    EXPECT_NEAR(t2, c.t2, 1e-12) << c.what;
    EXPECT_NEAR(d, c.distance, 1e-12) << c.what;
  }
}

TEST(Line, DegenerateLinesAreRefused)
{
  const QorMathPoint p(1, 2, 3);
  // Points 1e-7 apart are refused like equal ones while 2e-6 is accepted, so the smallest usable
  // separation lies between the two.
  EXPECT_TRUE(RaisesMathInputError([&] { QorMathLine(p, p); }));
  EXPECT_TRUE(RaisesMathInputError([&] { QorMathLine(p, p + QorMathVector(1e-7, 0, 0)); }));
  EXPECT_FALSE(RaisesMathInputError([&] { QorMathLine(p, p + QorMathVector(2e-6, 0, 0)); }));
  EXPECT_TRUE(RaisesMathInputError([&] { QorMathLine(p, QorMathVector()); }));
  QorMathLine l;
  EXPECT_TRUE(RaisesMathInputError([&] { l.SetVector(QorMathVector(0, 0, 0)); }));
  EXPECT_EQ(l.GetVector(), QorMathVector(1, 0, 0));  // kept
}

TEST(Plane, AxesOfAPlaneGivenByItsNormal)
{
  // The expected first direction is x projected onto the plane, or y when the normal is x itself.
  // For (3,3,3), x - (x.n)n = (2,-1,-1)/3, which normalises to (2,-1,-1)/sqrt(6). The second is
  // normal x first, so a flipped normal flips it too.
  const double s6 = std::sqrt(6.0);
  struct Case { QorMathVector normal; QorMathVector first; QorMathVector second; };
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, -2}, {1, 0, 0}, {0, -1, 0}},
      {{3, 3, 3}, {2 / s6, -1 / s6, -1 / s6}, {0, 1 / std::sqrt(2.0), -1 / std::sqrt(2.0)}},
  };
  for (const Case& c : cases) {
    QorMathPlane pl(QorMathPoint(1, 2, 3), c.normal);
    ExpectNear(pl.GetFirstDirection(), c.first);
    ExpectNear(pl.GetSecondDirection(), c.second);
    ExpectNear(pl.GetSecondDirection(), pl.GetNormal().Cross(pl.GetFirstDirection()));
    ExpectNear(pl.GetNormal(), QorMathDirection(c.normal));
  }
  QorMathPlane def;
  EXPECT_EQ(def.GetFirstDirection(), QorMathI);
  EXPECT_EQ(def.GetNormal(), QorMathK);
}

TEST(Plane, ProjectionIsExactForNonOrthogonalDirections)
{
  // The axes meet at 45 degrees, so plain dot products would give u = 3 and v = 5/sqrt(2). The
  // right pair solves u(1,0) + v(1,1)/sqrt(2) = (3,2), hence v = 2 sqrt(2) and u = 1.
  QorMathPlane pl(QorMathPoint(0, 0, 5), QorMathI, QorMathDirection(1, 1, 0));
  double u = 0, v = 0;
  pl.Projection(QorMathPoint(3, 2, 9), u, v);
  EXPECT_NEAR(u, 1.0, 1e-12);
  EXPECT_NEAR(v, 2 * std::sqrt(2.0), 1e-12);
  ExpectNear(pl.EvalPoint(u, v), QorMathPoint(3, 2, 5));
  ExpectNear(QorMathPoint(3, 2, 9).Projection(pl), QorMathPoint(3, 2, 5));
  EXPECT_DOUBLE_EQ(Distance(QorMathPoint(3, 2, 9), pl), 4.0);
  EXPECT_DOUBLE_EQ(Distance(QorMathPoint(3, 2, 1), pl), 4.0);  // unsigned
}

TEST(Plane, LineAndPlaneIntersections)
{
  QorMathPlane z5(QorMathPoint(0, 0, 5), QorMathVector(0, 0, 1));
  struct Case { QorMathLine line; int result; double u, v, t; };
  const Case cases[] = {
      {{QorMathPoint(1, 2, 0), QorMathPoint(1, 2, 10)}, 1, 1, 2, 0.5},
      {{QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)}, 0, 9, 9, 9},
      {{QorMathPoint(0, 0, 5), QorMathVector(1, 1, 0)}, 2, 9, 9, 9},
      {{QorMathPoint(0, 0, 0), QorMathVector(1000, 0, 1e-7)}, 0, 9, 9, 9},  // normal part below 1e-6 mm
  };
  // The result is 1 for a point, 0 for a parallel line off the plane and 2 for a line in it. The
  // preset 9 must survive results 0 and 2, as the outputs are written for a real point alone.
  for (const Case& c : cases) {
    double u = 9, v = 9, t = 9;
    EXPECT_EQ(Intersect(z5, c.line, u, v, t), c.result);
    EXPECT_NEAR(u, c.u, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
    EXPECT_NEAR(t, c.t, 1e-12);
  }
  // Two planes answer with the same three codes. Opposite normals still count as parallel, so the
  // offset decides: z = 7 gives 0, z = 5 gives 2 although the origins differ.
  QorMathLine line;
  EXPECT_EQ(z5.Intersect(QorMathPlane(QorMathPoint(2, 0, 0), QorMathVector(1, 0, 0)), line), 1);
  ExpectNear(line.GetDirection(), QorMathJ);  // z x x
  EXPECT_NEAR(line.Distance(QorMathPoint(2, 7, 5)), 0.0, 1e-12);
  EXPECT_EQ(z5.Intersect(QorMathPlane(QorMathPoint(0, 0, 7), QorMathVector(0, 0, -1)), line), 0);
  EXPECT_EQ(z5.Intersect(QorMathPlane(QorMathPoint(4, 4, 5), QorMathVector(0, 0, -1)), line), 2);
}

TEST(Plane, DegeneratePlanesAreRefused)
{
  EXPECT_TRUE(RaisesMathInputError([] { QorMathPlane(QorMathPoint(), QorMathVector()); }));
  EXPECT_TRUE(RaisesMathInputError([] { QorMathPlane(QorMathPoint(), QorMathI, -QorMathI); }));
  EXPECT_TRUE(RaisesMathInputError([] { QorMathPlane(QorMathPoint(), QorMathVector(1, 0, 0), QorMathVector(2, 0, 0)); }));
  // Both directions have to be checked before either is stored, or a refused call would leave the
  // plane half changed.
  QorMathPlane pl;
  EXPECT_TRUE(RaisesMathInputError([&] { pl.SetDirections(QorMathJ, QorMathJ); }));
  EXPECT_EQ(pl.GetFirstDirection(), QorMathI);  // kept
  EXPECT_EQ(pl.GetNormal(), QorMathK);
}
