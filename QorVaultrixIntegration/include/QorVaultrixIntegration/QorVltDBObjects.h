#pragma once
// The frame's PDM connection and the editors' PDM document state (extensions of "QorApplicationFrame" and
// "QorFrmEditor" found through the dictionary).
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"

class QorDocument;
class QorUnicodeString;

class QorVltDBConnection : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorVltDBConnection)
public:
  QorVltDBConnection();
  // A connected object ends the PDM session silently.
  ~QorVltDBConnection() override;
  QorVltDBConnection(const QorVltDBConnection&) = delete;
  QorVltDBConnection& operator=(const QorVltDBConnection&) = delete;
  HRESULT Connect();
  HRESULT Disconnect();
  int IsConnected();
  int GetBatchModeSaveStatus();
  void SetBatchModeSaveStatus(int iStatus);
  const char* Get_ConnectionStatusChangedEvent();
  const char* Get_BatchModeSaveStatusChangedEvent();
  static const char* Vaultrix_ConnectionStatusChanged();
  static const char* Vaultrix_BatchModeSaveStatusChanged();

private:
  HRESULT Disconnect(int iNotify);
  void Dispatch(const char* iEvent, const char* iShortName);
  int _connected = 0;
};

class QorVltDBDocument : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorVltDBDocument)
public:
  QorVltDBDocument();
  ~QorVltDBDocument() override;
  // The state of the session's current document (the argument is not consulted); -2 without one.
  int GetDocumentState(const QorDocument* iDocument);
  unsigned char IsOperationAllowedOnObjectAndAuthorized(const QorDocument* iDocument, const QorUnicodeString* iOperation);
  static const char* Vaultrix_ActiveDocumentChanged();
};
#pragma GCC visibility pop
