// Area creation: an area product under the current product with its first contour, a rectangle placed by a
// point or by two corners, or a lines loop around a point or through boundaries picked one by one. The inputs
// are checked before the area is made; a contour that cannot be made takes its new area away again, so a
// refused creation leaves nothing behind.
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantuiitf/QorIArrLoopStartSymbol.h"
#include "Plantutil/QorArrAgents.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorArrBdryLoopAnalyzer.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorIRouContour.h"
#include "QorIRouLineConnector.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouSegment.h"
#include "QorLayoutAreaCreation.h"
#include "QorLayoutAreaPanels.h"
#include "QorLayoutAreaTrace.h"

#include <cmath>

namespace {
const char* const Catalogue = "QorPlantArrangementUI";
}

class QorLayoutAreaCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorLayoutAreaCmd)
public:
  QorLayoutAreaCmd();
  ~QorLayoutAreaCmd() override;
  QorString GetResourceFilename(int iIndex) override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;
  void BuildGraph() override;

private:
  bool IsCreationMode(int iMode);
  void ChangeCreationMode(QorCommand* iSender, QorNotification* iNotification, void* iData);
  bool CleanUpCreationMode();
  bool IsSelectedLoopValid();
  bool CreateAreaFromCenter();
  bool GetRectCorner1();
  bool UpdateRubberbandRectangle();
  bool GetRectCorner2();
  bool UpdateRubberRectPosition();
  bool GetRectPosition();
  bool GetBoundarySelect();
  bool CreateAreaFromSelects();
  // The panel's values as the last-used settings, committed; the new-document request.
  void UpdateEnvFromPanel();
  // A rectangle area of X by Y (stored lengths) centred at iCentre, the area at iPosition.
  void CreateRectangleArea(const QorMathPoint& iCentre, const QorMathPoint& iPosition, double iX, double iY);
  // A lines-loop area through the connectors (already validated).
  void CreateLoopArea(const QorListValQorIRouLineConnector_var& iConnectors);
  void AdvanceAxisPosition(int iModifiers);
  void ResetSelection();
  void End() { RequestDelayedDestruction(); }

  QorDialogState* _states[6] = {};
  QorDialogAgent* _modeChange = nullptr;
  QorArrSnapIndicationAgent* _rectPosition = nullptr;
  QorArrSnapIndicationAgent* _rectCorner1 = nullptr;
  QorArrSnapIndicationAgent* _rectCorner2 = nullptr;
  Qor3DIndicationAgent* _boundedInsidePt = nullptr;
  QorArrPathElementAgent* _selectBoundary = nullptr;
  QorArrPathElementAgent* _selectEnd = nullptr;
  QorDialogAgent* _doubleClickEnd = nullptr;
  QorArrLoopStartSymbolDA* _loopStartSymbol = nullptr;
  QorArrRubberbandLineDA* _selectPath = nullptr;
  QorArrRubberRectangleDA* _rubberRectangle = nullptr;
  QorLayoutAreaPanel* _panel = nullptr;
  int _mode = 0;
  unsigned char _modeChanged = 0;
  int _newDocument = 0;
  QorString _documentFile;
  QorUnicodeString _documentName;
  int _modifierHeld = 0;
  QorMathPoint _corner1, _corner2;
  QorListValQorIRouLineConnector_var _selected;
  QorArrErrCommand* _errorCommand = nullptr;
};

QorLayoutAreaCmd::QorLayoutAreaCmd() : QorStateCommand("QorLayoutAreaCmd", 0, QorCommandModeExclusive)
{
  _errorCommand = new QorArrErrCommand(this);
  SetErrorCommand(_errorCommand);
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  (void)editor;
  _panel = new QorLayoutAreaPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), this, "QorLayoutAreaPanel");
  _panel->SetVisibility(QorDlgShown);
  _panel->Build();
  _panel->SetValues();
  SetBehavior(0x10000);
}

QorLayoutAreaCmd::~QorLayoutAreaCmd()
{
  _errorCommand->RequestDelayedDestruction();
  for (QorCommand* a : std::initializer_list<QorCommand*>{_modeChange, _rectPosition, _rectCorner1, _rectCorner2, _boundedInsidePt,
                                                          _selectBoundary, _selectEnd, _doubleClickEnd, _loopStartSymbol,
                                                          _selectPath, _rubberRectangle})
    if (a) a->Release();
  if (_panel) {
    _panel->SetVisibility(QorDlgHidden);
    _panel->Release();
  }
}

QorString QorLayoutAreaCmd::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorLayoutAreaCmd") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

int QorLayoutAreaCmd::Activate(QorCommand*, QorNotification*)
{
  if (QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor())
    if (editor->GetCSO()) editor->GetCSO()->Empty();
  if (_panel) _panel->SetVisibility(QorDlgShown);
  _modifierHeld = 0;
  if (_modeChange) _modeChange->Accept();
  return 0;
}

int QorLayoutAreaCmd::Cancel(QorCommand*, QorNotification*)
{
  if (_panel) _panel->SetVisibility(QorDlgHidden);
  if (_selectPath) {
    _selectPath->Reset();
    _selectPath->SetVisibility(QorAgentHidden);
  }
  if (_rubberRectangle) {
    _rubberRectangle->Empty();
    _rubberRectangle->SetVisibility(QorAgentHidden);
  }
  if (_loopStartSymbol) {
    _loopStartSymbol->Unset();
    _loopStartSymbol->SetVisibility(QorAgentHidden);
  }
  _selected.RemoveAll();
  return 0;
}

void QorLayoutAreaCmd::BuildGraph()
{
  const QorMathPlane plane = QorArrUIServices::GetCurrentProductMathPlane();
  for (int m = 1; m <= 4; ++m)
    if (QorDlgRadioButton* b = _panel->GetModeButton(m))
      AddAnalyseNotificationCB(b, b->GetRadBModifyNotification(), &QorLayoutAreaCmd::ChangeCreationMode, nullptr);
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

  QorDialogState* sw = GetInitialState("stSwitchMode");
  QorDialogState* inside = AddDialogState("stBoundedInside");
  QorDialogState* corner1 = AddDialogState("stRectCorner1");
  QorDialogState* corner2 = AddDialogState("stRectCorner2");
  QorDialogState* position = AddDialogState("stRectPosition");
  QorDialogState* select = AddDialogState("stBoundedSelect");
  for (QorDialogState* s : {sw, inside, corner1, corner2, position, select}) s->AddDialogAgent(_modeChange);
  for (QorCommand* a : std::initializer_list<QorCommand*>{_selectBoundary, _selectEnd, _doubleClickEnd, _selectPath, _loopStartSymbol})
    select->AddDialogAgent(a);
  inside->AddDialogAgent(_boundedInsidePt);
  position->AddDialogAgent(_rectPosition);
  position->AddDialogAgent(_rubberRectangle);
  corner1->AddDialogAgent(_rectCorner1);
  corner2->AddDialogAgent(_rectCorner2);
  corner2->AddDialogAgent(_rubberRectangle);

  auto enter = [this] {
    _modeChange->InitializeAcquisition();
    return true;
  };
  AddTransition(sw, inside, Condition([this] { return IsCreationMode(3); }), Action(enter));
  AddTransition(sw, corner1, Condition([this] { return IsCreationMode(2); }), Action(enter));
  AddTransition(sw, position, Condition([this] { return IsCreationMode(1); }), Action(enter));
  AddTransition(sw, select, Condition([this] { return IsCreationMode(4); }), Action(enter));
  for (QorDialogState* s : {inside, corner1, corner2, position, select})
    AddTransition(s, sw, Condition([this] { return _modeChanged != 0; }), Action([this] { return CleanUpCreationMode(); }));
  AddTransition(inside, nullptr, IsOutputSetCondition(_boundedInsidePt), Action([this] { return CreateAreaFromCenter(); }));
  AddTransition(corner1, corner2, IsOutputSetCondition(_rectCorner1), Action([this] { return GetRectCorner1(); }));
  AddTransition(corner2, nullptr, IsOutputSetCondition(_rectCorner2), Action([this] { return GetRectCorner2(); }));
  AddTransition(corner2, corner2, IsLastModifiedCondition(_rectCorner2), Action([this] { return UpdateRubberbandRectangle(); }));
  AddTransition(position, nullptr, IsOutputSetCondition(_rectPosition), Action([this] { return GetRectPosition(); }));
  AddTransition(position, position, IsLastModifiedCondition(_rectPosition), Action([this] { return UpdateRubberRectPosition(); }));
  AddTransition(select, nullptr,
                AndCondition(IsOutputSetCondition(_selectEnd), Condition([this] { return IsSelectedLoopValid(); })),
                Action([this] { return CreateAreaFromSelects(); }));
  AddTransition(select, select, IsOutputSetCondition(_selectBoundary), Action([this] { return GetBoundarySelect(); }));
  AddTransition(select, nullptr,
                AndCondition(IsOutputSetCondition(_doubleClickEnd), Condition([this] { return IsSelectedLoopValid(); })),
                Action([this] { return CreateAreaFromSelects(); }));
}

bool QorLayoutAreaCmd::IsCreationMode(int iMode)
{
  if (_panel) {
    _panel->RefreshMode();
    _mode = _panel->GetMode();
  }
  return _mode == iMode;
}

void QorLayoutAreaCmd::ChangeCreationMode(QorCommand* iSender, QorNotification*, void*)
{
  const int old = _mode;
  _panel->TakeModeButton(iSender);
  _mode = _panel->GetMode();
  _modeChanged = old != _mode ? 1 : 0;
  if (_modeChanged) _modeChange->Accept();
}

bool QorLayoutAreaCmd::CleanUpCreationMode()
{
  _modeChanged = 0;
  ResetSelection();
  _rubberRectangle->Empty();
  return true;
}

void QorLayoutAreaCmd::ResetSelection()
{
  _selectPath->Reset();
  _loopStartSymbol->Unset();
  _selected.RemoveAll();
}

void QorLayoutAreaCmd::UpdateEnvFromPanel()
{
  QorArrData::SetLastAreaCreationMode(_panel->GetMode());
  QorArrData::SetRectContourXLength(_panel->GetXLength() * 1000.0);
  QorArrData::SetRectContourYLength(_panel->GetYLength() * 1000.0);
  QorArrData::SetAreaThickness(_panel->GetHeight() * 1000.0);
  QorArrData::SetLastAreaType(_panel->GetSelectedType());
  QorArrData::SetLastAreaAxisPosition(_panel->IsAxisOptionOn() ? 1 : 0);
  QorArrData::SetLastShowAreaName(_panel->IsShowNameOn() ? 1 : 0);
  QorArrData::SetLastShowAreaSize(_panel->IsShowSizeOn() ? 1 : 0);
  QorArrData::SetLastShowAreaHeight(_panel->IsSolidOn() ? 1 : 0);
  QorArrData::Commit();
  _newDocument = _panel->GetNewDocMode() == 1 ? 1 : 0;
  _documentFile = QorString();
  _documentName = QorUnicodeString();
  if (_newDocument) {
    _documentName = _panel->GetNewDocName();
    if (_documentName.IsEmpty()) _newDocument = 0;
    else _documentFile = QorString((_documentName.ToUtf8() + ".QorProduct").c_str());
  }
}

void QorLayoutAreaCmd::CreateRectangleArea(const QorMathPoint& iCentre, const QorMathPoint& iPosition, double iX, double iY)
{
  QorArrAreaCreation creation(_newDocument, _documentFile);
  const QorMathPoint origin(iCentre.GetX() - iX / 2, iCentre.GetY() - iY / 2, iCentre.GetZ());
  creation.CreateRectangleArea(iPosition, origin, iX, iY);
}

void QorLayoutAreaCmd::CreateLoopArea(const QorListValQorIRouLineConnector_var& iConnectors)
{
  QorArrAreaCreation creation(_newDocument, _documentFile);
  creation.CreateLoopArea(iConnectors);
}

bool QorLayoutAreaCmd::CreateAreaFromCenter()
{
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  UpdateEnvFromPanel();
  QorMathPoint point;
  _boundedInsidePt->GetPointValue(point);
  QorListValQorIRouLineConnector_var connectors;
  QorArrBdryLoopAnalyzer analyzer;
  analyzer.CreateLoopAroundPoint(point, connectors);
  unsigned char valid = 0;
  analyzer.ValidateLoop(connectors, valid);
  if (!valid) {
    QorLayoutAreaTrace(3).TraPrint(3, "QorLayoutAreaCmd::CreateAreaFromCenter - ERROR - no closed loop around the point.");
    QorArrErrorHandler::DisplayErrMsg(1, "ContourCreationError", Catalogue);
  } else {
    CreateLoopArea(connectors);
  }
  End();
  return true;
}

bool QorLayoutAreaCmd::GetRectCorner1()
{
  _rectCorner1->GetPointValue(_corner1);
  _rectCorner1->InitializeAcquisition();
  _rubberRectangle->SetCorner1(_corner1);
  _rectCorner2->SetStartingPoint(_corner1);
  return true;
}

void QorLayoutAreaCmd::AdvanceAxisPosition(int iModifiers)
{
  const int down = iModifiers & 1;
  if (down && !_modifierHeld) _rubberRectangle->SetAxisPosition((_rubberRectangle->GetAxisPosition() + 1) % 5);
  _modifierHeld = down;
}

bool QorLayoutAreaCmd::UpdateRubberbandRectangle()
{
  _rubberRectangle->ShowAxis(_panel->IsAxisOptionOn() ? 0 : 1);
  AdvanceAxisPosition(_rectCorner2->GetModifiers());
  double p[3] = {0, 0, 0};
  _rectCorner2->GetPoint(p);
  _corner2 = _rectCorner2->GetMathPlane().Projection(QorMathPoint(p[0], p[1], p[2]));
  _rubberRectangle->SetCorner2(_corner2);
  _rectCorner2->InitializeAcquisition();
  return true;
}

bool QorLayoutAreaCmd::GetRectCorner2()
{
  _rectCorner2->GetPointValue(_corner2);
  _rubberRectangle->SetCorner2(_corner2);
  UpdateEnvFromPanel();
  const QorMathPoint centre((_corner1.GetX() + _corner2.GetX()) / 2, (_corner1.GetY() + _corner2.GetY()) / 2,
                            (_corner1.GetZ() + _corner2.GetZ()) / 2);
  double x = 0, y = 0;
  _rubberRectangle->GetDimensions(x, y);
  const QorMathPoint anchor = _rubberRectangle->GetOrigin();
  if (x > 0.01 && y > 0.01) {
    if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
    CreateRectangleArea(centre, QorArrData::GetLastAreaAxisPosition() == 1 ? QorArrAreaCreation::CurrentTranslation() : anchor, x, y);
  } else {
    QorLayoutAreaTrace(3).TraPrint(3, "QorLayoutAreaCmd::GetRectCorner2 - ERROR - illegal XLength or YLength.");
    QorArrErrorHandler::DisplayErrMsg(1, "ZeroLengthError", Catalogue);
  }
  _rectCorner1->InitializeAcquisition();
  _rectCorner2->InitializeAcquisition();
  _rubberRectangle->Empty();
  End();
  return true;
}

bool QorLayoutAreaCmd::UpdateRubberRectPosition()
{
  _rubberRectangle->ShowAxis(_panel->IsAxisOptionOn() ? 0 : 1);
  AdvanceAxisPosition(_rectPosition->GetModifiers());
  _rubberRectangle->SetDimensions(_panel->GetXLength() * 1000.0, _panel->GetYLength() * 1000.0);
  double p[3] = {0, 0, 0};
  _rectPosition->GetPoint(p);
  _rubberRectangle->SetOrigin(_rectPosition->GetMathPlane().Projection(QorMathPoint(p[0], p[1], p[2])));
  _rectPosition->InitializeAcquisition();
  return true;
}

bool QorLayoutAreaCmd::GetRectPosition()
{
  QorMathPoint point;
  _rectPosition->GetPointValue(point);
  _rubberRectangle->SetDimensions(_panel->GetXLength() * 1000.0, _panel->GetYLength() * 1000.0);
  _rubberRectangle->SetOrigin(point);
  QorMathPoint centre = point;
  QorListValQorMathPoint vertices;
  _rubberRectangle->GetVertices(vertices);
  if (vertices.Size() == 4)
    centre = QorMathPoint((vertices[1].GetX() + vertices[3].GetX()) / 2, (vertices[1].GetY() + vertices[3].GetY()) / 2,
                          (vertices[1].GetZ() + vertices[3].GetZ()) / 2);
  UpdateEnvFromPanel();
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  const double x = QorArrData::GetRectContourXLength(), y = QorArrData::GetRectContourYLength();
  if (x > 0.01 && y > 0.01) {
    CreateRectangleArea(centre, QorArrData::GetLastAreaAxisPosition() == 1 ? QorArrAreaCreation::CurrentTranslation() : point, x, y);
  } else {
    QorLayoutAreaTrace(3).TraPrint(3, "QorLayoutAreaCmd::GetRectPosition - ERROR - zero size.");
    QorArrErrorHandler::DisplayErrMsg(1, "ZeroLengthError", Catalogue);
  }
  _rectPosition->InitializeAcquisition();
  _rubberRectangle->Empty();
  End();
  return true;
}

bool QorLayoutAreaCmd::GetBoundarySelect()
{
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  if (!axis) return false;
  const QorMathPlane plane = QorArrUIServices::GetCurrentProductMathPlane();
  QorBaseUnknown* picked = _selectBoundary->GetElementValue();
  if (QorIArrLoopStartSymbol_var(picked)) {
    _doubleClickEnd->Accept();
    _selectBoundary->InitializeAcquisition();
    return true;
  }
  QorIRouLineConnector_var connector(picked);
  if (!connector) {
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
    _selectPath->AddPoint(line.GetOrigin());
    _selectPath->AddPoint(line.GetOrigin());
    accepted = true;
  } else {
    QorMathLine last;
    _selected[_selected.Size()]->GetLine(axis, last);
    QorMathLine2D newLine, lastLine;
    double t1 = 0, t2 = 0;
    if (SUCCEEDED(ProjectLineToPlane2D(line, plane, newLine)) && SUCCEEDED(ProjectLineToPlane2D(last, plane, lastLine)) &&
        QorMathLine2D::Intersect(newLine, lastLine, t1, t2) == 1) {
      const QorMathPoint2D x = newLine.EvalPoint(t1);
      const QorMathPoint crossing = plane.EvalPoint(x.GetX(), x.GetY());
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

bool QorLayoutAreaCmd::IsSelectedLoopValid()
{
  while (_selected.Size() >= 3 && _selected[_selected.Size()]->GetImpl() == _selected[1]->GetImpl())
    _selected.RemovePosition(_selected.Size());
  unsigned char valid = 0;
  QorArrBdryLoopAnalyzer().ValidateLoop(_selected, valid);
  return valid != 0;
}

bool QorLayoutAreaCmd::CreateAreaFromSelects()
{
  if (!IsSelectedLoopValid()) return false;
  UpdateEnvFromPanel();
  if (!QorArrUIServices::GetCurrentProduct() || !QorArrUIServices::GetCurrentAxis()) return false;
  CreateLoopArea(_selected);
  _selectBoundary->InitializeAcquisition();
  _selectEnd->InitializeAcquisition();
  _doubleClickEnd->InitializeAcquisition();
  ResetSelection();
  End();
  return true;
}

QOR_IMPLEMENT_CLASS(QorLayoutAreaCmd, QorStateCommand, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorLayoutAreaCmd)
