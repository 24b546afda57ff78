#pragma once
// PdmLink's exported functions: connection to the PDM, batch mode, the PDM's file types.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorUnicodeString.h"

typedef QorListVal<QorUnicodeString> QorListValQorUnicodeString;

// Connects to the PDM: 1 when connected, 0 otherwise.
int VaultrixInitialize();
// Disconnects (only clears the state when not connected).
void VaultrixTerminate();
// -1 when not connected, else 1 when the PDM runs in batch mode, 0 when not.
int VaultrixGetBatchModeState();
void VaultrixBatchModeTrue();
void VaultrixBatchModeFalse();
class QorDocument;

// A document chosen in the PDM's window for insertion: its file's full path, and a second text left empty.
struct Infos {
  QorUnicodeString path;
  QorUnicodeString second;
};

// Saves the document into the PDM (then the documents it points to that the PDM keeps with it, and the
// comparison of their links); save-as asks the PDM to save it as a new document.
void VaultrixSave(QorDocument* document, bool unused);
void VaultrixSaveAs(QorDocument* document, bool unused);
// Finding documents in the PDM's own windows.
void VaultrixFindObject();
void VaultrixFindObjectByAttributes();
void VaultrixFindObjectByExample();
void VaultrixLocate(const QorDocument* document, bool unused);
void VaultrixWhereUsed(const QorDocument* document, bool unused);
void VaultrixSwitchToVaultrix();
// Life cycle: register, check in and approve save the document (and its tree) first; each refreshes the
// session's editors whose documents changed state. Check-out and new release reopen the document from the
// file the PDM gives (or, with `reuse`, make the open one writable).
void VaultrixRegister(QorDocument* document, bool unused);
void VaultrixCheckIn(QorDocument* document, bool unused);
void VaultrixApprove(QorDocument* document, bool unused);
void VaultrixCheckOut(QorDocument* document, bool reuse);
void VaultrixNewRelease(QorDocument* document, bool reuse);
void VaultrixObsolete(QorDocument* document, bool unused);
void VaultrixClassManagement();
void VaultrixPropertiesManagement();
void VaultrixDefaultLinkSettings();
// The document's state in the PDM: negative when unknown to it, -2 when it cannot be asked.
int VaultrixGetObjectState(const QorDocument* document);
// 1 when the PDM allows the operation on the document's object and the user may do it, else 0.
unsigned char VaultrixIsOperationAllowedOnObjectAndAuthorized(const QorDocument* document, const QorUnicodeString* operation);

// The documents selected in the PDM's window, as a new array the caller deletes with delete[] (null with a
// count of 0 when none): a document usable where it is gives its folder and file joined by "\", one to be
// copied from the vault the copy's folder and its file; others, and all after a failed copy, an empty path.
void VaultrixInsertComponent(Infos** out, int* count);

// Moves values between the PDM's attributes of the document and its properties (knowledge parameters) as the
// PDM's title-block definition of the document's class says: 0 done, 1 otherwise (not connected included).
int VaultrixLoadTitleBlock(const QorDocument* document);
int VaultrixSaveTitleBlock(const QorDocument* document);
// A document property held as a knowledge parameter of the document: 0, else E_FAIL when there is none.
long QorReadDocumentProperty(QorDocument* document, const QorUnicodeString& name, QorUnicodeString& value);
long QorWriteDocumentProperty(QorDocument* document, const QorUnicodeString& name, const QorUnicodeString& value);

// The files the PDM holds as children of a document (hierarchical, then general), those in a usable state (0
// or 2) unless `allStates`: 0, else the failing code.
int VaultrixLinkResolution(QorUnicodeString parentPath, QorUnicodeString parentType, QorListValQorUnicodeString* children,
                           unsigned char allStates);
// The PDM's file of a document the pointing document points to, by file name: S_OK with `path`, else E_FAIL.
long VaultrixLocatePointed(QorDocument* pointing, const QorUnicodeString& pointedName, QorUnicodeString& path);

// Appends the names of the PDM's file types of this application: 0, or the failure code.
int VaultrixGetListOfFileTypes(QorListValQorUnicodeString& list);
#pragma GCC visibility pop
