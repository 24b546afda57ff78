#pragma once
// 3D line: an origin and a vector that is NOT normalised, so that a line made from two points runs
// from parameter 0 at the first to parameter 1 at the second (limited lines rely on it).
// A line whose vector is shorter than 1.0e-6 mm cannot be made: QorMathInputError.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"

class QorMathLine {
public:
  // Origin (0, 0, 0), vector (1, 0, 0).
  QorMathLine();
  QorMathLine(const QorMathPoint& origin, const QorMathVector& vector);
  // From p1 (parameter 0) to p2 (parameter 1).
  QorMathLine(const QorMathPoint& p1, const QorMathPoint& p2);
  // Unit vector along the direction.
  QorMathLine(const QorMathPoint& origin, const QorMathDirection& direction);

  const QorMathPoint& GetOrigin() const { return _origin; }
  void SetOrigin(const QorMathPoint& origin) { _origin = origin; }
  const QorMathVector& GetVector() const { return _vector; }
  // Raises, keeping the former vector, when the vector is degenerate.
  void SetVector(const QorMathVector& vector);
  // Unit direction of the vector.
  QorMathDirection GetDirection() const;
  // Reverses the vector (the origin stays).
  void ReverseDirection() { _vector = -_vector; }
  // Length of the vector: the distance between parameters 0 and 1.
  double GetLength() const { return _vector.Norm(); }

  // origin + t * vector.
  QorMathPoint EvalPoint(double t) const { return _origin + t * _vector; }
  // Parameter of the orthogonal projection of p, t = ((p - origin).vector) / |vector|^2; the foot in oFoot.
  double Projection(const QorMathPoint& p, QorMathPoint* oFoot = nullptr) const;
  // The projection parameter of p when p lies within tolerance of the line and the parameter lies in
  // [rangeMin - tolerance/|vector|, rangeMax + tolerance/|vector|]: answers 1 and writes oParam;
  // otherwise answers 0 and leaves oParam unchanged.
  int GetParam(const QorMathPoint& p, double tolerance, double rangeMin, double rangeMax, double& oParam) const;
  // Distance from a point to the (infinite) line.
  double Distance(const QorMathPoint& p) const;
  // Distance to another line with the parameters of the closest points and a diagnostic:
  // 1 not parallel (t1, t2 of the unique closest points), 0 parallel and distinct, 2 the same line;
  // for 0 and 2, t1 = 0 and t2 is the parameter of this line's origin projected on the other.
  double Distance(const QorMathLine& other, double& oT1, double& oT2, int& oDiagnostic) const;

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  QorMathPoint _origin;
  QorMathVector _vector;
};

inline double Distance(const QorMathPoint& p, const QorMathLine& line) { return line.Distance(p); }
inline double Distance(const QorMathLine& line1, const QorMathLine& line2, double& oT1, double& oT2,
                       int& oDiagnostic)
{
  return line1.Distance(line2, oT1, oT2, oDiagnostic);
}
inline bool operator==(const QorMathLine& a, const QorMathLine& b)
{
  return a.GetOrigin() == b.GetOrigin() && a.GetVector() == b.GetVector();
}
inline bool operator!=(const QorMathLine& a, const QorMathLine& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const QorMathLine& l);

QOR_DECLARE_LISTV(QorMathLine);
#pragma GCC visibility pop
