/*
 * Represents a position as three doubles, kept distinct from a displacement by its operators:
 * subtracting two points gives a vector, while adding or subtracting a vector moves a point.
 * Distances are built on that subtraction. Coordinates can be changed freely, since no relation
 * between them has to hold.
 */
#pragma once
// 3D cartesian point (double precision) and its value list.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathVector.h"
#include "Kernbase/QorList.h"

// Declared only, because the line and plane headers themselves include this one; references are
// enough for the projections below.
class QorMathLine;
class QorMathPlane;

class QorMathPoint {
public:
  constexpr QorMathPoint() : _x(0.0), _y(0.0), _z(0.0) {}
  constexpr QorMathPoint(double x, double y, double z) : _x(x), _y(y), _z(z) {}
  // The array bound is not enforced by the language: the caller must supply three readable
  // doubles.
  explicit QorMathPoint(const double iCoord[3]) : _x(iCoord[0]), _y(iCoord[1]), _z(iCoord[2]) {}

  double GetX() const { return _x; }
  double GetY() const { return _y; }
  double GetZ() const { return _z; }
  void SetX(double x) { _x = x; }
  void SetY(double y) { _y = y; }
  void SetZ(double z) { _z = z; }
  void GetCoord(double& oX, double& oY, double& oZ) const { oX = _x; oY = _y; oZ = _z; }
  void GetCoord(double oCoord[3]) const { oCoord[0] = _x; oCoord[1] = _y; oCoord[2] = _z; }
  void SetCoord(double x, double y, double z) { _x = x; _y = y; _z = z; }

  double DistanceTo(const QorMathPoint& p) const;
  // Saves the square root when comparing distances, but the limit must be squared too: (3, 4, 0)
  // is at 25 from the origin, to be compared with 5 * 5.
  double SquareDistanceTo(const QorMathPoint& p) const;
  // Orthogonal projection (foot) on a line or a plane.
  QorMathPoint Projection(const QorMathLine& line) const;
  QorMathPoint Projection(const QorMathPlane& plane) const;

  QorMathPoint& operator+=(const QorMathVector& v) { _x += v.GetX(); _y += v.GetY(); _z += v.GetZ(); return *this; }
  QorMathPoint& operator-=(const QorMathVector& v) { _x -= v.GetX(); _y -= v.GetY(); _z -= v.GetZ(); return *this; }

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  double _x, _y, _z;
};

// The vector runs from b to a: (5, 0, 0) - (2, 0, 0) gives (3, 0, 0), and b + (a - b) leads back
// to a, up to rounding.
inline QorMathVector operator-(const QorMathPoint& a, const QorMathPoint& b)
{
  return QorMathVector(a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ());
}
inline QorMathPoint operator+(const QorMathPoint& p, const QorMathVector& v)
{
  return QorMathPoint(p.GetX() + v.GetX(), p.GetY() + v.GetY(), p.GetZ() + v.GetZ());
}
inline QorMathPoint operator-(const QorMathPoint& p, const QorMathVector& v)
{
  return QorMathPoint(p.GetX() - v.GetX(), p.GetY() - v.GetY(), p.GetZ() - v.GetZ());
}
// Exact comparison (list searches); use DistanceTo for tolerant tests.
inline bool operator==(const QorMathPoint& a, const QorMathPoint& b)
{
  // A point with a NaN coordinate equals nothing, itself included, while 0.0 and -0.0 compare
  // equal.
  return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}
inline bool operator!=(const QorMathPoint& a, const QorMathPoint& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const QorMathPoint& p);

QOR_DECLARE_LISTV(QorMathPoint);
#pragma GCC visibility pop
