#pragma once
// The frame's database connection and the editors' document state: interfaces that a product-data
// management integration implements as extensions of the late types "QorApplicationFrame" and "QorFrmEditor".
//   Connect: S_OK once asked (IsConnected tells the outcome); E_FAIL when the connection is not permitted.
//   Disconnect: always S_OK. GetBatchModeSaveStatus: -1 when not connected.
//   Get_..._Event: names of the callbacks dispatched on the connection's default callback manager.
//   GetDocumentState: the state of the current document in the product-data management (-2 when none).
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

class QorDocument;
class QorUnicodeString;

#define QorIDBConnection_OPS(X)                                                   \
  X(HRESULT, Connect, (), (), )                                                   \
  X(HRESULT, Disconnect, (), (), )                                                \
  X(int, IsConnected, (), (), )                                                   \
  X(int, GetBatchModeSaveStatus, (), (), )                                        \
  X(void, SetBatchModeSaveStatus, (int iStatus), (iStatus), )                     \
  X(const char*, Get_ConnectionStatusChangedEvent, (), (), )                      \
  X(const char*, Get_BatchModeSaveStatusChangedEvent, (), (), )
QOR_DECLARE_INTERFACE(QorIDBConnection, QorBaseUnknown, QorIDBConnection_OPS)

#define QorIDBDocument_OPS(X)                                                                            \
  X(int, GetDocumentState, (const QorDocument* iDocument), (iDocument), )                               \
  X(unsigned char, IsOperationAllowedOnObjectAndAuthorized,                                              \
    (const QorDocument* iDocument, const QorUnicodeString* iOperation), (iDocument, iOperation), )
QOR_DECLARE_INTERFACE(QorIDBDocument, QorBaseUnknown, QorIDBDocument_OPS)

// Resolution of a document link through the product-data management, for the document-path services (an
// extension of the late type "VRXDocPathServices"): S_OK when the resolution is available.
#define VRXILinkResolution_OPS(X) \
  X(HRESULT, SolveLink, (QorUnicodeString & ioPointing, QorUnicodeString & ioPointed), (ioPointing, ioPointed), )
QOR_DECLARE_INTERFACE(VRXILinkResolution, QorBaseUnknown, VRXILinkResolution_OPS)
#pragma GCC visibility pop
