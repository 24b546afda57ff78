#pragma once
// Notifications of the dialog engine.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"

// Handed to Cancel when a command ends: type 1 cancelled (undo), 0 ended normally.
class QorStateCancelNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorStateCancelNotification)
public:
  explicit QorStateCancelNotification(int iType = 0, int iMode = -1);
  ~QorStateCancelNotification() override;
  int GetType() const { return _type; }

private:
  int _type;
};

// Received by a parent command when its sub-command ends: type 0 done, 1 cancelled (or undone).
class QorStateAgentEndNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorStateAgentEndNotification)
public:
  explicit QorStateAgentEndNotification(int iType = 0, int iMode = -1);
  ~QorStateAgentEndNotification() override;
  int GetType() const { return _type; }

private:
  int _type;
};

// The edit notification (a double click), accepted from any sender.
class QorEditNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorEditNotification)
public:
  explicit QorEditNotification(int iMode = -1);
  ~QorEditNotification() override;
};

// Dispatched by the current set of objects when it changes.
class QorCSOChangeNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorCSOChangeNotification)
public:
  explicit QorCSOChangeNotification(int iMode = -1);
  ~QorCSOChangeNotification() override;
};
#pragma GCC visibility pop
