#pragma once
// Single-precision values for display data, and the float matrices of placements. Conversions from
// double round to nearest.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMath2D.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"

class QorMathTransformation;

class QorMathPointf {
public:
  constexpr QorMathPointf() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr QorMathPointf(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}
  explicit QorMathPointf(const QorMathPoint& p)
      : x(static_cast<float>(p.GetX())), y(static_cast<float>(p.GetY())), z(static_cast<float>(p.GetZ())) {}
  QorMathPoint ToDouble() const { return QorMathPoint(x, y, z); }
  float x, y, z;
};

class QorMathVectorf {
public:
  constexpr QorMathVectorf() : x(0.0f), y(0.0f), z(0.0f) {}
  constexpr QorMathVectorf(float ix, float iy, float iz) : x(ix), y(iy), z(iz) {}
  explicit QorMathVectorf(const QorMathVector& v)
      : x(static_cast<float>(v.GetX())), y(static_cast<float>(v.GetY())), z(static_cast<float>(v.GetZ())) {}
  QorMathVector ToDouble() const { return QorMathVector(x, y, z); }
  float x, y, z;
};

class QorMathDirectionf {
public:
  // (1, 0, 0).
  constexpr QorMathDirectionf() : x(1.0f), y(0.0f), z(0.0f) {}
  // Rounded from a unit direction (not normalised again).
  explicit QorMathDirectionf(const QorMathDirection& d)
      : x(static_cast<float>(d.GetX())), y(static_cast<float>(d.GetY())), z(static_cast<float>(d.GetZ())) {}
  // Normalised back in double precision.
  QorMathDirection ToDouble() const { return QorMathDirection(x, y, z); }
  float x, y, z;
};

class QorMathPoint2Df {
public:
  constexpr QorMathPoint2Df() : x(0.0f), y(0.0f) {}
  constexpr QorMathPoint2Df(float ix, float iy) : x(ix), y(iy) {}
  explicit QorMathPoint2Df(const QorMathPoint2D& p) : x(static_cast<float>(p.GetX())), y(static_cast<float>(p.GetY())) {}
  float x, y;
};

class QorMathVector2Df {
public:
  constexpr QorMathVector2Df() : x(0.0f), y(0.0f) {}
  constexpr QorMathVector2Df(float ix, float iy) : x(ix), y(iy) {}
  explicit QorMathVector2Df(const QorMathVector2D& v) : x(static_cast<float>(v.GetX())), y(static_cast<float>(v.GetY())) {}
  float x, y;
};

// 2D homogeneous placement: columns first axis, second axis, origin; last row (0, 0, 1).
class Qor3x3Matrix {
public:
  // Identity.
  Qor3x3Matrix();
  Qor3x3Matrix(const QorMathVector2Df& first, const QorMathVector2Df& second, const QorMathPoint2Df& origin);
  // Element at (row, column), both 0..2.
  float Get(int row, int column) const { return _m[row][column]; }
  QorMathPoint2Df Apply(const QorMathPoint2Df& p) const;

private:
  float _m[3][3];
};

// 3D homogeneous matrix: columns the images of x, y, z and the translation; last row (0, 0, 0, 1).
class Qor4x4Matrix {
public:
  // Identity.
  Qor4x4Matrix();
  explicit Qor4x4Matrix(const QorMathTransformation& t);
  float Get(int row, int column) const { return _m[row][column]; }

private:
  float _m[4][4];
};
#pragma GCC visibility pop
