#pragma once
// The sketch solver: places a sketch's free points so that its constraints hold. Damped least
// squares (Levenberg-Marquardt) on the free point coordinates, starting from the current positions. A
// circle's radius is solved for only when a radius or diameter dimension drives it (and the circle is
// neither fixed nor under a fix constraint); otherwise the solver keeps it.
#pragma GCC visibility push(default)
#include <vector>

// Element types of a sketch model.
enum QorSkElementType { QorSkPoint = 1, QorSkLine = 2, QorSkArc = 3, QorSkCircle = 4, QorSkConstructionLine = 5 };

// Constraint kinds (CreateConstraint codes).
enum QorSkConstraintKind {
  QorSkDistance = 1,       // point-point, point-line or two parallel lines
  QorSkAngle = 2,          // two lines (radians, 0..pi)
  QorSkCenter = 3,         // point at the centre of a circle or arc
  QorSkTangency = 5,       // line tangent to a circle or arc
  QorSkCoincidence = 7,    // point on point, point on line, point on circle
  QorSkParallel = 8,       // two lines
  QorSkPerpendicular = 9,  // two lines
  QorSkHorizontal = 12,    // line
  QorSkRadius = 13,        // circle or arc
  QorSkFix = 14,           // point
  QorSkDiameter = 16,      // circle or arc
  QorSkVertical = 100      // line
};

struct QorSkElement {
  int id = 0;
  int type = QorSkPoint;
  double u = 0.0, v = 0.0;  // point coordinates; construction line direction (u, v)
  int p[3] = {0, 0, 0};     // line: start, end; arc: centre, start, end; circle and construction line: centre/origin
  double r = 0.0;           // circle radius
  int fixed = 0;            // point (or circle radius) not moved by the solver
  int construction = 0;     // not part of the result
};

struct QorSkConstraint {
  int id = 0;
  int kind = 0;
  int e[3] = {0, 0, 0};
  double value = 0.0;
  int i1 = 0, i2 = 0;  // stored as given
};

class QorSkModel {
public:
  std::vector<QorSkElement> elements;
  std::vector<QorSkConstraint> constraints;
  int nextId = 1;

  QorSkElement* Find(int id);
  const QorSkElement* Find(int id) const;
  // Residuals of every constraint (and of the arcs' equal radii) at the current positions.
  void Residuals(std::vector<double>& oRes) const;
  // The current value a dimension constraint measures (distance, angle, radius, diameter).
  double Measure(const QorSkConstraint& c) const;
  // Solves in place. Not converged (or a tolerance not reached): positions restored, answers 0.
  int Solve(double iTolerance);
};
#pragma GCC visibility pop
