// The four creation modes of the area and contour commands.
#include "QorArrCreationModeCmd.h"
#include "QorArrAxisFrame.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantuiitf/QorIArrLoopStartSymbol.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorArrBdryLoopAnalyzer.h"
#include "QorIRouSegment.h"
#include "QorLayoutAreaTrace.h"

namespace {
// Runs the interactive part of making a contour in four modes: by position, by two corners, around
// a point and through picked boundaries. BuildModeGraph makes the agents and states; a switch
// state sends control to the state of the current mode, and a change of mode clears the unfinished
// picks and goes back through it. The actions turn picks into a rectangle or a list of connectors,
// pass that to the derived class, then call Finished. Agents are re-armed after use so that the
// same graph can serve further picks and runs.
const char* const Catalogue = "QorPlantArrangementUI";
}

QorArrCreationModeCmd::QorArrCreationModeCmd(const QorString& iName, int iBehavior, QorCommandMode iMode)
    : QorStateCommand(iName, iBehavior, iMode)
{
}

QorArrCreationModeCmd::~QorArrCreationModeCmd()
{
  for (QorCommand* a : std::initializer_list<QorCommand*>{_modeChange, _rectPosition, _rectCorner1, _rectCorner2, _boundedInsidePt,
                                                          _selectBoundary, _selectEnd, _doubleClickEnd, _loopStartSymbol,
                                                          _selectPath, _rubberRectangle})
    if (a) a->Release();
}

void QorArrCreationModeCmd::BuildModeGraph()
{
  const QorMathPlane plane = CreationPlane();
  QorArrContourAddPanel* panel = ModePanel();
  // Buttons are numbered as the modes are, from 1; a command without a panel, or a button that is
  // absent, gets no callback.
  for (int m = 1; m <= 4; ++m)
    if (QorDlgRadioButton* b = panel ? panel->GetModeButton(m) : nullptr)
      AddAnalyseNotificationCB(b, b->GetRadBModifyNotification(), &QorArrCreationModeCmd::ChangeCreationMode, nullptr);
  _modeChange = new QorDialogAgent("ModeChange", 0, QorCommandModeUndefined);
  _boundedInsidePt = new Qor3DIndicationAgent("BoundedInsidePt");
  _boundedInsidePt->SetMathPlane(plane);
  _rectCorner1 = new QorArrSnapIndicationAgent("RectCorner1");
  _rectCorner2 = new QorArrSnapIndicationAgent("RectCorner2");
  _rectPosition = new QorArrSnapIndicationAgent("RectPosition");
  for (QorArrSnapIndicationAgent* a : {_rectCorner1, _rectCorner2, _rectPosition}) {
    a->SetMathPlane(plane);
    a->SetPowerInput(1);
  }
  _rectCorner2->SetDeltaSnapping(1);
  _selectBoundary = new QorArrPathElementAgent("SelectBoundary");
  _selectBoundary->AddElementType("QorIRouSegment");
  _selectBoundary->AddElementType("QorIRouLineConnector");
  _selectBoundary->SetBehavior(0x809000);
  _selectEnd = new QorArrPathElementAgent("SelectEND");
  _selectEnd->SetElementType("QorIArrLoopStartSymbol");
  _doubleClickEnd = new QorDialogAgent("DoubleClickEnd", 0, QorCommandModeUndefined);
  _doubleClickEnd->AcceptOnNotify(nullptr, "QorEditNotification");
  _selectPath = new QorArrRubberbandLineDA("SelectPath");
  _rubberRectangle = new QorArrRubberRectangleDA("RubberRectangle");
  _rubberRectangle->ShowAxis(0);
  _loopStartSymbol = new QorArrLoopStartSymbolDA("LoopStartSymbol");

  _switchMode = GetInitialState("stSwitchMode");
  const char* names[5] = {"stBoundedInside", "stRectCorner1", "stRectCorner2", "stRectPosition", "stBoundedSelect"};
  // The array follows the order of the names, not the mode numbers: mode 1 uses index 3, mode 2
  // starts at 1 and goes on to 2, mode 3 uses 0 and mode 4 uses 4.
  for (int i = 0; i < 5; ++i) _modeStates[i] = AddDialogState(names[i]);
  QorDialogState *inside = _modeStates[0], *corner1 = _modeStates[1], *corner2 = _modeStates[2], *position = _modeStates[3],
                 *select = _modeStates[4];
  _switchMode->AddDialogAgent(_modeChange);
  for (QorDialogState* s : _modeStates) s->AddDialogAgent(_modeChange);
  for (QorCommand* a : std::initializer_list<QorCommand*>{_selectBoundary, _selectEnd, _doubleClickEnd, _selectPath, _loopStartSymbol})
    select->AddDialogAgent(a);
  inside->AddDialogAgent(_boundedInsidePt);
  position->AddDialogAgent(_rectPosition);
  position->AddDialogAgent(_rubberRectangle);
  corner1->AddDialogAgent(_rectCorner1);
  corner2->AddDialogAgent(_rectCorner2);
  corner2->AddDialogAgent(_rubberRectangle);

  auto enter = [this] {
    // Re-arms the agent just accepted, so that the next change of mode can be noticed.
    _modeChange->InitializeAcquisition();
    return true;
  };
  AddTransition(_switchMode, inside, Condition([this] { return IsCreationMode(3); }), Action(enter));
  AddTransition(_switchMode, corner1, Condition([this] { return IsCreationMode(2); }), Action(enter));
  AddTransition(_switchMode, position, Condition([this] { return IsCreationMode(1); }), Action(enter));
  AddTransition(_switchMode, select, Condition([this] { return IsCreationMode(4); }), Action(enter));
  for (QorDialogState* s : _modeStates)
    AddTransition(s, _switchMode, Condition([this] { return _modeChanged != 0; }), Action([this] {
                    // This also sets _modeChanged back to 0; left at 1, it would send the newly
                    // entered state straight back to the switch state.
                    CleanUpCreationMode();
                    return true;
                  }));
  AddTransition(inside, nullptr, IsOutputSetCondition(_boundedInsidePt), Action([this] { return CreateFromCenter(); }));
  AddTransition(corner1, corner2, IsOutputSetCondition(_rectCorner1), Action([this] { return GetRectCorner1(); }));
  AddTransition(corner2, nullptr, IsOutputSetCondition(_rectCorner2), Action([this] { return GetRectCorner2(); }));
  AddTransition(corner2, corner2, IsLastModifiedCondition(_rectCorner2), Action([this] { return UpdateRubberbandRectangle(); }));
  AddTransition(position, nullptr, IsOutputSetCondition(_rectPosition), Action([this] { return GetRectPosition(); }));
  AddTransition(position, position, IsLastModifiedCondition(_rectPosition), Action([this] { return UpdateRubberRectPosition(); }));
  // An end pick on an unfinished loop does not pass this condition, so the picks stay and more
  // boundaries can be added.
  AddTransition(select, nullptr,
                AndCondition(IsOutputSetCondition(_selectEnd), Condition([this] { return IsSelectedLoopValid(); })),
                Action([this] { return CreateFromSelects(); }));
  AddTransition(select, select, IsOutputSetCondition(_selectBoundary), Action([this] { return GetBoundarySelect(); }));
  AddTransition(select, nullptr,
                AndCondition(IsOutputSetCondition(_doubleClickEnd), Condition([this] { return IsSelectedLoopValid(); })),
                Action([this] { return CreateFromSelects(); }));
}

// A condition that also updates _mode: the panel, when there is one, has the last word, and
// without it the stored mode is compared.
bool QorArrCreationModeCmd::IsCreationMode(int iMode)
{
  if (QorArrContourAddPanel* panel = ModePanel()) {
    panel->RefreshMode();
    _mode = panel->GetMode();
  }
  return _mode == iMode;
}

void QorArrCreationModeCmd::ChangeCreationMode(QorCommand* iSender, QorNotification*, void*)
{
  QorArrContourAddPanel* panel = ModePanel();
  if (!panel) return;
  const int old = _mode;
  panel->TakeModeButton(iSender);
  _mode = panel->GetMode();
  // Pressing the button of the mode already in use gives 0, and the picks made so far are kept.
  _modeChanged = old != _mode ? 1 : 0;
  if (_modeChanged) _modeChange->Accept();
}

void QorArrCreationModeCmd::CleanUpCreationMode()
{
  _modeChanged = 0;
  ResetSelection();
  if (_rubberRectangle) _rubberRectangle->Empty();
}

void QorArrCreationModeCmd::ResetSelection()
{
  // The display agents may not exist yet, since a reset can come before the graph is built.
  if (_selectPath) _selectPath->Reset();
  if (_loopStartSymbol) _loopStartSymbol->Unset();
  _selected.RemoveAll();
}

void QorArrCreationModeCmd::HideDisplays()
{
  CleanUpCreationMode();
  for (QorDialogAgent* a : std::initializer_list<QorDialogAgent*>{_selectPath, _rubberRectangle, _loopStartSymbol})
    if (a) a->SetVisibility(QorAgentHidden);
}

bool QorArrCreationModeCmd::CreateFromCenter()
{
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  StoreSettings();
  QorMathPoint point;
  _boundedInsidePt->GetPointValue(point);
  QorListValQorIRouLineConnector_var connectors;
  QorArrBdryLoopAnalyzer analyzer;
  analyzer.CreateLoopAroundPoint(point, connectors);
  unsigned char valid = 0;
  analyzer.ValidateLoop(connectors, valid);
  // No loop of three lines or more: nothing is made (an empty or two-line loop is no contour).
  if (!valid) {
    QorLayoutAreaTrace(3).TraPrint(3, (std::string(GetName().CastToCharPtr()) + "::CreateFromCenter - ERROR - no closed loop around the point.").c_str());
    QorArrErrorHandler::DisplayErrMsg(1, "ContourCreationError", Catalogue);
  } else if (!CreateFromLoop(connectors)) {
    return false;
  }
  // Reached after a failed search as well: the user has seen the message, and the command ends
  // without a contour.
  _boundedInsidePt->InitializeAcquisition();
  Finished();
  return true;
}

bool QorArrCreationModeCmd::GetRectCorner1()
{
  _rectCorner1->GetPointValue(_corner1);
  _rectCorner1->InitializeAcquisition();
  _rubberRectangle->SetCorner1(_corner1);
  _rectCorner2->SetStartingPoint(_corner1);
  return true;
}

// Steps once per press, not once per mouse move: with readings 1, 1, 0, 1 the position advances at
// the first and the last. It runs through 0 to 4 and then returns to 0, and both rectangle modes
// share _modifierHeld.
void QorArrCreationModeCmd::AdvanceAxisPosition(int iModifiers)
{
  const int down = iModifiers & 1;
  if (down && !_modifierHeld) _rubberRectangle->SetAxisPosition((_rubberRectangle->GetAxisPosition() + 1) % 5);
  _modifierHeld = down;
}

bool QorArrCreationModeCmd::UpdateRubberbandRectangle()
{
  _rubberRectangle->ShowAxis(KeepsAxis() ? 0 : 1);
  AdvanceAxisPosition(_rectCorner2->GetModifiers());
  double p[3] = {0, 0, 0};
  _rectCorner2->GetPoint(p);
  // The raw point may lie off the drawing plane, so it is projected before the rectangle is
  // stretched to it.
  _corner2 = _rectCorner2->GetMathPlane().Projection(QorMathPoint(p[0], p[1], p[2]));
  _rubberRectangle->SetCorner2(_corner2);
  _rectCorner2->InitializeAcquisition();
  return true;
}

bool QorArrCreationModeCmd::GetRectCorner2()
{
  _rectCorner2->GetPointValue(_corner2);
  _rubberRectangle->SetCorner2(_corner2);
  StoreSettings();
  const QorMathPoint centre((_corner1.GetX() + _corner2.GetX()) / 2, (_corner1.GetY() + _corner2.GetY()) / 2,
                            (_corner1.GetZ() + _corner2.GetZ()) / 2);
  double x = 0, y = 0;
  _rubberRectangle->GetDimensions(x, y);
  // Both sides have to exceed the limit, so two corners on one line parallel to a side give a
  // message and no rectangle, and the command still ends.
  if (x > 0.01 && y > 0.01) {
    if (!CreateRectangle(centre, _rubberRectangle->GetOrigin(), x, y)) return false;
  } else {
    QorLayoutAreaTrace(3).TraPrint(3, (std::string(GetName().CastToCharPtr()) + "::GetRectCorner2 - ERROR - illegal XLength or YLength.").c_str());
    QorArrErrorHandler::DisplayErrMsg(1, "ZeroLengthError", Catalogue);
  }
  _rectCorner1->InitializeAcquisition();
  _rectCorner2->InitializeAcquisition();
  _rubberRectangle->Empty();
  Finished();
  return true;
}

bool QorArrCreationModeCmd::UpdateRubberRectPosition()
{
  _rubberRectangle->ShowAxis(KeepsAxis() ? 0 : 1);
  AdvanceAxisPosition(_rectPosition->GetModifiers());
  QorArrContourAddPanel* panel = ModePanel();
  // The lengths are read again on each update, so a value edited in the panel shows at the next
  // move; 2.5 there becomes 2500 here.
  _rubberRectangle->SetDimensions(panel->GetXLength() * 1000.0, panel->GetYLength() * 1000.0);
  double p[3] = {0, 0, 0};
  _rectPosition->GetPoint(p);
  _rubberRectangle->SetOrigin(_rectPosition->GetMathPlane().Projection(QorMathPoint(p[0], p[1], p[2])));
  _rectPosition->InitializeAcquisition();
  return true;
}

bool QorArrCreationModeCmd::GetRectPosition()
{
  QorMathPoint point;
  _rectPosition->GetPointValue(point);
  QorArrContourAddPanel* panel = ModePanel();
  const double x = panel->GetXLength() * 1000.0, y = panel->GetYLength() * 1000.0;
  _rubberRectangle->SetDimensions(x, y);
  _rubberRectangle->SetOrigin(point);
  // The picked point is the rectangle's origin, which need not be its middle. The centre is
  // therefore taken between opposite vertices: with the first at (0, 0) and the third at (4000,
  // 2000) it is (2000, 1000). Without four vertices the picked point itself stands in.
  QorMathPoint centre = point;
  QorListValQorMathPoint vertices;
  _rubberRectangle->GetVertices(vertices);
  if (vertices.Size() == 4)
    centre = QorMathPoint((vertices[1].GetX() + vertices[3].GetX()) / 2, (vertices[1].GetY() + vertices[3].GetY()) / 2,
                          (vertices[1].GetZ() + vertices[3].GetZ()) / 2);
  StoreSettings();
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  if (x > 0.01 && y > 0.01) {
    if (!CreateRectangle(centre, point, x, y)) return false;
  } else {
    QorLayoutAreaTrace(3).TraPrint(3, (std::string(GetName().CastToCharPtr()) + "::GetRectPosition - ERROR - zero size.").c_str());
    QorArrErrorHandler::DisplayErrMsg(1, "ZeroLengthError", Catalogue);
  }
  _rectPosition->InitializeAcquisition();
  _rubberRectangle->Empty();
  Finished();
  return true;
}

// Takes one pick and either adds it to the loop or ends the loop. Apart from the case of a missing
// axis, it returns true and re-arms the agent, so a refused pick can be followed by another.
bool QorArrCreationModeCmd::GetBoundarySelect()
{
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  if (!axis) return false;
  const QorMathPlane plane = QorArrAxisFrame(axis).Plane(CreationPlane());  // the lines are read relative to the axis
  QorBaseUnknown* picked = _selectBoundary->GetElementValue();
  // The start symbol picked as a boundary means the loop is done; accepting the double-click agent
  // sends it through the same validity test as a real double click.
  if (QorIArrLoopStartSymbol_var(picked)) {
    _doubleClickEnd->Accept();
    _selectBoundary->InitializeAcquisition();
    return true;
  }
  QorIRouLineConnector_var connector(picked);
  if (!connector) {
    // A segment stands for the line that supports it, so it is replaced by its support connector.
    QorIRouSegment_var segment(picked);
    if (segment) segment->GetSupportCtr(connector);
  }
  if (!connector) {
    _selectBoundary->InitializeAcquisition();
    return true;
  }
  QorMathLine line;
  connector->GetLine(axis, line);
  bool accepted = false;
  if (_selected.Size() == 0) {
    _loopStartSymbol->Set(line.GetOrigin());
    _selectPath->Reset();
    // The point goes in twice on purpose: the second is the open end that the next pick moves.
    _selectPath->AddPoint(line.GetOrigin());
    _selectPath->AddPoint(line.GetOrigin());
    accepted = true;
  } else {
    QorMathLine last;
    _selected[_selected.Size()]->GetLine(axis, last);
    QorMathLine2D newLine, lastLine;
    double t1 = 0, t2 = 0;
    // The new line has to cross the previous one once in the plane; parallel lines are refused and
    // the loop stays as it was.
    if (SUCCEEDED(ProjectLineToPlane2D(line, plane, newLine)) && SUCCEEDED(ProjectLineToPlane2D(last, plane, lastLine)) &&
        QorMathLine2D::Intersect(newLine, lastLine, t1, t2) == 1) {
      const QorMathPoint2D x = newLine.EvalPoint(t1);
      const QorMathPoint crossing = plane.EvalPoint(x.GetX(), x.GetY());
      // The open end moves to the crossing and a copy becomes the new open end. From O, O the
      // second boundary gives O, X1, X1 and the third O, X1, X2, X2.
      _selectPath->MoveLastPoint(crossing);
      _selectPath->AddPoint(crossing);
      accepted = true;
    }
  }
  if (accepted) _selected.Append(connector);
  else QorArrErrorHandler::DisplayErrMsg(1, "IllegalBoundarySelected", Catalogue);
  _selectBoundary->InitializeAcquisition();
  return true;
}

bool QorArrCreationModeCmd::IsSelectedLoopValid()
{
  // Closing a loop by picking its first line again leaves a duplicate at the end: A, B, C, A
  // becomes A, B, C. The limit of three stops the trimming at two lines, so A, B, A becomes A, B,
  // which is too short to pass the validation.
  while (_selected.Size() >= 3 && _selected[_selected.Size()]->GetImpl() == _selected[1]->GetImpl())
    _selected.RemovePosition(_selected.Size());
  unsigned char valid = 0;
  QorArrBdryLoopAnalyzer().ValidateLoop(_selected, valid);
  return valid != 0;
}

bool QorArrCreationModeCmd::CreateFromSelects()
{
  if (!IsSelectedLoopValid()) return false;
  StoreSettings();
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  if (!CreateFromLoop(_selected)) return false;
  _selectBoundary->InitializeAcquisition();
  _selectEnd->InitializeAcquisition();
  _doubleClickEnd->InitializeAcquisition();
  // Only now may the list be emptied, because CreateFromLoop works on _selected itself, by
  // reference.
  ResetSelection();
  Finished();
  return true;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrCreationModeCmd, QorStateCommand, QorKindClass, "QorNull", "LayoutArea")
