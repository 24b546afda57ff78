// Axis systems and boxes.
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathBox.h"
#include <algorithm>
#include <iostream>

// Keeps an axis system as an origin with three directions, and a box as its lowest and highest
// corners. The axis can be written to and read from twelve numbers in one fixed layout. A box
// starts empty and grows through Add, which keeps low at or below high on each coordinate; the
// containment and overlap tests rely on that order and refuse empty boxes first.
QorMathAxis::QorMathAxis() : _origin(), _dir{QorMathI, QorMathJ, QorMathK} {}

QorMathAxis::QorMathAxis(const QorMathPoint& origin, const QorMathDirection& first, const QorMathDirection& second,
                         const QorMathDirection& third)
    : _origin(origin), _dir{first, second, third}
{
}

void QorMathAxis::GetDirections(QorMathDirection& oFirst, QorMathDirection& oSecond, QorMathDirection& oThird) const
{
  oFirst = _dir[0];
  oSecond = _dir[1];
  oThird = _dir[2];
}

// The directions are stored as given; a caller that needs them perpendicular must pass them so.
void QorMathAxis::SetDirections(const QorMathDirection& first, const QorMathDirection& second,
                                const QorMathDirection& third)
{
  _dir[0] = first;
  _dir[1] = second;
  _dir[2] = third;
}

void QorMathAxis::GetCoef(double oCoef[12]) const
{
  _origin.GetCoord(oCoef);
  // Layout: origin in 0 to 2, then the first, second and third directions from 3, 6 and 9.
  for (int i = 0; i < 3; ++i) _dir[i].GetCoord(oCoef + 3 + 3 * i);
}

void QorMathAxis::SetCoef(const double iCoef[12])
{
  // All directions are built before the axis changes, so an error raised while building one leaves
  // the old values in place.
  QorMathDirection d[3];
  for (int i = 0; i < 3; ++i) d[i] = QorMathDirection(iCoef[3 + 3 * i], iCoef[4 + 3 * i], iCoef[5 + 3 * i]);
  _origin = QorMathPoint(iCoef);
  SetDirections(d[0], d[1], d[2]);
}

void QorMathAxis::Dump(std::ostream& os) const
{
  os << "QorMathAxis(" << _origin << ", " << _dir[0] << ", " << _dir[1] << ", " << _dir[2] << ")";
}
void QorMathAxis::Dump() const { Dump(std::cout); std::cout << '\n'; }

QorMathBox::QorMathBox() : _low(), _high(), _empty(true) {}

// Going through Add lets the corners come in any order: (5, 0, 0) and (1, 2, 0) give low (1, 0, 0)
// and high (5, 2, 0).
QorMathBox::QorMathBox(const QorMathPoint& corner1, const QorMathPoint& corner2) : QorMathBox()
{
  Add(corner1);
  Add(corner2);
}

void QorMathBox::GetExtents(double& oDx, double& oDy, double& oDz) const
{
  oDx = GetDx();
  oDy = GetDy();
  oDz = GetDz();
}

QorMathPoint QorMathBox::GetCenter() const { return _low + 0.5 * (_high - _low); }

void QorMathBox::Add(const QorMathPoint& p)
{
  // The first point replaces both corners; merging it with the default ones would pull the global
  // origin into the box.
  if (_empty) {
    _low = _high = p;
    _empty = false;
    return;
  }
  _low.SetCoord(std::min(_low.GetX(), p.GetX()), std::min(_low.GetY(), p.GetY()), std::min(_low.GetZ(), p.GetZ()));
  _high.SetCoord(std::max(_high.GetX(), p.GetX()), std::max(_high.GetY(), p.GetY()),
                 std::max(_high.GetZ(), p.GetZ()));
}

void QorMathBox::Add(const QorMathBox& b)
{
  // An empty box still has default corners, which must not be added as if they were points.
  if (b._empty) return;
  Add(b._low);
  Add(b._high);
}

bool QorMathBox::Contains(const QorMathPoint& p, double tolerance) const
{
  if (_empty) return false;
  return p.GetX() >= _low.GetX() - tolerance && p.GetX() <= _high.GetX() + tolerance &&
         p.GetY() >= _low.GetY() - tolerance && p.GetY() <= _high.GetY() + tolerance &&
         p.GetZ() >= _low.GetZ() - tolerance && p.GetZ() <= _high.GetZ() + tolerance;
}

bool QorMathBox::Meets(const QorMathBox& b, double tolerance) const
{
  if (_empty || b._empty) return false;
  // Two boxes meet when their intervals overlap on all three axes. Across a gap from 1 to 1.05, a
  // tolerance of 0.1 still counts as contact, since 1.05 <= 1.1.
  return _low.GetX() <= b._high.GetX() + tolerance && b._low.GetX() <= _high.GetX() + tolerance &&
         _low.GetY() <= b._high.GetY() + tolerance && b._low.GetY() <= _high.GetY() + tolerance &&
         _low.GetZ() <= b._high.GetZ() + tolerance && b._low.GetZ() <= _high.GetZ() + tolerance;
}

void QorMathBox::Dump(std::ostream& os) const
{
  if (_empty)
    os << "QorMathBox(empty)";
  else
    os << "QorMathBox(" << _low << ", " << _high << ")";
}
void QorMathBox::Dump() const { Dump(std::cout); std::cout << '\n'; }
