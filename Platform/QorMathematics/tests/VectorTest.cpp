// Vectors, directions, points, boxes and single-precision values.
#include "MathTestSupport.h"
#include <cmath>
#include <limits>

TEST(Vector, ProductsAndNorms)
{
  struct Case { QorMathVector v, w; double dot; QorMathVector cross; double norm; };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 0, {0, 0, 1}, 1},
      {{0, 1, 0}, {1, 0, 0}, 0, {0, 0, -1}, 1},
      {{3, 4, 0}, {1, 2, 3}, 11, {12, -9, 2}, 5},
      {{0, 0, 0}, {1, 2, 3}, 0, {0, 0, 0}, 0},
  };
  // Third case: the dot product is 3 + 8 = 11 and the cross product is (4*3 - 0*2, 0*1 - 3*3, 3*2
  // - 4*1) = (12,-9,2).
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.v.Dot(c.w), c.dot);
    EXPECT_EQ(c.v.Cross(c.w), c.cross);
    EXPECT_DOUBLE_EQ(c.v.Norm(), c.norm);
  }
  EXPECT_EQ(QorMathVector(1, 2, 3) + 2.0 * QorMathVector(1, 0, -1), QorMathVector(3, 2, 1));
  QorMathVector zero;
  EXPECT_EQ(zero.Normalize(), 0);  // null vector: refused, unchanged
  EXPECT_EQ(zero, QorMathVector());
}

TEST(Vector, ParallelAndOrthogonalWithinTheAngularTolerance)
{
  struct Case { QorMathVector v, w; bool parallel, orthogonal; };
  const Case cases[] = {
      {{1, 0, 0}, {5, 0, 0}, true, false},
      {{1, 0, 0}, {-2, 0, 0}, true, false},           // opposite counts as parallel
      {{1, 0, 0}, {1, 1e-10, 0}, true, false},        // 1e-10 rad: within 1e-9
      {{1, 0, 0}, {1, 1e-8, 0}, false, false},        // 1e-8 rad: outside
      {{1, 0, 0}, {0, 3, 0}, false, true},
      {{1, 0, 0}, {1e-10, 1, 0}, false, true},
      {{0, 0, 0}, {1, 0, 0}, false, false},           // a null vector is neither
  };
  // Both answers are checked for each pair because a null vector has a zero dot and cross product
  // with anything, so a bare comparison with zero would call it parallel and orthogonal at once.
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.IsParallel(c.w), c.parallel) << c.v << " " << c.w;
    EXPECT_EQ(c.v.IsOrthogonal(c.w), c.orthogonal) << c.v << " " << c.w;
  }
}

TEST(Vector, OrientedAngleInDegrees)
{
  struct Case { QorMathVector v, w, ref; double angle; };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, -90},
      {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0},
      {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 180},
      {{2, 0, 0}, {1, 1, 0}, {0, 0, 1}, 45},
      {{1, 0, 0}, {1, -1, 0}, {0, 0, 1}, -45},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0},  // null vector: 0, never NaN
  };
  // The sign comes from (v x w).ref. For opposite vectors the cross product is null, which is not
  // negative, so the angle stays +180. For (2,0,0) and (1,1,0) the cross length and the dot
  // product are both 2, hence 45.
  for (const Case& c : cases) EXPECT_NEAR(c.v.AngleTo(c.w, c.ref), c.angle, 1e-12) << c.v << " " << c.w;
}

TEST(Direction, UnitLengthAndNullVector)
{
  QorMathDirection d(QorMathVector(3, 4, 0));
  EXPECT_DOUBLE_EQ(d.GetX(), 0.6);
  EXPECT_DOUBLE_EQ(d.GetY(), 0.8);
  EXPECT_EQ(QorMathDirection(), QorMathI);
  // The constructor normalises, so (0,0,-5) equals -z exactly.
  EXPECT_EQ(-QorMathK, QorMathDirection(0, 0, -5));
  EXPECT_TRUE(RaisesMathInputError([] { QorMathDirection{QorMathVector()}; }));
  EXPECT_TRUE(RaisesMathInputError([] { QorMathDirection(1e-13, 0, 0); }));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN fails every ordered comparison, so a check of the form "length < limit" would let it
  // through; the refusal must be written to catch it.
  EXPECT_TRUE(RaisesMathInputError([nan] { QorMathDirection(nan, 0, 0); }));
  // A preset direction keeps its value when the replacement is refused.
  QorMathDirection preset;
  EXPECT_TRUE(RaisesMathInputError([&] { preset.SetCoord(0, 0, 0); }));
  EXPECT_EQ(preset, QorMathI);
}

TEST(Point, DifferencesAndDistances)
{
  QorMathPoint a(1, 2, 3), b(4, 6, 3);
  EXPECT_EQ(b - a, QorMathVector(3, 4, 0));
  EXPECT_EQ(a + QorMathVector(3, 4, 0), b);
  EXPECT_DOUBLE_EQ(a.DistanceTo(b), 5.0);
  EXPECT_DOUBLE_EQ(a.SquareDistanceTo(b), 25.0);
  QorListValQorMathPoint list;
  list.Append(a);
  list.Append(b);
  // Positions in the list count from 1, so the second point is at 2.
  EXPECT_EQ(list.Locate(b), 2);
}

TEST(Box, CornersExtentsAndEmptiness)
{
  QorMathBox box;
  EXPECT_TRUE(box.IsEmpty());
  // Each corner coordinate is taken on its own: the low corner (-3,2,-2) has x and y from the
  // second point and z from the first, so it is neither of the added points.
  box.Add(QorMathPoint(1, 5, -2));
  box.Add(QorMathPoint(-3, 2, 4));
  EXPECT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.GetLow(), QorMathPoint(-3, 2, -2));
  EXPECT_EQ(box.GetHigh(), QorMathPoint(1, 5, 4));
  double dx, dy, dz;
  box.GetExtents(dx, dy, dz);
  EXPECT_EQ(dx, 4);
  EXPECT_EQ(dy, 3);
  EXPECT_EQ(dz, 6);
  EXPECT_EQ(box.GetCenter(), QorMathPoint(-1, 3.5, 1));
  // The boundary belongs to the box: its high corner is contained.
  EXPECT_TRUE(box.Contains(QorMathPoint(1, 5, 4)));
  EXPECT_FALSE(box.Contains(QorMathPoint(1.1, 5, 4)));
  QorMathBox other;
  other.Add(box);  // adding an empty box to an empty one changes nothing; a box to an empty one copies it
  EXPECT_EQ(other.GetLow(), box.GetLow());
  // Meeting: on either side of each axis, within the tolerance only; never an empty box.
  for (int axis = 0; axis < 3; ++axis)
    for (double side : {-1.0, 1.0}) {
      const QorMathVector shift(axis == 0 ? side : 0, axis == 1 ? side : 0, axis == 2 ? side : 0);
      // Starts at the high corner for side 1 and the low corner for side -1, then spans 1e-3 to 2
      // outside along one axis. On the other two axes it shares the corner's coordinate, so the
      // gap of 1e-3 on the tested axis alone decides: 5e-4 is too small a tolerance, 2e-3 is
      // enough.
      const QorMathBox touching(box.GetLow() + (side > 0 ? 1.0 : 0.0) * (box.GetHigh() - box.GetLow()) + 1e-3 * shift,
                                box.GetLow() + (side > 0 ? 1.0 : 0.0) * (box.GetHigh() - box.GetLow()) + 2.0 * shift);
      EXPECT_FALSE(box.Meets(touching)) << axis << " " << side;
      EXPECT_FALSE(touching.Meets(box, 5e-4)) << axis << " " << side;
      EXPECT_TRUE(touching.Meets(box, 2e-3)) << axis << " " << side;
    }
  EXPECT_TRUE(box.Meets(box));
  // Even a tolerance of 1e9 must not make an empty box meet another, in either order.
  EXPECT_FALSE(box.Meets(QorMathBox(), 1e9));
  EXPECT_FALSE(QorMathBox().Meets(box, 1e9));
}

TEST(SinglePrecision, RoundingAndMatrices)
{
  // Each double is rounded to the nearest float, so exact comparison with float values is right
  // here.
  QorMathPointf p(QorMathPoint(0.1, 1.0 / 3.0, 2.5));
  EXPECT_EQ(p.x, 0.1f);
  EXPECT_EQ(p.y, 1.0f / 3.0f);
  EXPECT_EQ(p.z, 2.5f);
  QorMathDirectionf d(QorMathJ);
  EXPECT_EQ(d.y, 1.0f);
  const double c[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
  Qor4x4Matrix m{QorMathTransformation(c)};
  EXPECT_EQ(m.Get(1, 0), 1.0f);  // image of x in column 0
  EXPECT_EQ(m.Get(0, 1), -1.0f);
  EXPECT_EQ(m.Get(2, 3), 30.0f);  // translation in column 3
  EXPECT_EQ(m.Get(3, 3), 1.0f);
  // The arguments are the images of x and y, then the translation: (1,0) goes to (0,1) + (5,5) =
  // (5,6).
  Qor3x3Matrix m2(QorMathVector2Df(0, 1), QorMathVector2Df(-1, 0), QorMathPoint2Df(5, 5));
  QorMathPoint2Df q = m2.Apply(QorMathPoint2Df(1, 0));
  EXPECT_EQ(q.x, 5.0f);
  EXPECT_EQ(q.y, 6.0f);
}

TEST(Curves, CircleNameAndGrid)
{
  QorMathCircle circle(QorMathAxis(QorMathPoint(1, 2, 3), QorMathI, QorMathJ, QorMathK), 7.5);
  // Asked through the base reference, IsA must still name the derived class.
  const QorMathCurve& curve = circle;
  EXPECT_STREQ(curve.IsA(), "QorMathCircle");
  EXPECT_EQ(circle.GetCenter(), QorMathPoint(1, 2, 3));
  // Grid indices count from 1: in a 2 by 3 grid (2,3) is the last entry and a first index of 3 is
  // out of range.
  QorMathGridOfVectors grid(2, 3);
  grid.SetVector(2, 3, QorMathVector(1, 1, 0));
  EXPECT_EQ(grid.GetVector(2, 3), QorMathVector(1, 1, 0));
  EXPECT_EQ(grid.GetFirstDirectionCount(), 2);
  // RaisesMathInputError catches QorMathInputError pointers, while this error is caught as
  // QorError, so the test has its own handler, which must also release it.
  bool raised = false;
  try {
    grid.GetVector(3, 1);
  } catch (QorError* e) {
    raised = true;
    e->Flush();
  }
  EXPECT_TRUE(raised);
}
