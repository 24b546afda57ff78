#pragma once
// Raised when the tolerancing data of a model cannot be built; subscribers listen under
// QorTPSErrorEvent::ClassName() on the layout's callback manager.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"
#include "QorTPSInterfaces/QorTPSEvent.h"

class QorTPSErrorEvent : public QorTPSEvent {
  QOR_DECLARE_CLASS(QorTPSErrorEvent)
public:
  QorTPSErrorEvent(int iErrorCode, QorUnicodeString iErrorText);
  QorTPSErrorEvent(const QorTPSErrorEvent& other);
  QorTPSErrorEvent& operator=(const QorTPSErrorEvent& other);
  ~QorTPSErrorEvent() override;

  int GetErrorCode() const { return _errorCode; }
  const QorUnicodeString& GetErrorText() const { return _errorText; }

private:
  int _errorCode;
  QorUnicodeString _errorText;
};
#pragma GCC visibility pop
