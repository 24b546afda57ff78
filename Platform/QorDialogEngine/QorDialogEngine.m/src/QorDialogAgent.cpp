// Dialog agents: filters, values and the modify signal.
#include "QorDiaCore.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDialogAgent.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Keeps what a dialog agent has acquired: a reference-counted value, the notification that came
// with it, and a flag telling that an acquisition took place. Filters decide which notifications
// match. Accept stores the notification and then wakes the state command listening to the agent,
// so that its transition pass sees the new value. InitializeAcquisition makes the agent unvalued
// again but keeps its filters and visibility. A visible agent is also an element of the current
// ISO, and visibility changes and destruction keep the two in step.
QOR_IMPLEMENT_CLASS(QorDialogAgent, QorCommand, QorKindClass, "QorNull", "QorDialogEngine")

QorDialogAgent::QorDialogAgent(const QorString& iName, int iBehavior, QorCommandMode iMode) : QorCommand(iName, iMode)
{
  SetBehavior(iBehavior);
}

QorDialogAgent::~QorDialogAgent()
{
  if (_visibility == QorAgentVisible) {
    QorCSO* iso = QorDiaNoEngine::GetCurrent()->GetISO();
    if (iso) iso->RemoveElement(this, 0);
  }
  if (_value) _value->Release();
  if (_notification) _notification->Release();
}

QorString QorDialogAgent::GetResourceFilename(int) { return QorString(); }

// A null sender matches notifications from anyone, and a null class name falls back to
// QorNotification.
void QorDialogAgent::AcceptOnNotify(QorCommand* iSender, const char* iNotificationClass)
{
  _filters.push_back({iSender, iNotificationClass ? iNotificationClass : "QorNotification"});
}

void QorDialogAgent::AcceptOnNotify(QorCommand* iSender, QorNotification* iPrototype)
{
  _filters.push_back({iSender, iPrototype ? iPrototype->IsA() : "QorNotification"});
}

void QorDialogAgent::RemoveAcceptOnNotify() { _filters.clear(); }

int QorDialogAgent::MatchNotification(QorCommand* iSender, QorNotification* iNotification) const
{
  if (!iNotification) return 0;
  for (const Filter& f : _filters) {
    if (f.sender && f.sender != iSender) continue;
    if (iNotification->IsAKindOf(f.className.c_str())) return 1;
  }
  return 0;
}

void QorDialogAgent::Valuate(QorBaseUnknown* iValue, QorNotification* iNotification)
{
  // New references are taken before old ones are dropped: valuing again with the same object, held
  // once, goes from 1 to 2 and back to 1 instead of reaching 0.
  if (iValue) iValue->AddRef();
  if (iNotification) iNotification->AddRef();
  if (_value) _value->Release();
  if (_notification) _notification->Release();
  _value = iValue;
  _notification = iNotification;
  _valued = 1;
}

int QorDialogAgent::Accept(QorCommand*, QorNotification* iNotification)
{
  QorDiaCore& core = QorDiaCore::Get();
  QorDiaTransaction t;
  // The notification doubles as the value, and it must be stored before the pass, whose conditions
  // may test this agent.
  Valuate(iNotification, iNotification);
  QorStateCommand* owner = core.ListeningOwner(this);
  if (owner) {
    if (iNotification) owner->SetLastNotification(iNotification);
    // Within its command's own pass the pass goes on with the new value; otherwise one runs now.
    if (!owner->_inPass) owner->RunPass();
  }
  return 1;
}

void QorDialogAgent::InitializeAcquisition()
{
  _valued = 0;
  _lastModified = 0;
  if (_value) _value->Release();
  if (_notification) _notification->Release();
  _value = nullptr;
  _notification = nullptr;
}

QorBaseUnknown* QorDialogAgent::GetValue() { return _value; }

void QorDialogAgent::SetVisibility(int iVisibility)
{
  if (iVisibility == _visibility) return;
  _visibility = iVisibility;
  if (QorCSO* iso = QorDiaNoEngine::GetCurrent()->GetISO()) {
    if (_visibility == QorAgentVisible) iso->AddElement(static_cast<QorBaseUnknown*>(this), 0);
    else iso->RemoveElement(this, 0);
  }
  QorDispatchCallbacks(this, "QorAgentVisibilityChanged", nullptr, nullptr);
}

void QorDialogAgent::OnModify()
{
  ++_modifyCount;
  if (_visibility == QorAgentVisible)
    if (QorCSO* iso = QorDiaNoEngine::GetCurrent()->GetISO()) iso->UpdateElement(this);
  QorDispatchCallbacks(this, "QorAgentModified", nullptr, nullptr);
}

std::string QorDialogAgent::GetValueText()
{
  // An agent valued with two nulls still counts as valued and gives "accepted".
  if (!_valued) return "";
  if (_notification) return _notification->IsA();
  if (auto* p = dynamic_cast<QorPathElement*>(_value)) return p->GetText();
  if (_value) return _value->IsA();
  return "accepted";
}
