#pragma once
// The command manager (one per editor) and the engine's transactions.
//
// Modes: starting an exclusive command (0) cancels the running exclusive command and all it runs; a
// shared command (1) runs beside it, suspending it (Desactivate) until the shared one ends
// (Activate); an undefined command (3) neither cancels nor is cancelled by starts. The focus is the
// most recently started running command, descending into its running sub-command; picks and
// notifications without target go to the focus chain first.
//
// A transaction is the handling of one external input. Notifications sent meanwhile are queued and
// delivered first in first out until the queue is empty; then, in order, handed-over notifications
// are released, the cleaner's objects released, delayed destructions run in request order and
// pending re-activations run (each as a new transaction).
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorCommand.h"

#include <functional>
#include <string>
#include <vector>

class QorCSO;
class QorPathElement;
class QorStateCommand;

class QorDiaNoEngine {
public:
  QorDiaNoEngine();
  // Cancels every running command.
  ~QorDiaNoEngine();
  QorDiaNoEngine(const QorDiaNoEngine&) = delete;
  QorDiaNoEngine& operator=(const QorDiaNoEngine&) = delete;

  // The current editor's manager, else the process-wide default one.
  static QorDiaNoEngine* GetCurrent();
  static void SetCurrent(QorDiaNoEngine* iEngine);
  static QorDiaNoEngine* GetDefault();

  // The current set of objects CSO clients read (the editor's); the default manager has its own.
  void SetCSO(QorCSO* iCSO) { _cso = iCSO; }
  QorCSO* GetCSO();
  // The set of temporary display objects where visible agents go (the editor's).
  void SetISO(QorCSO* iISO) { _iso = iISO; }
  QorCSO* GetISO();
  // The editor that owns the manager (null for the default one).
  void SetOwner(QorBaseUnknown* iOwner) { _owner = iOwner; }
  QorBaseUnknown* GetOwner() const { return _owner; }

  // Starts a command the caller made; the manager takes the caller's reference and releases it when
  // the command ends. Answers 1 when the command was started.
  int Start(QorCommand* iCommand);
  // Cancels a running command (type 1).
  void CancelCommand(QorCommand* iCommand);
  // Cancels every running command.
  void Empty();

  // Running top-level commands in start order.
  const std::vector<QorCommand*>& GetRunningCommands() const { return _running; }
  // Focus chain, outermost first (empty when nothing runs).
  std::vector<QorCommand*> GetFocusChain() const;
  QorCommand* GetFocus() const;
  // The running exclusive command (null when none).
  QorCommand* GetExclusive() const;
  // Every running command, outermost first, the focus chain first.
  std::vector<QorCommand*> ListAllRunning() const;

  // A pick offered to the focus chain, innermost command first; when none takes it, to the commands that
  // other-document agents of other engines run (a pick in the other document); 1 when an agent took it.
  int Pick(QorPathElement* iPath);
  // An indicated point offered to the indication agents of the focus chain, innermost command
  // first; 1 when one took it.
  int Indicate(const double iPoint[3], int iFinal, int iModifiers = 0);
  // Offers a notification without target from iSender (driver events).
  void Emit(QorCommand* iSender, QorNotification* iNotification);

  // Hooks of the frame: the current editor and its change (other-document agents).
  static void SetEditorHooks(std::function<QorBaseUnknown*()> iGetCurrent,
                             std::function<void(QorBaseUnknown*)> iSetCurrent);

private:
  int OfferPick(QorPathElement* iPath, const std::vector<QorCommand*>& iChain);
  friend class QorDiaCore;
  friend class QorCommand;
  friend class QorStateCommand;
  std::vector<QorCommand*> _running;
  std::vector<QorCommand*> _suspended;  // exclusive chains suspended by shared commands
  QorCSO* _cso = nullptr;
  QorCSO* _ownCSO = nullptr;
  QorCSO* _iso = nullptr;
  QorCSO* _ownISO = nullptr;
  QorBaseUnknown* _owner = nullptr;
};

// One transaction: the outermost one finishes the queue and the end-of-transaction work.
class QorDiaTransaction {
public:
  QorDiaTransaction();
  ~QorDiaTransaction();
  QorDiaTransaction(const QorDiaTransaction&) = delete;
  QorDiaTransaction& operator=(const QorDiaTransaction&) = delete;
  static int GetDepth();
};

// Engine services for the driver and tests.
class QorDiaEngineServices {
public:
  // Most firings of one command in one transaction before it is stopped (default 100).
  static void SetFiringLimit(int iLimit);
  static int GetFiringLimit();
  // Number of live commands (all classes deriving QorCommand).
  static int GetLiveCommandCount();
  // Runs the end of a command: cancelled (type 1) or normal; iForceUndo rolls its changes back.
  static void EndCommand(QorCommand* iCommand, int iCancelled, int iForceUndo = 0);
  // Forgets the engine's process-wide state (analyse callbacks of dead objects, queued work); used
  // by sessions when they end.
  static void Reset();
  // Trace channel of the engine ("QorDialogEngine").
  static void Trace(int iLevel, const std::string& iText);
};
#pragma GCC visibility pop
