#pragma once
// Axis system: an origin and three unit directions (not checked for orthogonality).
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"

class QorMathAxis {
public:
  // Origin (0, 0, 0), directions x, y, z.
  QorMathAxis();
  QorMathAxis(const QorMathPoint& origin, const QorMathDirection& first, const QorMathDirection& second,
              const QorMathDirection& third);

  const QorMathPoint& GetOrigin() const { return _origin; }
  void SetOrigin(const QorMathPoint& origin) { _origin = origin; }
  const QorMathDirection& GetFirstDirection() const { return _dir[0]; }
  const QorMathDirection& GetSecondDirection() const { return _dir[1]; }
  const QorMathDirection& GetThirdDirection() const { return _dir[2]; }
  void GetDirections(QorMathDirection& oFirst, QorMathDirection& oSecond, QorMathDirection& oThird) const;
  void SetDirections(const QorMathDirection& first, const QorMathDirection& second, const QorMathDirection& third);

  // 12 doubles: origin, then the first, second and third direction (x, y, z each).
  void GetCoef(double oCoef[12]) const;
  // The directions are normalised; a null one raises QorMathInputError and nothing changes.
  void SetCoef(const double iCoef[12]);

  void Dump(std::ostream& os) const;
  void Dump() const;

private:
  QorMathPoint _origin;
  QorMathDirection _dir[3];
};
#pragma GCC visibility pop
