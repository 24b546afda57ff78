// The frame's PDM connection object and the editors' document-state object.
#include "QorVaultrixIntegration/QorVltDBObjects.h"

#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "QorApplicationFrame/QorDBInterfaces.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorSystemHelpers.h"

#include <string>

// Connects the frame and its editors to the Vaultrix session. The connection object starts and
// ends the session, keeps the resulting state in _connected, and announces changes through its own
// default callback manager. The document object keeps no state here: it asks the session services
// about a document on each call. Connect subscribes to editor activation and Disconnect removes
// that subscription, so active-document events are forwarded only between the two.
QOR_IMPLEMENT_CLASS(QorVltDBConnection, QorBaseUnknown, QorKindDataExtension, "QorApplicationFrame", "PdmCommands")
QOR_TIE(QorIDBConnection, QorVltDBConnection)
QOR_IMPLEMENT_CLASS(QorVltDBDocument, QorBaseUnknown, QorKindDataExtension, "QorFrmEditor", "PdmCommands")
QOR_TIE(QorIDBDocument, QorVltDBDocument)

// The events, each a notification class of its own: their names are those of their metaobjects.
class QorVltDBConnectionVaultrix_ConnectionStatusChangedEvt : public QorNotification {
  QOR_DECLARE_CLASS(QorVltDBConnectionVaultrix_ConnectionStatusChangedEvt)
};
class QorVltDBConnectionVaultrix_BatchModeSaveStatusChangedEvt : public QorNotification {
  QOR_DECLARE_CLASS(QorVltDBConnectionVaultrix_BatchModeSaveStatusChangedEvt)
};
class QorVltDBDocumentVaultrix_ActiveDocumentChangedEvt : public QorNotification {
  QOR_DECLARE_CLASS(QorVltDBDocumentVaultrix_ActiveDocumentChangedEvt)
};
// Only the class names of these events are used here: Dispatch passes a null notification, so
// subscribers receive no event object to read.
QOR_IMPLEMENT_CLASS_NOCREATE(QorVltDBConnectionVaultrix_ConnectionStatusChangedEvt, QorNotification, QorKindClass,
                             "QorNull", "PdmCommands")
QOR_IMPLEMENT_CLASS_NOCREATE(QorVltDBConnectionVaultrix_BatchModeSaveStatusChangedEvt, QorNotification, QorKindClass,
                             "QorNull", "PdmCommands")
QOR_IMPLEMENT_CLASS_NOCREATE(QorVltDBDocumentVaultrix_ActiveDocumentChangedEvt, QorNotification, QorKindClass,
                             "QorNull", "PdmCommands")

QorVltDBConnection::QorVltDBConnection() = default;

// Passes 0 so that the session ends and the callback holding this object is removed, without
// sending an event from an object that is being destroyed.
QorVltDBConnection::~QorVltDBConnection() { Disconnect(0); }

const char* QorVltDBConnection::Vaultrix_ConnectionStatusChanged()
{
  return QorVltDBConnectionVaultrix_ConnectionStatusChangedEvt::ClassName();
}

const char* QorVltDBConnection::Vaultrix_BatchModeSaveStatusChanged()
{
  return QorVltDBConnectionVaultrix_BatchModeSaveStatusChangedEvt::ClassName();
}

// Hands out the same string that Dispatch sends, so a subscription made with it matches the event.
const char* QorVltDBConnection::Get_ConnectionStatusChangedEvent() { return Vaultrix_ConnectionStatusChanged(); }
const char* QorVltDBConnection::Get_BatchModeSaveStatusChangedEvent() { return Vaultrix_BatchModeSaveStatusChanged(); }

// iEvent selects the subscribers, while iShortName is only traced and must not be null. Without a
// callback manager the event is dropped silently.
void QorVltDBConnection::Dispatch(const char* iEvent, const char* iShortName)
{
  QorVltTrace((std::string("    DISPATCH CALLBACK: ") + iShortName).c_str());
  if (QorCallbackManager* manager = GetDefaultCallbackManager(this)) manager->DispatchCallbacks(iEvent, nullptr, nullptr);
}

HRESULT QorVltDBConnection::Connect()
{
  QorVltTrace("--> QorVltDBConnection::Connect");
  // A repeated call stops here, which avoids a second initialization, a second editor subscription
  // and a second event.
  if (_connected) return S_OK;
  // In the development stage the connection is refused unless the environment variable is set.
  // This happens before initialization, so _connected stays 0 and no event is sent.
  if (QorDevelopmentStage(0) && !QorGetEnv("ORVEX_WITH_VAULTRIX")) {
    QorVltTrace("<-- QorVltDBConnection::Connect. Returns:", long(E_FAIL));
    return E_FAIL;
  }
  QorVltTrace("    Call to VaultrixInitialize");
  if (VaultrixInitialize()) {
    QorVltTrace("    Vaultrix initialized");
    // Set before the dispatch below, so a subscriber that calls IsConnected from its handler
    // already reads 1.
    _connected = 1;
    // While connected, an editor becoming current is told as a change of the active document.
    QorAddCallback(this, QorFrmLayout::GetCurrentLayout()->GetCallbackManager(), QorFrmEditor::EDITOR_ACTIVATED,
                   [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
                     // The event name belongs to QorVltDBDocument, but it is sent through this
                     // connection's callback manager, so listeners must subscribe on the
                     // connection. The lambda holds a raw pointer to this object, hence the
                     // removal in Disconnect.
                     Dispatch(QorVltDBDocument::Vaultrix_ActiveDocumentChanged(), "Vaultrix_ActiveDocumentChanged");
                   },
                   nullptr);
    Dispatch(Vaultrix_ConnectionStatusChanged(), "Vaultrix_ConnectionStatusChanged");
  }
  QorVltTrace("<-- QorVltDBConnection::Connect. Returns:", 0L);
  return S_OK;
}

HRESULT QorVltDBConnection::Disconnect() { return Disconnect(1); }

// Does nothing but trace when not connected, so the destructor can follow an explicit Disconnect
// without terminating the session twice.
HRESULT QorVltDBConnection::Disconnect(int iNotify)
{
  QorVltTrace("--> QorVltDBConnection::Disconnect");
  if (_connected) {
    QorVltTrace("    Call to VaultrixTerminate");
    VaultrixTerminate();
    // Cleared before the event is sent, so handlers see the disconnected state.
    _connected = 0;
    QorRemoveSubscriberCallbacks(this, nullptr);
    if (iNotify) Dispatch(Vaultrix_ConnectionStatusChanged(), "Vaultrix_ConnectionStatusChanged");
  }
  QorVltTrace("<-- QorVltDBConnection::Disconnect. Returns:", 0L);
  return S_OK;
}

int QorVltDBConnection::IsConnected() { return _connected; }

// Returns -1 when not connected, which keeps "no session" apart from a batch state reported by
// Vaultrix.
int QorVltDBConnection::GetBatchModeSaveStatus() { return _connected ? VaultrixGetBatchModeState() : -1; }

void QorVltDBConnection::SetBatchModeSaveStatus(int iStatus)
{
  if (iStatus == 0) VaultrixBatchModeFalse();
  else if (iStatus == 1) VaultrixBatchModeTrue();
  // Sent after the mode calls and without the new value, so a listener has to read it back with
  // GetBatchModeSaveStatus.
  Dispatch(Vaultrix_BatchModeSaveStatusChanged(), "Vaultrix_BatchModeSaveStatusChanged");
}

QorVltDBDocument::QorVltDBDocument() = default;
QorVltDBDocument::~QorVltDBDocument() = default;

const char* QorVltDBDocument::Vaultrix_ActiveDocumentChanged()
{
  return QorVltDBDocumentVaultrix_ActiveDocumentChangedEvt::ClassName();
}

// The argument is unnamed and unused: the state returned is that of the current document. A result
// of -2 means that the current document could not be obtained, and Vaultrix is then not asked.
int QorVltDBDocument::GetDocumentState(const QorDocument*)
{
  QorVltTrace("--> QorVltDBDocument::GetCurrentDocumentState");
  QorDocument* current = nullptr;
  bool other = false;
  int state = QorIAServices_GetCurrentDoc(current, other) < 0 ? -2 : VaultrixGetObjectState(current);
  QorVltTrace("<-- QorVltDBDocument::GetCurrentDocumentState. Returns:", long(state));
  return state;
}

// Unlike GetDocumentState, this works on the document the caller passes, and hands back the
// Vaultrix answer unchanged.
unsigned char QorVltDBDocument::IsOperationAllowedOnObjectAndAuthorized(const QorDocument* iDocument,
                                                                        const QorUnicodeString* iOperation)
{
  return VaultrixIsOperationAllowedOnObjectAndAuthorized(iDocument, iOperation);
}
