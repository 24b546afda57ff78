#pragma once
// 3D plane: an origin and two unit directions, its own axes (u along the first, v along the second);
// the normal is the unit vector of first x second.
// A plane given by a point and a normal n takes as first direction the unit vector of a - (a.n) n, a being
// the global axis least aligned with n (ties: x, then y, then z), and as second direction n x first:
// normal +z gives (x, y), +x gives (y, z), +y gives (x, -z) ... (second = n x first).
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathLine.h"

class QorMathPlane {
public:
  // Origin (0, 0, 0), directions x and y.
  QorMathPlane();
  // Through origin with that normal; a null normal raises QorMathInputError.
  QorMathPlane(const QorMathPoint& origin, const QorMathVector& normal);
  // Spanned by two directions stored as given; parallel directions raise QorMathInputError.
  QorMathPlane(const QorMathPoint& origin, const QorMathDirection& first, const QorMathDirection& second);
  // Spanned by two vectors (their unit directions).
  QorMathPlane(const QorMathPoint& origin, const QorMathVector& first, const QorMathVector& second);

  const QorMathPoint& GetOrigin() const { return _origin; }
  void SetOrigin(const QorMathPoint& origin) { _origin = origin; }
  const QorMathDirection& GetFirstDirection() const { return _first; }
  const QorMathDirection& GetSecondDirection() const { return _second; }
  void GetDirections(QorMathDirection& oFirst, QorMathDirection& oSecond) const { oFirst = _first; oSecond = _second; }
  // Raises, keeping the former directions, when they are parallel.
  void SetDirections(const QorMathDirection& first, const QorMathDirection& second);
  const QorMathDirection& GetNormal() const { return _normal; }

  // origin + u * first + v * second.
  QorMathPoint EvalPoint(double u, double v) const;
  // (u, v) of the orthogonal projection of p (exact also for non-orthogonal directions).
  void Projection(const QorMathPoint& p, double& oU, double& oV) const;
  // The orthogonal projection of p.
  QorMathPoint Projection(const QorMathPoint& p) const;
  // Unsigned distance of p.
  double Distance(const QorMathPoint& p) const;
  // Line crossing: 1 for one point (its u, v on the plane and t on the line written); 0 when the line is
  // parallel to the plane (its vector's normal component not above 1.0e-6 mm) and off it, 2 when it lies in it.
  int Intersect(const QorMathLine& line, double& oU, double& oV, double& oT) const;
  // Plane crossing: 1 and the line (unit vector along normal x other normal); 0 parallel distinct planes,
  // 2 the same plane; oLine unchanged unless 1.
  int Intersect(const QorMathPlane& other, QorMathLine& oLine) const;

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  QorMathPoint _origin;
  QorMathDirection _first, _second, _normal;
};

inline double Distance(const QorMathPoint& p, const QorMathPlane& plane) { return plane.Distance(p); }
inline int Intersect(const QorMathPlane& plane, const QorMathLine& line, double& oU, double& oV, double& oT)
{
  return plane.Intersect(line, oU, oV, oT);
}
std::ostream& operator<<(std::ostream& os, const QorMathPlane& p);
#pragma GCC visibility pop
