#pragma once
// Affine transformation p -> M p + T. Its 12 coefficients are the image of the x axis, of the y axis,
// of the z axis (the columns of M) and the translation T, each as (x, y, z). The product X * Y applies
// Y first. Rotation angles are in degrees, right-handed about the line's direction.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"

class QorMathTransformation {
public:
  // Identity.
  QorMathTransformation();
  // From the 12 coefficients.
  explicit QorMathTransformation(const double iCoef[12]);
  // Translation by t.
  explicit QorMathTransformation(const QorMathVector& t);
  // Rotation about the line by angleDegrees.
  QorMathTransformation(const QorMathLine& axis, double angleDegrees);
  // Mirror through the plane.
  explicit QorMathTransformation(const QorMathPlane& mirror);

  // iCount must be 12 (else QorMathInputError, nothing changes).
  void SetCoef(int iCount, const double* iCoef);
  void GetCoef(double oCoef[12]) const;
  // M as rows: oMatrix[row][column].
  void GetMatrix(double oMatrix[3][3]) const;
  void SetMatrix(const double iMatrix[3][3]);
  // The translation.
  QorMathVector GetVector() const { return QorMathVector(_c[9], _c[10], _c[11]); }
  void SetVector(const QorMathVector& t);

  // Every coefficient within QorEpsg of the identity's.
  bool IsIdentity() const;
  // For a rotation about a line (orthonormal direct matrix other than identity, translation across the
  // axis): answers 1 with the axis (a point on it, unit vector) and the angle in degrees in (0, 180];
  // otherwise 0, outputs unchanged.
  int IsRotation(QorMathLine& oAxis, double& oAngleDegrees) const;
  // Raises QorMathInputError when M is singular.
  QorMathTransformation Inverse() const;

  QorMathPoint operator*(const QorMathPoint& p) const;
  QorMathVector operator*(const QorMathVector& v) const;
  // Unit image (a transformation that maps the direction to a null vector raises QorMathInputError).
  QorMathDirection operator*(const QorMathDirection& d) const;
  // The image keeps the parameters: origin and vector are mapped.
  QorMathLine operator*(const QorMathLine& l) const;
  // Origin and directions mapped (directions made unit again; the normal follows them).
  QorMathPlane operator*(const QorMathPlane& p) const;
  QorMathAxis operator*(const QorMathAxis& a) const;
  // This transformation after other.
  QorMathTransformation operator*(const QorMathTransformation& other) const;

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  double M(int row, int col) const { return _c[3 * col + row]; }
  double _c[12];
};

bool operator==(const QorMathTransformation& a, const QorMathTransformation& b);
inline bool operator!=(const QorMathTransformation& a, const QorMathTransformation& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const QorMathTransformation& t);
#pragma GCC visibility pop
