// 2D values.
#include "QorMathematics/QorMath2D.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathInputError.h"
#include <cmath>
#include <iostream>

// Computes lengths, angles, distances and intersections of 2D vectors, points, directions and
// lines. A direction is normalised when built, while a line keeps its vector at the given length,
// so line parameters count multiples of that vector. Null directions and lines through two nearly
// equal points raise an error, which lets the later divisions rely on a non-zero length.
double QorMathVector2D::Norm() const { return std::hypot(_x, _y); }

double QorMathVector2D::AngleTo(const QorMathVector2D& w) const
{
  // Signed angle in degrees, from -180 to 180: from (1, 0) to (0, 1) cross is 1 and dot is 0,
  // giving 90.
  return std::atan2(Cross(w), Dot(w)) * QorRadianToDegree;
}

void QorMathVector2D::Dump(std::ostream& os) const { os << "QorMathVector2D(" << _x << ", " << _y << ")"; }

QorMathDirection2D::QorMathDirection2D(const QorMathVector2D& v) : QorMathDirection2D(v.GetX(), v.GetY()) {}

QorMathDirection2D::QorMathDirection2D(double x, double y)
{
  double n = std::hypot(x, y);
  // Written as a negated comparison so that a NaN length raises too.
  if (!(n > QorMathNullVectorLength)) QOR_MATH_RAISE(QorMathErrNullDirection);
  _x = x / n;
  _y = y / n;
}

void QorMathDirection2D::Dump(std::ostream& os) const { os << "QorMathDirection2D(" << _x << ", " << _y << ")"; }

double QorMathPoint2D::DistanceTo(const QorMathPoint2D& p) const { return (*this - p).Norm(); }
double QorMathPoint2D::SquareDistanceTo(const QorMathPoint2D& p) const { return (*this - p).SquareNorm(); }
void QorMathPoint2D::Dump(std::ostream& os) const { os << "QorMathPoint2D(" << _x << ", " << _y << ")"; }

QorMathLine2D::QorMathLine2D() : _origin(), _vector(1.0, 0.0) {}

QorMathLine2D::QorMathLine2D(const QorMathPoint2D& p1, const QorMathPoint2D& p2) : _origin(p1), _vector(p2 - p1)
{
  if (!(_vector.Norm() >= QorMathLengthTolerance)) QOR_MATH_RAISE(QorMathErrDegenerateLine);
}

QorMathLine2D::QorMathLine2D(const QorMathPoint2D& origin, const QorMathDirection2D& direction)
    : _origin(origin), _vector(direction.GetVector())
{
}

QorMathDirection2D QorMathLine2D::GetDirection() const { return QorMathDirection2D(_vector); }

double QorMathLine2D::Projection(const QorMathPoint2D& p) const
{
  // With origin (0, 0), vector (2, 0) and p (3, 5) this is 6 / 4 = 1.5 vector lengths.
  return (p - _origin).Dot(_vector) / _vector.SquareNorm();
}

double QorMathLine2D::Distance(const QorMathPoint2D& p) const { return std::fabs(_vector.Cross(p - _origin)) / _vector.Norm(); }

int QorMathLine2D::Intersect(const QorMathLine2D& line1, const QorMathLine2D& line2, double& oT1, double& oT2)
{
  const QorMathVector2D& u = line1._vector;
  const QorMathVector2D& v = line2._vector;
  double cross = u.Cross(v);
  // Scaling by both lengths makes this a test on the sine of the angle, whatever the size of the
  // vectors. Parallel lines answer 2 when they coincide and 0 otherwise, with oT2 at the foot of
  // the first origin.
  if (std::fabs(cross) <= QorMathAngularTolerance * u.Norm() * v.Norm()) {
    oT1 = 0.0;
    oT2 = line2.Projection(line1._origin);
    return line2.Distance(line1._origin) <= QorMathLengthTolerance ? 2 : 0;
  }
  QorMathVector2D w = line2._origin - line1._origin;
  // Crossing t1 u - t2 v = w with v, then with u, isolates each parameter. For u = (1, 0), v = (0,
  // 1) and w = (3, -1), t1 is 3 and t2 is 1.
  oT1 = w.Cross(v) / cross;
  oT2 = w.Cross(u) / cross;
  return 1;
}

void QorMathLine2D::Dump(std::ostream& os) const
{
  os << "QorMathLine2D(";
  _origin.Dump(os);
  os << ", ";
  _vector.Dump(os);
  os << ")";
}
