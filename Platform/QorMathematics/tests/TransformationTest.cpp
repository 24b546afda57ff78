// Transformations: coefficient layout, products, inverses, rotations, mirrors, axes.
#include "MathTestSupport.h"
#include <cmath>

TEST(Transformation, CoefficientsAreAxisImagesThenTranslation)
{
  // Read in threes: x goes to (0,1,0), y to (-1,0,0), z stays, then the translation (10,0,0). The
  // point (1,0,0) therefore goes to (0,1,0) + (10,0,0) = (10,1,0).
  const double c[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
  QorMathTransformation t(c);
  EXPECT_EQ(t * QorMathPoint(1, 0, 0), QorMathPoint(10, 1, 0));
  EXPECT_EQ(t * QorMathVector(1, 0, 0), QorMathVector(0, 1, 0));  // vectors ignore the translation
  double back[12];
  t.GetCoef(back);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(back[i], c[i]);
  ExpectNear(t.Inverse() * QorMathPoint(10, 1, 0), QorMathPoint(1, 0, 0));
  EXPECT_TRUE((t * t.Inverse()).IsIdentity());
  double m[3][3];
  t.GetMatrix(m);
  EXPECT_EQ(m[1][0], 1.0);  // row 1, column 0: y of the image of x
  EXPECT_EQ(t.GetVector(), QorMathVector(10, 0, 0));
  // The count must be 12; the array itself is good, so the refusal comes from the 11.
  EXPECT_TRUE(RaisesMathInputError([&] { t.SetCoef(11, c); }));
}

TEST(Transformation, ProductAppliesTheRightFactorFirst)
{
  // T * R turns (1,0,0) to (0,1,0) and then shifts it to (5,1,0). R * T shifts it to (6,0,0) first
  // and then turns it to (0,6,0).
  QorMathTransformation R(QorMathLine(QorMathPoint(), QorMathK), 90.0);
  QorMathTransformation T(QorMathVector(5, 0, 0));
  const QorMathPoint p(1, 0, 0);
  EXPECT_EQ((T * R) * p, QorMathPoint(5, 1, 0));  // R then T
  EXPECT_EQ((R * T) * p, QorMathPoint(0, 6, 0));  // T then R
  EXPECT_EQ((T * R) * p, T * (R * p));
}

TEST(Transformation, RotationsAreRecognised)
{
  struct Case { const char* what; QorMathLine axis; double angle; QorMathPoint p, image; QorMathVector axisDir; double found; };
  const Case cases[] = {
      {"z by 90", {QorMathPoint(), QorMathK}, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90},
      {"z by -90", {QorMathPoint(), QorMathK}, -90, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, 90},
      {"offset z by 90", {QorMathPoint(5, 0, 0), QorMathK}, 90, {6, 0, 0}, {5, 1, 0}, {0, 0, 1}, 90},
      {"x by 180", {QorMathPoint(0, 2, 0), QorMathI}, 180, {0, 3, 0}, {0, 1, 0}, {1, 0, 0}, 180},
      {"(1,1,1) by 120", {QorMathPoint(), QorMathDirection(1, 1, 1)}, 120, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, 120},
  };
  // The angle is found in (0, 180], with the axis direction carrying the sign: -90 about z comes
  // back as 90 about -z.
  for (const Case& c : cases) {
    QorMathTransformation r(c.axis, c.angle);
    ExpectNear(r * c.p, c.image);
    QorMathLine axis;
    double angle = 0;
    // ASSERT ends the test here, since axis and angle mean nothing when no rotation was found.
    ASSERT_EQ(r.IsRotation(axis, angle), 1) << c.what;
    EXPECT_NEAR(angle, c.found, 1e-9) << c.what;
    EXPECT_TRUE(axis.GetVector().IsParallel(c.axisDir)) << c.what;
    // A half turn about d equals one about -d, so at 180 the direction may come out either way and
    // the parallel check above has to do.
    if (c.found < 180) ExpectNear(axis.GetDirection(), QorMathDirection(c.axisDir));
    EXPECT_NEAR(axis.Distance(c.axis.GetOrigin()), 0.0, 1e-9) << c.what;  // the same line
  }
  QorMathLine axis;
  double angle = -1;
  EXPECT_EQ(QorMathTransformation().IsRotation(axis, angle), 0);
  EXPECT_EQ(QorMathTransformation(QorMathVector(1, 0, 0)).IsRotation(axis, angle), 0);
  EXPECT_EQ(QorMathTransformation(QorMathPlane()).IsRotation(axis, angle), 0);  // a mirror
  // The shift along the axis moves the points of the axis too, so no line stays fixed and this is
  // not a pure rotation.
  QorMathTransformation screw = QorMathTransformation(QorMathVector(0, 0, 1)) *
                                QorMathTransformation(QorMathLine(QorMathPoint(), QorMathK), 30.0);
  EXPECT_EQ(screw.IsRotation(axis, angle), 0);
  EXPECT_EQ(angle, -1);  // untouched
}

TEST(Transformation, MirrorAndItsActionOnPlanesAndLines)
{
  // The mirror sends z to 4 - z: 5 goes to -1, and the line's points at 3 and 4 go to 1 and 0.
  QorMathTransformation m(QorMathPlane(QorMathPoint(0, 0, 2), QorMathVector(0, 0, 1)));
  EXPECT_EQ(m * QorMathPoint(1, 2, 5), QorMathPoint(1, 2, -1));
  EXPECT_TRUE((m * m).IsIdentity());
  QorMathLine l(QorMathPoint(0, 0, 3), QorMathPoint(0, 0, 4));
  QorMathLine ml = m * l;  // parameters kept: 0 and 1 at the images of the two points
  EXPECT_EQ(ml.EvalPoint(0), QorMathPoint(0, 0, 1));
  EXPECT_EQ(ml.EvalPoint(1), QorMathPoint(0, 0, 0));
  // The normal is rebuilt from the two mapped directions, x cross y = +z, although the mirror
  // sends the vector z to -z.
  QorMathPlane pl = m * QorMathPlane();  // the xy plane through 0 goes to z = 4, directions x and y kept
  EXPECT_EQ(pl.GetOrigin(), QorMathPoint(0, 0, 4));
  EXPECT_EQ(pl.GetFirstDirection(), QorMathI);
  EXPECT_EQ(pl.GetNormal(), QorMathK);
  QorMathAxis ax = QorMathTransformation(QorMathLine(QorMathPoint(), QorMathK), 90.0) * QorMathAxis();
  EXPECT_EQ(ax.GetFirstDirection(), QorMathJ);
  EXPECT_EQ(ax.GetSecondDirection(), -QorMathI);
}

TEST(Transformation, SingularTransformationsCannotBeInverted)
{
  const double flat[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  QorMathTransformation t(flat);
  EXPECT_TRUE(RaisesMathInputError([&] { t.Inverse(); }));
  EXPECT_TRUE(RaisesMathInputError([&] { t * QorMathK; }));  // direction mapped to a null vector
  // The determinant is 1e-9, yet this uniform scaling must still invert: a singularity test
  // against a fixed 1e-6 would wrongly refuse it. (1,2,3) is the translation, so it comes from the
  // origin.
  const double scaled[12] = {1e-3, 0, 0, 0, 1e-3, 0, 0, 0, 1e-3, 1, 2, 3};
  ExpectNear(QorMathTransformation(scaled).Inverse() * QorMathPoint(1, 2, 3), QorMathPoint(0, 0, 0));
}

TEST(Axis, TwelveCoefficients)
{
  // The origin comes first here, before the three directions, whereas a transformation holds its
  // translation last.
  QorMathAxis a(QorMathPoint(1, 2, 3), QorMathJ, QorMathK, QorMathI);
  double c[12];
  a.GetCoef(c);
  const double expected[12] = {1, 2, 3, 0, 1, 0, 0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c[i], expected[i]);
  QorMathAxis b;
  // The origin (1,2,3) in c is valid, so finding b still at (0,0,0) shows that nothing is stored
  // before the directions pass.
  c[3] = 0, c[4] = 0, c[5] = 0;  // null first direction: refused, b unchanged
  EXPECT_TRUE(RaisesMathInputError([&] { b.SetCoef(c); }));
  EXPECT_EQ(b.GetOrigin(), QorMathPoint());
  EXPECT_EQ(b.GetFirstDirection(), QorMathI);
}

TEST(Constants, AngleUnitsAndTolerances)
{
  EXPECT_DOUBLE_EQ(180.0 * QorDegreeToRadian, QorPI);
  EXPECT_DOUBLE_EQ(QorPI * QorRadianToDegree, 180.0);
  EXPECT_EQ(QorEpsilon, 1.0e-6);
  EXPECT_EQ(QorSquareEpsilon, 1.0e-12);
  EXPECT_EQ(QorEpsg, 1.0e-10);
  EXPECT_EQ(QorMathInfinite, 1.0e10);
}
