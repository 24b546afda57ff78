// The information box and the message window.
#include "QorVaultrixIntegration/QorVltWindows.h"

#include "QorVaultrixIntegration/QorVltTrace.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorApplicationFrame/QorFrmEditor.h"

// Provides two notification windows, an information box and a message window, which run without
// their creator waiting for an answer. Each subscribes to its own OK and window-close
// notifications, and either one hides the window and requests its destruction, so a creator must
// not count on the pointer after the user has answered.
QOR_IMPLEMENT_CLASS_NOCREATE(QorInfoBox, QorFrmNotify, QorKindClass, "QorNull", "PdmUtilities")

QorInfoBox::QorInfoBox(QorDialog* iParent, const QorString& iIdentifier, TypeMode iMode)
  : QorFrmNotify(iParent, iIdentifier, 0x4100200), _parentDialog(iParent)
{
  // Only Insert has catalogue texts; for other modes the prefix is empty and the lookup is
  // skipped.
  const char* prefix = iMode == Insert ? "Insert" : "";
  if (*prefix) {
    QorUnicodeString title, text;
    if (SUCCEEDED(QorMsgCatalog::GetResourceValue("QorInfoBox", (std::string(prefix) + "Title").c_str(), title)) &&
        SUCCEEDED(QorMsgCatalog::GetResourceValue("QorInfoBox", (std::string(prefix) + "Text").c_str(), text))) {
      // Title and text are set together or not at all, so a catalogue with only one of them does
      // not give a half-filled box.
      SetTitle(title);
      SetText(text);
    } else {
      QorVltTrace("\n Problem in reading msgcatalog : QorInfoBox.");
    }
  }
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), &QorInfoBox::cb_OK_Warning, nullptr);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorInfoBox::cb_OK_Warning, nullptr);
}

QorInfoBox::~QorInfoBox() = default;

QorString QorInfoBox::GetResourceFilename(int iLevel)
{
  // Level 0 is this class's own resource file; higher levels go to the base class counted from its
  // own 0, so level 2 here is level 1 there.
  return iLevel <= 0 ? QorString("QorInfoBox") : QorFrmNotify::GetResourceFilename(iLevel - 1);
}

void QorInfoBox::cb_OK_Warning(QorCommand*, QorNotification*, void*)
{
  SetVisibility(QorDlgHidden);
  // Destruction is delayed because this callback is running on the very object to be destroyed.
  RequestDelayedDestruction();
}

QOR_IMPLEMENT_CLASS(QorVQXWndMessage, QorFrmNotify, QorKindClass, "QorNull", "PdmUtilities")
QOR_COMMAND(QorVQXWndMessage)

QorVQXWndMessage::QorVQXWndMessage()
  : QorFrmNotify(QorApplicationFrame::Exists() ? QorApplicationFrame::GetFrame()->GetMainWindow() : nullptr,
                 "MessageWnd", 0x100200)
{
  // The two subscriptions are kept so that the destructor can remove exactly these.
  _close = AddAnalyseNotificationCB(this, GetWindCloseNotification(), &QorVQXWndMessage::PushOK, nullptr);
  _ok = AddAnalyseNotificationCB(this, GetDiaOKNotification(), &QorVQXWndMessage::PushOK, nullptr);
  // The window shows itself once its callbacks are in place; the information box's constructor
  // leaves showing to others.
  SetVisibility(QorDlgShown);
}

QorVQXWndMessage::~QorVQXWndMessage()
{
  RemoveAnalyseNotificationCB(_close);
  RemoveAnalyseNotificationCB(_ok);
}

QorString QorVQXWndMessage::GetResourceFilename(int iLevel)
{
  return iLevel <= 0 ? QorString("QorVQXWndMessage") : QorFrmNotify::GetResourceFilename(iLevel - 1);
}

void QorVQXWndMessage::PushOK(QorCommand*, QorNotification*, void*)
{
  // Hidden at once, since the object itself lives on until the delayed destruction takes place.
  SetVisibility(QorDlgHidden);
  RequestDelayedDestruction();
}
