// Affine transformations.
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathInputError.h"
#include "QorMathematics/QorMathTransformation.h"
#include <cmath>
#include <iostream>

namespace {
// Coefficients are stored as the three matrix columns followed by the translation, here and in _c.
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Cosine and sine of an angle in degrees, exact at multiples of 90.
void CosSinDegrees(double degrees, double& c, double& s)
{
  double r = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its argument, so -90 becomes 270 and meets the exact case below.
  if (r < 0.0) r += 360.0;
  if (r == 0.0) { c = 1.0; s = 0.0; return; }
  if (r == 90.0) { c = 0.0; s = 1.0; return; }
  if (r == 180.0) { c = -1.0; s = 0.0; return; }
  if (r == 270.0) { c = 0.0; s = -1.0; return; }
  // Without the cases above, a quarter turn would get a cosine near 6e-17 instead of 0, and that
  // rounding would spread into every transformed point.
  c = std::cos(degrees * QorDegreeToRadian);
  s = std::sin(degrees * QorDegreeToRadian);
}
}  // namespace

QorMathTransformation::QorMathTransformation()
{
  for (int i = 0; i < 12; ++i) _c[i] = kIdentity[i];
}

QorMathTransformation::QorMathTransformation(const double iCoef[12])
{
  for (int i = 0; i < 12; ++i) _c[i] = iCoef[i];
}

QorMathTransformation::QorMathTransformation(const QorMathVector& t) : QorMathTransformation() { SetVector(t); }

// Starts from the identity because the last step applies the transformation while its translation
// must still be null.
QorMathTransformation::QorMathTransformation(const QorMathLine& axis, double angleDegrees) : QorMathTransformation()
{
  QorMathDirection u = axis.GetDirection();
  double c, s;
  CosSinDegrees(angleDegrees, c, s);
  double x = u.GetX(), y = u.GetY(), z = u.GetZ(), k = 1.0 - c;
  // Rodrigues: R = c I + s [u]x + (1 - c) u u^T, stored by columns.
  double m[3][3] = {{c + k * x * x, k * x * y - s * z, k * x * z + s * y},
                    {k * y * x + s * z, c + k * y * y, k * y * z - s * x},
                    {k * z * x - s * y, k * z * y + s * x, c + k * z * z}};
  SetMatrix(m);
  const QorMathPoint& p = axis.GetOrigin();
  // This choice keeps each point of the axis fixed. For a quarter turn about z through (1, 0, 0),
  // R p is (0, 1, 0) and t is (1, -1, 0).
  SetVector(p - (*this * p));  // t = p - R p (the translation is still null here)
}

QorMathTransformation::QorMathTransformation(const QorMathPlane& mirror) : QorMathTransformation()
{
  const QorMathDirection& n = mirror.GetNormal();
  double v[3] = {n.GetX(), n.GetY(), n.GetZ()};
  double m[3][3];
  // Builds I - 2 n n^T, which reverses the part of a vector along the unit normal and keeps the
  // rest.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * v[i] * v[j];
  SetMatrix(m);
  // Twice the signed distance from the global origin to the plane. For the mirror z = 3 it is 6,
  // so z = 1 goes to -1 + 6 = 5.
  double h = 2.0 * (mirror.GetOrigin() - QorMathPoint()).Dot(n);
  SetVector(h * n);
}

void QorMathTransformation::SetCoef(int iCount, const double* iCoef)
{
  // Refused before anything is copied, so the old coefficients survive the error.
  if (iCount != 12 || !iCoef) QOR_MATH_RAISE(QorMathErrBadCoefficientCount);
  for (int i = 0; i < 12; ++i) _c[i] = iCoef[i];
}

void QorMathTransformation::GetCoef(double oCoef[12]) const
{
  for (int i = 0; i < 12; ++i) oCoef[i] = _c[i];
}

void QorMathTransformation::GetMatrix(double oMatrix[3][3]) const
{
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) oMatrix[i][j] = M(i, j);
}

void QorMathTransformation::SetMatrix(const double iMatrix[3][3])
{
  // The caller's matrix is indexed [row][column] while _c runs by columns; the translation in
  // _c[9] to _c[11] is left alone.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) _c[3 * j + i] = iMatrix[i][j];
}

void QorMathTransformation::SetVector(const QorMathVector& t) { t.GetCoord(_c + 9); }

bool QorMathTransformation::IsIdentity() const
{
  for (int i = 0; i < 12; ++i)
    if (!(std::fabs(_c[i] - kIdentity[i]) <= QorEpsg)) return false;
  return true;
}

// Recognises a pure rotation and recovers its axis and angle. It answers 0, with both outputs
// untouched, for the identity, scalings, reflections, screws and translations.
int QorMathTransformation::IsRotation(QorMathLine& oAxis, double& oAngleDegrees) const
{
  const double tol = QorMathAngularTolerance;
  // Orthonormal and direct.
  QorMathVector col[3] = {QorMathVector(_c), QorMathVector(_c + 3), QorMathVector(_c + 6)};
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(col[i].SquareNorm() - 1.0) <= tol)) return 0;
    for (int j = i + 1; j < 3; ++j)
      if (!(std::fabs(col[i].Dot(col[j])) <= tol)) return 0;
  }
  // Orthonormal columns with a negative determinant describe a reflection.
  if (col[0].Cross(col[1]).Dot(col[2]) <= 0.0) return 0;
  // The trace of a rotation is 1 + 2 cos(a); rounding can push the result slightly outside -1 to
  // 1, hence the clamp.
  double cosA = (M(0, 0) + M(1, 1) + M(2, 2) - 1.0) / 2.0;
  cosA = std::fmax(-1.0, std::fmin(1.0, cosA));
  QorMathVector skew(M(2, 1) - M(1, 2), M(0, 2) - M(2, 0), M(1, 0) - M(0, 1));  // 2 sin(a) u
  double sinA = skew.Norm() / 2.0;
  // Using both sine and cosine stays accurate near 0 and 180 degrees, where an arc cosine alone
  // does not. The angle is never negative, so a turn of -90 about z comes back as 90 about -z.
  double angle = std::atan2(sinA, cosA);
  if (!(angle > tol)) return 0;  // the identity matrix: no axis
  QorMathVector u;
  if (sinA > 1.0e-6) {
    u = skew;
  } else {
    // Near a half turn: u u^T = (M + I) / 2; take the largest column.
    int k = 0;
    // The skew part fades near 180 degrees and no longer gives a reliable axis. For a half turn
    // about z the diagonal is (-1, -1, 1), so k is 2 and u is (0, 0, 2) before normalisation.
    for (int i = 1; i < 3; ++i)
      if (M(i, i) > M(k, k)) k = i;
    u = QorMathVector(M(0, k) + (k == 0 ? 1.0 : 0.0), M(1, k) + (k == 1 ? 1.0 : 0.0), M(2, k) + (k == 2 ? 1.0 : 0.0));
  }
  if (!u.Normalize()) return 0;
  QorMathVector t = GetVector();
  if (!(std::fabs(t.Dot(u)) <= QorMathLengthTolerance)) return 0;  // a screw, not a rotation
  // The point of the axis nearest the origin: p = t/2 + cot(a/2)/2 (u x t).
  double cotHalf = std::cos(angle / 2.0) / std::sin(angle / 2.0);
  QorMathPoint p = QorMathPoint() + 0.5 * t + (0.5 * cotHalf) * u.Cross(t);
  oAxis = QorMathLine(p, QorMathDirection(u));
  oAngleDegrees = angle * QorRadianToDegree;
  return 1;
}

QorMathTransformation QorMathTransformation::Inverse() const
{
  double a[3][3];
  GetMatrix(a);
  // Transposed cofactors, which become the inverse once divided by the determinant; the
  // determinant itself reuses their first column.
  double inv[3][3] = {{a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
                       a[0][1] * a[1][2] - a[0][2] * a[1][1]},
                      {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
                       a[0][2] * a[1][0] - a[0][0] * a[1][2]},
                      {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
                       a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
  double det = a[0][0] * inv[0][0] + a[0][1] * inv[1][0] + a[0][2] * inv[2][0];
  // The product of the column lengths bounds the determinant, so the test measures how flat the
  // matrix is and not how small. A uniform scaling by 0.001 has determinant 1e-9 but also scale
  // 1e-9, and is accepted.
  double scale = QorMathVector(_c).Norm() * QorMathVector(_c + 3).Norm() * QorMathVector(_c + 6).Norm();
  if (!(std::fabs(det) > 1.0e-12 * scale) || !std::isfinite(det)) QOR_MATH_RAISE(QorMathErrSingularTransformation);
  for (auto& row : inv)
    for (double& v : row) v /= det;
  QorMathTransformation r;
  r.SetMatrix(inv);
  // Undoing y = R x + t gives x = R^-1 y - R^-1 t, so the inverse matrix must be set before this
  // line.
  r.SetVector(-(r * GetVector()));
  return r;
}

QorMathPoint QorMathTransformation::operator*(const QorMathPoint& p) const
{
  // Points take the translation; the vector product below applies the matrix alone.
  return QorMathPoint() + (*this * (p - QorMathPoint())) + GetVector();
}

QorMathVector QorMathTransformation::operator*(const QorMathVector& v) const
{
  double x = v.GetX(), y = v.GetY(), z = v.GetZ();
  return QorMathVector(M(0, 0) * x + M(0, 1) * y + M(0, 2) * z, M(1, 0) * x + M(1, 1) * y + M(1, 2) * z,
                       M(2, 0) * x + M(2, 1) * y + M(2, 2) * z);
}

QorMathDirection QorMathTransformation::operator*(const QorMathDirection& d) const
{
  // Building a direction normalises the image, so scaling does not show in the result.
  return QorMathDirection(*this * d.GetVector());
}

QorMathLine QorMathTransformation::operator*(const QorMathLine& l) const
{
  // The vector is not normalised, so a parameter denotes the same point on the line and on its
  // image. An image vector shorter than the length tolerance raises.
  return QorMathLine(*this * l.GetOrigin(), *this * l.GetVector());
}

QorMathPlane QorMathTransformation::operator*(const QorMathPlane& p) const
{
  // The normal is rebuilt from the two image directions, not transformed. Mirroring the plane z =
  // 0 in itself therefore keeps its normal.
  return QorMathPlane(*this * p.GetOrigin(), *this * p.GetFirstDirection(), *this * p.GetSecondDirection());
}

QorMathAxis QorMathTransformation::operator*(const QorMathAxis& a) const
{
  // A reflection turns a right-handed system into a left-handed one.
  return QorMathAxis(*this * a.GetOrigin(), *this * a.GetFirstDirection(), *this * a.GetSecondDirection(),
                     *this * a.GetThirdDirection());
}

// The product applies other first, then this one. Building into r keeps both operands intact, even
// in t * t.
QorMathTransformation QorMathTransformation::operator*(const QorMathTransformation& other) const
{
  QorMathTransformation r;
  for (int j = 0; j < 3; ++j) {
    QorMathVector col = *this * QorMathVector(other._c + 3 * j);
    col.GetCoord(r._c + 3 * j);
  }
  // The translation of other goes through this matrix before this translation is added: A (B x +
  // tb) + ta.
  r.SetVector(*this * other.GetVector() + GetVector());
  return r;
}

bool operator==(const QorMathTransformation& a, const QorMathTransformation& b)
{
  double ca[12], cb[12];
  a.GetCoef(ca);
  b.GetCoef(cb);
  for (int i = 0; i < 12; ++i)
    if (ca[i] != cb[i]) return false;
  return true;
}

void QorMathTransformation::Dump(std::ostream& os) const { os << *this; }
void QorMathTransformation::Dump() const { Dump(std::cout); std::cout << '\n'; }
std::ostream& operator<<(std::ostream& os, const QorMathTransformation& t)
{
  double c[12];
  t.GetCoef(c);
  os << "QorMathTransformation(";
  // Prints in storage order, so each group between semicolons is a matrix column and the last one
  // the translation.
  for (int i = 0; i < 12; ++i) os << (i ? (i % 3 == 0 ? "; " : ", ") : "") << c[i];
  return os << ")";
}
