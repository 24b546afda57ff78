// The contour-add panel and the area panel.
#include "QorLayoutAreaPanels.h"
#include "QorArrAxisFrame.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrUIServices.h"
#include "Plantutil/QorArrWidgets.h"
#include "QorIRouProduct.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

#include <cmath>

namespace {
// Builds and fills two dialogs: one that picks a contour creation mode with rectangle lengths, and
// one for a layout area that derives from it. Whether an area was given to the constructor decides
// which widgets the second one creates and where its values come from: stored settings without an
// area, the area itself with one. Build has to run before SetValues, which writes into the
// widgets. Callbacks keep radio buttons exclusive and the rectangle lengths visible only when they
// apply. Nothing is written back here; the getters expose the editor values to the caller.
const char* const ModeNames[4] = {"RectByPosition", "RectByCorners", "BndByInside", "BndBySelect"};
// The On helper in the header compares with the literal 0x40000, so StateOn has to keep that value
// or the Is...On getters stop agreeing with the states set here.
constexpr int StateOn = 0x40000, StateOff = 0x80000;
}  // namespace

QorArrContourAddPanel::QorArrContourAddPanel(QorDialog* iParent, QorCommand* iCommand, const QorString& iName, int iStyle)
    : QorDlgDialog(iParent, iName, iStyle)
{
  // A null command is accepted; the dialog then gets no father command.
  if (iCommand) SetFather(iCommand);
  _length = QorParmDictionary::FindMagnitude("LENGTH");
  _angle = QorParmDictionary::FindMagnitude("ANGLE");
}
QorArrContourAddPanel::~QorArrContourAddPanel() = default;

// Index 0 gives this class's own resource name and higher indices move down to the base class, so
// index 1 here is index 0 of QorDlgDialog.
QorString QorArrContourAddPanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorArrContourAddPanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

void QorArrContourAddPanel::BuildModeFrame()
{
  _modeFrame = new QorDlgFrame(this, "ModeFrame", 0x80001);
  _modeLabel = new QorDlgLabel(_modeFrame, "CreateMode");
  _modeLabel->SetGridConstraints(0, 0, 1, 1, 126);
  for (int i = 0; i < 4; ++i) {
    _modes[i] = new QorDlgRadioButton(_modeFrame, ModeNames[i]);
    _modes[i]->SetGridConstraints(0, i + 1, 1, 1, 126);
    AddAnalyseNotificationCB(_modes[i], _modes[i]->GetRadBModifyNotification(), &QorArrContourAddPanel::ChangeType, nullptr);
  }
  // Comes after the loop because all four buttons must exist for one to be on and the rest off.
  // The length editors may not exist yet if this triggers ChangeType, which is why RefreshMode
  // tests each widget for null.
  SetModeOn(1, 1);
}

// iMode counts from 1 and must lie in 1..4, since it indexes _modes unchecked; callers test it
// first. The other buttons go off before the chosen one goes on, so a callback raised by the last
// SetState finds a single button on.
void QorArrContourAddPanel::SetModeOn(int iMode, int iNotify)
{
  for (int i = 0; i < 4; ++i)
    if (_modes[i] && i != iMode - 1) _modes[i]->SetState(StateOff, 0);
  if (_modes[iMode - 1]) _modes[iMode - 1]->SetState(StateOn, iNotify);
}

bool QorArrContourAddPanel::TakeModeButton(QorCommand* iSender)
{
  // Only a sender that is now on changes the others; one that was switched off falls through to
  // RefreshMode. With mode 3 on, switching on button 1 clears 2, 3 and 4, _mode becomes 1 and the
  // result is true. Passing 0 for iNotify keeps this from calling back into ChangeType.
  for (int i = 0; i < 4; ++i)
    if (_modes[i] && _modes[i] == iSender && _modes[i]->GetState() == StateOn) SetModeOn(i + 1, 0);
  return RefreshMode();
}

// Takes two rows of the frame, iFirstRow for X and iFirstRow + 1 for Y, so whatever follows has to
// start at iFirstRow + 2.
void QorArrContourAddPanel::BuildLengths(QorDlgFrame* iFrame, int iFirstRow)
{
  _xLabel = new QorDlgLabel(iFrame, "XLength");
  _xLabel->SetGridConstraints(iFirstRow, 0, 1, 1, 122);
  _xEditor = new QorRweUnitFrame(iFrame, "XLengthEditor", _length, 0.);
  _xEditor->SetGridConstraints(iFirstRow, 1, 1, 1, 126);
  _yLabel = new QorDlgLabel(iFrame, "YLength");
  _yLabel->SetGridConstraints(iFirstRow + 1, 0, 1, 1, 122);
  _yEditor = new QorRweUnitFrame(iFrame, "YLengthEditor", _length, 0.);
  _yEditor->SetGridConstraints(iFirstRow + 1, 1, 1, 1, 126);
}

void QorArrContourAddPanel::Build()
{
  SetDefaultOrientation(0);
  SetDefaultButton(0);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorArrContourAddPanel::CloseWindow, nullptr);
  BuildModeFrame();
  _sizeFrame = new QorDlgFrame(this, "SizeFrame", 0x80001);
  BuildLengths(_sizeFrame, 0);
}

void QorArrContourAddPanel::SetValues()
{
  _mode = QorArrData::GetLastAreaCreationMode();
  // An out-of-range stored mode leaves the buttons alone. A stored 0, for instance, keeps button 1
  // on from BuildModeFrame, and RefreshMode below brings _mode back to 1.
  if (_mode >= 1 && _mode <= 4 && _modes[_mode - 1]) SetModeOn(_mode, 1);
  // Settings are in millimetres and the editor in metres: 5000 becomes 5.
  if (_xEditor) _xEditor->SetValue(QorArrData::GetRectContourXLength() * 0.001);
  if (_yEditor) _yEditor->SetValue(QorArrData::GetRectContourYLength() * 0.001);
  RefreshMode();
}

bool QorArrContourAddPanel::RefreshMode()
{
  int old = _mode;
  // The first button that is on wins. If none is on, or none was built as in the edit panel, _mode
  // keeps its previous value.
  for (int i = 0; i < 4; ++i)
    if (_modes[i] && _modes[i]->GetState() == StateOn) {
      _mode = i + 1;
      break;
    }
  const int visibility = _mode == 1 ? QorDlgShown : QorDlgHidden;
  for (QorDialog* d : {(QorDialog*)_xLabel, (QorDialog*)_xEditor, (QorDialog*)_yLabel, (QorDialog*)_yEditor})
    if (d) d->SetVisibility(visibility);
  return old != _mode;
}

void QorArrContourAddPanel::ChangeType(QorCommand* iSender, QorNotification*, void*) { TakeModeButton(iSender); }

// Closing hides the dialog without destroying it, so its widgets and their values remain.
void QorArrContourAddPanel::CloseWindow(QorCommand*, QorNotification*, void*) { SetVisibility(QorDlgHidden); }

// The edit panel has no X or Y editor, so both length getters return 0 there.
double QorArrContourAddPanel::GetXLength() const { return _xEditor ? _xEditor->GetValue() : 0.0; }
double QorArrContourAddPanel::GetYLength() const { return _yEditor ? _yEditor->GetValue() : 0.0; }
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrContourAddPanel, QorDlgDialog, QorKindClass, "QorNull", "LayoutArea")

// ---------------------------------------------------------------------------------------------------

QorLayoutAreaPanel::QorLayoutAreaPanel(QorDialog* iParent, QorCommand* iCommand, const QorString&)
    : QorArrContourAddPanel(iParent, iCommand, "QorLayoutAreaPanel", 0x1044000)
{
}

// A set _area is what selects edit mode in Build, SetValues and HasApply; the name argument is
// ignored in both constructors, as the dialog name is fixed.
QorLayoutAreaPanel::QorLayoutAreaPanel(QorDialog* iParent, QorCommand* iCommand, const QorString&, const QorILayoutArea_var& iArea)
    : QorArrContourAddPanel(iParent, iCommand, "QorLayoutAreaPanel", 0x1042C00), _area(iArea)
{
}
QorLayoutAreaPanel::~QorLayoutAreaPanel() = default;

// Index 1 goes straight to QorDlgDialog, so the resource name of the contour-add panel is not in
// this chain.
QorString QorLayoutAreaPanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorLayoutAreaPanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

// Replaces the base Build without calling it, so the orientation, default button and close
// callback are set again here. Widgets that belong to the other mode stay null, which the getters
// rely on to return 0, false or an empty text.
void QorLayoutAreaPanel::Build()
{
  const bool create = !_area;
  SetDefaultOrientation(0);
  SetDefaultButton(0);
  QorUnicodeString title;
  if (GetResourceValueFromKey(create ? "TitleForCreate" : "TitleForEdit", title)) SetTitle(title);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorArrContourAddPanel::CloseWindow, nullptr);
  if (create) {
    BuildModeFrame();
  } else {
    auto* nameFrame = new QorDlgFrame(this, "NameFrame", 0x80001);
    (new QorDlgLabel(nameFrame, "Name"))->SetGridConstraints(0, 0, 1, 1, 126);
    _nameEditor = new QorDlgEditor(nameFrame, "NameEditor");
    _nameEditor->SetVisibleTextWidth(16);
    _nameEditor->SetGridConstraints(0, 1, 1, 1, 126);
  }
  QorUnicodeString current;
  // Read only in edit mode, to give the type widget the area's present type; in creation mode the
  // widget receives a null pointer instead.
  if (!create) QorIArrProduct_var(static_cast<QorBaseUnknown*>(_area))->GetType(current);
  _type = new QorArrObjTypeWidget("LayoutArea", create ? nullptr : &current, this, 1);
  if (create) {
    auto* axisFrame = new QorDlgFrame(this, "AxisFrame", 0x80001);
    _axisOption = new QorDlgCheckButton(axisFrame, "AxisOption");
    _axisOption->SetGridConstraints(0, 0, 1, 1, 126);
  } else {
    auto* posFrame = new QorDlgFrame(this, "PosFrame", 1);
    const char* labels[3] = {"X", "Y", "Z"};
    const char* editors[3] = {"XEditor", "YEditor", "ZEditor"};
    for (int i = 0; i < 3; ++i) {
      (new QorDlgLabel(posFrame, labels[i]))->SetGridConstraints(i, 0, 1, 1, 122);
      _position[i] = new QorRweUnitFrame(posFrame, editors[i], _length, 0.);
      _position[i]->SetGridConstraints(i, 1, 1, 1, 126);
    }
    (new QorDlgLabel(posFrame, "Rotation"))->SetGridConstraints(3, 0, 1, 1, 122);
    _rotation = new QorRweUnitFrame(posFrame, "RotationEditor", _angle, 0.);
    _rotation->SetGridConstraints(3, 1, 1, 1, 126);
  }
  _sizeFrame = new QorDlgFrame(this, "SizeFrame", 0x80001);
  // Height goes below the X and Y lengths in creation mode, on row 2, and on row 0 in edit mode,
  // where those lengths are not built.
  int row = 0;
  if (create) {
    BuildLengths(_sizeFrame, 0);
    row = 2;
  }
  (new QorDlgLabel(_sizeFrame, "Height"))->SetGridConstraints(row, 0, 1, 1, 122);
  _height = new QorRweUnitFrame(_sizeFrame, "HeightEditor", _length, 0.);
  _height->SetGridConstraints(row, 1, 1, 1, 126);
  _solid = new QorDlgRadioButton(_sizeFrame, "SolidVisuMode");
  _solid->SetGridConstraints(0, 2, 1, 3, 16);
  _flat = new QorDlgRadioButton(_sizeFrame, "FlatVisuMode");
  _flat->SetGridConstraints(0, 3, 1, 3, 16);
  // Done before the two callbacks are registered, so ChangeVisuMode does not run for this initial
  // choice.
  SetSolid(true);
  AddAnalyseNotificationCB(_solid, _solid->GetRadBModifyNotification(), &QorLayoutAreaPanel::ChangeVisuMode, nullptr);
  AddAnalyseNotificationCB(_flat, _flat->GetRadBModifyNotification(), &QorLayoutAreaPanel::ChangeVisuMode, nullptr);
  auto* textFrame = new QorDlgFrame(this, "TextVisuFrame", 0x80001);
  (new QorDlgLabel(textFrame, "DisplayText"))->SetGridConstraints(0, 0, 1, 1, 126);
  _nameCheck = new QorDlgCheckButton(textFrame, "ShowAreaName");
  _nameCheck->SetGridConstraints(0, 1, 1, 1, 126);
  _sizeCheck = new QorDlgCheckButton(textFrame, "ShowAreaSize");
  _sizeCheck->SetGridConstraints(0, 2, 1, 1, 126);
  if (!create) {
    auto* contourFrame = new QorDlgFrame(this, "ContourFrame", 0x80001);
    (new QorDlgLabel(contourFrame, "ContourCommands"))->SetGridConstraints(0, 0, 1, 1, 126);
    const char* buttons[3] = {"ContourAdd", "ContourRemove", "ContourShow"};
    // Column 3 is left empty, which sets ContourShow apart from the add and remove buttons.
    const int columns[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
      _contourButtons[i] = new QorDlgPushButton(contourFrame, buttons[i]);
      _contourButtons[i]->SetGridConstraints(0, columns[i], 1, 1, 126);
    }
  }
  if (create) _document = new QorArrNewDocDlgFrame(this);
}

// Needs Build to have run in the same mode, because most editors are used without a null test. The
// creation branch returns early, so the code after it can count on _area and on the edit-mode
// widgets.
void QorLayoutAreaPanel::SetValues()
{
  auto flag = [](QorDlgCheckButton* b, bool iOn) {
    if (b) b->SetState(iOn ? StateOn : StateOff, 0);
  };
  // No area yet: every value comes from the last settings, with lengths converted from millimetres
  // to metres.
  if (!_area) {
    _mode = QorArrData::GetLastAreaCreationMode();
    if (_mode >= 1 && _mode <= 4) SetModeOn(_mode, 1);
    flag(_axisOption, QorArrData::GetLastAreaAxisPosition() == 1);
    _xEditor->SetValue(QorArrData::GetRectContourXLength() * 0.001);
    _yEditor->SetValue(QorArrData::GetRectContourYLength() * 0.001);
    _height->SetValue(QorArrData::GetAreaThickness() * 0.001);
    flag(_nameCheck, QorArrData::GetLastShowAreaName() != 0);
    flag(_sizeCheck, QorArrData::GetLastShowAreaSize() != 0);
    SetSolid(QorArrData::GetLastShowAreaHeight() != 0);
    RefreshMode();
    return;
  }
  QorUnicodeString name;
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(_area))->GetProductInstanceName(name);
  _nameEditor->SetText(name);
  QorIMovable_var movable(static_cast<QorBaseUnknown*>(_area));
  QorMathTransformation t;
  int context = 0;
  // The position is read relative to the current axis, not in absolute coordinates. If the area is
  // not movable or the call fails, the position and rotation editors keep the 0 they were built
  // with.
  if (movable && SUCCEEDED(movable->GetPosition(t, QorArrUIServices::GetCurrentAxis(), context, 1))) {
    const QorMathVector v = t.GetVector();
    _position[0]->SetValue(v.GetX() * 0.001);
    _position[1]->SetValue(v.GetY() * 0.001);
    _position[2]->SetValue(v.GetZ() * 0.001);
    // The turn about Z, signed (the rotation test gives angles without their sense).
    _rotation->SetValue(QorArrTurnAboutZ(t) * QorDegreeToRadian);
  }
  double h = 0;
  _area->GetHeight(h);
  _height->SetValue(h * 0.001);
  unsigned char showName = 0, showSize = 0;
  _area->GetShowName(showName);
  _area->GetShowSize(showSize);
  flag(_nameCheck, showName != 0);
  flag(_sizeCheck, showSize != 0);
  // Flat is the starting value, so the flat button is chosen if GetVisuMode leaves mode untouched.
  QorRouPrismVisuMode mode = QorRouPrismVisuFlat;
  _area->GetVisuMode(mode);
  SetSolid(mode == QorRouPrismVisuSolid);
}

// Uses both buttons without a null test, so it may run only once Build has created them. Passing 0
// to SetState keeps ChangeVisuMode from being re-entered.
void QorLayoutAreaPanel::SetSolid(bool iSolid)
{
  _solid->SetState(iSolid ? StateOn : StateOff, 0);
  _flat->SetState(iSolid ? StateOff : StateOn, 0);
}

// The two display buttons are one choice: the one switched on turns the other off.
void QorLayoutAreaPanel::ChangeVisuMode(QorCommand* iSender, QorNotification*, void*)
{
  // A sender that reports itself off is ignored; only the button that went on decides the pair.
  if (iSender == _solid && _solid->GetState() == StateOn) SetSolid(true);
  if (iSender == _flat && _flat->GetState() == StateOn) SetSolid(false);
}

QorUnicodeString QorLayoutAreaPanel::GetSelectedType() const { return _type ? _type->GetSelectedType() : QorUnicodeString(); }
int QorLayoutAreaPanel::GetNewDocMode() const { return _document ? _document->GetNewDocMode() : 0; }
QorUnicodeString QorLayoutAreaPanel::GetNewDocName() const { return _document ? _document->GetNewDocName() : QorUnicodeString(); }
QorUnicodeString QorLayoutAreaPanel::GetNameText() const { return _nameEditor ? _nameEditor->GetText() : QorUnicodeString(); }
double QorLayoutAreaPanel::GetPosition(int iAxis) const
{
  // The range test comes before the array access, so an axis outside 0..2 gives 0, as does
  // creation mode, where the position editors are null.
  return iAxis >= 0 && iAxis < 3 && _position[iAxis] ? _position[iAxis]->GetValue() : 0.0;
}
double QorLayoutAreaPanel::GetRotation() const { return _rotation ? _rotation->GetValue() : 0.0; }
double QorLayoutAreaPanel::GetHeight() const { return _height ? _height->GetValue() : 0.0; }
QOR_IMPLEMENT_CLASS_NOCREATE(QorLayoutAreaPanel, QorArrContourAddPanel, QorKindClass, "QorNull", "LayoutArea")
