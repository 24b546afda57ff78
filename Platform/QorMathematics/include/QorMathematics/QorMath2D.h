#pragma once
// 2D points, vectors, directions and lines (double precision).
// Angles in degrees. A 2D line, like a 3D one, keeps a non-normalised vector (parameters 0 and 1 at the
// two points it was made from) and cannot be made from points closer than 1.0e-6 mm (QorMathInputError).
#pragma GCC visibility push(default)
#include <iosfwd>

class QorMathVector2D {
public:
  constexpr QorMathVector2D() : _x(0.0), _y(0.0) {}
  constexpr QorMathVector2D(double x, double y) : _x(x), _y(y) {}
  double GetX() const { return _x; }
  double GetY() const { return _y; }
  void SetCoord(double x, double y) { _x = x; _y = y; }
  void GetCoord(double& oX, double& oY) const { oX = _x; oY = _y; }
  double Norm() const;
  double SquareNorm() const { return _x * _x + _y * _y; }
  double Dot(const QorMathVector2D& w) const { return _x * w._x + _y * w._y; }
  // z component of the 3D cross product.
  double Cross(const QorMathVector2D& w) const { return _x * w._y - _y * w._x; }
  // Signed angle from this vector to w in degrees, in [-180, 180] (counter-clockwise positive); 0 when
  // either is null.
  double AngleTo(const QorMathVector2D& w) const;
  QorMathVector2D operator-() const { return QorMathVector2D(-_x, -_y); }
  void Dump(std::ostream& os) const;

private:
  double _x, _y;
};
inline QorMathVector2D operator+(const QorMathVector2D& a, const QorMathVector2D& b)
{
  return QorMathVector2D(a.GetX() + b.GetX(), a.GetY() + b.GetY());
}
inline QorMathVector2D operator-(const QorMathVector2D& a, const QorMathVector2D& b)
{
  return QorMathVector2D(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}
inline QorMathVector2D operator*(double s, const QorMathVector2D& v) { return QorMathVector2D(s * v.GetX(), s * v.GetY()); }
inline QorMathVector2D operator*(const QorMathVector2D& v, double s) { return s * v; }
inline bool operator==(const QorMathVector2D& a, const QorMathVector2D& b)
{
  return a.GetX() == b.GetX() && a.GetY() == b.GetY();
}

class QorMathDirection2D {
public:
  // (1, 0).
  constexpr QorMathDirection2D() : _x(1.0), _y(0.0) {}
  // Unit vector of v; a vector not longer than 1.0e-12 raises QorMathInputError.
  explicit QorMathDirection2D(const QorMathVector2D& v);
  QorMathDirection2D(double x, double y);
  double GetX() const { return _x; }
  double GetY() const { return _y; }
  QorMathVector2D GetVector() const { return QorMathVector2D(_x, _y); }
  operator QorMathVector2D() const { return GetVector(); }
  void Dump(std::ostream& os) const;

private:
  double _x, _y;
};

class QorMathPoint2D {
public:
  constexpr QorMathPoint2D() : _x(0.0), _y(0.0) {}
  constexpr QorMathPoint2D(double x, double y) : _x(x), _y(y) {}
  double GetX() const { return _x; }
  double GetY() const { return _y; }
  void SetCoord(double x, double y) { _x = x; _y = y; }
  void GetCoord(double& oX, double& oY) const { oX = _x; oY = _y; }
  double DistanceTo(const QorMathPoint2D& p) const;
  double SquareDistanceTo(const QorMathPoint2D& p) const;
  void Dump(std::ostream& os) const;

private:
  double _x, _y;
};
inline QorMathVector2D operator-(const QorMathPoint2D& a, const QorMathPoint2D& b)
{
  return QorMathVector2D(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}
inline QorMathPoint2D operator+(const QorMathPoint2D& p, const QorMathVector2D& v)
{
  return QorMathPoint2D(p.GetX() + v.GetX(), p.GetY() + v.GetY());
}
inline QorMathPoint2D operator-(const QorMathPoint2D& p, const QorMathVector2D& v)
{
  return QorMathPoint2D(p.GetX() - v.GetX(), p.GetY() - v.GetY());
}
inline bool operator==(const QorMathPoint2D& a, const QorMathPoint2D& b)
{
  return a.GetX() == b.GetX() && a.GetY() == b.GetY();
}

class QorMathLine2D {
public:
  // Origin (0, 0), vector (1, 0).
  QorMathLine2D();
  // From p1 (parameter 0) to p2 (parameter 1).
  QorMathLine2D(const QorMathPoint2D& p1, const QorMathPoint2D& p2);
  // Unit vector along the direction.
  QorMathLine2D(const QorMathPoint2D& origin, const QorMathDirection2D& direction);

  const QorMathPoint2D& GetOrigin() const { return _origin; }
  const QorMathVector2D& GetVector() const { return _vector; }
  QorMathDirection2D GetDirection() const;
  // Length between parameters 0 and 1.
  double GetLength() const { return _vector.Norm(); }
  QorMathPoint2D EvalPoint(double t) const { return _origin + t * _vector; }
  // Parameter of the orthogonal projection of p.
  double Projection(const QorMathPoint2D& p) const;
  // Distance from p to the (infinite) line.
  double Distance(const QorMathPoint2D& p) const;
  // 1 for one crossing (t1 on line1, t2 on line2), 2 for collinear lines, 0 for parallel distinct lines;
  // for 0 and 2, t1 = 0 and t2 is the parameter of line1's origin projected on line2.
  static int Intersect(const QorMathLine2D& line1, const QorMathLine2D& line2, double& oT1, double& oT2);
  void Dump(std::ostream& os) const;

private:
  QorMathPoint2D _origin;
  QorMathVector2D _vector;
};

inline double Distance(const QorMathPoint2D& p, const QorMathLine2D& line) { return line.Distance(p); }
inline int Intersect(const QorMathLine2D& line1, const QorMathLine2D& line2, double& oT1, double& oT2)
{
  return QorMathLine2D::Intersect(line1, line2, oT1, oT2);
}
#pragma GCC visibility pop
