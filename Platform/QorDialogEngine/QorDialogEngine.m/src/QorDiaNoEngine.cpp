// The command manager, transactions, notification delivery and the end of commands.
#include "QorDiaCore.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorIndicationAgent.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <algorithm>
#include <functional>

namespace {
// Runs commands: it starts and ends them, routes picks, indications and notifications to the
// agents their current states listen to, and works off postponed work. Outside events open a
// transaction, and when the outermost one closes, Finish delivers the queue and then handles
// releases, ends, destructions and reactivations until nothing is left. Each manager keeps its
// top-level commands in start order, while sub-commands hang below their parent. StartCore and
// EndCommand are the two ends of a command's life and must pair its undo mark. Calls into command
// code go through Guard, which turns exceptions into a displayed or logged error.
std::function<QorBaseUnknown*()> gGetEditor;
std::function<void(QorBaseUnknown*)> gSetEditor;

// Adapts a QorGlobalUndo to the plain function pointers and data pointer the undo log takes. Free
// deletes the object, so whoever adds it to the log must not delete it as well.
struct GlobalUndoThunk {
  static void Undo(void* d)
  {
    auto* g = static_cast<QorGlobalUndo*>(d);
    if (g->GetUndo()) g->GetUndo()(g->GetData());
  }
  static void Redo(void* d)
  {
    auto* g = static_cast<QorGlobalUndo*>(d);
    if (g->GetRedo()) g->GetRedo()(g->GetData());
  }
  static void Free(void* d) { delete static_cast<QorGlobalUndo*>(d); }
};
}  // namespace

QorDiaCore& QorDiaCore::Get()
{
  static QorDiaCore* core = new QorDiaCore;  // never destroyed: commands may die at exit
  return *core;
}

// Removes each reference the engine holds to a dying command. It runs from the command's
// destructor, so it may only compare the address and must not call virtual methods on it.
void QorDiaCore::Forget(QorCommand* c)
{
  live.erase(c);
  callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(),
                                 [c](const AnalyseCB& cb) { return cb.receiver == c || cb.sender == c; }),
                  callbacks.end());
  // Queued entries are blanked, not erased: when just the target died, callbacks registered on the
  // sender still run.
  for (auto& q : queue) {
    if (q.sender == c) q.sender = nullptr;
    if (q.target == c) {
      q.target = nullptr;
      q.hasTarget = true;  // a dead target receives nothing
    }
  }
  delayed.erase(std::remove(delayed.begin(), delayed.end(), c), delayed.end());
  endAtTransactionEnd.erase(std::remove(endAtTransactionEnd.begin(), endAtTransactionEnd.end(), c),
                            endAtTransactionEnd.end());
  reactivations.erase(std::remove(reactivations.begin(), reactivations.end(), c), reactivations.end());
  for (QorDiaNoEngine* e : engines) {
    e->_running.erase(std::remove(e->_running.begin(), e->_running.end(), c), e->_running.end());
    e->_suspended.erase(std::remove(e->_suspended.begin(), e->_suspended.end(), c), e->_suspended.end());
  }
}

// ---------------------------------------------------------------------------------------------------
// Transactions and delivery

void QorDiaCore::Post(QorCommand* sender, QorCommand* target, QorNotification* n, bool hasTarget)
{
  if (!n) return;
  if (hasTarget && !target) {
    // Sent to nobody: a handed-over notification is released at once.
    if (n->GetMode() == -1) n->Release();
    return;
  }
  // Keeps the entry queued until the outermost transaction closes. If none is open, this one is
  // the outermost, and delivery happens before Post returns.
  QorDiaTransaction t;
  // Mode -1 means the caller gave the notification away, so Finish releases it after delivery. In
  // other modes nothing is released here.
  if (n->GetMode() == -1) handedOver.push_back(n);
  queue.push_back({sender, target, n, hasTarget});
}

void QorDiaCore::Finish()
{
  // Work done below may open transactions of its own. The raised depth keeps them from reaching 0,
  // since they go from 1 to 2 and back, and this flag stops any other re-entry.
  if (finishing) return;
  finishing = true;
  depth++;  // work done here belongs to this transaction
  // The stages have a fixed priority. Each one starts the loop again after its work, so
  // notifications posted by a later stage are delivered before anything else is released or ended.
  for (;;) {
    while (!queue.empty()) {
      Queued q = queue.front();
      queue.pop_front();
      Deliver(q);
    }
    // Released only with the queue empty, so no waiting entry still points to one of them. The
    // swap sends notifications handed over meanwhile to a fresh list.
    if (!handedOver.empty()) {
      std::vector<QorNotification*> l;
      l.swap(handedOver);
      for (QorNotification* n : l) n->Release();
      continue;
    }
    if (!cleaner.empty()) {
      std::vector<QorBaseUnknown*> l;
      l.swap(cleaner);
      for (QorBaseUnknown* o : l) o->Release();
      continue;
    }
    if (!endAtTransactionEnd.empty()) {
      std::vector<QorCommand*> l;
      l.swap(endAtTransactionEnd);
      for (QorCommand* c : l)
        if (IsAlive(c) && c->_running) EndCommand(c, 0, 0);
      continue;
    }
    if (!delayed.empty()) {
      std::vector<QorCommand*> l;
      l.swap(delayed);
      for (QorCommand* c : l) {
        if (!IsAlive(c)) continue;
        // A sub-command, which has a running parent, ends as cancelled, while a top-level command
        // ends normally.
        if (c->_running) EndCommand(c, c->_runningParent ? 1 : 0, 0);
        // Ending runs the command's own code, which may have destroyed it.
        if (!IsAlive(c)) continue;
        // Not listening anywhere any more.
        std::vector<QorDialogState*> states = c->_inStates;
        for (QorDialogState* s : states) s->RemoveDialogAgent(c);
        c->Release();
      }
      continue;
    }
    if (!reactivations.empty()) {
      std::vector<QorCommand*> l;
      l.swap(reactivations);
      for (QorCommand* c : l) {
        if (!IsAlive(c)) continue;
        generation++;
        int r = 0;
        int err = Guard(c, [&] { r = c->Activate(nullptr, nullptr); });
        // An error ends the command as cancelled with undo. A nonzero answer from Activate means
        // it is finished, and it ends in a later round of this loop.
        if (err && c->_running) EndCommand(c, 1, 1);
        else if (r != 0 && c->_running) endAtTransactionEnd.push_back(c);
      }
      continue;
    }
    break;
  }
  generation++;
  depth--;
  finishing = false;
}

void QorDiaCore::RunCallbacks(QorCommand* sender, QorNotification* n)
{
  if (!sender) return;
  // Copy: callbacks added meanwhile start with the next notification; removed ones are skipped.
  std::vector<QorCallback> ids;
  // Only ids are kept, because a callback may add or remove entries and so invalidate iterators
  // into the vector.
  for (auto& cb : callbacks)
    if (cb.sender == sender) ids.push_back(cb.id);
  for (QorCallback id : ids) {
    auto it = std::find_if(callbacks.begin(), callbacks.end(), [&](const AnalyseCB& c) { return c.id == id; });
    if (it == callbacks.end() || !IsAlive(it->receiver)) continue;
    // With a prototype, the same object or any notification of its class passes. Registered
    // without one, the class name is empty and every notification from the sender passes.
    if (it->prototype && n != it->prototype && !n->IsAKindOf(it->className.c_str())) continue;
    if (!it->prototype && !it->className.empty() && !n->IsAKindOf(it->className.c_str())) continue;
    // Copied out of the entry first, since the call may change the vector it lives in.
    QorCommand* receiver = it->receiver;
    QorCommandMethod m = it->method;
    void* data = it->data;
    int err = Guard(receiver, [&] { (receiver->*m)(sender, n, data); });
    // A QorError has only been shown by Guard and the receiver goes on; any other exception ends
    // it with undo.
    if (err == 2 && IsAlive(receiver) && receiver->_running) EndCommand(receiver, 1, 1);
  }
}

// Gives the notification to the first listening agent that matches it, then lets the command run a
// pass. True means it was consumed and must not be offered further.
bool QorDiaCore::OfferToCommand(QorStateCommand* cmd, QorCommand* sender, QorNotification* n)
{
  if (!IsAlive(cmd) || !cmd->_running || cmd->_ending || !cmd->_current) return false;
  for (QorDialogAgent* a : cmd->_current->GetListeningAgents()) {
    // Sub-dialogs are skipped, as they are running commands themselves and are offered
    // notifications in their own right.
    if (!IsAlive(a) || dynamic_cast<QorStateCommand*>(a)) continue;
    if (!a->MatchNotification(sender, n)) continue;
    a->Valuate(n, n);
    cmd->SetLastNotification(n);
    cmd->RunPass();
    return true;
  }
  return false;
}

void QorDiaCore::Deliver(const Queued& q)
{
  QorNotification* n = q.notification;
  QorCommand* sender = IsAlive(q.sender) ? q.sender : nullptr;
  // Callbacks come first and run whether or not the target is alive. They may destroy the target,
  // so it is tested only afterwards.
  RunCallbacks(sender, n);
  if (q.hasTarget) {
    QorCommand* target = q.target;
    if (!IsAlive(target)) return;
    if (auto* sc = dynamic_cast<QorStateCommand*>(target)) {
      if (!sc->_running || sc->_ending) return;
      if (OfferToCommand(sc, sender, n)) return;
      // No agent took it: the command just remembers it, and only the end of an agent causes a
      // pass.
      sc->SetLastNotification(n);
      if (dynamic_cast<QorStateAgentEndNotification*>(n)) sc->RunPass();
      return;
    }
    if (auto* agent = dynamic_cast<QorDialogAgent*>(target)) {
      // An agent takes a notification only while the current state of some running command listens
      // to it; otherwise it is dropped.
      QorStateCommand* owner = ListeningOwner(agent);
      if (owner && agent->MatchNotification(sender, n)) {
        agent->Valuate(n, n);
        owner->SetLastNotification(n);
        owner->RunPass();
      }
    }
    return;
  }
  // Without a target, the first command that takes the notification ends the search, so the order
  // of AllRunning decides who gets it.
  for (QorCommand* c : AllRunning()) {
    if (auto* sc = dynamic_cast<QorStateCommand*>(c))
      if (OfferToCommand(sc, sender, n)) return;
  }
}

// Current manager first, then the others. With the focus chain A, B and another command C, a
// manager contributes B, A, C, so the innermost command is asked first.
std::vector<QorCommand*> QorDiaCore::AllRunning()
{
  std::vector<QorCommand*> all;
  QorDiaNoEngine* cur = QorDiaNoEngine::GetCurrent();
  std::vector<QorDiaNoEngine*> order{cur};
  for (QorDiaNoEngine* e : engines)
    if (e != cur) order.push_back(e);
  for (QorDiaNoEngine* e : order) {
    std::vector<QorCommand*> l = e->ListAllRunning();
    // Innermost first within the focus chain, then the others.
    std::vector<QorCommand*> chain = e->GetFocusChain();
    std::reverse(chain.begin(), chain.end());
    for (QorCommand* c : chain) all.push_back(c);
    for (QorCommand* c : l)
      if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
  }
  return all;
}

QorStateCommand* QorDiaCore::ListeningOwner(QorDialogAgent* agent)
{
  for (QorCommand* c : AllRunning()) {
    auto* sc = dynamic_cast<QorStateCommand*>(c);
    if (!sc || sc == agent || !sc->_current) continue;
    for (QorDialogAgent* a : sc->_current->GetListeningAgents())
      if (a == agent) return sc;
  }
  return nullptr;
}

// Leaves an agent that already has a value alone. MatchPick returns a reference that belongs to
// the caller, hence the release once the agent has been valuated.
void QorDiaCore::OfferCSOTo(QorPathElementAgent* agent, QorCSO* cso)
{
  if (!IsAlive(agent) || agent->IsOutputSet()) return;
  for (int i = 1; cso && i <= cso->GetSize(); ++i)
    if (QorPathElement* m = agent->MatchPick(cso->GetElement(i))) {
      agent->Valuate(m, nullptr);
      m->Release();
      return;
    }
}

// ---------------------------------------------------------------------------------------------------
// Errors

void QorDiaCore::ShowError(QorCommand* cmd, QorError* e)
{
  if (!e) return;
  QorCommand* target = cmd;
  if (auto* sc = dynamic_cast<QorStateCommand*>(cmd))
    if (IsAlive(sc->GetErrorCommand())) target = sc->GetErrorCommand();
  if (IsAlive(target)) {
    int err = 0;
    // A local try instead of Guard: Guard would call ShowError again for an error thrown here and
    // could recurse without end.
    try {
      target->HandleCommandError(e);
    } catch (...) {
      err = 1;
    }
    if (err) InternalError(nullptr, "error command failed");
  } else {
    QorMessageLog::Get().AppendError("ErrorNotify", "Error", e, 0x8100200);
  }
  e->Flush();
}

// The detail goes to the trace only, and the message log gets a fixed text. A null or dead command
// is written as "?".
void QorDiaCore::InternalError(QorCommand* cmd, const char* what)
{
  std::string line = std::string("internal error in ") + (IsAlive(cmd) ? cmd->GetClassAndName().CastToCharPtr() : "?") +
                     ": " + (what ? what : "");
  trace.TraPrint(1, line);
  QorMessageLog::Get().Append("ErrorNotify", "Error", "internal error", 0x8100200);
}

// ---------------------------------------------------------------------------------------------------
// Start and end of commands

void QorDiaCore::StartCore(QorCommand* cmd, QorCommand* parent, QorDiaNoEngine* engine, bool activate)
{
  QorDiaTransaction t;
  cmd->_runningParent = parent;
  cmd->_engine = engine;
  cmd->_running = 1;
  cmd->_activateFailed = 0;
  auto* agent = dynamic_cast<QorDialogAgent*>(cmd);
  // The qualified call resets the base agent's value and bypasses any override in the command.
  if (agent) agent->QorDialogAgent::InitializeAcquisition();
  auto* sc = dynamic_cast<QorStateCommand*>(cmd);
  if (sc) {
    // The graph is built once per command object, and a repeated start uses it again.
    if (!sc->_graphBuilt) {
      sc->_graphBuilt = 1;
      int err = Guard(cmd, [&] { sc->BuildGraph(); });
      if (err) {
        // No undo mark is open yet, and depth 0 makes EndCommand skip its undo step.
        cmd->_undoDepth = 0;
        EndCommand(cmd, 1, 1);
        return;
      }
    }
    sc->InitializeChart();
  }
  // The command's undo mark; a shared command started beside another keeps no mark of its own
  // (marks nest by start order).
  bool mark = true;
  // Example: shared command A holds mark 1 and shared B starts beside it. With a mark 2 for B, A
  // ending first would find depth 2 instead of its own 1 and could not close its mark, so B gets
  // 0.
  if (!parent && cmd->_mode == QorCommandModeShared && engine)
    for (QorCommand* other : engine->_running)
      if (other != cmd && other->_undoDepth > 0) mark = false;
  cmd->_undoDepth = mark ? QorUndoLog::Begin() : 0;
  if (activate) {
    int r = 0;
    int err = Guard(cmd, [&] { r = cmd->Activate(nullptr, nullptr); });
    if (err) {
      EndCommand(cmd, 1, 1);
      return;
    }
    // A nonzero answer means the work is already done: the end waits for Finish, and the initial
    // state is not entered.
    if (r != 0) {
      cmd->_activateFailed = 1;
      endAtTransactionEnd.push_back(cmd);
      return;
    }
  }
  // Activate may itself have ended the command.
  if (!cmd->_running) return;
  if (sc) {
    // Without an initial state there is nothing to wait for, so the command ends normally at once.
    if (!sc->_initial) {
      EndCommand(cmd, 0, 0);
      return;
    }
    // CSO clients are offered the current set at start.
    if (engine && !sc->_csoClients.empty())
      for (QorDialogAgent* a : sc->_csoClients) OfferCSOTo(dynamic_cast<QorPathElementAgent*>(a), engine->GetCSO());
    sc->EnterState(sc->_initial, true);
  }
}

void QorDiaCore::EndCommand(QorCommand* cmd, int cancelled, int forceUndo)
{
  // Ending is not re-entrant: Cancel and the sub-commands below may ask for the same end again,
  // and _ending turns that into a no-op.
  if (!IsAlive(cmd) || !cmd->_running || cmd->_ending) return;
  QorDiaTransaction t;
  cmd->_ending = 1;
  auto* sc = dynamic_cast<QorStateCommand*>(cmd);
  // (1) running sub-commands, innermost first.
  if (sc) {
    std::vector<QorCommand*> subs = sc->GetRunningSubCommands();
    // Sub-commands are cancelled without forced undo, last first, so that their marks close before
    // this command's own.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) EndCommand(*it, 1, 0);
  }
  // (2) Cancel with the end type.
  {
    auto* n = new QorStateCancelNotification(cancelled ? 1 : 0, 0);
    int err = Guard(cmd, [&] { cmd->Cancel(nullptr, n); });
    n->Release();
    // Only an exception that is not a QorError forces undo here.
    if (err == 2) forceUndo = 1;
  }
  // (3) undo at end or close the mark.
  bool undo = forceUndo || (sc && sc->_undoAtEnd);
  if (cmd->_undoDepth > 0) {
    // Only the top mark can be closed. A different depth means another command's mark lies above,
    // and ending now would close that one.
    if (QorUndoLog::GetDepth() == cmd->_undoDepth) {
      if (undo) {
        QorUndoLog::RequestUndoAtEnd();
      } else {
        QorGlobalUndo* g = nullptr;
        Guard(cmd, [&] { g = cmd->GetGlobalUndo(); });
        // The log takes over the object and frees it through Free. If GetGlobalUndo threw, g is
        // still null and nothing is added.
        if (g) QorUndoLog::AddGlobalUndo(&GlobalUndoThunk::Undo, &GlobalUndoThunk::Redo, g, &GlobalUndoThunk::Free);
      }
      Guard(cmd, [&] { QorUndoLog::End(); });
    } else {
      trace.TraPrint(1, std::string("undo mark out of order for ") + cmd->GetClassAndName().CastToCharPtr());
    }
    cmd->_undoDepth = 0;
  }
  // Cleared before the parent hears of the end, so its pass sees this command as stopped.
  cmd->_running = 0;
  if (sc) sc->_current = nullptr;
  QorCommand* parent = cmd->_runningParent;
  cmd->_runningParent = nullptr;
  // Undo counts as a cancel for those told of the end: a normal end with _undoAtEnd set gave
  // Cancel type 0 but gives the parent type 1.
  int type = (cancelled || undo) ? 1 : 0;
  auto* agent = dynamic_cast<QorDialogAgent*>(cmd);
  if (agent) {
    // Seen as an agent of its parent, a command that ended well gets a value, and a cancelled one
    // is reset.
    if (type == 0) agent->Valuate(nullptr, nullptr);
    else agent->QorDialogAgent::InitializeAcquisition();
  }
  QorDialogAgent* starter = cmd->_startedByAgent;
  cmd->_startedByAgent = nullptr;
  QorDiaNoEngine* engine = cmd->_engine;
  if (!parent) cmd->_engine = nullptr;
  cmd->_ending = 0;
  // (4) the parent learns the end.
  if (starter && IsAlive(starter)) {
    if (auto* od = dynamic_cast<QorOtherDocumentAgent*>(starter)) od->CommandEnded(cmd, type);
  }
  if (parent && IsAlive(parent)) {
    if (auto* psc = dynamic_cast<QorStateCommand*>(parent)) {
      auto* end = new QorStateAgentEndNotification(type, 0);
      psc->SetLastNotification(end);
      end->Release();
      if (psc->_running && !psc->_ending) {
        // A pass in progress must not be entered again, so it is only asked to go round once more.
        if (psc->_inPass) psc->_passAgain = 1;
        else psc->RunPass();
      }
    }
  }
  if (starter || (parent && cmd->_ownedByEngine)) {
    // Commands of other-document agents belong to the engine.
    if (!cmd->_destructionRequested) {
      cmd->_destructionRequested = 1;
      delayed.push_back(cmd);
    }
  }
  // (5) a top-level command leaves its manager.
  if (!parent && engine) {
    auto& r = engine->_running;
    r.erase(std::remove(r.begin(), r.end(), cmd), r.end());
    if (cmd->_mode == QorCommandModeShared) {
      bool otherShared = false;
      for (QorCommand* c : r)
        if (c->_mode == QorCommandModeShared) otherShared = true;
      // The suspended chain resumes only when the last shared command has gone.
      if (!otherShared && !engine->_suspended.empty()) {
        std::vector<QorCommand*> chain;
        // Emptied before the Activate calls, so a shared command started from one of them can
        // suspend the chain anew.
        chain.swap(engine->_suspended);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
          if (IsAlive(*it) && (*it)->_running) {
            QorCommand* c = *it;
            int err = Guard(c, [&] { c->Activate(nullptr, nullptr); });
            if (err == 2) EndCommand(c, 1, 1);
          }
      }
    }
    auto* ag = dynamic_cast<QorDialogAgent*>(cmd);
    // A repeating command that ended normally starts again at once and returns before the step
    // that would queue it for destruction.
    if (!cancelled && type == 0 && ag && ag->GetRepeatMode() == 1 && !cmd->_destructionRequested) {
      engine->_running.push_back(cmd);
      StartCore(cmd, nullptr, engine, cmd->_mode != QorCommandModeUndefined);
      return;
    }
    if (cmd->_ownedByEngine && !cmd->_destructionRequested) {
      cmd->_destructionRequested = 1;
      delayed.push_back(cmd);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// QorDiaNoEngine

QorDiaNoEngine::QorDiaNoEngine() { QorDiaCore::Get().engines.push_back(this); }

QorDiaNoEngine::~QorDiaNoEngine()
{
  // Cancels the running commands first, while this manager is still registered.
  Empty();
  QorDiaCore& core = QorDiaCore::Get();
  // Commands that still name this manager (ended while the transaction runs) forget it.
  for (const QorCommand* c : core.live)
    if (c->_engine == this) const_cast<QorCommand*>(c)->_engine = nullptr;
  core.engines.erase(std::remove(core.engines.begin(), core.engines.end(), this), core.engines.end());
  if (core.current == this) core.current = nullptr;
  if (_ownCSO) _ownCSO->Release();
  if (_ownISO) _ownISO->Release();
}

QorDiaNoEngine* QorDiaNoEngine::GetDefault()
{
  QorDiaCore& core = QorDiaCore::Get();
  if (!core.defaultEngine) core.defaultEngine = new QorDiaNoEngine;
  return core.defaultEngine;
}

QorDiaNoEngine* QorDiaNoEngine::GetCurrent()
{
  QorDiaCore& core = QorDiaCore::Get();
  return core.current ? core.current : GetDefault();
}

void QorDiaNoEngine::SetCurrent(QorDiaNoEngine* iEngine) { QorDiaCore::Get().current = iEngine; }

// A set given from outside takes precedence. Otherwise the manager creates its own on first use
// and releases it in its destructor.
QorCSO* QorDiaNoEngine::GetCSO()
{
  if (_cso) return _cso;
  if (!_ownCSO) _ownCSO = new QorCSO(QorCSO::CSO);
  return _ownCSO;
}

QorCSO* QorDiaNoEngine::GetISO()
{
  if (_iso) return _iso;
  if (!_ownISO) _ownISO = new QorCSO(QorCSO::ISO);
  return _ownISO;
}

// Starts a top-level command and answers 1, or 0 if it is dead or already running. An exclusive
// command cancels the running exclusive one, a shared command suspends it, and one of undefined
// mode does neither and gets no Activate call.
int QorDiaNoEngine::Start(QorCommand* iCommand)
{
  QorDiaCore& core = QorDiaCore::Get();
  if (!core.IsAlive(iCommand) || iCommand->_running) return 0;
  QorDiaTransaction t;
  QorCommandMode mode = iCommand->GetMode();
  if (mode == QorCommandModeExclusive) {
    if (QorCommand* ex = GetExclusive()) core.EndCommand(ex, 1, 0);
  } else if (mode == QorCommandModeShared) {
    QorCommand* ex = GetExclusive();
    // With a chain already suspended, a further shared command must not deactivate it a second
    // time.
    if (ex && _suspended.empty()) {
      std::vector<QorCommand*> chain = GetFocusChain();
      // Only the exclusive command's chain is suspended.
      if (!chain.empty() && chain.front() == ex) {
        // Deactivated innermost first, but stored outermost first, which is why resuming walks it
        // backwards too.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
          QorCommand* c = *it;
          int err = core.Guard(c, [&] { c->Desactivate(nullptr, nullptr); });
          if (err == 2) core.EndCommand(c, 1, 1);
        }
        _suspended = chain;
      }
    }
  }
  _running.push_back(iCommand);
  // Marks the command for destruction by the engine once it has ended.
  iCommand->_ownedByEngine = 1;
  core.StartCore(iCommand, nullptr, this, mode != QorCommandModeUndefined);
  return 1;
}

void QorDiaNoEngine::CancelCommand(QorCommand* iCommand) { QorDiaCore::Get().EndCommand(iCommand, 1, 0); }

void QorDiaNoEngine::Empty()
{
  QorDiaTransaction t;
  // A copy, since each end removes its command from _running. Going from the newest to the oldest
  // closes the undo marks in nesting order.
  std::vector<QorCommand*> r = _running;
  for (auto it = r.rbegin(); it != r.rend(); ++it) QorDiaCore::Get().EndCommand(*it, 1, 0);
}

QorCommand* QorDiaNoEngine::GetExclusive() const
{
  for (QorCommand* c : _running)
    if (c->GetMode() == QorCommandModeExclusive) return c;
  return nullptr;
}

// Outermost first: the last started top-level command, then at each level the last running
// sub-command. Empty when nothing runs.
std::vector<QorCommand*> QorDiaNoEngine::GetFocusChain() const
{
  std::vector<QorCommand*> chain;
  if (_running.empty()) return chain;
  QorCommand* c = _running.back();
  while (c) {
    chain.push_back(c);
    auto* sc = dynamic_cast<QorStateCommand*>(c);
    if (!sc) break;
    std::vector<QorCommand*> subs = sc->GetRunningSubCommands();
    c = subs.empty() ? nullptr : subs.back();
    // Stops on a command already in the chain, so a cycle cannot loop for ever.
    if (std::find(chain.begin(), chain.end(), c) != chain.end()) break;
  }
  return chain;
}

QorCommand* QorDiaNoEngine::GetFocus() const
{
  std::vector<QorCommand*> chain = GetFocusChain();
  return chain.empty() ? nullptr : chain.back();
}

std::vector<QorCommand*> QorDiaNoEngine::ListAllRunning() const
{
  // The focus chain leads, then the rest follows with each command ahead of its sub-commands,
  // without duplicates.
  std::vector<QorCommand*> all = GetFocusChain();
  std::function<void(QorCommand*)> add = [&](QorCommand* c) {
    if (std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
    if (auto* sc = dynamic_cast<QorStateCommand*>(c))
      for (QorCommand* s : sc->GetRunningSubCommands()) add(s);
  };
  for (QorCommand* c : _running) add(c);
  return all;
}

int QorDiaNoEngine::Pick(QorPathElement* iPath)
{
  if (!iPath) return 0;
  QorDiaTransaction t;
  // This manager's focus chain has first claim on the pick.
  if (OfferPick(iPath, GetFocusChain())) return 1;
  // A command an other-document agent runs takes picks made in another document's editor too.
  QorDiaCore& core = QorDiaCore::Get();
  // Walks a copy, so the loop does not depend on the engine list staying unchanged.
  for (QorDiaNoEngine* e : std::vector<QorDiaNoEngine*>(core.engines)) {
    if (e == this) continue;
    std::vector<QorCommand*> started;
    for (QorCommand* c : e->ListAllRunning())
      if (core.IsAlive(c) && dynamic_cast<QorOtherDocumentAgent*>(c->_startedByAgent)) started.push_back(c);
    if (OfferPick(iPath, started)) return 1;
  }
  return 0;
}

// Asks the commands innermost first. In a state, the first matching agent without a value wins; if
// all matching ones have a value, the first has its value replaced. Example: A has a value, B has
// none and both match, so B takes the pick; if only A matches, A takes it.
int QorDiaNoEngine::OfferPick(QorPathElement* iPath, const std::vector<QorCommand*>& iChain)
{
  QorDiaCore& core = QorDiaCore::Get();
  const std::vector<QorCommand*>& chain = iChain;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto* sc = dynamic_cast<QorStateCommand*>(*it);
    if (!sc || !sc->_running || !sc->_current) continue;
    QorPathElementAgent* chosen = nullptr;
    QorPathElement* chosenPath = nullptr;
    QorPathElementAgent* first = nullptr;
    QorPathElement* firstPath = nullptr;
    for (QorDialogAgent* a : sc->_current->GetListeningAgents()) {
      auto* pa = dynamic_cast<QorPathElementAgent*>(a);
      if (!core.IsAlive(pa)) continue;
      QorPathElement* m = pa->MatchPick(iPath);
      if (!m) continue;
      if (!first) {
        first = pa;
        firstPath = m;
      }
      if (!pa->IsOutputSet()) {
        chosen = pa;
        chosenPath = m;
        break;
      }
      // Each match is a reference to release, but the first one is kept as the fallback.
      if (m != firstPath) m->Release();
    }
    if (!chosen) {
      chosen = first;
      chosenPath = firstPath;
    } else if (firstPath && firstPath != chosenPath) {
      firstPath->Release();
    }
    if (!chosen) continue;
    chosen->Valuate(chosenPath, nullptr);
    chosenPath->Release();
    sc->RunPass();
    return 1;
  }
  return 0;
}

int QorDiaNoEngine::Indicate(const double iPoint[3], int iFinal, int iModifiers)
{
  QorDiaCore& core = QorDiaCore::Get();
  QorDiaTransaction t;
  std::vector<QorCommand*> chain = GetFocusChain();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto* sc = dynamic_cast<QorStateCommand*>(*it);
    if (!sc || !sc->_running || !sc->_current) continue;
    // Unlike a pick there is no matching test: the first live indication agent takes the point,
    // even if it already has a value.
    for (QorDialogAgent* a : sc->_current->GetListeningAgents()) {
      auto* ia = dynamic_cast<QorIndicationAgent*>(a);
      if (!core.IsAlive(ia)) continue;
      ia->Indicate(iPoint, iFinal, iModifiers);
      sc->RunPass();
      return 1;
    }
  }
  return 0;
}

void QorDiaNoEngine::Emit(QorCommand* iSender, QorNotification* iNotification)
{
  QorDiaCore::Get().Post(iSender, nullptr, iNotification, false);
}

void QorDiaNoEngine::SetEditorHooks(std::function<QorBaseUnknown*()> iGetCurrent,
                                    std::function<void(QorBaseUnknown*)> iSetCurrent)
{
  gGetEditor = std::move(iGetCurrent);
  gSetEditor = std::move(iSetCurrent);
}

// Without a hook there is no editor: the getter answers null and the setter does nothing.
QorBaseUnknown* QorDiaEditorHookGet() { return gGetEditor ? gGetEditor() : nullptr; }
void QorDiaEditorHookSet(QorBaseUnknown* e)
{
  if (gSetEditor) gSetEditor(e);
}

// ---------------------------------------------------------------------------------------------------
// Transactions and services

QorDiaTransaction::QorDiaTransaction() { QorDiaCore::Get().depth++; }

QorDiaTransaction::~QorDiaTransaction()
{
  QorDiaCore& core = QorDiaCore::Get();
  // Only the outermost transaction triggers the work: nested, the depth goes from 2 to 1 and
  // nothing happens; from 1 to 0, Finish runs.
  if (--core.depth == 0) core.Finish();
}

int QorDiaTransaction::GetDepth() { return QorDiaCore::Get().depth; }

void QorDiaEngineServices::SetFiringLimit(int iLimit) { QorDiaCore::Get().firingLimit = iLimit; }
int QorDiaEngineServices::GetFiringLimit() { return QorDiaCore::Get().firingLimit; }
// Counts each constructed command not yet destroyed, running or not.
int QorDiaEngineServices::GetLiveCommandCount() { return int(QorDiaCore::Get().live.size()); }

void QorDiaEngineServices::EndCommand(QorCommand* iCommand, int iCancelled, int iForceUndo)
{
  QorDiaCore::Get().EndCommand(iCommand, iCancelled, iForceUndo);
}

void QorDiaEngineServices::Reset()
{
  QorDiaCore& core = QorDiaCore::Get();
  {
    // One transaction spans all managers, so the postponed work of every cancel runs together at
    // the closing brace if no other is open.
    QorDiaTransaction t;
    for (QorDiaNoEngine* e : std::vector<QorDiaNoEngine*>(core.engines)) e->Empty();
  }
  core.firingLimit = 100;
}

void QorDiaEngineServices::Trace(int iLevel, const std::string& iText) { QorDiaCore::Get().trace.TraPrint(iLevel, iText); }
