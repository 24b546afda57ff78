// Agents and display agents of the arrangement commands.
#include "Plantutil/QorArrAgents.h"
#include "Plantutil/QorArrErrorHandler.h"

#include <algorithm>
#include <cmath>

// Turns indicated points into points on a working plane and holds the temporary geometry that
// arrangement commands show while the user picks. The rectangle agent carries most of the logic:
// its setters record either two corners or an anchor with dimensions, the last kind given decides
// which is used, and the getters derive their results from one shared box calculation. The error
// command passes errors on to QorArrErrorHandler.
Qor3DIndicationAgent::Qor3DIndicationAgent(const QorString& iName) : QorIndicationAgent(iName) {}
Qor3DIndicationAgent::~Qor3DIndicationAgent() = default;

bool Qor3DIndicationAgent::GetPointValue(QorMathPoint& oPoint) const
{
  double p[3] = {0, 0, 0};
  if (!GetPoint(p)) return false;
  // A coordinate that is infinite or not a number counts as no indication, so it never reaches the
  // projection. oPoint is written only on success.
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
  oPoint = _plane.Projection(QorMathPoint(p[0], p[1], p[2]));
  return true;
}
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DIndicationAgent, QorIndicationAgent, QorKindClass, "QorNull", "Plantutil")

QorArrSnapIndicationAgent::QorArrSnapIndicationAgent(const QorString& iName) : Qor3DIndicationAgent(iName) {}
QorArrSnapIndicationAgent::~QorArrSnapIndicationAgent() = default;
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapIndicationAgent, Qor3DIndicationAgent, QorKindClass, "QorNull", "Plantutil")

QorArrPathElementAgent::QorArrPathElementAgent(const QorString& iName) : QorPathElementAgent(iName) {}
QorArrPathElementAgent::~QorArrPathElementAgent() = default;
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrPathElementAgent, QorPathElementAgent, QorKindClass, "QorNull", "Plantutil")

QorArrRubberbandLineDA::QorArrRubberbandLineDA(const QorString& iName) : QorDialogAgent(iName) {}
QorArrRubberbandLineDA::~QorArrRubberbandLineDA() = default;
void QorArrRubberbandLineDA::MoveLastPoint(const QorMathPoint& iPoint)
{
  // The first move on an empty polyline creates the point it would otherwise replace, since back()
  // on an empty vector is undefined.
  if (_points.empty()) _points.push_back(iPoint);
  else _points.back() = iPoint;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrRubberbandLineDA, QorDialogAgent, QorKindClass, "QorNull", "Plantutil")

QorArrRubberRectangleDA::QorArrRubberRectangleDA(const QorString& iName) : QorDialogAgent(iName) {}
QorArrRubberRectangleDA::~QorArrRubberRectangleDA() = default;

void QorArrRubberRectangleDA::SetCorner1(const QorMathPoint& iPoint)
{
  _corner1 = iPoint;
  _hasCorner1 = true;
  // The last setter wins: a corner given after an origin switches the rectangle back to its
  // corners.
  _by = By::Corners;
}

void QorArrRubberRectangleDA::SetCorner2(const QorMathPoint& iPoint)
{
  _corner2 = iPoint;
  _hasCorner2 = true;
  _by = By::Corners;
}

// Leaves the defining mode alone: the dimensions take effect once an origin is set, and are
// ignored while the corners define the rectangle.
void QorArrRubberRectangleDA::SetDimensions(double iX, double iY)
{
  _x = iX;
  _y = iY;
}

void QorArrRubberRectangleDA::SetOrigin(const QorMathPoint& iPoint)
{
  _origin = iPoint;
  _by = By::Origin;
}

// Wraps any integer into 0 to 4, negatives included, because the value indexes the five-row tables
// below: 7 gives 2, and -1 gives -1 + 5 = 4.
void QorArrRubberRectangleDA::SetAxisPosition(int iPosition) { _axisPosition = ((iPosition % 5) + 5) % 5; }

bool QorArrRubberRectangleDA::Box(QorMathPoint& oMin, double& oX, double& oY) const
{
  if (_by == By::Corners) {
    if (!_hasCorner1 || !_hasCorner2) return false;
    // The corners may come in any order, and the height is that of the first: (5,1) and (2,4) give
    // the minimum (2,1) and sides 3 by 3.
    oMin = QorMathPoint(std::min(_corner1.GetX(), _corner2.GetX()), std::min(_corner1.GetY(), _corner2.GetY()), _corner1.GetZ());
    oX = std::fabs(_corner2.GetX() - _corner1.GetX());
    oY = std::fabs(_corner2.GetY() - _corner1.GetY());
    return true;
  }
  if (_by != By::Origin) return false;
  oX = _x;
  oY = _y;
  // Offset from the anchor to the minimum corner, as a fraction of each side. With axis position
  // 3, origin (10,10) and sides 4 by 2, the minimum is (10-4, 10-2) = (6,8).
  static const double shift[5][2] = {{-0.5, -0.5}, {0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
  oMin = QorMathPoint(_origin.GetX() + shift[_axisPosition][0] * _x, _origin.GetY() + shift[_axisPosition][1] * _y, _origin.GetZ());
  return true;
}

void QorArrRubberRectangleDA::GetDimensions(double& oX, double& oY) const
{
  QorMathPoint min;
  // Both read as zero while the rectangle is undefined, even after SetDimensions alone.
  if (!Box(min, oX, oY)) oX = oY = 0;
}

QorMathPoint QorArrRubberRectangleDA::GetOrigin() const
{
  QorMathPoint min;
  double x = 0, y = 0;
  // An undefined rectangle also answers with the stored origin, whatever it last held.
  if (_by == By::Origin || !Box(min, x, y)) return _origin;
  // The opposite of the shifts in Box, so the two tables must change together: minimum (6,8),
  // sides 4 by 2 and position 3 lead back to (10,10).
  static const double at[5][2] = {{0.5, 0.5}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return QorMathPoint(min.GetX() + at[_axisPosition][0] * x, min.GetY() + at[_axisPosition][1] * y, min.GetZ());
}

void QorArrRubberRectangleDA::GetVertices(QorListValQorMathPoint& oVertices) const
{
  oVertices.RemoveAll();
  QorMathPoint min;
  double x = 0, y = 0;
  if (!Box(min, x, y)) return;
  oVertices.Append(min);
  oVertices.Append(QorMathPoint(min.GetX() + x, min.GetY(), min.GetZ()));
  oVertices.Append(QorMathPoint(min.GetX() + x, min.GetY() + y, min.GetZ()));
  oVertices.Append(QorMathPoint(min.GetX(), min.GetY() + y, min.GetZ()));
}

void QorArrRubberRectangleDA::Empty()
{
  // The stored origin and the axis position survive. Both corners must be given again before they
  // define a rectangle.
  _by = By::Nothing;
  _hasCorner1 = _hasCorner2 = false;
  _x = _y = 0;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrRubberRectangleDA, QorDialogAgent, QorKindClass, "QorNull", "Plantutil")

QorArrLoopStartSymbolDA::QorArrLoopStartSymbolDA(const QorString& iName) : QorDialogAgent(iName) {}
QorArrLoopStartSymbolDA::~QorArrLoopStartSymbolDA() = default;
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrLoopStartSymbolDA, QorDialogAgent, QorKindClass, "QorNull", "Plantutil")

QorArrErrCommand::QorArrErrCommand(QorStateCommand* iFather) : QorCommand("QorArrErrCommand")
{
  if (iFather) SetFather(iFather);
}
QorArrErrCommand::~QorArrErrCommand() = default;
void QorArrErrCommand::HandleCommandError(QorError* iError) { QorArrErrorHandler::DisplayError(1, iError); }
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrErrCommand, QorCommand, QorKindClass, "QorNull", "Plantutil")
