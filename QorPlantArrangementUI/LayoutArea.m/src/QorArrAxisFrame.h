#pragma once
// The current axis system's frame. Indicated points and product planes are absolute; the routable and
// arrangement operations take their geometry relative to the axis they are given: this takes absolute
// geometry into the axis's frame (the identity when the axis is empty or at the root's origin).
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorProductStructure/QorIMovable.h"

#include <cmath>

class QorArrAxisFrame {
public:
  explicit QorArrAxisFrame(const QorIMovable_var& iAxis)
  {
    QorMathTransformation absolute;
    if (iAxis && SUCCEEDED(iAxis->GetAbsPosition(absolute))) _toAxis = absolute.Inverse();
  }
  QorMathPoint Point(const QorMathPoint& iPoint) const { return _toAxis * iPoint; }
  QorMathPlane Plane(const QorMathPlane& iPlane) const { return _toAxis * iPlane; }

private:
  QorMathTransformation _toAxis;
};

// The turn (degrees, signed) of a position about Z, and its Z column.
inline double QorArrTurnAboutZ(const QorMathTransformation& iPosition)
{
  double m[3][3];
  iPosition.GetMatrix(m);
  return std::atan2(m[1][0], m[0][0]) * QorRadianToDegree;
}
inline QorMathVector QorArrZColumn(const QorMathTransformation& iPosition)
{
  double m[3][3];
  iPosition.GetMatrix(m);
  return QorMathVector(m[0][2], m[1][2], m[2][2]);
}
