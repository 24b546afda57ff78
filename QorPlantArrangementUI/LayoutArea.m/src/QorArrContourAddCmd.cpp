// The contour add command of the area edit.
#include "QorArrContourAddCmd.h"
#include "QorArrAxisFrame.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorLayoutAreaCreation.h"
#include "QorLayoutAreaTrace.h"

#include <cmath>

namespace {
// Adds a contour to an area under edit, on top of the creation modes of the base class. The base
// collects the picks and calls CreateFromLoop or CreateRectangle; both make the contour under the
// product from GetContourProduct and hand it to FinishContour, which names it, announces it, keeps
// it in _added and stores the settings. The panel's cancel and close lead out of the graph with
// _added empty. One instance serves several runs, so ResetValue has to come before a new one.
const char* const Catalogue = "QorPlantArrangementUI";
}

QorArrContourAddCmd::QorArrContourAddCmd() : QorArrCreationModeCmd("QorArrContourAddCmd", 0, QorCommandModeExclusive) {}

QorArrContourAddCmd::QorArrContourAddCmd(const QorILayoutArea_var& iArea, QorArrContourAddPanel* iPanel)
    : QorArrCreationModeCmd("QorArrContourAddCmd", 0x10000, QorCommandModeUndefined), _area(iArea), _panel(iPanel)
{
  _errorCommand = new QorArrErrCommand(this);
  SetErrorCommand(_errorCommand);
  if (_panel) {
    _panel->AddRef();
    _panel->SetFather(this);
    _panel->SetVisibility(QorDlgHidden);
    _panel->SetBehavior(0x10002);
  }
}

QorArrContourAddCmd::~QorArrContourAddCmd()
{
  if (_errorCommand) _errorCommand->RequestDelayedDestruction();
  // Both agents stay null until BuildGraph has run with a panel.
  for (QorCommand* a : {(QorCommand*)_panelCancel, (QorCommand*)_panelClose})
    if (a) a->Release();
  if (_panel) _panel->Release();
}

QorString QorArrContourAddCmd::GetResourceFilename(int iIndex)
{
  // Index 0 or below names this command's own resource file; higher ones go to the parent shifted
  // by one, so 1 asks it for its 0.
  return iIndex <= 0 ? QorString("QorArrContourAddCmd") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

int QorArrContourAddCmd::Activate(QorCommand*, QorNotification*)
{
  if (_panel) _panel->SetVisibility(QorDlgShown);
  // The switch state's mode transitions test only the mode, so accepting this agent is what sets
  // them off; it is null until the graph is built.
  if (_modeChange) _modeChange->Accept();
  return 0;
}

int QorArrContourAddCmd::Desactivate(QorCommand*, QorNotification*)
{
  if (_panel) _panel->SetVisibility(QorDlgHidden);
  return 0;
}

int QorArrContourAddCmd::Cancel(QorCommand*, QorNotification*)
{
  if (_panel) _panel->SetVisibility(QorDlgHidden);
  HideDisplays();
  return 0;
}

void QorArrContourAddCmd::ResetValue()
{
  // Without this, a run that makes nothing would still report the contour of the run before.
  _added = QorIRouContour_var();
  CleanUpCreationMode();
}

void QorArrContourAddCmd::BuildGraph()
{
  // The base graph comes first because the loop below needs its states.
  BuildModeGraph();
  if (!_panel) return;
  _panelCancel = new QorDialogAgent("PanelCancel", 0, QorCommandModeUndefined);
  _panelCancel->AcceptOnNotify(_panel, _panel->GetDiaCANCELNotification());
  _panelClose = new QorDialogAgent("PanelClose", 0, QorCommandModeUndefined);
  _panelClose->AcceptOnNotify(_panel, _panel->GetWindCloseNotification());
  auto cancel = Action([this] {
    _added = QorIRouContour_var();
    CleanUpCreationMode();
    return true;
  });
  for (QorDialogState* s : {_switchMode, _modeStates[0], _modeStates[1], _modeStates[2], _modeStates[3], _modeStates[4]}) {
    s->AddDialogAgent(_panelCancel);
    s->AddDialogAgent(_panelClose);
    AddTransition(s, nullptr, OrCondition(IsOutputSetCondition(_panelCancel), IsOutputSetCondition(_panelClose)), cancel);
  }
}

// The current product serves only when there is no area or the area has no contours. If the first
// contour has no father product the result is empty, and the Create methods then return false.
QorIProduct_var QorArrContourAddCmd::GetContourProduct() const
{
  QorIProduct_var holder = QorArrUIServices::GetCurrentProduct();
  if (!_area) return holder;
  QorListValQorIRouContour_var contours;
  _area->GetPositiveContours(contours);
  if (contours.Size() == 0) return holder;
  QorIProduct_var first(static_cast<QorBaseUnknown*>(contours[1]));
  QorIProduct_var father(first ? first->GetFatherProduct() : nullptr, QorAdopt);
  return father;
}

QorMathPlane QorArrContourAddCmd::CreationPlane() { return QorArrUIServices::GetProductMathPlane(GetContourProduct()); }

void QorArrContourAddCmd::FinishContour(const QorIRouContour_var& iContour, const char* iClassName, const QorIProduct_var& iHolder)
{
  const QorUnicodeString type = QorArrAreaCreation::GetNomenclatureType(iClassName);
  if (!type.IsEmpty()) QorIArrProduct_var(static_cast<QorBaseUnknown*>(iContour))->SetType(type);
  QorArrUIServices::SetAutoUserName(QorIProduct_var(static_cast<QorBaseUnknown*>(iContour)));
  QorArrUIServices::CreateEventW(iContour, iHolder);
  _added = iContour;
  QorArrData::SetLastAreaCreationMode(_mode);
  // Only mode 1 takes its lengths from the panel, so a rectangle drawn by corners leaves the
  // stored ones alone; 2.5 in the panel is stored as 2500.
  if (_mode == 1) {
    QorArrData::SetRectContourXLength(_panel->GetXLength() * 1000.0);
    QorArrData::SetRectContourYLength(_panel->GetYLength() * 1000.0);
  }
  QorArrData::Commit();
}

// False means that the holder or the axis is missing. A loop that fails is reported to the user
// and still gives true, so the base re-arms its agents and finishes, with _added left as it was.
bool QorArrContourAddCmd::CreateFromLoop(const QorListValQorIRouLineConnector_var& iConnectors)
{
  QorIProduct_var holder = GetContourProduct();
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(holder));
  if (!product || !axis) return false;
  QorIRouLinesLoop_var loop;
  HRESULT rc = product->AddLinesLoop(axis, "RoutableLinesLoop", QorArrAxisFrame(axis).Plane(CreationPlane()), iConnectors, loop);
  QorMathPoint centre;
  double size = 0;
  // The call can succeed on lines that enclose nothing, so the size decides as well; NaN and
  // infinity are refused too.
  if (FAILED(rc) || !loop || FAILED(loop->GetCenterAndSize(axis, centre, size)) || !(size > 0) || !std::isfinite(size)) {
    // A loop that does not close is no contour: it does not stay.
    QorIProduct_var made(static_cast<QorBaseUnknown*>(loop));
    if (made) holder->RemoveProduct(made);
    QorLayoutAreaTrace(3).TraPrint(3, "QorArrContourAddCmd::CreateFromLoop - ERROR - cannot create contour.");
    QorArrErrorHandler::DisplayErrMsg(1, "ContourCreationError", Catalogue);
    return true;
  }
  FinishContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(loop)), "RoutableLinesLoop", holder);
  return true;
}

bool QorArrContourAddCmd::CreateRectangle(const QorMathPoint& iCentre, const QorMathPoint&, double iX, double iY)
{
  QorIProduct_var holder = GetContourProduct();
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(holder));
  if (!product || !axis) return false;
  const QorMathPoint centre = QorArrAxisFrame(axis).Point(iCentre);
  // The rectangle is placed by its low corner, not its centre: centre (1000, 500) with sides 400
  // and 200 gives (800, 400).
  const QorMathTransformation at(QorMathVector(centre.GetX() - iX / 2, centre.GetY() - iY / 2, centre.GetZ()));
  QorIRouRectangle_var rectangle;
  HRESULT rc = product->AddRectangle(axis, "RoutableRectangle", at, iX, iY, rectangle);
  if (FAILED(rc) || !rectangle) {
    QorLayoutAreaTrace(3).TraPrint(3, "QorArrContourAddCmd::CreateRectangle - ERROR - cannot create rectangle.");
    QorArrErrorHandler::DisplayErrMsg(1, "RectangleCreationError", Catalogue);
    return true;
  }
  FinishContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle)), "RoutableRectangle", holder);
  return true;
}

QOR_IMPLEMENT_CLASS(QorArrContourAddCmd, QorArrCreationModeCmd, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrContourAddCmd)
