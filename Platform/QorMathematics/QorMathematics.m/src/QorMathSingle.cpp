// Single-precision matrices, math curves and grids of vectors.
#include "QorMathematics/QorMathCurves.h"
#include "QorMathematics/QorMathSingle.h"
#include "QorMathematics/QorMathTransformation.h"
#include "Kernbase/QorKernbaseRaise.h"

// Holds single-precision homogeneous matrices, which start as the identity and keep the
// translation in their last column, and a rectangular grid of vectors stored in one array. Grid
// reads and writes both go through Index, which checks the bounds.
Qor3x3Matrix::Qor3x3Matrix() : _m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

Qor3x3Matrix::Qor3x3Matrix(const QorMathVector2Df& first, const QorMathVector2Df& second, const QorMathPoint2Df& origin)
    : _m{{first.x, second.x, origin.x}, {first.y, second.y, origin.y}, {0, 0, 1}}
{
}

QorMathPoint2Df Qor3x3Matrix::Apply(const QorMathPoint2Df& p) const
{
  return QorMathPoint2Df(_m[0][0] * p.x + _m[0][1] * p.y + _m[0][2], _m[1][0] * p.x + _m[1][1] * p.y + _m[1][2]);
}

Qor4x4Matrix::Qor4x4Matrix() : _m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

Qor4x4Matrix::Qor4x4Matrix(const QorMathTransformation& t) : Qor4x4Matrix()
{
  double c[12];
  t.GetCoef(c);
  // The twelve coefficients run column by column, translation last, so c[10] lands in row 1,
  // column 3. The bottom row stays that of the identity.
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 3; ++row) _m[row][col] = static_cast<float>(c[3 * col + row]);
}

QorMathCurve::~QorMathCurve() = default;

// If either count is not positive both become 0, so each later access raises. The product is taken
// in size_t to avoid int overflow.
QorMathGridOfVectors::QorMathGridOfVectors(int firstCount, int secondCount)
    : _n1(firstCount > 0 && secondCount > 0 ? firstCount : 0), _n2(firstCount > 0 && secondCount > 0 ? secondCount : 0),
      _v(static_cast<std::size_t>(_n1) * static_cast<std::size_t>(_n2))
{
}

int QorMathGridOfVectors::Index(int i, int j) const
{
  if (i < 1 || i > _n1 || j < 1 || j > _n2) QOR_RAISE_KERNBASE("IndexOutOfRange");
  // Indices start at 1 and the second varies fastest: with three per row, (2, 1) is element 3.
  return (i - 1) * _n2 + (j - 1);
}

const QorMathVector& QorMathGridOfVectors::GetVector(int i, int j) const { return _v[static_cast<std::size_t>(Index(i, j))]; }
void QorMathGridOfVectors::SetVector(int i, int j, const QorMathVector& v) { _v[static_cast<std::size_t>(Index(i, j))] = v; }
