// Editing a rectangle contour: snap handles, the edit command, and the edit, arrangement-edit and select/move
// extensions of "RoutableRectangle".
#include "QorArrRectangleEdit.h"
#include "Kernbase/QorError.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorIRouProduct.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"

// Reports a failed condition but has no return of its own, so callers that cannot go on test the
// same condition again. It expands to a bare if, so an else written straight after it would attach
// to the macro.
#define QOR_ARR_ASSERT(cond, text)                    \
  if (!(cond)) {                                      \
    QorAssertFailed(text, __FILE__, __LINE__);        \
  }

namespace {
QorMathPointf Single(const QorMathPoint& p) { return QorMathPointf(float(p.GetX()), float(p.GetY()), float(p.GetZ())); }
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Snap handles.

QorArrSnapRectCornerHandle::QorArrSnapRectCornerHandle(QorCommand* iFather) : QorArrSnapHandle(iFather)
{
  // A placeholder at the origin. The handle gets its true place once AddElement has bound it to
  // the data and called ModifyRep.
  const float at[3] = {0, 0, 0};
  auto* point = new Qor3DPointRep(at, 26);
  _rep = point;
  SetHandleRep(point, 2, "edgeManipulator");
}
QorArrSnapRectCornerHandle::~QorArrSnapRectCornerHandle() = default;

// Binds the handle to one corner of the shared rectangle data, which it does not own. ModifyRep
// and SetSnapRefPoint come last because both read the corner through _pRect and _pointNumber.
void QorArrSnapRectCornerHandle::AddElement(int iNumber, QorArrRectangleData* iData)
{
  _pointNumber = iNumber;
  QOR_ARR_ASSERT(_pointNumber >= 0 && _pointNumber < 4, "_pointNumber >= 0 && _pointNumber < 4");
  _pRect = iData;
  QOR_ARR_ASSERT(_pRect != 0, "_pRect != 0");
  if (!_pRect || _pointNumber < 0 || _pointNumber > 3) return;
  BindBox(_pRect, 1, _pointNumber);
  SetObject(_pRect->GetRectangle());
  ModifyRep();
  SetSnapRefPoint();
}

// Redraws the point from the data's present corner, so it must be called after each change of the
// data. The array holds eight points because GetCornerPoints works on a box, although only corners
// 0 to 3 are used here.
int QorArrSnapRectCornerHandle::ModifyRep()
{
  QorArrSnapHandle::ModifyRep();
  if (!_pRect) return 0;
  QorMathPoint corners[8];
  _pRect->GetCornerPoints(corners);
  const QorMathPoint corner = corners[_pointNumber];
  static_cast<Qor3DPointRep*>(_rep)->SetPoint(Single(corner));
  if (QorManipulator* m = GetManipulator()) {
    // During a drag the manipulator's own position is left alone, so that redrawing the handle
    // does not interfere with the movement that causes it. The translation plane is renewed in
    // either case.
    if (!m->IsManipulating()) {
      QorMathAxis at;
      at.SetOrigin(corner);
      m->SetPosition(at);
    }
    m->SetTranslationPlane(QorArrUIServices::GetCurrentProductMathPlane());
  }
  if (SnapPointsNeedUpdating()) {
    SetSnapRefPoint();
    return SnapRefPointsRefreshed();
  }
  return 0;
}

// The first call that finds a snap manipulator adds the corner as reference point 0. Later calls
// replace that point, otherwise old corners would pile up as snap points. With no manipulator yet,
// nothing is done and a later call tries again.
void QorArrSnapRectCornerHandle::SetSnapRefPoint()
{
  if (!_pRect) return;
  QorMathPoint corners[8];
  _pRect->GetCornerPoints(corners);
  if (_snapper) {
    _snapper->ReplaceReferencePoint(0, corners[_pointNumber]);
    return;
  }
  auto* m = dynamic_cast<QorArrSnapManipulator*>(GetManipulator());
  if (!m) return;
  _snapper = m->GetSnapper();
  _snapper->AddReferencePoint(corners[_pointNumber]);
}

int QorArrSnapRectCornerHandle::BeginMove(const QorMathTransformation& iMove) { return Move(iMove); }
int QorArrSnapRectCornerHandle::Move(const QorMathTransformation&) { return 0; }

int QorArrSnapRectCornerHandle::EndMove(const QorMathTransformation& iMove)
{
  RequestUpdateForSnapPoints();
  return Move(iMove);
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapRectCornerHandle, QorArrSnapHandle, QorKindClass, "QorNull", "QorPlantArrangementUI")

QorArrSnapRectangleHandle::QorArrSnapRectangleHandle(QorCommand* iFather) : QorArrSnapHandle(iFather)
{
  const float a[3] = {0, 0, 0};
  auto* line = new Qor3DLineRep(a, a);
  _rep = line;
  SetHandleRep(line, 1, "edgeManipulator");
}
QorArrSnapRectangleHandle::~QorArrSnapRectangleHandle() = default;

void QorArrSnapRectangleHandle::AddElement(int iNumber, QorArrRectangleData* iData)
{
  // Callers count sides from 0 while the box counts edges from 1, so side 0 becomes edge 1 and
  // side 3 becomes edge 4. GetEdgePoints and SideOfEdge are given the shifted number.
  _edgeNumber = iNumber + 1;
  QOR_ARR_ASSERT(_edgeNumber >= 1 && _edgeNumber <= 4, "_edgeNumber >= 1 && _edgeNumber <= 4");
  _pRect = iData;
  QOR_ARR_ASSERT(_pRect != 0, "_pRect != 0");
  if (!_pRect || _edgeNumber < 1 || _edgeNumber > 4) return;
  BindBox(_pRect, 0, _edgeNumber);
  SetObject(_pRect->GetRectangle());
  ModifyRep();
  SetSnapRefPoint();
}

// Works like the corner handle's ModifyRep, but draws both ends of the edge and puts the
// manipulator on the first end, not in the middle.
int QorArrSnapRectangleHandle::ModifyRep()
{
  QorArrSnapHandle::ModifyRep();
  if (!_pRect) return 0;
  QorMathPoint a, b;
  _pRect->GetEdgePoints(_edgeNumber, a, b);
  static_cast<Qor3DLineRep*>(_rep)->SetPoints(Single(a), Single(b));
  if (QorManipulator* m = GetManipulator()) {
    if (!m->IsManipulating()) {
      QorMathAxis at;
      at.SetOrigin(a);
      m->SetPosition(at);
    }
    // Dragged across its side (along the side it would move nothing): the side's outward normal.
    m->SetTranslationDirection(_pRect->GetPlane(QorArrBoundingBoxData::SideOfEdge(_edgeNumber)).GetNormal());
  }
  if (SnapPointsNeedUpdating()) {
    SetSnapRefPoint();
    return SnapRefPointsRefreshed();
  }
  return 0;
}

// Keeps two reference points, index 0 for the first end and 1 for the second. They must be added
// in the order in which they are later replaced, or the two ends would change places.
void QorArrSnapRectangleHandle::SetSnapRefPoint()
{
  if (!_pRect) return;
  QorMathPoint a, b;
  _pRect->GetEdgePoints(_edgeNumber, a, b);
  if (_snapper) {
    _snapper->ReplaceReferencePoint(0, a);
    _snapper->ReplaceReferencePoint(1, b);
    return;
  }
  auto* m = dynamic_cast<QorArrSnapManipulator*>(GetManipulator());
  if (!m) return;
  _snapper = m->GetSnapper();
  _snapper->AddReferencePoint(a);
  _snapper->AddReferencePoint(b);
}

int QorArrSnapRectangleHandle::BeginMove(const QorMathTransformation& iMove) { return Move(iMove); }
int QorArrSnapRectangleHandle::Move(const QorMathTransformation&) { return 0; }

int QorArrSnapRectangleHandle::EndMove(const QorMathTransformation& iMove)
{
  RequestUpdateForSnapPoints();
  return Move(iMove);
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapRectangleHandle, QorArrSnapHandle, QorKindClass, "QorNull", "QorPlantArrangementUI")

// ---------------------------------------------------------------------------------------------------
// The edit command.

QorArrRectangleEditCmd::QorArrRectangleEditCmd() : QorArrEditCmd("QorArrRectangleEditCmd", QorCommandModeExclusive) {}

// _object is set before the body runs, so the manipulation starts on a known rectangle. A command
// made by the default constructor has no object: CreatePanel then gives null and Modify answers
// false.
QorArrRectangleEditCmd::QorArrRectangleEditCmd(const QorISpecObject_var& iObject)
    : QorArrEditCmd("QorArrRectangleEditCmd", QorCommandModeExclusive), _object(iObject)
{
  InitElementManipulation(_object);
}

// The command releases the panel it created. _panel is cleared as well, so that the base
// destructor, which runs next, finds no pointer to a dialog already released.
QorArrRectangleEditCmd::~QorArrRectangleEditCmd()
{
  if (_rectPanel) {
    _rectPanel->SetVisibility(QorDlgHidden);
    _rectPanel->Release();
  }
  _panel = nullptr;
}

// Gives null when the object is not a rectangle. The panel is registered with the rectangle's
// arrangement edit because UpdateElement reads the typed values from it; without a registered
// panel that method writes nothing.
QorDialog* QorArrRectangleEditCmd::CreatePanel()
{
  QorIRouRectangle_var rectangle(static_cast<QorBaseUnknown*>(_object));
  if (!rectangle) return nullptr;
  _rectPanel = new QorArrRectanglePanel(QorApplicationFrame::GetFrame()->GetMainWindow(), "QorRouRectangleDlg", rectangle);
  _rectPanel->SetFather(this);
  _edit = QorIArrEdit_var(static_cast<QorBaseUnknown*>(_object));
  QOR_ARR_ASSERT(_edit, "_hEdit != ((QorBaseUnknown*)0)");
  if (_edit) _edit->RegisterPanel(_rectPanel);
  return _rectPanel;
}

void QorArrRectangleEditCmd::BuildPanel()
{
  if (!_rectPanel) return;
  // The controls must exist before SetValues can fill them.
  _rectPanel->Build();
  _rectPanel->SetValues();
}

void QorArrRectangleEditCmd::Clean() {}

bool QorArrRectangleEditCmd::Modify()
{
  if (!_object) return false;
  // A refused value (a length of 0.01 or less) keeps the panel up.
  return UpdateElementManipulation(_object) == 0;
}
QOR_IMPLEMENT_CLASS(QorArrRectangleEditCmd, QorArrEditCmd, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrRectangleEditCmd)

// ---------------------------------------------------------------------------------------------------
// Extensions of the rectangle.

class QorEArrRectangleEdit : public QorExtIEdit {
  QOR_DECLARE_CLASS(QorEArrRectangleEdit)
public:
  // Makes a new edit command for the rectangle this extension sits on, or gives null when the
  // object does not offer the specification interface.
  QorCommand* Activate(QorPathElement*) override
  {
    QorISpecObject_var rectangle(GetImpl());
    return rectangle ? new QorArrRectangleEditCmd(rectangle) : nullptr;
  }
  QorDialog* GetInPanelEditor(QorDialog*) override { return nullptr; }
};
QOR_IMPLEMENT_CLASS(QorEArrRectangleEdit, QorExtIEdit, QorKindDataExtension, "RoutableRectangle", "QorPlantArrangementUI")
QOR_TIE(QorIEdit, QorEArrRectangleEdit)

class QorEArrRectangleArrEdit : public QorBaseUnknown {
  // Keeps the state of one edit between calls. Init loads the data and builds four edge planes on
  // it, RegisterPanel connects the dialog, and End takes the data off the display. Changes reach
  // the rectangle by two ways: UpdateElement writes the panel's values, while Move writes each
  // step of a drag. Both then reload _data from the rectangle, so the display and the planes
  // follow what the model holds.
  QOR_DECLARE_CLASS(QorEArrRectangleArrEdit)
public:
  QorEArrRectangleArrEdit()
  {
    _data = new QorArrRectangleData();
    QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
    // Stays null when there is no current editor, which is why each use of the display set tests
    // it first.
    _displaySet = editor ? editor->GetISO() : nullptr;
  }
  // The planes go before the data because each of them was built on it.
  ~QorEArrRectangleArrEdit() override
  {
    for (QorArrPlaneData*& p : _planes)
      if (p) p->Release();
    if (_data) _data->Release();
  }

  // The data is loaded first because the planes are made from it. The current axis is taken once
  // here, and later positions in this edit are read and written relative to it.
  int Init(QorBaseUnknown* iContext)
  {
    _rectangle = QorIRouRectangle_var(GetImpl());
    QOR_ARR_ASSERT(_rectangle, "_hRect != ((QorBaseUnknown*)0)");
    if (!_rectangle) return 0;
    _data->InitData(_rectangle);
    _axis = QorArrUIServices::GetCurrentAxis();
    for (int i = 0; i < 4; ++i) {
      // A second Init replaces the planes of the first, so the old ones are released here.
      if (_planes[i]) _planes[i]->Release();
      _planes[i] = new QorArrPlaneData(i, _data);
      _planeEdits[i] = QorIArrEdit_var(static_cast<QorBaseUnknown*>(_planes[i]));
      QOR_ARR_ASSERT(_planeEdits[i], "_hPlaneEdit[i] != ((QorBaseUnknown*)0)");
      if (!_planeEdits[i]) continue;
      _planeEdits[i]->Init(iContext);
      _planeEdits[i]->AddElement(iContext, _planes[i]);
    }
    if (_displaySet) _displaySet->AddElement(_data);
    return 0;
  }
  int AddElement(QorBaseUnknown*, QorBaseUnknown*) { return 0; }
  int UpdateElement();
  // Ignores dialogs of another type. The panel reaches only the plane edits that exist at this
  // moment, so Init has to run first for the planes to know it.
  int RegisterPanel(QorDialog* iPanel)
  {
    auto* panel = dynamic_cast<QorArrRectanglePanel*>(iPanel);
    if (!panel) return 0;
    _panel = panel;
    _data->RegisterPanel(panel);
    for (QorIArrEdit_var& e : _planeEdits)
      if (e) e->RegisterPanel(panel);
    return 0;
  }
  // Ends and drops the plane edits, but the plane data stays in _planes until the next Init or the
  // destructor releases it.
  int End()
  {
    for (QorIArrEdit_var& e : _planeEdits) {
      if (e) e->End();
      e = QorIArrEdit_var();
    }
    if (_displaySet) _displaySet->RemoveElement(_data);
    return 0;
  }
  int BeginMove(const QorMathTransformation& iMove)
  {
    QorIMovable_var movable(GetImpl());
    QOR_ARR_ASSERT(movable, "hMovable != ((QorBaseUnknown*)0)");
    int context = 0;
    if (movable) movable->GetPosition(_start, _axis, context, 1);
    return Move(iMove);
  }
  // iMove is the whole movement since BeginMove, not the last step, so it is applied to _start.
  // Moves of 100 and then 250 along X leave the rectangle 250 from its start, not 350. The
  // position is written before InitData so that the panel and the display show the new place.
  int Move(const QorMathTransformation& iMove)
  {
    QorIRouProduct_var product(GetImpl());
    if (product) product->SetPosition(_axis, iMove * _start);
    _data->InitData(_rectangle);
    if (_panel) _panel->SetValues(_data);
    if (_displaySet) _displaySet->UpdateElement(_data);
    return 0;
  }
  int EndMove(const QorMathTransformation& iMove) { return Move(iMove); }

private:
  QorCSO* _displaySet = nullptr;
  QorArrPlaneData* _planes[4] = {nullptr, nullptr, nullptr, nullptr};
  // Not owned; the edit command that created the panel releases it.
  QorArrRectanglePanel* _panel = nullptr;
  QorArrRectangleData* _data = nullptr;
  QorIRouRectangle_var _rectangle;
  QorIArrEdit_var _planeEdits[4];
  QorIMovable_var _axis;
  QorMathTransformation _start;
};

// The panel's values into the rectangle. Lengths of 0.01 or less are refused as the creation commands refuse
// them: nothing is written and the answer is 1.
int QorEArrRectangleArrEdit::UpdateElement()
{
  if (!_panel || !_rectangle) return 0;
  // The panel answers in metres and the model takes millimetres: 4.5 becomes 4500.
  const double x = _panel->GetXLength() * 1000.0, y = _panel->GetYLength() * 1000.0;
  // Written as a negated comparison so that a value that is not a number is refused too. An entry
  // of 0.000005 m gives 0.005 and is refused.
  if (!(x > 0.01) || !(y > 0.01)) {
    QorArrErrorHandler::DisplayErrMsg(1, "ZeroLengthError", "QorPlantArrangementUI");
    return 1;
  }
  QorIRouProduct_var product(GetImpl());
  QOR_ARR_ASSERT(product, "hRectRouProd != ((QorBaseUnknown*)0)");
  if (!product) return 0;
  QorUnicodeString name;
  product->GetProductInstanceName(name);
  const QorUnicodeString text = _panel->GetName();
  // The name is written only when its text differs, so an unchanged name does not touch the
  // product.
  if (name.ToUtf8() != text.ToUtf8()) product->SetProductInstanceName(text);
  _rectangle->SetDimensions(x, y);
  // The accepted lengths also become the last-used rectangle lengths, the same settings that area
  // creation stores.
  QorArrData::SetRectContourXLength(x);
  QorArrData::SetRectContourYLength(y);
  QorArrData::Commit();
  const QorMathLine zAxis(QorMathPoint(0, 0, 0), QorMathDirection(0, 0, 1));
  const QorMathTransformation rotation(zAxis, _panel->GetRotation() * QorRadianToDegree);
  const QorMathTransformation translation(QorMathVector(_panel->GetX() * 1000.0, _panel->GetY() * 1000.0, _panel->GetZ() * 1000.0));
  // The rotation about Z acts first and the translation second, so X, Y and Z stay the rectangle's
  // origin. In the other order, an origin at X = 1000 turned by 90 degrees would land at Y = 1000.
  product->SetPosition(_axis, translation * rotation);
  // Called after both size and position are written, so that the prisms using the rectangle are
  // updated from its final state.
  QorArrUpdateRectangle(_rectangle, 0);
  _data->InitData(_rectangle);
  for (QorIArrEdit_var& e : _planeEdits)
    if (e) e->UpdateElement();
  return 0;
}
QOR_IMPLEMENT_CLASS(QorEArrRectangleArrEdit, QorBaseUnknown, QorKindDataExtension, "RoutableRectangle", "QorPlantArrangementUI")
QOR_TIE(QorIArrEdit, QorEArrRectangleArrEdit)

class QorEArrRectangleSelectMove : public QorBaseUnknown {
  // Moves a selected rectangle with eight handles that share one working data. Unlike the
  // arrangement edit, a drag here changes only the working data and the displayed matrix; EndMove
  // alone writes the position into the model.
  QOR_DECLARE_CLASS(QorEArrRectangleSelectMove)
public:
  QorEArrRectangleSelectMove() { _data = new QorArrRectangleData(); }
  ~QorEArrRectangleSelectMove() override
  {
    // End comes first because the handles draw from _data.
    End();
    _data->Release();
  }

  int Init(QorBaseUnknown* iOwner)
  {
    // Clears the handles of an earlier Init, whose pointers would otherwise be overwritten and
    // lost.
    End();
    QorIRouRectangle_var rectangle(GetImpl());
    if (!rectangle) return 0;
    _axis = QorArrUIServices::GetCurrentAxis();
    _visu = QorI3DGeoVisu_var(GetImpl());
    QOR_ARR_ASSERT(_visu, "_hVisu != ((QorBaseUnknown*)0)");
    // The data must be loaded before the handles are made, since AddElement reads corners and
    // edges from it at once.
    _data->InitData(rectangle);
    QorI3DCustomHandleManager_var owner(iOwner);
    for (int i = 0; i < 4; ++i) {
      _sides[i] = new QorArrSnapRectangleHandle(nullptr);
      _sides[i]->AddElement(i, _data);
      _sideManagers[i] = new QorArrSnapHandleManager(_sides[i], GetImpl(), iOwner);
      if (owner) owner->AddHandleManager(_sideManagers[i]);
      _corners[i] = new QorArrSnapRectCornerHandle(nullptr);
      _corners[i]->AddElement(i, _data);
      _cornerManagers[i] = new QorArrSnapHandleManager(_corners[i], GetImpl(), iOwner);
      if (owner) owner->AddHandleManager(_cornerManagers[i]);
    }
    return 0;
  }
  // Managers are released, while the handles, being commands, are asked to destroy themselves
  // later. The pointers are then cleared, so End can be called again, as Init and the destructor
  // do.
  int End()
  {
    for (int i = 0; i < 4; ++i) {
      if (_sideManagers[i]) _sideManagers[i]->Release();
      if (_sides[i]) _sides[i]->RequestDelayedDestruction();
      if (_cornerManagers[i]) _cornerManagers[i]->Release();
      if (_corners[i]) _corners[i]->RequestDelayedDestruction();
      _sideManagers[i] = _cornerManagers[i] = nullptr;
      _sides[i] = nullptr;
      _corners[i] = nullptr;
    }
    return 0;
  }
  int BeginMove(const QorMathTransformation& iMove)
  {
    if (_axis) _axis->GetAbsPosition(_axisPosition);
    QorIProduct_var product(GetImpl());
    _father = QorIProduct_var(product ? product->GetFatherProduct() : nullptr, QorAdopt);
    QorIMovable_var father(static_cast<QorBaseUnknown*>(_father));
    // Without a movable father the identity remains, and the computed position is then the
    // absolute one.
    _fatherPosition = QorMathTransformation();
    if (father) father->GetAbsPosition(_fatherPosition);
    _fatherInverse = _fatherPosition.Inverse();
    QorIMovable_var movable(GetImpl());
    QOR_ARR_ASSERT(movable, "hMovable != ((QorBaseUnknown*)0)");
    int context = 0;
    if (movable) movable->GetPosition(_start, _axis, context, 1);
    _dataStart = _data->GetPosition();
    return Move(iMove);
  }
  int Move(const QorMathTransformation& iMove)
  {
    _data->SetPosition(iMove * _dataStart);
    // Takes the position from the axis to absolute space and then into the father's frame, which
    // the displayed matrix needs. With the axis at X = 1000, the father at 400, a start of 200 and
    // a move of 50, the absolute X is 1250 and the result 850.
    const QorMathTransformation p = _fatherInverse * (_axisPosition * (iMove * _start));
    if (QorRep* rep = _visu ? _visu->GiveRep() : nullptr)
      if (auto* bag = dynamic_cast<Qor3DBagRep*>(rep)) bag->SetMatrix(QorArrUIServices::ConvertTransfTo4x4(p));
    RefreshHandles(0);
    return 0;
  }
  // Writes the final position relative to the father, then updates the rectangle before reloading
  // the data, so that the full handle refresh starts from the model and not from the preview.
  int EndMove(const QorMathTransformation& iMove)
  {
    const QorMathTransformation p = _fatherInverse * (_axisPosition * (iMove * _start));
    QorIRouProduct_var product(GetImpl());
    if (product) product->SetPosition(QorIMovable_var(static_cast<QorBaseUnknown*>(_father)), p);
    QorIRouRectangle_var rectangle(GetImpl());
    QorArrUpdateRectangle(rectangle, 0);
    _data->InitData(rectangle);
    RefreshHandles(1);
    return 0;
  }
  // A drag step only redraws the handles. After the drag, iFull renews the local axis first, then
  // the drawing and the snap points that depend on it.
  void RefreshHandles(int iFull)
  {
    for (int i = 0; i < 4; ++i)
      for (QorArrSnapHandle* h : {(QorArrSnapHandle*)_sides[i], (QorArrSnapHandle*)_corners[i]}) {
        if (!h) continue;
        if (iFull) {
          h->RefreshLocalAxis();
          h->ModifyRep();
          h->UpdateSnapRefPoints();
        } else {
          h->ModifyRep();
        }
      }
  }

private:
  QorArrSnapHandleManager* _sideManagers[4] = {nullptr, nullptr, nullptr, nullptr};
  QorArrSnapRectangleHandle* _sides[4] = {nullptr, nullptr, nullptr, nullptr};
  QorArrSnapHandleManager* _cornerManagers[4] = {nullptr, nullptr, nullptr, nullptr};
  QorArrSnapRectCornerHandle* _corners[4] = {nullptr, nullptr, nullptr, nullptr};
  QorIMovable_var _axis;
  QorIProduct_var _father;
  QorI3DGeoVisu_var _visu;
  QorArrRectangleData* _data;
  // Frames noted by BeginMove and unchanged until the next one. _start is relative to _axis, while
  // _axisPosition and _fatherPosition are absolute.
  QorMathTransformation _axisPosition, _start, _dataStart, _fatherPosition, _fatherInverse;
};
QOR_IMPLEMENT_CLASS(QorEArrRectangleSelectMove, QorBaseUnknown, QorKindDataExtension, "RoutableRectangle",
                    "QorPlantArrangementUI")
QOR_TIE(QorIArrSelectMove3D, QorEArrRectangleSelectMove)
