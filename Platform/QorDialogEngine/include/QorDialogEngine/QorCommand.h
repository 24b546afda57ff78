#pragma once
// The base of every interactive object: commands, agents, state commands, dialogs and manipulators.
//
// A command has a name, a mode, a father (the command its notifications go to), analyse callbacks
// (methods run when another command emits a notification) and the engine's life-cycle requests
// (delayed destruction, status change). Notifications sent with SendNotification are queued and
// delivered when the sending code has returned, within the current transaction (QorDiaNoEngine.h).
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"

#include <concepts>
#include <vector>

class QorError;
class QorCommand;
class QorDialogState;
class QorDiaNoEngine;
class QorDialogAgent;

// Command modes: 0 exclusive (starting it cancels the running exclusive command), 1 shared (runs
// beside the exclusive command, which is suspended meanwhile), 3 undefined (driven by its owner).
using QorCommandMode = int;
enum : int {
  QorCommandModeExclusive = 0,
  QorCommandModeShared = 1,
  QorCommandModeUndefined = 3
};

// Analyse callback: (command that emitted, notification, client data).
typedef void (QorCommand::*QorCommandMethod)(QorCommand* iCommand, QorNotification* iNotification, void* iData);

// Undo object of a command that changes no feature: its functions are called by the editor's undo
// and redo of the command's step.
class QorGlobalUndo {
public:
  typedef HRESULT (*Function)(void* iData);
  QorGlobalUndo(Function iUndo, Function iRedo, void* iData) : _undo(iUndo), _redo(iRedo), _data(iData) {}
  virtual ~QorGlobalUndo() = default;
  Function GetUndo() const { return _undo; }
  Function GetRedo() const { return _redo; }
  void* GetData() const { return _data; }

private:
  Function _undo;
  Function _redo;
  void* _data;
};

class QorCommand : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorCommand)
public:
  // No father, no name, undefined mode.
  QorCommand();
  QorCommand(const QorString& iName, QorCommandMode iMode = QorCommandModeUndefined);
  // Explicit father (may be null), undefined mode.
  QorCommand(QorCommand* iFather, const QorString& iName);
  ~QorCommand() override;

  // Life-cycle virtuals, in slot order; each answers a status (0 = done).
  virtual int Activate(QorCommand* iFrom, QorNotification* iNotification);
  virtual int Desactivate(QorCommand* iFrom, QorNotification* iNotification);
  virtual int Cancel(QorCommand* iFrom, QorNotification* iNotification);
  // Chain of resource files: the class's own name at 0, its base's file for n-1 above; "" ends it.
  virtual QorString GetResourceFilename(int iIndex);
  // Undo object of a command that changes no feature (null: none). The engine takes it when the
  // command ends normally and deletes it when the undo step is dropped.
  virtual QorGlobalUndo* GetGlobalUndo();
  // An error that escaped one of the command's conditions or actions (3.8): shown by default in a
  // notify window of the message log; an error command overrides it. The error is released by the
  // engine afterwards.
  virtual void HandleCommandError(QorError* iError);

  const QorString& GetName() const { return _name; }
  void SetName(const QorString& iName) { _name = iName; }
  QorCommandMode GetMode() const { return _mode; }
  void SetMode(QorCommandMode iMode) { _mode = iMode; }
  // The argument a command header hands to the command it starts (recorded).
  void SetArgument(void* iArgument) { _argument = iArgument; }
  void* GetArgument() const { return _argument; }
  // Behaviour bits: recorded.
  virtual void SetBehavior(int iBits) { _behavior = iBits; }
  int GetBehavior() const { return _behavior; }

  // The explicit father when one was set, else the focus command of the current editor (never this
  // command itself), else null.
  QorCommand* GetFather() const;
  // The explicit father (null when none).
  QorCommand* GetExplicitFather() const { return _father; }
  void SetFather(QorCommand* iFather);

  // Queues a notification from this command to iTarget. A notification made with -1 is handed over
  // (released after delivery); a null target releases such a notification at once.
  void SendNotification(QorCommand* iTarget, QorNotification* iNotification);

  // Runs (this->*iMethod)(sender, notification, data) for every notification that iSender emits whose
  // class is that of iNotification (any notification when null). Answers the callback's identifier,
  // 0 when the method is not one of this object's class.
  QorCallback AddAnalyseNotificationCB(QorCommand* iSender, QorNotification* iNotification, QorCommandMethod iMethod,
                                       void* iData);
  template <class T>
    requires std::derived_from<T, QorCommand> && (!std::same_as<T, QorCommand>)
  QorCallback AddAnalyseNotificationCB(QorCommand* iSender, QorNotification* iNotification,
                                       void (T::*iMethod)(QorCommand*, QorNotification*, void*), void* iData)
  {
    if (!dynamic_cast<T*>(this)) return 0;
    return AddAnalyseNotificationCB(iSender, iNotification, static_cast<QorCommandMethod>(iMethod), iData);
  }
  void RemoveAnalyseNotificationCB(QorCallback iId);

  // The object is destroyed (one reference released) at the end of the current transaction (of the
  // next one when none is open); a running command first ends normally (a running sub-command is
  // cancelled). Requested twice, it is destroyed once.
  void RequestDelayedDestruction();
  int IsDestructionRequested() const { return _destructionRequested; }
  // Message 1: Activate is called again at the end of the transaction (a dialog shows itself).
  virtual void RequestStatusChange(int iMessage);

  // Engine state.
  int IsRunning() const { return _running; }
  // The command that runs this one as its sub-command or agent (null for a top-level command).
  QorCommand* GetRunningParent() const { return _runningParent; }
  // The manager the command runs in (null when not running).
  QorDiaNoEngine* GetEngine() const { return _engine; }
  // 1 when the object is still alive (not destroyed).
  static int IsAlive(const QorCommand* iCommand);

  // Common read-back of the engine.
  virtual QorString GetClassAndName() const;

protected:
  // Emits a notification without target: analyse callbacks of senders, then the listening agents of
  // the running commands (focus chain first). Used by controls, dialogs and manipulators.
  void EmitNotification(QorNotification* iNotification);

private:
  friend class QorDiaNoEngine;
  friend class QorDiaCore;
  friend class QorStateCommand;
  friend class QorDialogState;
  friend class QorDialogAgent;
  friend class QorOtherDocumentAgent;

  QorString _name;
  QorCommandMode _mode = QorCommandModeUndefined;
  int _behavior = 0;
  void* _argument = nullptr;
  QorCommand* _father = nullptr;
  // Engine state.
  int _running = 0;
  int _ending = 0;
  int _destructionRequested = 0;
  int _ownedByEngine = 0;
  int _activateFailed = 0;
  QorCommand* _runningParent = nullptr;
  QorDiaNoEngine* _engine = nullptr;
  int _undoDepth = 0;
  std::vector<QorDialogState*> _inStates;  // states that hold this object
  QorDialogAgent* _startedByAgent = nullptr;  // other-document agent that runs it
};
#pragma GCC visibility pop
