#pragma once
// 3D unit direction. Always unit length: building one from a vector not longer than 1.0e-12 raises
// QorMathInputError. Converts implicitly to a vector.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathVector.h"

class QorMathDirection {
public:
  // (1, 0, 0).
  constexpr QorMathDirection() : _x(1.0), _y(0.0), _z(0.0) {}
  // The unit vector of v.
  explicit QorMathDirection(const QorMathVector& v);
  // The unit vector of (x, y, z).
  QorMathDirection(double x, double y, double z);

  double GetX() const { return _x; }
  double GetY() const { return _y; }
  double GetZ() const { return _z; }
  void GetCoord(double& oX, double& oY, double& oZ) const { oX = _x; oY = _y; oZ = _z; }
  void GetCoord(double oCoord[3]) const { oCoord[0] = _x; oCoord[1] = _y; oCoord[2] = _z; }
  // Replaces the direction by the unit vector of (x, y, z); raises and keeps the old value on a null vector.
  void SetCoord(double x, double y, double z);

  QorMathVector GetVector() const { return QorMathVector(_x, _y, _z); }
  operator QorMathVector() const { return GetVector(); }
  double Dot(const QorMathVector& w) const { return GetVector().Dot(w); }
  QorMathVector Cross(const QorMathVector& w) const { return GetVector().Cross(w); }

  QorMathDirection Reversed() const { return QorMathDirection(Unit{}, -_x, -_y, -_z); }
  void Reverse() { _x = -_x; _y = -_y; _z = -_z; }
  QorMathDirection operator-() const { return Reversed(); }

  void Dump(std::ostream& os) const;
  void Dump() const;

  // A direction from coordinates already of unit length (constants).
  struct Unit {};
  constexpr QorMathDirection(Unit, double x, double y, double z) : _x(x), _y(y), _z(z) {}

private:
  double _x, _y, _z;
};

inline QorMathVector operator*(double s, const QorMathDirection& d) { return s * d.GetVector(); }
inline QorMathVector operator*(const QorMathDirection& d, double s) { return s * d.GetVector(); }
inline bool operator==(const QorMathDirection& a, const QorMathDirection& b)
{
  return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}
inline bool operator!=(const QorMathDirection& a, const QorMathDirection& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const QorMathDirection& d);

// The global axes.
inline constexpr QorMathDirection QorMathI(QorMathDirection::Unit{}, 1.0, 0.0, 0.0);
inline constexpr QorMathDirection QorMathJ(QorMathDirection::Unit{}, 0.0, 1.0, 0.0);
inline constexpr QorMathDirection QorMathK(QorMathDirection::Unit{}, 0.0, 0.0, 1.0);
#pragma GCC visibility pop
