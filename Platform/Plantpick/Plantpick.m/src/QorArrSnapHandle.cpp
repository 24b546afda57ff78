// Snap handles, their manipulator and their manager.
#include "Plantpick/QorArrSnapHandle.h"
#include "Plantpick/QorArrBoundingBoxData.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIArrSelectMove3D.h"

#include <algorithm>

namespace {
// Puts draggable handles in the 3D view and turns their drags into a moved object or a resized
// box. A handle groups its display, its manipulator and the object or box it acts on; a manager
// listens to the manipulator's begin, step and end notifications. At the beginning it records the
// manipulator's origin and the box, and each later notification applies the total offset from that
// record. A handle bound to a box resizes it, others pass the move to the object's
// QorIArrSelectMove3D. Handles enter themselves in this shared list, through which those of one
// box are redrawn together.
std::vector<QorArrSnapHandle*>& LiveHandles()
{
  static std::vector<QorArrSnapHandle*> handles;
  return handles;
}

// Where a manipulator is put: only its origin counts, its drag direction or plane is set apart.
QorMathAxis AxisAt(const QorMathPoint& iOrigin)
{
  QorMathAxis a;
  a.SetOrigin(iOrigin);
  return a;
}
}  // namespace

// Counts from 0; an index out of range changes nothing and answers false.
bool QorArrSnapper::ReplaceReferencePoint(int iIndex, const QorMathPoint& iPoint)
{
  if (iIndex < 0 || iIndex >= int(_points.size())) return false;
  _points[size_t(iIndex)] = iPoint;
  return true;
}

// ---------------------------------------------------------------------------------------------------

QorArrSnapManipulator::QorArrSnapManipulator(const QorString& iName, QorRep* iRep, int iStyle, int iArg1, int iArg2)
    : Qor3DManipulator(nullptr, iName, iRep, iStyle, iArg2)
{
  (void)iArg1;
}
QorArrSnapManipulator::~QorArrSnapManipulator() = default;
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapManipulator, Qor3DManipulator, QorKindClass, "QorNull", "Plantpick")

// ---------------------------------------------------------------------------------------------------

QorArrSnapHandle::QorArrSnapHandle(QorCommand* iFather) : QorCommand(iFather, "QorArrSnapHandle")
{
  _bag = new Qor3DBagRep();
  // This reference is the handle's own; the destructor gives it back after destroying the bag.
  _bag->AddRef();
  LiveHandles().push_back(this);
}

QorArrSnapHandle::~QorArrSnapHandle()
{
  auto& live = LiveHandles();
  // Leaves the list before anything is torn down, so HandlesOf cannot return a handle that is
  // being destroyed.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (_visuHandle) _visuHandle->RequestDelayedDestruction();
  // The creation reference of the manipulator goes with its delayed destruction; the visualisation handle
  // releases its own.
  if (_manipulator) {
    _manipulator->DetachFrom(nullptr);
    _manipulator->RequestDelayedDestruction();
  }
  if (_bag) {
    _bag->Destroy();
    _bag->Release();
  }
  if (_object) _object->Release();
}

// To be called once per handle, as AddElement does: the manipulator and the visualisation handle
// are simply overwritten. The bag, the manipulator and the visualisation handle all work on the
// same representation, so it is what the user sees and also what is picked.
void QorArrSnapHandle::SetHandleRep(QorRep* iRep, int iStyle, const char* iName)
{
  int r = 0, g = 0, b = 0;
  GetColor(r, g, b);
  iRep->SetColorRGBA(r, g, b, 255);
  _bag->AddChild(iRep);
  _manipulator = new QorArrSnapManipulator(iName, iRep, iStyle, 0, 1);
  _visuHandle = new Qor3DVisuHandle("edgeHandle", 2, iStyle, iRep, _manipulator);
}

void QorArrSnapHandle::BindBox(QorArrBoundingBoxData* iBox, int iCorner, int iNumber)
{
  _box = iBox;
  _corner = iCorner;
  _number = iNumber;
}

void QorArrSnapHandle::SetObject(QorBaseUnknown* iObject)
{
  // The new object is referenced before the old one is released, so setting the same object again
  // cannot drop its last reference.
  if (iObject) iObject->AddRef();
  if (_object) _object->Release();
  _object = iObject;
}

int QorArrSnapHandle::BeginMove(const QorMathTransformation&) { return 0; }
int QorArrSnapHandle::Move(const QorMathTransformation&) { return 0; }
int QorArrSnapHandle::EndMove(const QorMathTransformation&) { return 0; }

// Moves the bag alone. The derived handles call this first and then place their manipulator from
// the same position.
int QorArrSnapHandle::ModifyRep()
{
  _bag->SetMatrix(QorArrUIServices::ConvertTransfTo4x4(_position));
  return 0;
}

void QorArrSnapHandle::RefreshLocalAxis()
{
  // A box handle is placed by its box's points, given in the axis's frame.
  if (_box) {
    // Those points already include the box's position; adding the product's as well would count it
    // twice.
    _position = QorMathTransformation();
    return;
  }
  QorIMovable_var movable(_object);
  if (!movable) return;
  QorMathTransformation p;
  int context = 0;
  // The previous position is kept when the object is not movable or the call fails.
  if (SUCCEEDED(movable->GetPosition(p, QorArrUIServices::GetCurrentAxis(), context, 1))) _position = p;
}

// Raises a flag that stays up until SnapRefPointsRefreshed lowers it; the manager raises it for
// the handles of a box once a drag has ended.
void QorArrSnapHandle::UpdateSnapRefPoints() { _snapUpdate = 1; }

int QorArrSnapHandle::SnapRefPointsRefreshed()
{
  _snapUpdate = 0;
  return 1;
}

void QorArrSnapHandle::GetColor(int& oRed, int& oGreen, int& oBlue) const
{
  oRed = 255;
  oGreen = 128;
  oBlue = 0;
}

QorManipulator* QorArrSnapHandle::GetManipulator() const { return _manipulator; }

// Skips handles whose destruction is requested, as they stay in the list until their destructor
// runs. A null box gives an empty result. The caller gets a copy, so handles may come or go while
// it loops.
std::vector<QorArrSnapHandle*> QorArrSnapHandle::HandlesOf(const QorArrBoundingBoxData* iBox)
{
  std::vector<QorArrSnapHandle*> r;
  for (QorArrSnapHandle* h : LiveHandles())
    if (iBox && h->_box == iBox && !h->IsDestructionRequested()) r.push_back(h);
  return r;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapHandle, QorCommand, QorKindClass, "QorNull", "Plantpick")

// ---------------------------------------------------------------------------------------------------

QorArrSnapArrowHandle::QorArrSnapArrowHandle(QorCommand* iFather) : QorArrSnapHandle(iFather) {}
QorArrSnapArrowHandle::~QorArrSnapArrowHandle() = default;

// The order matters: RefreshLocalAxis reads the object's position, and ModifyRep finds a
// manipulator to place only after SetHandleRep has made one.
void QorArrSnapArrowHandle::AddElement(QorBaseUnknown* iProduct, const QorMathDirection& iDirection,
                                       const QorMathDirection& iSecond, const char* iName)
{
  SetObject(iProduct);
  _direction = iDirection;
  _second = iSecond;
  const float start[3] = {0, 0, 0};
  // A segment of 100 from the handle's origin when the direction has unit length: (0,0,1) ends at
  // (0,0,100). The bag's matrix then carries it to the object.
  const float end[3] = {float(100 * iDirection.GetX()), float(100 * iDirection.GetY()), float(100 * iDirection.GetZ())};
  SetHandleRep(new Qor3DLineRep(start, end), 1, iName ? iName : "arrowManipulator");
  RefreshLocalAxis();
  ModifyRep();
}

int QorArrSnapArrowHandle::ModifyRep()
{
  QorArrSnapHandle::ModifyRep();
  if (QorManipulator* m = GetManipulator()) {
    const QorMathPoint origin = _position * QorMathPoint(0, 0, 0);
    // During a drag the manipulator's position is what the manager measures the offset from, so
    // placing it here would disturb the drag in progress.
    if (!m->IsManipulating()) m->SetPosition(AxisAt(origin));
    m->SetTranslationDirection(_direction);
  }
  return 0;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapArrowHandle, QorArrSnapHandle, QorKindClass, "QorNull", "Plantpick")

QorArrSnapPointHandle::QorArrSnapPointHandle(QorCommand* iFather) : QorArrSnapHandle(iFather) {}
QorArrSnapPointHandle::~QorArrSnapPointHandle() = default;

// Follows the same order as the arrow handle, with a plane to slide in instead of a direction.
void QorArrSnapPointHandle::AddElement(QorBaseUnknown* iProduct, const QorMathPlane& iPlane)
{
  SetObject(iProduct);
  _plane = iPlane;
  const float at[3] = {0, 0, 0};
  SetHandleRep(new Qor3DPointRep(at, 26), 2, "pointManipulator");
  RefreshLocalAxis();
  ModifyRep();
}

int QorArrSnapPointHandle::ModifyRep()
{
  QorArrSnapHandle::ModifyRep();
  if (QorManipulator* m = GetManipulator()) {
    const QorMathPoint origin = _position * QorMathPoint(0, 0, 0);
    // Left alone while it is being dragged, for the same reason as the arrow's manipulator.
    if (!m->IsManipulating()) m->SetPosition(AxisAt(origin));
    m->SetTranslationPlane(_plane);
  }
  return 0;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapPointHandle, QorArrSnapHandle, QorKindClass, "QorNull", "Plantpick")

// ---------------------------------------------------------------------------------------------------

QorArrSnapHandleManager::QorArrSnapHandleManager(QorArrSnapHandle* iHandle, QorBaseUnknown* iObject, QorBaseUnknown*)
    : QorCommand(nullptr, "QorArrSnapHandleManager"), _handle(iHandle), _object(iObject)
{
  // This reference keeps the handle, and through it the manipulator, alive as long as the manager
  // uses them.
  if (_handle) _handle->AddRef();
  _manipulator = _handle ? _handle->GetManipulator() : nullptr;
  // With no manipulator there is no subscription, so the callbacks, which use it unchecked, are
  // not called.
  if (!_manipulator) return;
  AddAnalyseNotificationCB(_manipulator, _manipulator->GetBeginManipulateNotification(), &QorArrSnapHandleManager::OnBegin, nullptr);
  AddAnalyseNotificationCB(_manipulator, _manipulator->GetManipulateNotification(), &QorArrSnapHandleManager::OnStep, nullptr);
  AddAnalyseNotificationCB(_manipulator, _manipulator->GetEndManipulateNotification(), &QorArrSnapHandleManager::OnEnd, nullptr);
}

QorArrSnapHandleManager::~QorArrSnapHandleManager()
{
  if (_handle) _handle->Release();
}

// The offset since OnBegin, not since the last step: from a start of (100,0,0), a manipulator now
// at (130,20,0) gives (30,20,0).
QorMathVector QorArrSnapHandleManager::Delta() const
{
  const QorMathPoint at = _manipulator->GetPosition().GetOrigin();
  return QorMathVector(at.GetX() - _start.GetX(), at.GetY() - _start.GetY(), at.GetZ() - _start.GetZ());
}

void QorArrSnapHandleManager::OnBegin(QorCommand*, QorNotification*, void*)
{
  _start = _manipulator->GetPosition().GetOrigin();
  _moving = true;
  // The box is recorded before the handle's BeginMove runs, so nothing done there can alter the
  // starting state.
  if (QorArrBoundingBoxData* box = _handle->GetBox()) {
    _boxPosition = box->GetPosition();
    box->GetDimension(_boxExtents);
  }
  _handle->BeginMove(QorMathTransformation());
  // An object whose handle is bound to a box is not told of the drag; the box alone takes it.
  if (!_handle->GetBox()) {
    QorIArrSelectMove3D_var mover(_object);
    if (mover) mover->BeginMove(QorMathTransformation());
  }
}

// The corner's two sides or the edge's side take the drag, from where the box was when the drag began.
void QorArrSnapHandleManager::Resize(const QorMathVector& iDelta)
{
  QorArrBoundingBoxData* box = _handle->GetBox();
  // The offset is a total, so each call starts again from the recorded box; otherwise a position
  // changed by an earlier step would be carried into this one.
  box->Restore(_boxPosition, _boxExtents);
  // From here on the offset is in the box frame, the one its extents are measured in.
  const QorMathVector d = _boxPosition.Inverse() * iDelta;
  const int n = _handle->GetBoxNumber();
  std::vector<int> sides;
  if (_handle->IsCorner()) {
    // Expects a corner from 0 to 3, numbered as in GetCornerPoints. Corner 0 (xmin, ymin) takes
    // sides 3 and 0; corner 2 (xmax, ymax) takes sides 1 and 2.
    sides.push_back(n == 0 || n == 3 ? 3 : 1);
    sides.push_back(n < 2 ? 0 : 2);
  } else if (QorArrBoundingBoxData::SideOfEdge(n) >= 0) {
    sides.push_back(QorArrBoundingBoxData::SideOfEdge(n));
  }
  // Sides 1 and 2 first: moving side 0 or 3 moves the frame's origin.
  std::sort(sides.begin(), sides.end(), [](int a, int b) { return (a == 1 || a == 2) > (b == 1 || b == 2); });
  // Where each side's extent stands in GetDimension's order. Four entries suffice, since the sides
  // chosen above are 0 to 3 and the Z part of the drag is not used.
  static const int index[4] = {2, 1, 3, 0};
  for (int side : sides) {
    const double shift = side == 0 || side == 2 ? d.GetY() : d.GetX();
    // With corner 2, a recorded xmax of 400 and ymax of 250, an offset of (50,-30) gives 450 and
    // 220.
    box->SetDimension(side, _boxExtents[index[side]] + shift);
  }
  box->RefreshPanel();
  // Every handle of the box is redrawn, not just the dragged one, because moving a side shifts the
  // others too.
  for (QorArrSnapHandle* h : QorArrSnapHandle::HandlesOf(box)) h->ModifyRep();
}

void QorArrSnapHandleManager::OnStep(QorCommand*, QorNotification*, void*)
{
  // Outside a drag the recorded start does not apply, so a stray step is ignored.
  if (!_moving) return;
  const QorMathVector delta = Delta();
  _handle->Move(QorMathTransformation(delta));
  if (_handle->GetBox()) {
    Resize(delta);
    return;
  }
  QorIArrSelectMove3D_var mover(_object);
  if (mover) mover->Move(QorMathTransformation(delta));
}

void QorArrSnapHandleManager::OnEnd(QorCommand*, QorNotification*, void*)
{
  if (!_moving) return;
  // Cleared before the work below, so that a step or end notification raised meanwhile returns at
  // once.
  _moving = false;
  const QorMathVector delta = Delta();
  QorArrSnapHandle* handle = _handle;
  // The calls below may lead to this manager's reference being released; the extra one keeps the
  // handle valid until the last line.
  handle->AddRef();
  handle->EndMove(QorMathTransformation(delta));
  if (QorArrBoundingBoxData* box = handle->GetBox()) {
    // The final offset goes into the box before its data is sent, so the model receives the
    // extents where the drag ended.
    Resize(delta);
    box->SendDataToModel(1);
    // The handles are listed after the data is sent, so any that were added or marked for
    // destruction by then are taken into account.
    for (QorArrSnapHandle* h : QorArrSnapHandle::HandlesOf(box)) {
      h->UpdateSnapRefPoints();
      h->ModifyRep();
    }
  } else {
    QorIArrSelectMove3D_var mover(_object);
    if (mover) mover->EndMove(QorMathTransformation(delta));
  }
  handle->Release();
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrSnapHandleManager, QorCommand, QorKindClass, "QorNull", "Plantpick")
