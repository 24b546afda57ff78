#pragma once
// Manipulators: what the user clicks and drags in a viewer. A manipulator attached to a representation
// makes that representation a handle (FindHandle finds the manipulator of a representation or of one of
// its parents).
//
// User events, each emitting the manipulator's notification of that event:
//   Click      Preactivate, Activate, EndPreactivate
//   Drag       BeginManipulate, for each position SetPosition then Manipulate, EndManipulate
//   Context    Context, EndContext
//   EditValue  Edit, EndEdit
// An emitted notification is a new one of the event's class (handed over, mode -1) carrying the manipulator
// and its position at that time; analyse callbacks registered on the manipulator with the getter's
// notification (or any of its class) run, then listening agents (QorCommand routing). Called outside a
// transaction, every event is delivered before the next one starts, so a callback of a Manipulate event
// reads the position of its own step.
//
// Translation: with a translation direction, positions given while manipulating are projected on the line
// through the origin the manipulation started from; with a translation plane, on the plane through that
// origin parallel to the given plane. Only the origin moves; the directions of the position are kept.
// Outside a manipulation SetPosition takes the position as given (programs place the handle).
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorCommand.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"

#include <vector>

class QorRep;
class QorManipulator;

// Base of the manipulator notifications.
class QorManipulatorNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorManipulatorNotification)
public:
  explicit QorManipulatorNotification(int iMode = 0);
  ~QorManipulatorNotification() override;
  // The emitting manipulator (null for a getter's notification) and its position when emitted.
  QorManipulator* GetManipulator() const { return _manipulator; }
  const QorMathAxis& GetPosition() const { return _position; }
  void SetEmitter(QorManipulator* iManipulator, const QorMathAxis& iPosition)
  {
    _manipulator = iManipulator;
    _position = iPosition;
  }

private:
  QorManipulator* _manipulator = nullptr;
  QorMathAxis _position;
};

#define QOR_MANIPULATOR_NOTIFICATION(C)                                  \
  class C : public QorManipulatorNotification {                          \
    QOR_DECLARE_CLASS(C)                                                 \
  public:                                                                \
    explicit C(int iMode = 0) : QorManipulatorNotification(iMode) {}     \
    ~C() override;                                                       \
  };

QOR_MANIPULATOR_NOTIFICATION(QorManipulatorPreactivateNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorEndPreactivateNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorActivateNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorBeginManipulateNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorManipulateNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorEndManipulateNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorContextNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorEndContextNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorEditNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorEndEditNotification)
QOR_MANIPULATOR_NOTIFICATION(QorManipulatorMoveNotification)

class QorManipulator : public QorCommand {
  QOR_DECLARE_CLASS(QorManipulator)
public:
  // Events (scoped: Activate is also the command's life-cycle virtual).
  enum class Event : int {
    Preactivate = 0,
    EndPreactivate,
    Activate,
    BeginManipulate,
    Manipulate,
    EndManipulate,
    Context,
    EndContext,
    Edit,
    EndEdit,
    Move
  };
  static constexpr int EventCount = 11;
  // iFather receives nothing by itself (callbacks and agents do); it is the command the handle belongs to.
  QorManipulator(QorCommand* iFather, const QorString& iName, QorRep* iRep = nullptr, int iStyle1 = 0,
                 int iStyle2 = 0);
  ~QorManipulator() override;

  // Makes iRep a handle of this manipulator (one reference held). A representation is the handle of one
  // manipulator: attaching it here takes it from another. 0 for null or a destroyed representation.
  int AttachTo(QorRep* iRep);
  // Lets go of iRep (of every handle when null).
  void DetachFrom(QorRep* iRep = nullptr);
  // The first handle (null when none).
  QorRep* GetRep() const { return _reps.empty() ? nullptr : _reps.front(); }
  int GetRepCount() const { return int(_reps.size()); }
  int GetStyle1() const { return _style1; }
  int GetStyle2() const { return _style2; }

  void SetPosition(const QorMathAxis& iPosition);
  const QorMathAxis& GetPosition() const { return _position; }
  // Translation constraints (the last one given applies); ClearTranslation frees the handle again.
  void SetTranslationDirection(const QorMathDirection& iDirection);
  void SetTranslationPlane(const QorMathPlane& iPlane);
  void ClearTranslation() { _constraint = 0; }
  // 0 free, 1 along a direction, 2 in a plane.
  int GetTranslationMode() const { return _constraint; }
  const QorMathDirection& GetTranslationDirection() const { return _direction; }

  // The notifications callbacks are registered with (owned by the manipulator).
  QorNotification* GetNotification(Event iEvent) const;
  QorNotification* GetPreactivateNotification() const { return GetNotification(Event::Preactivate); }
  QorNotification* GetEndPreactivateNotification() const { return GetNotification(Event::EndPreactivate); }
  QorNotification* GetActivateNotification() const { return GetNotification(Event::Activate); }
  QorNotification* GetBeginManipulateNotification() const { return GetNotification(Event::BeginManipulate); }
  QorNotification* GetManipulateNotification() const { return GetNotification(Event::Manipulate); }
  QorNotification* GetEndManipulateNotification() const { return GetNotification(Event::EndManipulate); }
  QorNotification* GetContextNotification() const { return GetNotification(Event::Context); }
  QorNotification* GetEndContextNotification() const { return GetNotification(Event::EndContext); }
  QorNotification* GetEditNotification() const { return GetNotification(Event::Edit); }
  QorNotification* GetEndEditNotification() const { return GetNotification(Event::EndEdit); }
  QorNotification* GetMoveNotification() const { return GetNotification(Event::Move); }
  static const char* GetEventName(Event iEvent);

  // User events (see above).
  void Click();
  void Drag(const std::vector<QorMathAxis>& iPositions);
  void ShowContext();
  void EditValue();
  // Emits one event's notification.
  void Fire(Event iEvent);
  int IsManipulating() const { return _manipulating ? 1 : 0; }

  // The manipulator whose handle is iRep or the nearest parent of it that is a handle (first parents
  // first); null when none.
  static QorManipulator* FindHandle(QorRep* iRep);
  // The live manipulator of that name made last (null when none).
  static QorManipulator* Find(const QorString& iName);

private:
  void Step(Event iEvent);
  std::vector<QorRep*> _reps;
  int _style1, _style2;
  QorMathAxis _position;
  QorMathPoint _anchor;
  int _constraint = 0;
  QorMathDirection _direction;
  QorMathDirection _normal{0.0, 0.0, 1.0};
  bool _manipulating = false;
  QorNotification* _notifications[EventCount];
};

// A manipulator in 3D space ("Manip", "Translator" ...).
class Qor3DManipulator : public QorManipulator {
  QOR_DECLARE_CLASS(Qor3DManipulator)
public:
  Qor3DManipulator(QorCommand* iFather, const QorString& iName, QorRep* iRep = nullptr, int iStyle1 = 0,
                   int iStyle2 = 0);
  ~Qor3DManipulator() override;
};

// A manipulator of 2D representations (positions in the plane z = 0).
class Qor2DManipulator : public QorManipulator {
  QOR_DECLARE_CLASS(Qor2DManipulator)
public:
  Qor2DManipulator(QorCommand* iFather, const QorString& iName, QorRep* iRep = nullptr, int iStyle1 = 0,
                   int iStyle2 = 0);
  ~Qor2DManipulator() override;
};

// A visualisation handle: a named handle over a representation driven by a manipulator, which it becomes
// the father of; its translation direction or plane is the manipulator's.
class Qor3DVisuHandle : public QorCommand {
  QOR_DECLARE_CLASS(Qor3DVisuHandle)
public:
  Qor3DVisuHandle(const QorString& iName, int iRangeStyle, int iStyle = 0, QorRep* iRep = nullptr,
                  QorManipulator* iManipulator = nullptr);
  ~Qor3DVisuHandle() override;
  QorManipulator* GetManipulator() const;
  int GetRangeStyle() const { return _range; }
  int GetStyle() const { return _style; }
  void SetTranslationDirection(const QorMathDirection& iDirection);
  void SetTranslationPlane(const QorMathPlane& iPlane);

private:
  QorManipulator* _manipulator;
  int _range, _style;
};
#pragma GCC visibility pop
