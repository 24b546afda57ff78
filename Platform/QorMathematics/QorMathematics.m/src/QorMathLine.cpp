// 3D lines.
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathInputError.h"
#include "QorMathematics/QorMathLine.h"
#include <cmath>
#include <iostream>

namespace {
// The vector of a line must be longer than the length tolerance (NaN fails the test too).
bool ValidLineVector(const QorMathVector& v) { return v.Norm() >= QorMathLengthTolerance; }
}  // namespace

QorMathLine::QorMathLine() : _origin(), _vector(1.0, 0.0, 0.0) {}

QorMathLine::QorMathLine(const QorMathPoint& origin, const QorMathVector& vector) : _origin(origin), _vector(vector)
{
  // The vector is checked but not normalised: parameter 1 lies one vector length from the origin,
  // not one unit.
  if (!ValidLineVector(vector)) QOR_MATH_RAISE(QorMathErrDegenerateLine);
}

QorMathLine::QorMathLine(const QorMathPoint& p1, const QorMathPoint& p2) : _origin(p1), _vector(p2 - p1)
{
  if (!ValidLineVector(_vector)) QOR_MATH_RAISE(QorMathErrDegenerateLine);
}

QorMathLine::QorMathLine(const QorMathPoint& origin, const QorMathDirection& direction)
    : _origin(origin), _vector(direction.GetVector())
{
}

void QorMathLine::SetVector(const QorMathVector& vector)
{
  // Checked before the assignment, so a refused vector leaves the line unchanged.
  if (!ValidLineVector(vector)) QOR_MATH_RAISE(QorMathErrDegenerateLine);
  _vector = vector;
}

QorMathDirection QorMathLine::GetDirection() const { return QorMathDirection(_vector); }

double QorMathLine::Projection(const QorMathPoint& p, QorMathPoint* oFoot) const
{
  // Dividing by the squared length gives multiples of the vector: for vector (2, 0, 0) and an
  // offset of (3, 5, 0), t is 6 / 4 = 1.5. The constructors keep the divisor away from zero.
  double t = (p - _origin).Dot(_vector) / _vector.SquareNorm();
  if (oFoot) *oFoot = EvalPoint(t);
  return t;
}

int QorMathLine::GetParam(const QorMathPoint& p, double tolerance, double rangeMin, double rangeMax,
                          double& oParam) const
{
  QorMathPoint foot;
  double t = Projection(p, &foot);
  // Both tests are negated comparisons, so NaN counts as off the line. oParam is written only on
  // success.
  if (!(p.DistanceTo(foot) <= tolerance)) return 0;
  // The tolerance is a length while the range is in parameters: 0.1 along a vector of length 2
  // becomes a slack of 0.05.
  double slack = tolerance / _vector.Norm();
  if (!(t >= rangeMin - slack && t <= rangeMax + slack)) return 0;
  oParam = t;
  return 1;
}

double QorMathLine::Distance(const QorMathPoint& p) const
{
  QorMathPoint foot;
  Projection(p, &foot);
  return p.DistanceTo(foot);
}

double QorMathLine::Distance(const QorMathLine& other, double& oT1, double& oT2, int& oDiagnostic) const
{
  const QorMathVector& u = _vector;
  const QorMathVector& v = other._vector;
  QorMathVector w0 = _origin - other._origin;
  double a = u.SquareNorm(), b = u.Dot(v), c = v.SquareNorm();
  double d = u.Dot(w0), e = v.Dot(w0);
  // Must come first, because den vanishes for parallel vectors. The pair is then chosen by fixing
  // the first line at its origin.
  if (u.IsParallel(v)) {
    oT1 = 0.0;
    oT2 = other.Projection(_origin);
    double dist = _origin.DistanceTo(other.EvalPoint(oT2));
    oDiagnostic = dist <= QorMathLengthTolerance ? 2 : 0;
    return dist;
  }
  double den = a * c - b * b;  // |u x v|^2, strictly positive here
  // Solves for the segment perpendicular to both vectors. With u = (1, 0, 0) at the origin and v =
  // (0, 1, 0) at (3, 4, 5), d is -3 and e is -4, so the parameters are 3 and -4 and the distance
  // is 5.
  oT1 = (b * e - c * d) / den;
  oT2 = (a * e - b * d) / den;
  // 1 means a single closest pair, not that the lines touch; the returned distance tells that.
  oDiagnostic = 1;
  return EvalPoint(oT1).DistanceTo(other.EvalPoint(oT2));
}

void QorMathLine::Dump(std::ostream& os) const { os << *this; }
void QorMathLine::Dump() const { Dump(std::cout); std::cout << '\n'; }
std::ostream& operator<<(std::ostream& os, const QorMathLine& l)
{
  return os << "QorMathLine(" << l.GetOrigin() << ", " << l.GetVector() << ")";
}
