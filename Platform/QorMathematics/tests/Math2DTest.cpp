// 2D values: signed angles, projections, line intersections and degenerate lines.
#include "MathTestSupport.h"
#include <cmath>

TEST(Math2D, SignedAngles)
{
  struct Case { QorMathVector2D v, w; double angle; };
  const Case cases[] = {
      {{1, 0}, {0, 1}, 90}, {{1, 0}, {0, -1}, -90}, {{1, 0}, {-1, 0}, 180}, {{2, 2}, {1, 1}, 0}, {{0, 0}, {1, 0}, 0},
  };
  // Counterclockwise is positive. A half turn gives +180, not -180, and a null vector gives 0.
  for (const Case& c : cases) EXPECT_NEAR(c.v.AngleTo(c.w), c.angle, 1e-12);
  QorMathPoint2D a(1, 1), b(4, 5);
  EXPECT_DOUBLE_EQ(a.DistanceTo(b), 5.0);
  EXPECT_DOUBLE_EQ(a.SquareDistanceTo(b), 25.0);
  EXPECT_EQ(b - a, QorMathVector2D(3, 4));
}

TEST(Math2D, LineIntersections)
{
  QorMathLine2D l1(QorMathPoint2D(0, 0), QorMathPoint2D(4, 0));
  struct Case { const char* what; QorMathLine2D l2; int result; double t1, t2; };
  const Case cases[] = {
      {"crossing", {QorMathPoint2D(1, -1), QorMathPoint2D(1, 1)}, 1, 0.25, 0.5},
      {"collinear", {QorMathPoint2D(6, 0), QorMathPoint2D(8, 0)}, 2, 0, -3},
      {"parallel", {QorMathPoint2D(0, 2), QorMathPoint2D(-2, 2)}, 0, 0, 0},
  };
  // l1 has vector (4,0), so (1,0) is at t1 = 0.25. Collinear lines report l1's origin: 6 + 2 * t2
  // = 0 gives -3. For parallel lines both parameters are set to 0, overwriting the preset -9.
  for (const Case& c : cases) {
    double t1 = -9, t2 = -9;
    EXPECT_EQ(Intersect(l1, c.l2, t1, t2), c.result) << c.what;
    EXPECT_NEAR(t1, c.t1, 1e-12) << c.what;
    EXPECT_NEAR(t2, c.t2, 1e-12) << c.what;
  }
  EXPECT_DOUBLE_EQ(l1.Projection(QorMathPoint2D(3, 7)), 0.75);
  EXPECT_DOUBLE_EQ(Distance(QorMathPoint2D(3, -7), l1), 7.0);
  EXPECT_DOUBLE_EQ(l1.GetLength(), 4.0);
  EXPECT_EQ(l1.EvalPoint(0.5), QorMathPoint2D(2, 0));
}

TEST(Math2D, DegenerateLineAndNullDirection)
{
  EXPECT_TRUE(RaisesMathInputError([] { QorMathLine2D(QorMathPoint2D(1, 1), QorMathPoint2D(1, 1)); }));
  // The braces matter: with parentheses the statement would declare a function named
  // QorMathVector2D and construct nothing.
  EXPECT_TRUE(RaisesMathInputError([] { QorMathDirection2D{QorMathVector2D()}; }));
  QorMathDirection2D d(3, 4);
  EXPECT_DOUBLE_EQ(d.GetX(), 0.6);
}
