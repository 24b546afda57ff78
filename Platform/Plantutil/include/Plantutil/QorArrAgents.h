#pragma once
// Agents of the arrangement commands. Indication agents take a plane (their value is the indicated point
// projected onto it); the snapping agent records its power-input, delta-snapping and starting point (a
// headless session applies no snapping). The path agent picks boundaries and the loop-start symbol. The
// display agents only keep what they would draw, for the commands and the tests to read back.
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "QorDialogEngine/QorIndicationAgent.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathPoint.h"

#include <vector>

class Qor3DIndicationAgent : public QorIndicationAgent {
  QOR_DECLARE_CLASS(Qor3DIndicationAgent)
public:
  explicit Qor3DIndicationAgent(const QorString& iName = "");
  ~Qor3DIndicationAgent() override;
  void SetMathPlane(const QorMathPlane& iPlane) { _plane = iPlane; }
  const QorMathPlane& GetMathPlane() const { return _plane; }
  // The indicated point projected onto the plane; false when no point was indicated.
  bool GetPointValue(QorMathPoint& oPoint) const;

private:
  QorMathPlane _plane;
};

class QorArrSnapIndicationAgent : public Qor3DIndicationAgent {
  QOR_DECLARE_CLASS(QorArrSnapIndicationAgent)
public:
  explicit QorArrSnapIndicationAgent(const QorString& iName = "");
  ~QorArrSnapIndicationAgent() override;
  void SetPowerInput(int iOn) { _powerInput = iOn; }
  int GetPowerInput() const { return _powerInput; }
  void SetDeltaSnapping(int iOn) { _deltaSnapping = iOn; }
  int GetDeltaSnapping() const { return _deltaSnapping; }
  void SetStartingPoint(const QorMathPoint& iPoint) { _start = iPoint; }
  const QorMathPoint& GetStartingPoint() const { return _start; }

private:
  int _powerInput = 0, _deltaSnapping = 0;
  QorMathPoint _start;
};

class QorArrPathElementAgent : public QorPathElementAgent {
  QOR_DECLARE_CLASS(QorArrPathElementAgent)
public:
  explicit QorArrPathElementAgent(const QorString& iName = "");
  ~QorArrPathElementAgent() override;
};

// The polyline drawn while boundaries are picked one by one.
class QorArrRubberbandLineDA : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorArrRubberbandLineDA)
public:
  explicit QorArrRubberbandLineDA(const QorString& iName = "");
  ~QorArrRubberbandLineDA() override;
  void Reset() { _points.clear(); }
  void AddPoint(const QorMathPoint& iPoint) { _points.push_back(iPoint); }
  void MoveLastPoint(const QorMathPoint& iPoint);
  const std::vector<QorMathPoint>& GetPoints() const { return _points; }

private:
  std::vector<QorMathPoint> _points;
};

// The rectangle drawn while a rectangle is placed. Its origin is its anchor: the centre for axis position 0,
// the corners (Xmin,Ymin), (Xmax,Ymin), (Xmax,Ymax), (Xmin,Ymax) for 1 to 4; the sides follow the global X
// and Y directions. Given by two corners, or by an origin and the dimensions.
class QorArrRubberRectangleDA : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorArrRubberRectangleDA)
public:
  explicit QorArrRubberRectangleDA(const QorString& iName = "");
  ~QorArrRubberRectangleDA() override;
  void SetCorner1(const QorMathPoint& iPoint);
  void SetCorner2(const QorMathPoint& iPoint);
  void SetDimensions(double iX, double iY);
  void GetDimensions(double& oX, double& oY) const;
  void SetOrigin(const QorMathPoint& iPoint);
  QorMathPoint GetOrigin() const;
  void SetAxisPosition(int iPosition);
  int GetAxisPosition() const { return _axisPosition; }
  void ShowAxis(int iShown) { _axisShown = iShown; }
  int IsAxisShown() const { return _axisShown; }
  // Four vertices counter-clockwise from (Xmin,Ymin) once defined; none otherwise.
  void GetVertices(QorListValQorMathPoint& oVertices) const;
  void Empty();

private:
  enum class By { Nothing, Corners, Origin } _by = By::Nothing;
  QorMathPoint _corner1, _corner2, _origin;
  bool _hasCorner1 = false, _hasCorner2 = false;
  double _x = 0, _y = 0;
  int _axisPosition = 0, _axisShown = 1;
  // The minimum corner and the dimensions; false when not defined.
  bool Box(QorMathPoint& oMin, double& oX, double& oY) const;
};

// The loop-start symbol: set at a point, pickable (QorIArrLoopStartSymbol) while set.
class QorArrLoopStartSymbolDA : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorArrLoopStartSymbolDA)
public:
  explicit QorArrLoopStartSymbolDA(const QorString& iName = "");
  ~QorArrLoopStartSymbolDA() override;
  void Set(const QorMathPoint& iPoint)
  {
    _point = iPoint;
    _set = 1;
  }
  void Unset() { _set = 0; }
  int IsSet() const { return _set; }
  const QorMathPoint& GetPosition() const { return _point; }

private:
  QorMathPoint _point;
  int _set = 0;
};

// Error command of a state command: an error raised inside the command is shown through the arrangement
// error handler.
class QorArrErrCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorArrErrCommand)
public:
  explicit QorArrErrCommand(QorStateCommand* iFather);
  ~QorArrErrCommand() override;
  void HandleCommandError(QorError* iError) override;
};
#pragma GCC visibility pop
