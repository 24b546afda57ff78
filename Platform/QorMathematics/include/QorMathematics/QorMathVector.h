#pragma once
// 3D vector (double precision).
#pragma GCC visibility push(default)
#include <iosfwd>

class QorMathVector {
public:
  constexpr QorMathVector() : _x(0.0), _y(0.0), _z(0.0) {}
  constexpr QorMathVector(double x, double y, double z) : _x(x), _y(y), _z(z) {}
  explicit QorMathVector(const double iCoord[3]) : _x(iCoord[0]), _y(iCoord[1]), _z(iCoord[2]) {}

  double GetX() const { return _x; }
  double GetY() const { return _y; }
  double GetZ() const { return _z; }
  void SetX(double x) { _x = x; }
  void SetY(double y) { _y = y; }
  void SetZ(double z) { _z = z; }
  void GetCoord(double& oX, double& oY, double& oZ) const { oX = _x; oY = _y; oZ = _z; }
  void GetCoord(double oCoord[3]) const { oCoord[0] = _x; oCoord[1] = _y; oCoord[2] = _z; }
  void SetCoord(double x, double y, double z) { _x = x; _y = y; _z = z; }

  double Norm() const;
  double SquareNorm() const { return _x * _x + _y * _y + _z * _z; }
  double Dot(const QorMathVector& w) const { return _x * w._x + _y * w._y + _z * w._z; }
  QorMathVector Cross(const QorMathVector& w) const
  {
    return QorMathVector(_y * w._z - _z * w._y, _z * w._x - _x * w._z, _x * w._y - _y * w._x);
  }
  // Scales the vector to unit length; answers 0 and leaves it unchanged when it is null.
  int Normalize();

  // Same or opposite direction within 1.0e-9 rad; a null vector is neither parallel nor orthogonal.
  bool IsParallel(const QorMathVector& w) const;
  // Perpendicular within 1.0e-9 rad.
  bool IsOrthogonal(const QorMathVector& w) const;
  // Angle from this vector to w in degrees, in [0, 180], negated when (this x w).ref < 0.
  // 0 when either vector is null.
  double AngleTo(const QorMathVector& w, const QorMathVector& ref) const;
  // Unsigned angle to w in degrees, in [0, 180].
  double AngleTo(const QorMathVector& w) const;

  QorMathVector operator-() const { return QorMathVector(-_x, -_y, -_z); }
  QorMathVector& operator+=(const QorMathVector& w) { _x += w._x; _y += w._y; _z += w._z; return *this; }
  QorMathVector& operator-=(const QorMathVector& w) { _x -= w._x; _y -= w._y; _z -= w._z; return *this; }
  QorMathVector& operator*=(double s) { _x *= s; _y *= s; _z *= s; return *this; }

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  double _x, _y, _z;
};

inline QorMathVector operator+(const QorMathVector& a, const QorMathVector& b)
{
  return QorMathVector(a.GetX() + b.GetX(), a.GetY() + b.GetY(), a.GetZ() + b.GetZ());
}
inline QorMathVector operator-(const QorMathVector& a, const QorMathVector& b)
{
  return QorMathVector(a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ());
}
inline QorMathVector operator*(double s, const QorMathVector& v)
{
  return QorMathVector(s * v.GetX(), s * v.GetY(), s * v.GetZ());
}
inline QorMathVector operator*(const QorMathVector& v, double s) { return s * v; }
inline bool operator==(const QorMathVector& a, const QorMathVector& b)
{
  return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}
inline bool operator!=(const QorMathVector& a, const QorMathVector& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const QorMathVector& v);
#pragma GCC visibility pop
