// State commands: charts, conditions, actions and the transition passes.
#include "QorDiaCore.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <algorithm>

// Runs a command as a chart of states joined by guarded transitions. Entering a state starts its
// sub-commands and offers the CSO to the registered agents; a pass then fires the first transition
// whose condition holds, runs its action, leaves the source and enters the target, and goes on
// while the target wants a pass. Code called during a pass can ask for another one, so RunPass
// never nests: _inPass turns such a request into _passAgain. Ending the command may happen at many
// points, which is why _running and _current are tested again after calls that can run other code.
QOR_IMPLEMENT_CLASS_NOCREATE(QorStateCommand, QorDialogAgent, QorKindClass, "QorNull", "QorDialogEngine")

// ---------------------------------------------------------------------------------------------------
// States

QorDialogState::~QorDialogState()
{
  for (QorCommand* a : _agents) {
    // Agents point back to their states, and QorOtherDocumentAgent::StartCommand walks these
    // pointers, so a dying state must take itself out.
    auto& v = a->_inStates;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void QorDialogState::AddDialogAgent(QorCommand* iAgent)
{
  if (!iAgent || iAgent == _command) return;
  // A father set earlier is kept. This comes before the type test so that a dialog, which is not
  // listed as an agent, still gets its father.
  if (!iAgent->GetExplicitFather()) iAgent->SetFather(_command);
  // A dialog only gets the command as father.
  if (!dynamic_cast<QorDialogAgent*>(iAgent)) return;
  if (std::find(_agents.begin(), _agents.end(), iAgent) != _agents.end()) return;
  _agents.push_back(iAgent);
  iAgent->_inStates.push_back(this);
}

void QorDialogState::RemoveDialogAgent(QorCommand* iAgent)
{
  _agents.erase(std::remove(_agents.begin(), _agents.end(), iAgent), _agents.end());
  // The agent may also be listening because a condition names it, so both lists are cleared. The
  // agent must not be null, since its back pointers are edited next.
  _outputAgents.erase(std::remove(_outputAgents.begin(), _outputAgents.end(), iAgent), _outputAgents.end());
  auto& v = iAgent->_inStates;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

std::vector<QorDialogAgent*> QorDialogState::GetListeningAgents() const
{
  QorDiaCore& core = QorDiaCore::Get();
  std::vector<QorDialogAgent*> l;
  for (QorCommand* c : _agents)
    if (auto* a = dynamic_cast<QorDialogAgent*>(c)) l.push_back(a);
  // Agents named by conditions are added after the state's own agents, and one that is in both
  // lists appears once.
  for (QorDialogAgent* a : _outputAgents)
    if (core.IsAlive(a) && std::find(l.begin(), l.end(), a) == l.end()) l.push_back(a);
  return l;
}

// ---------------------------------------------------------------------------------------------------
// Construction and chart

QorStateCommand::QorStateCommand(const QorString& iName, QorCommandMode iMode) : QorDialogAgent(iName, 0, iMode) {}

QorStateCommand::QorStateCommand(const QorString& iName, int iBehavior, QorCommandMode iMode)
    : QorDialogAgent(iName, iBehavior, iMode)
{
}

QorStateCommand::~QorStateCommand()
{
  // The command owns its states, transitions, conditions and actions. A condition or action shared
  // by several transitions is freed once, because it stands once in its own list. Agents are not
  // deleted here.
  for (QorDialogState* s : _states) delete s;
  for (QorDiaTransition* t : _allTransitions) delete t;
  for (QorDiaCondition* c : _conditions) delete c;
  for (QorDiaAction* a : _actions) delete a;
  if (_lastNotification) _lastNotification->Release();
}

void QorStateCommand::BuildGraph() {}

QorDialogState* QorStateCommand::GetInitialState(const char* iName)
{
  if (!_initial) {
    // The name counts only on the first call; later calls return the same state whatever name they
    // pass. The initial state goes to the front even if other states were added before it.
    _initial = new QorDialogState(this, iName);
    _states.insert(_states.begin(), _initial);
  }
  return _initial;
}

QorDialogState* QorStateCommand::AddDialogState(const char* iName)
{
  auto* s = new QorDialogState(this, iName);
  _states.push_back(s);
  return s;
}

QorDialogState* QorStateCommand::GetCancelState()
{
  if (!_cancel) {
    _cancel = new QorDialogState(this, "CancelState");
    _states.push_back(_cancel);
  }
  return _cancel;
}

QorDiaTransition* QorStateCommand::AddTransition(QorDialogState* iFrom, QorDialogState* iTo,
                                                 QorDiaCondition* iCondition, QorDiaAction* iAction)
{
  // A transition needs a source, but a null target is valid and means that firing it ends the
  // command.
  if (!iFrom) return nullptr;
  auto* t = new QorDiaTransition{iFrom, iTo, iCondition, iAction};
  _allTransitions.push_back(t);
  iFrom->_transitions.push_back(t);
  // The source state also listens to the agents that the condition names, so valuing one of them
  // can trigger a pass even if it was never added to the state.
  if (iCondition)
    for (QorCommand* c : iCondition->GetNamedAgents())
      if (auto* a = dynamic_cast<QorDialogAgent*>(c))
        if (std::find(iFrom->_outputAgents.begin(), iFrom->_outputAgents.end(), a) == iFrom->_outputAgents.end()) {
          iFrom->_outputAgents.push_back(a);
          if (!a->GetExplicitFather() && a != this) a->SetFather(this);
        }
  return t;
}

QorDiaCondition* QorStateCommand::Condition(std::function<bool()> iTest)
{
  auto* c = new QorDiaCondition(std::move(iTest));
  _conditions.push_back(c);
  return c;
}

QorDiaCondition* QorStateCommand::Condition(QorDiaMethod iMethod, void* iData)
{
  // A null method makes a condition that holds; the negated form below gives false for null, so
  // the two stay opposite.
  return Condition([this, iMethod, iData]() { return iMethod ? (this->*iMethod)(iData) : true; });
}

QorDiaCondition* QorStateCommand::NotCondition(QorDiaMethod iMethod, void* iData)
{
  return Condition([this, iMethod, iData]() { return iMethod ? !(this->*iMethod)(iData) : false; });
}

QorDiaCondition* QorStateCommand::NotCondition(QorDiaCondition* iCondition)
{
  // Only a raw pointer to the operand is kept, so the operand must live as long as the result. The
  // named agents are passed on so that AddTransition still sees them through the negation.
  auto* c = new QorDiaCondition([iCondition]() { return iCondition ? !iCondition->Evaluate() : false; },
                                iCondition ? iCondition->GetNamedAgents() : std::vector<QorCommand*>{});
  _conditions.push_back(c);
  return c;
}

namespace {
std::vector<QorCommand*> NamedAgentsOf(QorDiaCondition* iFirst, QorDiaCondition* iSecond)
{
  std::vector<QorCommand*> named;
  if (iFirst) named = iFirst->GetNamedAgents();
  if (iSecond) named.insert(named.end(), iSecond->GetNamedAgents().begin(), iSecond->GetNamedAgents().end());
  return named;
}
}  // namespace

QorDiaCondition* QorStateCommand::AndCondition(QorDiaCondition* iFirst, QorDiaCondition* iSecond)
{
  std::vector<QorCommand*> named = NamedAgentsOf(iFirst, iSecond);
  auto* c = new QorDiaCondition(
      [iFirst, iSecond]() { return (!iFirst || iFirst->Evaluate()) && (!iSecond || iSecond->Evaluate()); }, named);
  _conditions.push_back(c);
  return c;
}

QorDiaCondition* QorStateCommand::OrCondition(QorDiaCondition* iFirst, QorDiaCondition* iSecond)
{
  std::vector<QorCommand*> named = NamedAgentsOf(iFirst, iSecond);
  auto* c = new QorDiaCondition(
      [iFirst, iSecond]() { return (iFirst && iFirst->Evaluate()) || (iSecond && iSecond->Evaluate()); }, named);
  _conditions.push_back(c);
  return c;
}

QorDiaCondition* QorStateCommand::IsOutputSetCondition(QorCommand* iAgent)
{
  auto* c = new QorDiaCondition(
      [iAgent]() {
        auto* a = dynamic_cast<QorDialogAgent*>(iAgent);
        return QorCommand::IsAlive(iAgent) && a && a->IsOutputSet();
      },
      {iAgent});
  _conditions.push_back(c);
  return c;
}

QorDiaCondition* QorStateCommand::IsLastModifiedCondition(QorDialogAgent* iAgent)
{
  auto* c = new QorDiaCondition(
      [iAgent]() {
        // Evaluating this condition uses up the mark. Placed first in an AndCondition, it clears
        // the mark even if the second operand then fails, so a later transition testing the same
        // agent no longer sees it.
        if (!QorCommand::IsAlive(iAgent) || !iAgent->IsLastModified()) return false;
        iAgent->SetLastModified(0);  // holds once, until the next event
        return true;
      },
      {iAgent});
  _conditions.push_back(c);
  return c;
}

QorDiaAction* QorStateCommand::Action(std::function<bool()> iRun)
{
  auto* a = new QorDiaAction(std::move(iRun));
  _actions.push_back(a);
  return a;
}

QorDiaAction* QorStateCommand::Action(QorDiaMethod iMethod, QorDiaMethod, QorDiaMethod, void* iData)
{
  // A null method counts as a successful action, so the transition goes through.
  return Action([this, iMethod, iData]() { return iMethod ? (this->*iMethod)(iData) : true; });
}

void QorStateCommand::AddCSOClient(QorDialogAgent* iAgent)
{
  if (iAgent && std::find(_csoClients.begin(), _csoClients.end(), iAgent) == _csoClients.end())
    _csoClients.push_back(iAgent);
}

void QorStateCommand::SetLastNotification(QorNotification* iNotification)
{
  // The new reference is taken first, so setting the same notification again cannot destroy it.
  if (iNotification) iNotification->AddRef();
  if (_lastNotification) _lastNotification->Release();
  _lastNotification = iNotification;
}

const char* QorStateCommand::GetCurrentStateName() const { return _current ? _current->GetName() : ""; }

std::vector<QorCommand*> QorStateCommand::GetRunningSubCommands() const
{
  std::vector<QorCommand*> subs;
  if (!_current) return subs;
  QorDiaCore& core = QorDiaCore::Get();
  for (QorCommand* a : _current->_agents) {
    if (!core.IsAlive(a)) continue;
    // The parent is compared because an agent can be held by this state while running under
    // another command.
    if (a->_running && a->_runningParent == this) subs.push_back(a);
    if (auto* od = dynamic_cast<QorOtherDocumentAgent*>(a))
      if (QorCommand* c = od->GetRunningCommand())
        if (core.IsAlive(c) && c->_running) subs.push_back(c);
  }
  return subs;
}

void QorStateCommand::InitializeChart()
{
  QorDiaCore& core = QorDiaCore::Get();
  _current = nullptr;
  _undoAtEnd = 0;
  SetLastNotification(nullptr);
  // Running agents are left alone so that a restart of the chart does not wipe an acquisition in
  // progress. An agent listed in several states is reset more than once, which changes nothing.
  for (QorDialogState* s : _states)
    for (QorDialogAgent* a : s->GetListeningAgents())
      if (core.IsAlive(a) && !a->_running) a->InitializeAcquisition();
  for (QorDialogAgent* a : _csoClients)
    if (core.IsAlive(a) && !a->_running) a->InitializeAcquisition();
}

// ---------------------------------------------------------------------------------------------------
// Passes

namespace {
// A state is passed through when it has no listening agent or a valued one.
bool WantsPass(const QorDialogState* iState)
{
  std::vector<QorDialogAgent*> listening = iState->GetListeningAgents();
  if (listening.empty()) return true;
  for (QorDialogAgent* a : listening)
    if (QorCommand::IsAlive(a) && a->IsOutputSet()) return true;
  return false;
}
}  // namespace

void QorStateCommand::OfferCSO(QorDialogState* iState)
{
  QorDiaCore& core = QorDiaCore::Get();
  QorCSO* cso = GetEngine() ? GetEngine()->GetCSO() : QorDiaNoEngine::GetCurrent()->GetCSO();
  if (!cso || !cso->GetSize()) return;
  // Being in the current state is not enough: the agent must also have been registered with
  // AddCSOClient.
  for (QorCommand* c : iState->_agents)
    if (std::find(_csoClients.begin(), _csoClients.end(), c) != _csoClients.end())
      core.OfferCSOTo(dynamic_cast<QorPathElementAgent*>(c), cso);
}

void QorStateCommand::EnterState(QorDialogState* iState, bool iPass)
{
  QorDiaCore& core = QorDiaCore::Get();
  _current = iState;
  bool wasInPass = _inPass;
  _inPass = 1;  // sub-commands ending while the state is entered request a pass
  // The loop walks a copy because starting a sub-command can change the state's agent list. It
  // stops as soon as this command ends or moves to another state.
  for (QorCommand* c : std::vector<QorCommand*>(iState->_agents)) {
    if (!core.IsAlive(c) || _current != iState || !_running) break;
    if (auto* sub = dynamic_cast<QorStateCommand*>(c)) {
      if (!sub->_running) core.StartCore(sub, this, GetEngine(), true);
    } else if (auto* od = dynamic_cast<QorOtherDocumentAgent*>(c)) {
      if (!od->IsOutputSet() && !od->GetRunningCommand()) od->StartCommand();
    }
  }
  _inPass = wasInPass;
  if (!_running || _current != iState) return;
  OfferCSO(iState);
  // A request left by a sub-command that ended during entry counts as much as a valued agent.
  bool pass = _passAgain || WantsPass(iState);
  // RunPass enters states with iPass false and reads _passAgain itself. Other callers get a pass
  // now, or a request for one if a pass is already running.
  if (pass && iPass) {
    if (_inPass) _passAgain = 1;
    else RunPass();
  }
}

void QorStateCommand::RunPass()
{
  QorDiaCore& core = QorDiaCore::Get();
  if (!_running || _ending) return;
  if (_inPass) {
    _passAgain = 1;
    return;
  }
  QorDiaTransaction transaction;
  AddRef();  // the command may be released by its own end
  _inPass = 1;
  do {
    _passAgain = 0;
    // Firings are counted per generation, not per pass, so several passes within one generation
    // share the same limit.
    if (_firingGeneration != core.generation) {
      _firingGeneration = core.generation;
      _firings = 0;
    }
    bool again = true;
    while (again && _running && !_ending && _current) {
      again = false;
      QorDialogState* state = _current;
      // Conditions and actions may add transitions to the state, so the loop works on a copy.
      std::vector<QorDiaTransition*> transitions = state->_transitions;
      for (QorDiaTransition* t : transitions) {
        bool holds = true;
        int err = 0;
        // The guard result must be read before holds, which stays true if the evaluation breaks
        // off. A result of 2 ends the command, while 1 only stops this round and leaves the state
        // as it is.
        if (t->condition) err = core.Guard(this, [&] { holds = t->condition->Evaluate(); });
        if (err == 2) {
          core.EndCommand(this, 1, 1);
          break;
        }
        if (err == 1 || !_running || _current != state) break;
        if (!holds) continue;
        // The count rises before the test: with a limit of 3, three transitions fire and the
        // fourth ends the command. This stops charts whose states keep passing through each other.
        if (++_firings > core.firingLimit) {
          core.InternalError(this, "too many transitions in one transaction");
          core.EndCommand(this, 1, 1);
          break;
        }
        if (t->action) {
          bool ok = true;
          err = core.Guard(this, [&] { ok = t->action->Run(); });
          if (err == 2) {
            core.EndCommand(this, 1, 1);
            break;
          }
          // An action that returns false keeps the command in the source state, and the
          // transitions after this one are not tried.
          if (err == 1 || !ok || !_running || _current != state) break;
        }
        // Leave the source: sub-commands the target does not hold are cancelled.
        QorDialogState* target = t->to;
        for (QorCommand* sub : GetRunningSubCommands()) {
          bool kept = target && std::find(target->_agents.begin(), target->_agents.end(), sub) != target->_agents.end();
          if (!kept) {
            if (sub->_startedByAgent) {
              // Going through the agent also clears its pointer to the command.
              if (auto* od = dynamic_cast<QorOtherDocumentAgent*>(sub->_startedByAgent)) od->CancelCommand();
            } else {
              core.EndCommand(sub, 1, 0);
            }
          }
        }
        if (!_running) break;
        if (!target) {
          core.EndCommand(this, 0, 0);
          break;
        }
        if (target == _cancel) {
          core.EndCommand(this, 1, 0);
          break;
        }
        // Sub-commands cancelled while leaving may have asked for a pass. That request concerned
        // the source, so it is dropped before the target is entered.
        _passAgain = 0;
        EnterState(target, false);
        if (!_running) break;
        // A pass runs on the target when it has no listening agent or a valued one.
        bool pass = _passAgain || WantsPass(target);
        // The request now lives in pass; left set, it would make the outer loop run once more for
        // nothing.
        _passAgain = 0;
        again = pass;
        break;
      }
    }
  } while (_passAgain && _running && !_ending);
  // Every way out of the loops leads here, so the flags are reset and the reference taken above is
  // given back. Release comes last because it may destroy the command.
  _inPass = 0;
  _passAgain = 0;
  Release();
}
