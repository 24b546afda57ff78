#pragma once
// Base of the tolerancing notifications. Not created by class name.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"

class QorTPSEvent : public QorNotification {
  QOR_DECLARE_CLASS(QorTPSEvent)
public:
  explicit QorTPSEvent(int mode = -1);
  QorTPSEvent(const QorTPSEvent& other);
  QorTPSEvent& operator=(const QorTPSEvent& other);
  ~QorTPSEvent() override;
};
#pragma GCC visibility pop
