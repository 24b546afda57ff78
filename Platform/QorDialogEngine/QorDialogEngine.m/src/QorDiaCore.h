// Process-wide state of the dialog engine: live commands, transactions, the notification queue,
// end-of-transaction work and analyse callbacks.
#pragma once
#include "QorDialogEngine/QorCommand.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorTrace.h"

#include <deque>
#include <exception>
#include <string>
#include <unordered_set>
#include <vector>

class QorCSO;

class QorDiaCore {
public:
  static QorDiaCore& Get();

  // Live commands.
  std::unordered_set<const QorCommand*> live;
  std::vector<QorDiaNoEngine*> engines;
  QorDiaNoEngine* current = nullptr;
  QorDiaNoEngine* defaultEngine = nullptr;

  // Transactions.
  int depth = 0;
  bool finishing = false;
  unsigned long generation = 1;
  int firingLimit = 100;
  struct Queued {
    QorCommand* sender;
    QorCommand* target;
    QorNotification* notification;
    bool hasTarget;
  };
  std::deque<Queued> queue;
  std::vector<QorNotification*> handedOver;
  std::vector<QorBaseUnknown*> cleaner;
  std::vector<QorCommand*> delayed;
  std::vector<QorCommand*> endAtTransactionEnd;
  std::vector<QorCommand*> reactivations;

  // Analyse callbacks.
  struct AnalyseCB {
    QorCallback id;
    QorCommand* receiver;
    QorCommand* sender;
    std::string className;
    QorNotification* prototype;
    QorCommandMethod method;
    void* data;
  };
  std::vector<AnalyseCB> callbacks;
  QorCallback nextId = 1;

  QorTrace trace{"QorDialogEngine", "[QorDialogEngine] "};

  bool IsAlive(const QorCommand* c) const { return c && live.count(c); }
  void Forget(QorCommand* c);

  void Post(QorCommand* sender, QorCommand* target, QorNotification* n, bool hasTarget);
  void Finish();
  void Deliver(const Queued& q);
  void RunCallbacks(QorCommand* sender, QorNotification* n);
  bool OfferToCommand(QorStateCommand* cmd, QorCommand* sender, QorNotification* n);

  // Commands.
  void StartCore(QorCommand* cmd, QorCommand* parent, QorDiaNoEngine* engine, bool activate);
  void EndCommand(QorCommand* cmd, int cancelled, int forceUndo);
  // The running state command whose current state listens to the agent (null when none).
  QorStateCommand* ListeningOwner(QorDialogAgent* agent);
  // An agent without value takes the first member of the set it matches.
  void OfferCSOTo(QorPathElementAgent* agent, QorCSO* cso);
  std::vector<QorCommand*> AllRunning();

  // Error boundary: runs f; a QorError is shown for cmd and answers 1, any other exception is
  // logged as an internal error and answers 2; 0 when f returned normally.
  template <class F>
  int Guard(QorCommand* cmd, F&& f)
  {
    try {
      f();
      return 0;
    } catch (QorError* e) {
      ShowError(cmd, e);
      return 1;
    } catch (std::exception& e) {
      InternalError(cmd, e.what());
      return 2;
    } catch (...) {
      InternalError(cmd, "unknown exception");
      return 2;
    }
  }
  void ShowError(QorCommand* cmd, QorError* e);
  void InternalError(QorCommand* cmd, const char* what);
};
