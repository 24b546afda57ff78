#pragma once
// State commands: a chart of dialog states holding agents and sub-commands, with transitions
// (from, to, condition, action) tried in the order added.
//
// A pass over the current state tries its outgoing transitions in order; the first whose condition
// holds fires: its action runs (false abandons the transition: no state change, the pass ends),
// then the command enters the target (null ends the command, the cancel state cancels it). A pass
// runs on entering a state that has no listening agent or a valued one, on each valuation of a
// listening agent, and when a sub-command ends.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorDialogAgent.h"

#include <functional>
#include <string>
#include <vector>

class QorStateCommand;
class QorPathElementAgent;

// Condition and action method: the platform's opaque data argument, a boolean answer.
typedef bool (QorStateCommand::*QorDiaMethod)(void* iData);

class QorDiaCondition {
public:
  explicit QorDiaCondition(std::function<bool()> iTest, std::vector<QorCommand*> iAgents = {})
      : _test(std::move(iTest)), _agents(std::move(iAgents))
  {
  }
  virtual ~QorDiaCondition() = default;
  bool Evaluate() { return _test(); }
  // The agents an output-set condition names (also inside combined conditions).
  const std::vector<QorCommand*>& GetNamedAgents() const { return _agents; }

private:
  std::function<bool()> _test;
  std::vector<QorCommand*> _agents;
};

class QorDiaAction {
public:
  explicit QorDiaAction(std::function<bool()> iRun) : _run(std::move(iRun)) {}
  virtual ~QorDiaAction() = default;
  bool Run() { return _run(); }

private:
  std::function<bool()> _run;
};

struct QorDiaTransition {
  QorDialogState* from = nullptr;
  QorDialogState* to = nullptr;  // null: end of the command
  QorDiaCondition* condition = nullptr;
  QorDiaAction* action = nullptr;
};

class QorDialogState {
public:
  const char* GetName() const { return _name.c_str(); }
  QorStateCommand* GetCommand() const { return _command; }

  // Adds an agent or a sub-command (listening in this state) or a dialog (which only gets the
  // command as father). The state keeps no reference; an object destroyed leaves the state.
  void AddDialogAgent(QorCommand* iAgent);
  void RemoveDialogAgent(QorCommand* iAgent);
  const std::vector<QorCommand*>& GetAgents() const { return _agents; }
  const std::vector<QorDiaTransition*>& GetTransitions() const { return _transitions; }

  // The agents that listen in this state: its agents in order, then the agents named by the
  // output-set conditions of its outgoing transitions.
  std::vector<QorDialogAgent*> GetListeningAgents() const;

private:
  friend class QorStateCommand;
  QorDialogState(QorStateCommand* iCommand, const char* iName) : _command(iCommand), _name(iName ? iName : "") {}
  ~QorDialogState();

  QorStateCommand* _command;
  std::string _name;
  std::vector<QorCommand*> _agents;
  std::vector<QorDiaTransition*> _transitions;
  std::vector<QorDialogAgent*> _outputAgents;  // named by IsOutputSetCondition of its transitions
};

class QorStateCommand : public QorDialogAgent {
  QOR_DECLARE_CLASS(QorStateCommand)
public:
  QorStateCommand(const QorString& iName, QorCommandMode iMode = QorCommandModeUndefined);
  QorStateCommand(const QorString& iName, int iBehavior, QorCommandMode iMode);
  ~QorStateCommand() override;

  // Builds the chart; called once before the first activation.
  virtual void BuildGraph();

  // The initial state (made on first call with that name; later calls answer it whatever the name).
  QorDialogState* GetInitialState(const char* iName);
  QorDialogState* AddDialogState(const char* iName);
  // The platform cancel state: entering it cancels the command.
  QorDialogState* GetCancelState();
  QorDiaTransition* AddTransition(QorDialogState* iFrom, QorDialogState* iTo, QorDiaCondition* iCondition,
                                  QorDiaAction* iAction = nullptr);

  // Conditions and actions; the command owns them.
  QorDiaCondition* Condition(QorDiaMethod iMethod, void* iData = nullptr);
  QorDiaCondition* NotCondition(QorDiaMethod iMethod, void* iData = nullptr);
  QorDiaCondition* NotCondition(QorDiaCondition* iCondition);
  QorDiaCondition* AndCondition(QorDiaCondition* iFirst, QorDiaCondition* iSecond);
  QorDiaCondition* OrCondition(QorDiaCondition* iFirst, QorDiaCondition* iSecond);
  // True when the agent is valued, or the sub-command ended normally.
  QorDiaCondition* IsOutputSetCondition(QorCommand* iAgent);
  // True once after the agent was last modified (indication agents).
  QorDiaCondition* IsLastModifiedCondition(QorDialogAgent* iAgent);
  QorDiaCondition* Condition(std::function<bool()> iTest);
  QorDiaAction* Action(QorDiaMethod iMethod, QorDiaMethod iUndo = nullptr, QorDiaMethod iRedo = nullptr,
                       void* iData = nullptr);
  QorDiaAction* Action(std::function<bool()> iRun);

  template <class T>
    requires std::derived_from<T, QorStateCommand> && (!std::same_as<T, QorStateCommand>)
  QorDiaCondition* Condition(bool (T::*iMethod)(void*), void* iData = nullptr)
  {
    return Condition(static_cast<QorDiaMethod>(iMethod), iData);
  }
  template <class T>
    requires std::derived_from<T, QorStateCommand> && (!std::same_as<T, QorStateCommand>)
  QorDiaCondition* NotCondition(bool (T::*iMethod)(void*), void* iData = nullptr)
  {
    return NotCondition(static_cast<QorDiaMethod>(iMethod), iData);
  }
  template <class T>
    requires std::derived_from<T, QorStateCommand> && (!std::same_as<T, QorStateCommand>)
  QorDiaAction* Action(bool (T::*iMethod)(void*), QorDiaMethod iUndo = nullptr, QorDiaMethod iRedo = nullptr,
                       void* iData = nullptr)
  {
    return Action(static_cast<QorDiaMethod>(iMethod), iUndo, iRedo, iData);
  }

  // A selected object of the current set values the agent at once (at start and on entering a
  // state that holds it unvalued).
  void AddCSOClient(QorDialogAgent* iAgent);
  // The command's changes are undone when it ends.
  void ExecuteUndoAtEnd() { _undoAtEnd = 1; }
  int IsUndoAtEndRequested() const { return _undoAtEnd; }
  // The last notification that valued one of its agents or was targeted at it (no reference added).
  QorNotification* GetLastNotification() const { return _lastNotification; }
  // The command that shows the errors escaping its conditions and actions.
  void SetErrorCommand(QorCommand* iCommand) { _errorCommand = iCommand; }
  QorCommand* GetErrorCommand() const { return _errorCommand; }

  // Read-back.
  QorDialogState* GetCurrentState() const { return _current; }
  const char* GetCurrentStateName() const;
  const std::vector<QorDialogState*>& GetStates() const { return _states; }
  int IsGraphBuilt() const { return _graphBuilt; }
  // The running sub-commands of the current state (and commands started by other-document agents).
  std::vector<QorCommand*> GetRunningSubCommands() const;

  // Engine: sets the last notification (one reference kept).
  void SetLastNotification(QorNotification* iNotification);

protected:
  // Engine hooks.
  friend class QorDiaNoEngine;
  friend class QorDiaCore;
  friend class QorDialogAgent;
  // Runs a pass over the current state.
  void RunPass();
  void EnterState(QorDialogState* iState, bool iPass);
  void OfferCSO(QorDialogState* iState);
  void InitializeChart();

private:
  std::vector<QorDialogState*> _states;
  QorDialogState* _initial = nullptr;
  QorDialogState* _cancel = nullptr;
  QorDialogState* _current = nullptr;
  std::vector<QorDiaCondition*> _conditions;
  std::vector<QorDiaAction*> _actions;
  std::vector<QorDiaTransition*> _allTransitions;
  std::vector<QorDialogAgent*> _csoClients;
  QorNotification* _lastNotification = nullptr;  // one reference
  QorCommand* _errorCommand = nullptr;
  int _undoAtEnd = 0;
  int _graphBuilt = 0;
  int _inPass = 0;
  int _passAgain = 0;
  unsigned long _firingGeneration = 0;
  int _firings = 0;
};
#pragma GCC visibility pop
