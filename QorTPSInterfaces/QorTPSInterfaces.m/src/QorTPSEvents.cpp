// Tolerancing notifications.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorTPSInterfaces/QorTPSCmdTTRSAvailableEvent.h"
#include "QorTPSInterfaces/QorTPSErrorEvent.h"

// Defines a base notification and two kinds derived from it: one carries an error code with its
// text, the other adds no data. Copying goes from the base down, as each copy constructor and
// assignment hands the parent part on before its own fields.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSEvent, QorNotification, QorKindClass, "QorNull", "QorTPSInterfaces")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSErrorEvent, QorTPSEvent, QorKindClass, "QorNull", "QorTPSInterfaces")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSCmdTTRSAvailableEvent, QorTPSEvent, QorKindClass, "QorNull", "QorTPSInterfaces")

QorTPSEvent::QorTPSEvent(int mode) : QorNotification(mode) {}
QorTPSEvent::QorTPSEvent(const QorTPSEvent& other) : QorNotification(other) {}
QorTPSEvent& QorTPSEvent::operator=(const QorTPSEvent& other)
{
  QorNotification::operator=(other);
  return *this;
}
QorTPSEvent::~QorTPSEvent() = default;

// The text arrives by value and is moved into the field, so a caller passing an lvalue keeps its
// own string.
QorTPSErrorEvent::QorTPSErrorEvent(int iErrorCode, QorUnicodeString iErrorText)
    : _errorCode(iErrorCode), _errorText(std::move(iErrorText))
{
}
QorTPSErrorEvent::QorTPSErrorEvent(const QorTPSErrorEvent& other)
    : QorTPSEvent(other), _errorCode(other._errorCode), _errorText(other._errorText)
{
}
QorTPSErrorEvent& QorTPSErrorEvent::operator=(const QorTPSErrorEvent& other)
{
  // Copying is written out by hand, so a new field must be added both here and in the copy
  // constructor.
  QorTPSEvent::operator=(other);
  _errorCode = other._errorCode;
  _errorText = other._errorText;
  return *this;
}
QorTPSErrorEvent::~QorTPSErrorEvent() = default;

QorTPSCmdTTRSAvailableEvent::QorTPSCmdTTRSAvailableEvent() = default;
QorTPSCmdTTRSAvailableEvent::QorTPSCmdTTRSAvailableEvent(const QorTPSCmdTTRSAvailableEvent& other)
    : QorTPSEvent(other)
{
}
QorTPSCmdTTRSAvailableEvent& QorTPSCmdTTRSAvailableEvent::operator=(const QorTPSCmdTTRSAvailableEvent& other)
{
  QorTPSEvent::operator=(other);
  return *this;
}
QorTPSCmdTTRSAvailableEvent::~QorTPSCmdTTRSAvailableEvent() = default;
