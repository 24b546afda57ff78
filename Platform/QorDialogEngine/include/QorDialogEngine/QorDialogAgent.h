#pragma once
// Dialog agents: the inputs a state command waits for. An agent is valued by a notification it
// accepts (AcceptOnNotify), by a pick (path-element agents), or from code (Accept); it stays valued
// until InitializeAcquisition. Agents placed in a state of a running command listen there.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorCommand.h"

#include <string>

// Agent visibility values.
enum : int { QorAgentHidden = 0, QorAgentVisible = 1 };

class QorDialogAgent : public QorCommand {
  QOR_DECLARE_CLASS(QorDialogAgent)
public:
  QorDialogAgent(const QorString& iName = "", int iBehavior = 0, QorCommandMode iMode = QorCommandModeUndefined);
  ~QorDialogAgent() override;

  QorString GetResourceFilename(int iIndex) override;

  // The agent is valued by notifications of that class (or of the prototype's class) from iSender;
  // a null sender means any sender. Several filters may be added.
  void AcceptOnNotify(QorCommand* iSender, const char* iNotificationClass);
  void AcceptOnNotify(QorCommand* iSender, QorNotification* iPrototype);
  void RemoveAcceptOnNotify();

  // Values the agent from code (the notification, when given, becomes its value) and evaluates its
  // command when the agent listens in the command's current state.
  virtual int Accept(QorCommand* iFrom = nullptr, QorNotification* iNotification = nullptr);
  // Forgets the value.
  virtual void InitializeAcquisition();
  int IsOutputSet() const { return _valued; }
  // The value (no reference added): the notification or object that valued it, or null.
  virtual QorBaseUnknown* GetValue();
  // The notification that last valued the agent (null when valued without one).
  QorNotification* GetNotification() const { return _notification; }

  void SetRepeatMode(int iMode) { _repeatMode = iMode; }
  int GetRepeatMode() const { return _repeatMode; }

  // 1 visible, 0 hidden: a visible agent is shown through its own representation.
  void SetVisibility(int iVisibility);
  int GetVisibility() const { return _visibility; }
  // The modify signal: the agent's representation is rebuilt and redrawn (callbacks named
  // "QorAgentModified" on the agent run; the count is readable).
  virtual void OnModify();
  int GetModifyCount() const { return _modifyCount; }

  // "Last modified" (indication agents while the pointer moves): holds until the next evaluation.
  void SetLastModified(int iOn) { _lastModified = iOn; }
  int IsLastModified() const { return _lastModified; }

  // Engine: 1 when a notification of iSender matches a filter of the agent.
  virtual int MatchNotification(QorCommand* iSender, QorNotification* iNotification) const;
  // Engine: values the agent with an object (one reference kept) and a notification.
  void Valuate(QorBaseUnknown* iValue, QorNotification* iNotification);

  // Text of the value for read-back (dumps, Commands()).
  virtual std::string GetValueText();

  struct Filter {
    QorCommand* sender;
    std::string className;
  };
  const std::vector<Filter>& GetFilters() const { return _filters; }

private:
  std::vector<Filter> _filters;
  int _valued = 0;
  QorBaseUnknown* _value = nullptr;       // one reference
  QorNotification* _notification = nullptr; // one reference
  int _repeatMode = 0;
  int _visibility = QorAgentHidden;
  int _modifyCount = 0;
  int _lastModified = 0;
};
#pragma GCC visibility pop
