// Manipulators, their notifications and visualisation handles.
#include "QorVisualization/QorManipulator.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorVisualization/QorRep.h"

#include <algorithm>

// Plays user gestures on manipulators and sends the matching notifications. Click, Drag,
// ShowContext and EditValue each run a fixed sequence of events, each event in its own
// transaction, and check between events whether a callback has asked for the manipulator's
// destruction. AttachTo ties representations to a manipulator, one manipulator at a time for each
// representation, and a shared list of live manipulators serves the searches by representation and
// by name. Qor3DVisuHandle acts as father of a manipulator and forwards translation constraints to
// it.
QOR_IMPLEMENT_CLASS_NOCREATE(QorManipulatorNotification, QorNotification, QorKindClass, "QorNull", "QorVisualization")
QorManipulatorNotification::QorManipulatorNotification(int iMode) : QorNotification(iMode) {}
QorManipulatorNotification::~QorManipulatorNotification() = default;

// Supplies the class registration and the destructor of one notification type. A new event also
// needs a case in NewNotification and an entry in GetEventName.
#define QOR_MANIPULATOR_NOTIFICATION_IMPL(C)                                                                 \
  QOR_IMPLEMENT_CLASS_NOCREATE(C, QorManipulatorNotification, QorKindClass, "QorNull", "QorVisualization") \
  C::~C() = default;

QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorPreactivateNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorEndPreactivateNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorActivateNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorBeginManipulateNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorManipulateNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorEndManipulateNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorContextNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorEndContextNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorEditNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorEndEditNotification)
QOR_MANIPULATOR_NOTIFICATION_IMPL(QorManipulatorMoveNotification)

QOR_IMPLEMENT_CLASS_NOCREATE(QorManipulator, QorCommand, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DManipulator, QorManipulator, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor2DManipulator, QorManipulator, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DVisuHandle, QorCommand, QorKindClass, "QorNull", "QorVisualization")

namespace
{
std::vector<QorManipulator*>& Live()
{
  // Allocated once and not deleted, so a manipulator destroyed late in program shutdown can still
  // take itself off the list.
  static auto* v = new std::vector<QorManipulator*>;
  return *v;
}

// Maps an event to a new notification of its own type, or null for a value without a case. The
// constructor passes mode 0 for the stored set, Fire passes -1 for those it emits.
QorManipulatorNotification* NewNotification(QorManipulator::Event iEvent, int iMode)
{
  switch (iEvent) {
  case QorManipulator::Event::Preactivate: return new QorManipulatorPreactivateNotification(iMode);
  case QorManipulator::Event::EndPreactivate: return new QorManipulatorEndPreactivateNotification(iMode);
  case QorManipulator::Event::Activate: return new QorManipulatorActivateNotification(iMode);
  case QorManipulator::Event::BeginManipulate: return new QorManipulatorBeginManipulateNotification(iMode);
  case QorManipulator::Event::Manipulate: return new QorManipulatorManipulateNotification(iMode);
  case QorManipulator::Event::EndManipulate: return new QorManipulatorEndManipulateNotification(iMode);
  case QorManipulator::Event::Context: return new QorManipulatorContextNotification(iMode);
  case QorManipulator::Event::EndContext: return new QorManipulatorEndContextNotification(iMode);
  case QorManipulator::Event::Edit: return new QorManipulatorEditNotification(iMode);
  case QorManipulator::Event::EndEdit: return new QorManipulatorEndEditNotification(iMode);
  case QorManipulator::Event::Move: return new QorManipulatorMoveNotification(iMode);
  default: return nullptr;
  }
}

// Keeps a manipulator alive through a user event whose callbacks may ask for its destruction.
struct Hold {
  explicit Hold(QorManipulator* m) : m(m) { m->AddRef(); }
  ~Hold() { m->Release(); }
  QorManipulator* m;
};
} // namespace

QorManipulator::QorManipulator(QorCommand* iFather, const QorString& iName, QorRep* iRep, int iStyle1, int iStyle2)
    : QorCommand(iFather, iName), _style1(iStyle1), _style2(iStyle2)
{
  // The event's value is the index into the array, which GetNotification relies on. These objects
  // belong to the manipulator and are released in its destructor.
  for (int e = 0; e < EventCount; ++e) _notifications[e] = NewNotification(Event(e), 0);
  Live().push_back(this);
  if (iRep) AttachTo(iRep);
}

QorManipulator::~QorManipulator()
{
  DetachFrom(nullptr);
  auto& live = Live();
  // The list holds plain pointers, so staying on it would leave Find, FindHandle and AttachTo
  // following a destroyed manipulator.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (QorNotification* n : _notifications)
    if (n) n->Release();
}

// Returns 1 when the representation is attached, also if it already was, and 0 for a null or
// destroyed one.
int QorManipulator::AttachTo(QorRep* iRep)
{
  if (!iRep || iRep->IsDestroyed()) return 0;
  if (std::find(_reps.begin(), _reps.end(), iRep) != _reps.end()) return 1;
  // Taking a representation over removes it from the other manipulators first, which gives
  // FindHandle a single answer for it.
  for (QorManipulator* other : Live())
    if (other != this) other->DetachFrom(iRep);
  iRep->AddRef();
  _reps.push_back(iRep);
  return 1;
}

void QorManipulator::DetachFrom(QorRep* iRep)
{
  // Entries leave _reps before they are released, so code run by a release sees the list already
  // updated. A null argument detaches the whole list.
  std::vector<QorRep*> gone;
  if (!iRep) {
    gone.swap(_reps);
  } else {
    auto it = std::find(_reps.begin(), _reps.end(), iRep);
    if (it == _reps.end()) return;
    gone.push_back(*it);
    _reps.erase(it);
  }
  for (QorRep* r : gone) r->Release();
}

void QorManipulator::SetPosition(const QorMathAxis& iPosition)
{
  // Outside a drag, or without a constraint, the whole axis is taken over. In a constrained drag
  // only the origin changes and the orientation of _position is kept.
  if (!_manipulating || _constraint == 0) {
    _position = iPosition;
    return;
  }
  const QorMathPoint& p = iPosition.GetOrigin();
  QorMathVector d = p - _anchor;
  QorMathPoint origin;
  // Projects the offset from the anchor onto the direction. With the anchor at (0,0,0) and the
  // direction along x, a request for (3,4,0) gives a dot product of 3 and the origin (3,0,0).
  if (_constraint == 1) {
    origin = _anchor + _direction.GetVector() * _direction.Dot(d);
  } else {
    // Removes the part of the offset along the normal. With the anchor at (0,0,0) and the normal
    // along z, (3,4,5) loses 5 along z and becomes (3,4,0).
    origin = p - _normal.GetVector() * _normal.Dot(d);
  }
  _position.SetOrigin(origin);
}

void QorManipulator::SetTranslationDirection(const QorMathDirection& iDirection)
{
  _direction = iDirection;
  // There is one constraint at a time: a direction set here replaces a plane set earlier, and the
  // other way round.
  _constraint = 1;
}

void QorManipulator::SetTranslationPlane(const QorMathPlane& iPlane)
{
  _normal = iPlane.GetNormal();
  _constraint = 2;
}

QorNotification* QorManipulator::GetNotification(Event iEvent) const
{
  int e = int(iEvent);
  return e >= 0 && e < EventCount ? _notifications[e] : nullptr;
}

const char* QorManipulator::GetEventName(Event iEvent)
{
  // Indexed by the event's value, so the order must follow the Event enumeration.
  static const char* const names[EventCount] = {"Preactivate", "EndPreactivate", "Activate", "BeginManipulate",
                                                "Manipulate",  "EndManipulate",  "Context",  "EndContext",
                                                "Edit",        "EndEdit",        "Move"};
  int e = int(iEvent);
  return e >= 0 && e < EventCount ? names[e] : "";
}

void QorManipulator::Fire(Event iEvent)
{
  // A new object for each emission, carrying the position of that moment; the stored notifications
  // are not used.
  QorManipulatorNotification* n = NewNotification(iEvent, -1);
  if (!n) return;
  n->SetEmitter(this, _position);
  EmitNotification(n);
}

// One event, one transaction: its callbacks and agents have run, and the end-of-transaction work is done,
// when it returns (unless an enclosing transaction is open).
void QorManipulator::Step(Event iEvent)
{
  QorDiaTransaction t;
  Fire(iEvent);
}

void QorManipulator::Click()
{
  Hold hold(this);
  // A destruction request made by one callback stops the remaining events, so a click may end
  // without EndPreactivate.
  for (Event e : {Event::Preactivate, Event::Activate, Event::EndPreactivate}) {
    if (IsDestructionRequested()) return;
    Step(e);
  }
}

void QorManipulator::Drag(const std::vector<QorMathAxis>& iPositions)
{
  Hold hold(this);
  // The anchor is fixed once for the whole drag, so each position is constrained against the
  // starting point and not against the previous result.
  _anchor = _position.GetOrigin();
  // Set before BeginManipulate, so a SetPosition made by its callback is already constrained. Two
  // positions give BeginManipulate, Manipulate twice, then EndManipulate; an empty list gives only
  // the first and last.
  _manipulating = true;
  Step(Event::BeginManipulate);
  for (const QorMathAxis& p : iPositions) {
    if (IsDestructionRequested()) break;
    SetPosition(p);
    Step(Event::Manipulate);
  }
  // Cleared before EndManipulate, so a callback of that event can place the manipulator freely.
  _manipulating = false;
  if (!IsDestructionRequested()) Step(Event::EndManipulate);
}

void QorManipulator::ShowContext()
{
  Hold hold(this);
  Step(Event::Context);
  if (!IsDestructionRequested()) Step(Event::EndContext);
}

void QorManipulator::EditValue()
{
  Hold hold(this);
  Step(Event::Edit);
  if (!IsDestructionRequested()) Step(Event::EndEdit);
}

QorManipulator* QorManipulator::FindHandle(QorRep* iRep)
{
  // Breadth first from the representation up through its parents.
  std::vector<QorRep*> level{iRep}, seen;
  while (!level.empty()) {
    std::vector<QorRep*> next;
    for (QorRep* r : level) {
      // Skips a null start and representations already visited, which copes with shared parents
      // and ends the search on a cycle.
      if (!r || std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
      seen.push_back(r);
      // A destroyed representation matches no manipulator, but its parents are still searched. The
      // nearest level wins: a manipulator on the representation itself comes before one on its
      // bag.
      if (!r->IsDestroyed())
        for (QorManipulator* m : Live())
          if (std::find(m->_reps.begin(), m->_reps.end(), r) != m->_reps.end()) return m;
      for (int i = 1; i <= r->GetParentCount(); ++i) next.push_back(r->GetParent(i));
    }
    level.swap(next);
  }
  return nullptr;
}

QorManipulator* QorManipulator::Find(const QorString& iName)
{
  const auto& live = Live();
  // Walks from the newest to the oldest, so among equal names the latest manipulator not awaiting
  // destruction is returned.
  for (auto it = live.rbegin(); it != live.rend(); ++it)
    if ((*it)->GetName() == iName && !(*it)->IsDestructionRequested()) return *it;
  return nullptr;
}

Qor3DManipulator::Qor3DManipulator(QorCommand* iFather, const QorString& iName, QorRep* iRep, int iStyle1,
                                   int iStyle2)
    : QorManipulator(iFather, iName, iRep, iStyle1, iStyle2)
{
}
Qor3DManipulator::~Qor3DManipulator() = default;

Qor2DManipulator::Qor2DManipulator(QorCommand* iFather, const QorString& iName, QorRep* iRep, int iStyle1,
                                   int iStyle2)
    : QorManipulator(iFather, iName, iRep, iStyle1, iStyle2)
{
}
Qor2DManipulator::~Qor2DManipulator() = default;

// Visualisation handles.
Qor3DVisuHandle::Qor3DVisuHandle(const QorString& iName, int iRangeStyle, int iStyle, QorRep* iRep,
                                 QorManipulator* iManipulator)
    : QorCommand(nullptr, iName), _manipulator(iManipulator), _range(iRangeStyle), _style(iStyle)
{
  if (_manipulator) {
    // This reference is given back in the destructor, whether or not the manipulator is still
    // alive as a command by then.
    _manipulator->AddRef();
    _manipulator->SetFather(this);
    if (iRep) _manipulator->AttachTo(iRep);
  }
}

Qor3DVisuHandle::~Qor3DVisuHandle()
{
  if (_manipulator) {
    // The father is cleared only if it is still this handle, so a manipulator given another father
    // meanwhile keeps it.
    if (QorCommand::IsAlive(_manipulator) && _manipulator->GetExplicitFather() == this) _manipulator->SetFather(nullptr);
    _manipulator->Release();
  }
}

QorManipulator* Qor3DVisuHandle::GetManipulator() const
{
  // Null once the command is no longer alive, which turns the two constraint setters below into
  // no-ops.
  return _manipulator && QorCommand::IsAlive(_manipulator) ? _manipulator : nullptr;
}

void Qor3DVisuHandle::SetTranslationDirection(const QorMathDirection& iDirection)
{
  if (QorManipulator* m = GetManipulator()) m->SetTranslationDirection(iDirection);
}

void Qor3DVisuHandle::SetTranslationPlane(const QorMathPlane& iPlane)
{
  if (QorManipulator* m = GetManipulator()) m->SetTranslationPlane(iPlane);
}
