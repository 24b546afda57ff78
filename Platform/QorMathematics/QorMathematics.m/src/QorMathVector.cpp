// Vectors, directions and points.
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathInputError.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathPoint.h"
#include <cmath>
#include <iostream>

// Computes lengths, angles and unit vectors, and prints vectors, directions and points. Most
// results rest on the vector operations: a direction is made by normalising a temporary vector, a
// point distance is the length of a difference, and the angular tests compare cross or dot
// products with the product of the lengths. Point projections are handed to the line or plane.
// Each Dump goes through the stream operator of its type.
double QorMathVector::Norm() const { return std::sqrt(SquareNorm()); }

int QorMathVector::Normalize()
{
  double n = Norm();
  // Written as a negated test so that a NaN length is refused too; the components are then still
  // untouched.
  if (!(n > QorMathNullVectorLength)) return 0;
  _x /= n;
  _y /= n;
  _z /= n;
  return 1;
}

bool QorMathVector::IsParallel(const QorMathVector& w) const
{
  double n = Norm() * w.Norm();
  if (!(n > QorMathNullVectorLength * QorMathNullVectorLength)) return false;
  // The cross product's length is |v||w| sin(angle), so dividing out n leaves a sine test
  // independent of the lengths. Opposite vectors count as parallel.
  return Cross(w).Norm() <= QorMathAngularTolerance * n;
}

bool QorMathVector::IsOrthogonal(const QorMathVector& w) const
{
  double n = Norm() * w.Norm();
  if (!(n > QorMathNullVectorLength * QorMathNullVectorLength)) return false;
  return std::fabs(Dot(w)) <= QorMathAngularTolerance * n;
}

double QorMathVector::AngleTo(const QorMathVector& w) const
{
  // atan2 stays exact near 0 and 180 degrees and gives 0 for null vectors.
  return std::atan2(Cross(w).Norm(), Dot(w)) * QorRadianToDegree;
}

double QorMathVector::AngleTo(const QorMathVector& w, const QorMathVector& ref) const
{
  double a = AngleTo(w);
  // The sign tells on which side of the turn ref lies: from x to y the cross product is +z, so ref
  // +z gives 90 and ref -z gives -90. A ref perpendicular to the cross product keeps the angle
  // positive.
  return Cross(w).Dot(ref) < 0.0 ? -a : a;
}

void QorMathVector::Dump(std::ostream& os) const { os << *this; }
void QorMathVector::Dump() const { Dump(std::cout); std::cout << '\n'; }
std::ostream& operator<<(std::ostream& os, const QorMathVector& v)
{
  return os << "QorMathVector(" << v.GetX() << ", " << v.GetY() << ", " << v.GetZ() << ")";
}

QorMathDirection::QorMathDirection(const QorMathVector& v) : QorMathDirection()
{
  SetCoord(v.GetX(), v.GetY(), v.GetZ());
}

QorMathDirection::QorMathDirection(double x, double y, double z) : QorMathDirection() { SetCoord(x, y, z); }

void QorMathDirection::SetCoord(double x, double y, double z)
{
  QorMathVector v(x, y, z);
  // Normalising a local copy and raising before the members are written is what keeps the old
  // direction on failure.
  if (!v.Normalize()) QOR_MATH_RAISE(QorMathErrNullDirection);
  _x = v.GetX();
  _y = v.GetY();
  _z = v.GetZ();
}

void QorMathDirection::Dump(std::ostream& os) const { os << *this; }
void QorMathDirection::Dump() const { Dump(std::cout); std::cout << '\n'; }
std::ostream& operator<<(std::ostream& os, const QorMathDirection& d)
{
  return os << "QorMathDirection(" << d.GetX() << ", " << d.GetY() << ", " << d.GetZ() << ")";
}

double QorMathPoint::DistanceTo(const QorMathPoint& p) const { return (*this - p).Norm(); }
double QorMathPoint::SquareDistanceTo(const QorMathPoint& p) const { return (*this - p).SquareNorm(); }
QorMathPoint QorMathPoint::Projection(const QorMathLine& line) const
{
  QorMathPoint foot;
  // Only the foot is wanted here; the returned line parameter is dropped.
  line.Projection(*this, &foot);
  return foot;
}
QorMathPoint QorMathPoint::Projection(const QorMathPlane& plane) const { return plane.Projection(*this); }

void QorMathPoint::Dump(std::ostream& os) const { os << *this; }
void QorMathPoint::Dump() const { Dump(std::cout); std::cout << '\n'; }
std::ostream& operator<<(std::ostream& os, const QorMathPoint& p)
{
  return os << "QorMathPoint(" << p.GetX() << ", " << p.GetY() << ", " << p.GetZ() << ")";
}
