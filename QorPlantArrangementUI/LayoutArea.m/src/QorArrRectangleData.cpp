// The working data of an edited rectangle and the rectangle panel.
#include "QorArrRectangleData.h"
#include "QorArrAxisFrame.h"
#include "Kernbase/QorError.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorIRouContour.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorLayoutAreaTrace.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"

#include <algorithm>
#include <cmath>
#include <vector>


namespace {
// The panels that were built for a rectangle, so that Find can reach them from the model object.
// The pointers are not owned: the constructor adds a panel and the destructor takes it out.
std::vector<QorArrRectanglePanel*>& LivePanels()
{
  static std::vector<QorArrRectanglePanel*> panels;
  return panels;
}
}  // namespace

void QorArrUpdateRectangle(const QorIRouRectangle_var& iRectangle, int iRedisplay)
{
  if (!iRectangle) return;
  QorArrUIServices::UpdateObject(iRectangle, iRedisplay);
  QorListValQorIRouPrism_var prisms;
  QorIRouContour_var contour(static_cast<QorBaseUnknown*>(iRectangle));
  // The rectangle itself is already updated here. Without a contour interface, or when the prisms
  // can't be read, only they are left out.
  if (!contour || FAILED(contour->GetPrisms(prisms))) return;
  for (int i = 1; i <= prisms.Size(); ++i) QorArrUIServices::UpdateObject(prisms[i], iRedisplay);
}

QorArrRectangleData::QorArrRectangleData() = default;
QorArrRectangleData::~QorArrRectangleData() = default;

// A product that is no rectangle becomes a null handle, which the overload below refuses.
void QorArrRectangleData::InitData(QorBaseUnknown* iProduct) { InitData(QorIRouRectangle_var(iProduct)); }

void QorArrRectangleData::InitData(const QorIRouRectangle_var& iRectangle)
{
  if (!iRectangle) {
    QorAssertFailed("_hRect != ((QorBaseUnknown*)0)", __FILE__, __LINE__);
    return;
  }
  _rectangle = iRectangle;
  // The base class goes first because its extents are replaced below. In its own frame the
  // rectangle starts at the origin and is flat: dimensions 3000 by 2000 give x from 0 to 3000, y
  // from 0 to 2000 and z 0.
  QorArrBoundingBoxData::InitData(iRectangle);
  double x = 0, y = 0;
  _rectangle->GetDimensions(x, y);
  _xmin = _ymin = _zmin = _zmax = 0;
  _xmax = x;
  _ymax = y;
}

QorMathVector QorArrRectangleData::GetOrigin() { return _position.GetVector(); }

void QorArrRectangleData::SetDimension(int iSide, double iValue)
{
  if (iSide < 0 || iSide >= 4) {
    QorAssertFailed("iEdgeNumber >= 0 && iEdgeNumber < 4", __FILE__, __LINE__);
    return;
  }
  QorArrBoundingBoxData::SetDimension(iSide, iValue);
  // Moving these two sides leaves the origin corner where it is, so neither the frame nor the
  // minimums need correcting. Only sides 0 and 3 go on.
  if (iSide == 1 || iSide == 2) return;
  // A side through the frame's origin moved: the frame follows its first corner.
  QorMathPoint corners[8];
  // Read while the extents still hold the moved side; after the minimums are set back to 0 the new
  // corner could no longer be found.
  GetCornerPoints(corners);
  // Starts from a copy so that the rotation is kept and only the translation changes.
  QorMathTransformation moved = _position;
  moved.SetVector(QorMathVector(corners[0].GetX(), corners[0].GetY(), corners[0].GetZ()));
  SetPosition(moved);
  if (iSide == 0) {
    // The maximum must be corrected before the minimum is cleared. With y from 500 to 2000 the
    // frame has moved to the corner, and y becomes 0 to 1500, the same side in the new frame.
    _ymax -= _ymin;
    _ymin = 0;
  } else {
    _xmax -= _xmin;
    _xmin = 0;
  }
}

void QorArrRectangleData::SetPosition(const QorMathTransformation& iPosition) { _position = iPosition; }

void QorArrRectangleData::SendDataToModel(int iUpdate)
{
  if (!_rectangle) return;
  // A side dragged onto or past the opposite one leaves no rectangle: refused, the data back to the model.
  if (!(_xmax - _xmin > 0.01) || !(_ymax - _ymin > 0.01)) {
    QorArrErrorHandler::DisplayErrMsg(1, "ZeroLengthError", "QorPlantArrangementUI");
    InitData(_rectangle);
    RefreshPanel();
    return;
  }
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(_rectangle));
  if (product) product->SetPosition(_axis, _position);
  // The maximums serve as the lengths, which is right only while both minimums are 0. InitData and
  // SetDimension keep them so.
  _rectangle->SetDimensions(_xmax, _ymax);
  // Accepted lengths are also stored in QorArrData; a refused rectangle returned earlier and
  // leaves the stored ones alone.
  QorArrData::SetRectContourXLength(_xmax);
  QorArrData::SetRectContourYLength(_ymax);
  QorArrData::Commit();
  // With 0 the model has been written, but the update, the reread and the panel refresh are left
  // to the caller.
  if (!iUpdate) return;
  QorArrUpdateRectangle(_rectangle, 1);
  // Reread after the update, so that the working data and the panel both show what the model now
  // holds.
  InitData(_rectangle);
  if (QorArrRectanglePanel* panel = _panel ? _panel : QorArrRectanglePanel::Find(_rectangle)) panel->SetValues();
}

// A dialog of another type gives null, and the panel is then looked up by rectangle instead.
void QorArrRectangleData::RegisterPanel(QorDialog* iPanel) { _panel = dynamic_cast<QorArrRectanglePanel*>(iPanel); }

void QorArrRectangleData::RefreshPanel()
{
  // Passes the working data, so the panel can show a change that is not yet in the model.
  // SetValues without an argument reads the model.
  if (QorArrRectanglePanel* panel = _panel ? _panel : QorArrRectanglePanel::Find(_rectangle)) panel->SetValues(this);
}

// The outline: the four sides of the flat box (its edges 4 to 7) in the axis's frame.
QorRep* QorArrRectangleData::BuildRep()
{
  auto* bag = new Qor3DBagRep();
  QorMathTransformation axis;
  if (_axis) _axis->GetAbsPosition(axis);
  bag->SetMatrix(QorArrUIServices::ConvertTransfTo4x4(axis));
  try {
    for (int edge = 4; edge <= 7; ++edge) {
      QorMathPoint a, b;
      GetEdgePoints(edge, a, b);
      const float p[3] = {float(a.GetX()), float(a.GetY()), float(a.GetZ())};
      const float q[3] = {float(b.GetX()), float(b.GetY()), float(b.GetZ())};
      QorGraphicAttributeSet attributes;
      attributes.SetColor(245);
      attributes.SetThickness(2);
      attributes.SetInheritanceMode(1);
      bag->AddChild(new Qor3DLineRep(p, q, attributes, nullptr));
    }
  } catch (QorError* e) {
    // The error is traced and released, and the bag is still returned with the sides added before
    // it.
    QorLayoutAreaTrace(1).TraPrint(1, "   ERROR IN: QorArrRectangleData::BuildRep");
    e->Flush();
  }
  return bag;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrRectangleData, QorArrBoundingBoxData, QorKindClass, "QorNull", "LayoutArea")
QOR_TIE(QorI3DGeoVisu, QorArrRectangleData)

// ---------------------------------------------------------------------------------------------------

QorArrRectanglePanel::QorArrRectanglePanel(QorDialog* iParent, const QorString& iName, const QorIRouRectangle_var& iRectangle)
    : QorDlgDialog(iParent, iName, 0x1042c00), _rectangle(iRectangle)
{
  // Makes the panel reachable through Find.
  LivePanels().push_back(this);
  _length = QorParmDictionary::FindMagnitude("LENGTH");
  _angle = QorParmDictionary::FindMagnitude("ANGLE");
}

// A panel made this way has no rectangle and is not registered: Find never returns it, and
// SetValues without an argument does nothing.
QorArrRectanglePanel::QorArrRectanglePanel(QorDialog* iParent, const QorString& iName) : QorDlgDialog(iParent, iName, 0x44000)
{
  _length = QorParmDictionary::FindMagnitude("LENGTH");
  _angle = QorParmDictionary::FindMagnitude("ANGLE");
}
QorArrRectanglePanel::~QorArrRectanglePanel()
{
  auto& live = LivePanels();
  // Keeps Find from returning a destroyed panel. For a panel that was never registered nothing is
  // removed.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

QorArrRectanglePanel* QorArrRectanglePanel::Find(const QorIRouRectangle_var& iRectangle)
{
  for (QorArrRectanglePanel* p : LivePanels())
    if (iRectangle && p->_rectangle && p->_rectangle->GetImpl() == iRectangle->GetImpl()) return p;
  return nullptr;
}

QorString QorArrRectanglePanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorArrRectanglePanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

void QorArrRectanglePanel::Build()
{
  SetDefaultOrientation(0);
  SetDefaultButton(0);
  QorUnicodeString title;
  if (GetResourceValueFromKey("TitleForEdit", title)) SetTitle(title);
  auto* nameFrame = new QorDlgFrame(this, "NameFrame", 0x80001);
  (new QorDlgLabel(nameFrame, "Name"))->SetGridConstraints(0, 0, 1, 1, 0x1e);
  _name = new QorDlgEditor(nameFrame, "NameValue");
  _name->SetVisibleTextWidth(16);
  _name->SetGridConstraints(0, 1, 1, 1, 0x1e);
  auto* posFrame = new QorDlgFrame(this, "PosFrame", 1);
  const char* labels[4] = {"X", "Y", "Z", "Rotation"};
  const char* editors[4] = {"XValue", "YValue", "ZValue", "RotationValue"};
  for (int i = 0; i < 4; ++i) {
    (new QorDlgLabel(posFrame, labels[i]))->SetGridConstraints(i, 0, 1, 1, 0x1e);
    // Rows 0 to 2 are lengths and row 3 is the angle. Both magnitudes come from the constructor,
    // so they are there before Build runs.
    auto* editor = new QorRweUnitFrame(posFrame, editors[i], i < 3 ? _length : _angle, 0.);
    editor->SetGridConstraints(i, 1, 1, 1, 0x1e);
    if (i < 3) _position[i] = editor;
    else _rotation = editor;
  }
  auto* sizeFrame = new QorDlgFrame(this, "SizeFrame", 1);
  (new QorDlgLabel(sizeFrame, "XLength"))->SetGridConstraints(0, 0, 1, 1, 0x1e);
  _xLength = new QorRweUnitFrame(sizeFrame, "XLengthEditor", _length, 0.);
  _xLength->SetGridConstraints(0, 1, 1, 1, 0x1e);
  (new QorDlgLabel(sizeFrame, "YLength"))->SetGridConstraints(1, 0, 1, 1, 0x1e);
  _yLength = new QorRweUnitFrame(sizeFrame, "YLengthEditor", _length, 0.);
  _yLength->SetGridConstraints(1, 1, 1, 1, 0x1e);
}

void QorArrRectanglePanel::SetValues()
{
  // _name is null until Build has run, so a call before that changes nothing.
  if (!_rectangle || !_name) return;
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(_rectangle));
  if (alias) _name->SetText(alias->GetAlias());
  QorIMovable_var movable(static_cast<QorBaseUnknown*>(_rectangle));
  QorMathTransformation t;
  int context = 0;
  // The position is taken in the current axis. If it can't be read, the four position fields keep
  // their values and the lengths below are still refreshed.
  if (movable && SUCCEEDED(movable->GetPosition(t, QorArrUIServices::GetCurrentAxis(), context, 1))) {
    const QorMathVector v = t.GetVector();
    // Model lengths are in millimetres and the fields take metres: 1500 becomes 1.5.
    _position[0]->SetValue(v.GetX() * 0.001);
    _position[1]->SetValue(v.GetY() * 0.001);
    _position[2]->SetValue(v.GetZ() * 0.001);
    // The turn comes in degrees and the field takes radians, so 90 becomes about 1.571.
    _rotation->SetValue(QorArrTurnAboutZ(t) * QorDegreeToRadian);
  }
  double x = 0, y = 0;
  _rectangle->GetDimensions(x, y);
  _xLength->SetValue(x * 0.001);
  _yLength->SetValue(y * 0.001);
}

void QorArrRectanglePanel::SetValues(QorArrRectangleData* iData)
{
  if (!iData || !_xLength) return;
  const QorMathVector o = iData->GetOrigin();
  _position[0]->SetValue(o.GetX() * 0.001);
  _position[1]->SetValue(o.GetY() * 0.001);
  _position[2]->SetValue(o.GetZ() * 0.001);
  _rotation->SetValue(QorArrTurnAboutZ(iData->GetPosition()) * QorDegreeToRadian);
  double e[6];
  iData->GetDimension(e);
  // Differences, not the maximums, so the lengths hold even when a minimum is not 0: x from 500 to
  // 3000 shows 2.5.
  _xLength->SetValue((e[1] - e[0]) * 0.001);
  _yLength->SetValue((e[3] - e[2]) * 0.001);
}

QorUnicodeString QorArrRectanglePanel::GetName() const { return _name ? _name->GetText() : QorUnicodeString(); }
// Like the other getters here, it answers 0 before Build has made the fields. Values come back in
// the units SetValues writes, metres and radians, not in the model's millimetres.
double QorArrRectanglePanel::GetX() const { return _position[0] ? _position[0]->GetValue() : 0.0; }
double QorArrRectanglePanel::GetY() const { return _position[1] ? _position[1]->GetValue() : 0.0; }
double QorArrRectanglePanel::GetZ() const { return _position[2] ? _position[2]->GetValue() : 0.0; }
double QorArrRectanglePanel::GetRotation() const { return _rotation ? _rotation->GetValue() : 0.0; }
double QorArrRectanglePanel::GetXLength() const { return _xLength ? _xLength->GetValue() : 0.0; }
double QorArrRectanglePanel::GetYLength() const { return _yLength ? _yLength->GetValue() : 0.0; }
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrRectanglePanel, QorDlgDialog, QorKindClass, "QorNull", "LayoutArea")
