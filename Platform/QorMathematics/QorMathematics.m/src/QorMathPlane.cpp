// Planes.
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathInputError.h"
#include "QorMathematics/QorMathPlane.h"
#include <cmath>
#include <iostream>

namespace {
// Unit normal of two directions; raises on parallel ones.
QorMathDirection NormalOf(const QorMathDirection& first, const QorMathDirection& second)
{
  // The length of the cross product of two unit vectors is the sine of their angle, so it is
  // compared with the angular tolerance.
  QorMathVector n = first.Cross(second);
  if (!(n.Norm() > QorMathAngularTolerance)) QOR_MATH_RAISE(QorMathErrDegeneratePlane);
  return QorMathDirection(n);
}
}  // namespace

QorMathPlane::QorMathPlane() : _origin(), _first(QorMathI), _second(QorMathJ), _normal(QorMathK) {}

QorMathPlane::QorMathPlane(const QorMathPoint& origin, const QorMathVector& normal) : _origin(origin)
{
  _normal = QorMathDirection(normal);  // raises on a null normal
  double c[3] = {std::fabs(_normal.GetX()), std::fabs(_normal.GetY()), std::fabs(_normal.GetZ())};
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (c[i] < c[k]) k = i;
  // Starts from the coordinate axis least aligned with the normal. Its component along n is at
  // most 0.577, so removing that part leaves a vector of length 0.816 or more, never a null one.
  // For normal (0, 0, 1) the tie goes to x, giving first (1, 0, 0) and second (0, 1, 0).
  QorMathVector a(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
  QorMathVector n = _normal.GetVector();
  _first = QorMathDirection(a - a.Dot(n) * n);
  _second = QorMathDirection(n.Cross(_first.GetVector()));
}

// The two directions need not be perpendicular, only not parallel. Their order sets the side of
// the normal.
QorMathPlane::QorMathPlane(const QorMathPoint& origin, const QorMathDirection& first, const QorMathDirection& second)
    : _origin(origin), _first(first), _second(second), _normal(NormalOf(first, second))
{
}

QorMathPlane::QorMathPlane(const QorMathPoint& origin, const QorMathVector& first, const QorMathVector& second)
    : QorMathPlane(origin, QorMathDirection(first), QorMathDirection(second))
{
}

void QorMathPlane::SetDirections(const QorMathDirection& first, const QorMathDirection& second)
{
  // Computed before any member changes, so parallel directions raise and leave the plane as it
  // was.
  QorMathDirection n = NormalOf(first, second);
  _first = first;
  _second = second;
  _normal = n;
}

QorMathPoint QorMathPlane::EvalPoint(double u, double v) const { return _origin + u * _first + v * _second; }

void QorMathPlane::Projection(const QorMathPoint& p, double& oU, double& oV) const
{
  // Solve (p - origin) = u e1 + v e2 + w n by the Gram system of e1, e2 (n is orthogonal to both).
  QorMathVector r = p - _origin;
  // Plain dot products would be wrong for oblique directions. With e1 = (1, 0, 0), e2 = (0.6, 0.8,
  // 0) and r = e1 + e2, r1 and r2 are both 1.6 and det is 0.64, so u = v = (1.6 - 0.96) / 0.64 =
  // 1.
  double g12 = _first.Dot(_second);
  double r1 = r.Dot(_first), r2 = r.Dot(_second);
  double det = 1.0 - g12 * g12;  // |e1 x e2|^2, away from 0 by construction
  oU = (r1 - g12 * r2) / det;
  oV = (r2 - g12 * r1) / det;
}

QorMathPoint QorMathPlane::Projection(const QorMathPoint& p) const
{
  return p - ((p - _origin).Dot(_normal)) * _normal;
}

double QorMathPlane::Distance(const QorMathPoint& p) const { return std::fabs((p - _origin).Dot(_normal)); }

int QorMathPlane::Intersect(const QorMathLine& line, double& oU, double& oV, double& oT) const
{
  double vn = line.GetVector().Dot(_normal);
  // A parallel line answers 2 when it lies in the plane and 0 otherwise, leaving the outputs
  // untouched. The line vector is not unit, so vn is a length rather than a sine.
  if (std::fabs(vn) <= QorMathLengthTolerance) return Distance(line.GetOrigin()) <= QorMathLengthTolerance ? 2 : 0;
  double t = (_origin - line.GetOrigin()).Dot(_normal) / vn;
  Projection(line.EvalPoint(t), oU, oV);
  oT = t;
  return 1;
}

int QorMathPlane::Intersect(const QorMathPlane& other, QorMathLine& oLine) const
{
  QorMathVector dir = _normal.Cross(other._normal);
  double s = dir.Norm();
  // As for a line, 2 means coincident and 0 parallel and apart; oLine is set only when 1 is
  // returned.
  if (s <= QorMathAngularTolerance) return Distance(other._origin) <= QorMathLengthTolerance ? 2 : 0;
  // The point of the line closest to the global origin: a combination of the two normals.
  double h1 = _normal.Dot(_origin - QorMathPoint());
  double h2 = other._normal.Dot(other._origin - QorMathPoint());
  double c = _normal.Dot(other._normal);
  double den = 1.0 - c * c;  // = s^2
  // The weights solve p.n1 = h1 and p.n2 = h2. For the planes z = 2 and x = 3, c is 0 and p is (3,
  // 0, 2).
  QorMathPoint p = QorMathPoint() + ((h1 - h2 * c) / den) * _normal + ((h2 - h1 * c) / den) * other._normal;
  // The unit direction makes parameters on the line true lengths; swapping the planes reverses it.
  oLine = QorMathLine(p, QorMathDirection(dir));
  return 1;
}

void QorMathPlane::Dump(std::ostream& os) const { os << *this; }
void QorMathPlane::Dump() const { Dump(std::cout); std::cout << '\n'; }
std::ostream& operator<<(std::ostream& os, const QorMathPlane& p)
{
  return os << "QorMathPlane(" << p.GetOrigin() << ", " << p.GetFirstDirection() << ", " << p.GetSecondDirection()
            << ")";
}
