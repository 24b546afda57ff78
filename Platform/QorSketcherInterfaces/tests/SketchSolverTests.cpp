// The sketch solver on its own model.
#include "QorSketcherInterfaces/QorSketchSolver.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
// These tests build small sketches by hand, solve them and compare the solved geometry with values
// worked out beforehand. The three helpers append points, lines and constraints to a model and
// return ids, which later elements and constraints use to refer to them. One counter in the model
// numbers elements and constraints alike. Every test then runs Solve with a tolerance of 1e-6,
// expects 1 for a solved sketch or 0 for one that cannot hold, and reads the results back through
// Find.
int Pt(QorSkModel& m, double u, double v)
{
  QorSkElement e;
  e.id = m.nextId++;
  e.u = u;
  e.v = v;
  m.elements.push_back(e);
  return e.id;
}
int Ln(QorSkModel& m, int a, int b)
{
  QorSkElement e;
  e.id = m.nextId++;
  e.type = QorSkLine;
  e.p[0] = a;
  e.p[1] = b;
  m.elements.push_back(e);
  return e.id;
}
int Cst(QorSkModel& m, int kind, int a, int b, double value = 0.0)
{
  QorSkConstraint c;
  c.id = m.nextId++;
  c.kind = kind;
  c.e[0] = a;
  c.e[1] = b;
  c.value = value;
  m.constraints.push_back(c);
  return c.id;
}
}  // namespace

// A rectangle drawn roughly, closed by coincidences, kept horizontal/vertical, sized by two distances.
TEST(SketchSolver, RectangleTakesItsDimensionsAndStaysSquare)
{
  QorSkModel m;
  int a = Pt(m, 0, 0), b = Pt(m, 10.3, 0.2), c = Pt(m, 10, 5.4), d = Pt(m, -0.2, 5);
  // Anchors one corner at the origin; without it the dimensions would fix the size but not the
  // place, and the absolute coordinates checked below would be arbitrary.
  m.Find(a)->fixed = 1;
  int l1 = Ln(m, a, b), l2 = Ln(m, b, c), l3 = Ln(m, c, d), l4 = Ln(m, d, a);
  Cst(m, QorSkHorizontal, l1, 0);
  Cst(m, QorSkHorizontal, l3, 0);
  Cst(m, QorSkVertical, l2, 0);
  Cst(m, QorSkVertical, l4, 0);
  Cst(m, QorSkDistance, a, b, 40.0);
  // The same constraint kind takes two lines here and two points above: 25 between the opposite
  // horizontal sides.
  Cst(m, QorSkDistance, l1, l3, 25.0);
  ASSERT_EQ(m.Solve(1e-6), 1);
  EXPECT_NEAR(m.Find(b)->u, 40.0, 1e-5);
  EXPECT_NEAR(m.Find(b)->v, 0.0, 1e-5);
  EXPECT_NEAR(m.Find(c)->u, 40.0, 1e-5);
  // The distance between the sides carries no sign, so c may end at v = 25 or v = -25.
  EXPECT_NEAR(std::fabs(m.Find(c)->v), 25.0, 1e-5);
  EXPECT_NEAR(m.Find(d)->u, 0.0, 1e-5);
  std::vector<double> r;
  m.Residuals(r);
  for (double x : r) EXPECT_NEAR(x, 0.0, 1e-6);
}

TEST(SketchSolver, PointOnLineAngleTangencyAndCentre)
{
  QorSkModel m;
  int o = Pt(m, 0, 0), e = Pt(m, 10, 1);
  m.Find(o)->fixed = 1;
  int l = Ln(m, o, e);
  Cst(m, QorSkAngle, l, 0, 0.0);  // replaced below by a line-line angle
  m.constraints.clear();
  int ref = Ln(m, Pt(m, 0, 0), Pt(m, 1, 0));
  // With both ends held, the reference line stays on the u axis, so the angle can only be met by
  // turning l about the fixed origin.
  m.Find(m.Find(ref)->p[0])->fixed = 1;
  m.Find(m.Find(ref)->p[1])->fixed = 1;
  Cst(m, QorSkAngle, l, ref, M_PI / 4);
  int p = Pt(m, 3, 7);
  Cst(m, QorSkCoincidence, p, l);
  QorSkElement circ;
  circ.id = m.nextId++;
  circ.type = QorSkCircle;
  circ.p[0] = Pt(m, 20, 2);
  circ.r = 2.0;
  m.elements.push_back(circ);
  Cst(m, QorSkTangency, l, circ.id);
  ASSERT_EQ(m.Solve(1e-6), 1);
  const QorSkElement* E = m.Find(e);
  EXPECT_NEAR(std::atan2(E->v, E->u), M_PI / 4, 1e-5);
  const QorSkElement* P = m.Find(p);
  // The line runs through the origin at 45 degrees, so a point on it has equal coordinates.
  EXPECT_NEAR(P->u, P->v, 1e-5);
  const QorSkElement* C = m.Find(circ.p[0]);
  // The distance of (u, v) from the line u = v is |u - v| / sqrt(2); tangency makes it the
  // circle's radius, 2.
  EXPECT_NEAR(std::fabs(C->u - C->v) / std::sqrt(2.0), 2.0, 1e-5);
}

TEST(SketchSolver, OverConstrainedKeepsPositions)
{
  QorSkModel m;
  int a = Pt(m, 0, 0), b = Pt(m, 10, 0);
  m.Find(a)->fixed = 1;
  Cst(m, QorSkDistance, a, b, 10.0);
  Cst(m, QorSkDistance, a, b, 20.0);
  EXPECT_EQ(m.Solve(1e-6), 0);
  // Compared exactly rather than within a tolerance: after a failed solve, b must still be where
  // it was drawn.
  EXPECT_DOUBLE_EQ(m.Find(b)->u, 10.0);
  EXPECT_DOUBLE_EQ(m.Find(b)->v, 0.0);
}

// Radius and diameter dimensions drive circles and arcs: the circle's own radius is solved for, an
// arc's through its end points. A fixed circle keeps its radius (the dimension cannot hold).
TEST(SketchSolver, RadiusAndDiameterDriveCirclesAndArcs)
{
  struct Case {
    const char* name;
    bool arc;
    int kind;
    double value, radius;
  } cases[] = {{"circle diameter", false, QorSkDiameter, 14.0, 7.0},
               {"circle radius", false, QorSkRadius, 2.5, 2.5},
               {"arc diameter", true, QorSkDiameter, 9.0, 4.5},
               {"arc radius", true, QorSkRadius, 6.0, 6.0}};
  for (const Case& k : cases) {
    QorSkModel m;
    QorSkElement c;
    c.id = m.nextId++;
    c.p[0] = Pt(m, 1, 2);
    m.Find(c.p[0])->fixed = 1;
    if (k.arc) {
      c.type = QorSkArc;
      // Both arc ends start 4 from the centre (1, 2), the same as the circle's r below, so one
      // measured value serves both shapes.
      c.p[1] = Pt(m, 5, 2);
      c.p[2] = Pt(m, 1, 6);
    } else {
      c.type = QorSkCircle;
      c.r = 4.0;
    }
    m.elements.push_back(c);
    // The value 0 is a placeholder: Measure must read the size from the geometry as drawn, 4 as a
    // radius or 8 as a diameter, before the wanted value is set.
    Cst(m, k.kind, c.id, 0, 0.0);
    EXPECT_NEAR(m.Measure(m.constraints.back()), k.kind == QorSkDiameter ? 8.0 : 4.0, 1e-12) << k.name;
    m.constraints.back().value = k.value;
    ASSERT_EQ(m.Solve(1e-6), 1) << k.name;
    const QorSkElement* e = m.Find(c.id);
    // An arc's radius is taken from its end points' distance to the fixed centre, a circle's from
    // its own r.
    double r = k.arc ? std::hypot(m.Find(e->p[1])->u - 1, m.Find(e->p[1])->v - 2) : e->r;
    EXPECT_NEAR(r, k.radius, 1e-5) << k.name;
    if (k.arc) {
      EXPECT_NEAR(std::hypot(m.Find(e->p[2])->u - 1, m.Find(e->p[2])->v - 2), k.radius, 1e-5) << k.name;
    }
  }
  // A fixed circle: not solvable, nothing moves.
  QorSkModel m;
  QorSkElement c;
  c.id = m.nextId++;
  c.type = QorSkCircle;
  c.p[0] = Pt(m, 0, 0);
  c.r = 3.0;
  c.fixed = 1;
  m.elements.push_back(c);
  // A diameter of 10 would need r = 5, which the fixed flag forbids.
  Cst(m, QorSkDiameter, c.id, 0, 10.0);
  EXPECT_EQ(m.Solve(1e-6), 0);
  EXPECT_DOUBLE_EQ(m.Find(c.id)->r, 3.0);
}
