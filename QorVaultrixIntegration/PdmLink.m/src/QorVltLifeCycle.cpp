// The exported PDM operations: find, locate, where-used, switch, life cycle, management, default links and
// the state of a document.
#include "QorVltDocumentSave.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "QorObjectSpecsModeler/QorDocument.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "WinCompat/QorWinServices.h"

using namespace QorVlt;

namespace {

// Runs the PDM operations on a document by calling members of the PDM's automation objects through
// QorVltCall. The user commands open a QorVltUserOperation and then mostly hand over to a shared
// helper: Find for queries, OnRecord for members that need only the document's record, SavedStep
// for those that save first, and ReopeningStep for those that load a file again. The helpers
// return at once when m_connected is 0, and a QorOleException caught here goes to Failure instead
// of the caller. The functions that give access to PDM objects or records answer 0 for success, so
// a nonzero result ends the operation.
bool Connected() { return QorVltApp().m_connected != 0; }

void Failure(const char* where, const QorOleException& e) { QorVltCallFailed(where, e); }

// A new PDM object of the class, given its id, with all its attributes asked for and read.
void NewPdmObject(QorDispatchDriver& factory, int16_t classId, int32_t objectId, QorDispatchDriver& object)
{
  IDispatch* p = nullptr;
  QorVltCall(factory, FactoryNewObject, &p, classId);
  object.AttachDispatch(p);
  // The new object knows only its class. The id has to be set and the attributes asked for before
  // ObjectRead, because the read fills in just what was asked for that id.
  QorVltCall(object, ObjectSetId, nullptr, objectId);
  QorVltCall(object, ObjectAskAll, nullptr);
  QorVltCall(object, ObjectRead, nullptr);
}

// Takes a query object from the GUI services and calls the given member on it. The three find
// commands differ only in that member.
void Find(const QorVltMember& member)
{
  if (!Connected()) return;
  try {
    QorDispatchDriver gui, query, unused;
    if (GetGuiServices(gui)) return;
    IDispatch* p = nullptr;
    QorVltCall(gui, GuiQuery, &p);
    query.AttachDispatch(p);
    // The pointer is cleared before it is used again. If the next call left it untouched, the
    // query's own pointer would otherwise be attached to a second driver.
    p = nullptr;
    QorVltCall(query, member, &p, int32_t(0));
    // Nothing reads the returned object; attaching it gives the pointer an owner for the rest of
    // the block.
    unused.AttachDispatch(p);
  } catch (const QorOleException& e) {
    Failure("Find", e);
  }
}

// Builds the document's record and passes it to the member. Nothing is saved, and the session is
// not refreshed.
void OnRecord(const QorDocument* document, const QorVltMember& member)
{
  if (!Connected()) return;
  try {
    QorDispatchDriver record;
    if (DocumentRecord(document, record)) return;
    int16_t rc = 0;
    QorVltCall(QorVltCadInterface(), member, &rc, record.Get());
  } catch (const QorOleException& e) {
    Failure("OnRecord", e);
  }
}

// Register, check in, approve: save first; the member only when everything saved; the session refresh always.
void SavedStep(QorDocument* document, const QorVltMember& member)
{
  if (!Connected()) return;
  // Declared outside the try block because the refresh after it needs them. When a save fails they
  // are still empty, and UpdateDocsInSession runs with empty lists.
  QorListPtrQorDocument documents;
  QorRawCollint states;
  try {
    QorVltSavedList saved;
    QorDispatchDriver record;
    // This save also hands back the document's record, which is later the argument of the member.
    // The same saved list goes on to the tree save, and the first nonzero code skips everything up
    // to the refresh.
    int16_t rc = SaveLoadedDocument(document, saved, false, &record);
    if (rc == 0 && DocumentCanHaveChildren(document)) rc = SaveDocumentTree(document, saved);
    if (rc == 0) {
      // The states are collected after the saves but before the member runs, so the refresh
      // receives them as they were before the life-cycle step.
      DocsInSessionWithTheirState(documents, states);
      int16_t answer = 0;
      QorVltCall(QorVltCadInterface(), member, &answer, record.Get());
    }
  } catch (const QorOleException& e) {
    // The PDM went away: nothing was done, nothing is refreshed.
    Failure("life-cycle step", e);
    return;
  }
  UpdateDocsInSession(documents, states);
}

// Check out, new release: on 0 the document is reopened from the file the PDM gives.
void ReopeningStep(QorDocument* document, bool reuse, const QorVltMember& member)
{
  if (!Connected() || !document) return;
  try {
    QorDispatchDriver record;
    QorUnicodeString path, type;
    if (CreateRecordList(record)) return;
    QorIAServices_GetDocParam(document, path, type);
    QorVltTrace("&&&&&& Father Doc to Save :", path);
    FillDocumentRecord(record, path, type);
    // Starts at 1, so the document is reopened or made writable only if the PDM really answers 0.
    int16_t rc = 1;
    QorVltCall(QorVltCadInterface(), member, &rc, record.Get());
    if (rc != 0) return;
    // With reuse the document stays open as it is and only loses its read-only mark; no file is
    // read again.
    if (reuse) {
      document->SetReadOnly(false);
      return;
    }
    QorUnicodeString file;
    // The PDM writes its answer into the same record that was sent, so the file to open is read
    // from row 0 after the call.
    QorVltCall(record, RecGetText, &file, "FILE_NAME", int32_t(0));
    // The PDM's answer is outside input: a missing or unreadable file leaves the open document as it is.
    std::string native = QorNativePath(file.ToUtf8());
    if (native.empty() || ::access(native.c_str(), R_OK) != 0) {
      QorVltTrace("check-out: the file the PDM gave cannot be read:", file);
      return;
    }
    // A document with unsaved edits is not closed (the user is told); nothing else is opened then.
    if (QorIAServices_CloseDoc(document) != S_OK) return;
    // The old document is closed by now, so a caller must not go on using the pointer it passed
    // in. The file is opened only after the close succeeded.
    QorIAServices_OpenDoc(file, false);
  } catch (const QorOleException& e) {
    Failure("check-out step", e);
  }
}

// Reads a number from the application's $User configuration. A key that is missing, empty or does
// not start with a number gives the fallback: with "%ld", "12abc" gives 12 and "abc" gives the
// fallback.
int ReadId(const char* key, const char* format, int fallback)
{
  QorUnicodeString value;
  if (ReadPdmConfigValue("$User", QorVltApp().m_appName, key, "", value) != 0 || value.IsEmpty()) return fallback;
  long parsed = 0;
  // The result goes into a long, so the format passed by the caller must be one that reads a long,
  // such as "%ld".
  if (std::sscanf(value.CastToCharPtr(), format, &parsed) != 1) return fallback;
  return int(parsed);
}

} // namespace

void VaultrixFindObject()
{
  // The operation object lives until the function returns, so it spans the whole command,
  // including the early returns inside the helper.
  QorVltUserOperation op("Find");
  Find(QueryFindByQuery);
}
void VaultrixFindObjectByAttributes()
{
  QorVltUserOperation op("Find");
  Find(QueryFindByAttributes);
}
void VaultrixFindObjectByExample()
{
  QorVltUserOperation op("Find");
  Find(QueryFindByExample);
}
void VaultrixLocate(const QorDocument* document, bool)
{
  QorVltUserOperation op("Locate");
  OnRecord(document, CadLocate);
}
void VaultrixWhereUsed(const QorDocument* document, bool)
{
  QorVltUserOperation op("Where used");
  OnRecord(document, CadWhereUsed);
}

void VaultrixSwitchToVaultrix()
{
  QorVltUserOperation op("Switch to Vaultrix");
  if (!Connected()) return;
  try {
    QorDispatchDriver session;
    IDispatch* p = nullptr;
    QorVltCall(QorVltCadInterface(), CadSession, &p);
    session.AttachDispatch(p);
    // GetApplication must have succeeded before QorVltApplicationHolder is used below. The ||
    // keeps that order and skips the call when there is no session.
    if (session.IsEmpty() || GetApplication()) return;
    // The session is handed over first, and the show call follows on the same application object.
    QorVltCall(QorVltApplicationHolder(), AppSwitchTo, nullptr, session.Get());
    QorVltCall(QorVltApplicationHolder(), AppSwitchShow, nullptr);
  } catch (const QorOleException& e) {
    Failure("VaultrixSwitchToVaultrix", e);
  }
}

// Register, check in and approve all run through SavedStep and differ only in the member. The
// unnamed bool has no effect.
void VaultrixRegister(QorDocument* document, bool)
{
  QorVltUserOperation op("Register");
  SavedStep(document, CadRegister);
}
void VaultrixCheckIn(QorDocument* document, bool)
{
  QorVltUserOperation op("Check in");
  SavedStep(document, CadCheckIn);
}
void VaultrixApprove(QorDocument* document, bool)
{
  QorVltUserOperation op("Approve");
  SavedStep(document, CadApprove);
}
// With reuse true the open document is kept and made writable. With false it is closed and the
// file named by the PDM is opened in its place.
void VaultrixCheckOut(QorDocument* document, bool reuse)
{
  QorVltUserOperation op("Check out");
  ReopeningStep(document, reuse, CadCheckOut);
}
void VaultrixNewRelease(QorDocument* document, bool reuse)
{
  QorVltUserOperation op("New release");
  ReopeningStep(document, reuse, CadNewRelease);
}

// Unlike SavedStep, this takes the record from DocumentRecord before anything is saved, and runs
// the tree save without asking DocumentCanHaveChildren. Without a record it returns with no save
// and no refresh.
void VaultrixObsolete(QorDocument* document, bool)
{
  QorVltUserOperation op("Obsolete");
  if (!Connected() || !document) return;
  QorListPtrQorDocument documents;
  QorRawCollint states;
  try {
    QorDispatchDriver record;
    if (DocumentRecord(document, record)) return;
    QorVltSavedList saved;
    if (SaveDocumentTree(document, saved) == 0) {
      // As in SavedStep, the states are taken before the member that can change them.
      DocsInSessionWithTheirState(documents, states);
      int16_t answer = 0;
      QorVltCall(QorVltCadInterface(), CadObsolete, &answer, record.Get());
    }
  } catch (const QorOleException& e) {
    Failure("VaultrixObsolete", e);
    return;
  }
  UpdateDocsInSession(documents, states);
}

void VaultrixClassManagement()
{
  QorVltUserOperation op("Class management");
  if (!Connected()) return;
  try {
    QorDispatchDriver admin;
    if (GetAdministration(admin) == 0) QorVltCall(admin, AdminStep1, nullptr, QorVltApp().m_appName);
  } catch (const QorOleException& e) {
    Failure("VaultrixClassManagement", e);
  }
}

void VaultrixPropertiesManagement()
{
  QorVltUserOperation op("Properties management");
  if (!Connected()) return;
  try {
    QorDispatchDriver admin, manager;
    if (GetAdministration(admin)) return;
    IDispatch* p = nullptr;
    QorVltCall(admin, AdminProperties, &p);
    manager.AttachDispatch(p);
    QorVltCall(manager, PropertiesRefresh, nullptr, QorVltApp().m_appName, int32_t(4));
  } catch (const QorOleException& e) {
    Failure("VaultrixPropertiesManagement", e);
  }
}

// Runs the administration step, then reads the default project and parent ids from the
// configuration and gives them to the CAD interface. The ids are passed on even when the
// administration object cannot be had.
void VaultrixDefaultLinkSettings()
{
  QorVltUserOperation op("Default link settings");
  if (!Connected()) return;
  try {
    QorDispatchDriver admin;
    if (GetAdministration(admin) == 0) QorVltCall(admin, AdminStep9, nullptr, QorVltApp().m_appName);
    // The configuration is read after the administration step, so a value stored during that step
    // is the one used. The fallbacks are negative once cast: 0x80000001 becomes -2147483647 as
    // int32_t, and 0x8001 becomes -32767 as int16_t.
    int32_t projectObject = ReadId("ProjectObjId", "%ld", int32_t(0x80000001));
    int16_t projectClass = int16_t(ReadId("ProjectClassId", "%ld", 0x8001));
    int32_t parentObject = ReadId("ParentObjId", "%ld", int32_t(0x80000001));
    int16_t parentClass = int16_t(ReadId("ParentClassId", "%ld", 0x8001));
    int16_t rc = 0;
    QorVltCall(QorVltCadInterface(), CadDefaultProject, &rc, projectObject, projectClass);
    QorVltCall(QorVltCadInterface(), CadDefaultParent, &rc, parentObject, parentClass);
  } catch (const QorOleException& e) {
    Failure("VaultrixDefaultLinkSettings", e);
  }
}

// Gives the state exactly as the PDM answers it. A document without a record, an exception and a
// call that leaves the state unset all give -2, so callers can treat -2 as no state known.
int VaultrixGetObjectState(const QorDocument* document)
{
  try {
    QorDispatchDriver record;
    if (DocumentRecord(document, record)) return -2;
    int16_t state = -2;
    QorVltCall(QorVltCadInterface(), CadState, &state, record.Get());
    return state;
  } catch (const QorOleException& e) {
    Failure("VaultrixGetObjectState", e);
    return -2;
  }
}

// Answers 1 only when the PDM says the operation is allowed. A null operation name, a missing
// record, session, descriptor or utility service, and an exception all give 0.
unsigned char VaultrixIsOperationAllowedOnObjectAndAuthorized(const QorDocument* document, const QorUnicodeString* operation)
{
  if (!operation) return 0;
  try {
    QorDispatchDriver record, session, metadata, factory, object, descriptor, utility;
    if (DocumentRecord(document, record)) return 0;
    int32_t objectId = 0;
    int16_t classId = 0, rc = 1;
    QorVltCall(QorVltCadInterface(), CadObjectIds, &rc, record.Get(), &objectId, &classId);
    IDispatch* p = nullptr;
    QorVltCall(QorVltCadInterface(), CadSession, &p);
    session.AttachDispatch(p);
    if (session.IsEmpty()) return 0;
    // If the PDM gives no ids for the document, the object driver stays empty and the question is
    // still asked, with the descriptor as its only subject.
    if (rc == 0) {
      p = nullptr;
      QorVltCall(session, SessionFactory, &p);
      factory.AttachDispatch(p);
      NewPdmObject(factory, classId, objectId, object);
    }
    p = nullptr;
    QorVltCall(session, SessionMetadata, &p);
    metadata.AttachDispatch(p);
    p = nullptr;
    // The operation arrives as a name, but UtilityAllowed takes a descriptor object, so the
    // metadata service translates it first.
    QorVltCall(metadata, MetaDescriptor, &p, *operation);
    descriptor.AttachDispatch(p);
    if (descriptor.IsEmpty() || GetUtilityService(utility)) return 0;
    bool allowed = false;
    QorVltCall(utility, UtilityAllowed, &allowed, object.Get(), descriptor.Get(), false);
    return allowed ? 1 : 0;
  } catch (const QorOleException& e) {
    Failure("VaultrixIsOperationAllowedOnObjectAndAuthorized", e);
    return 0;
  }
}

namespace {
// PdmLink answers the session services' questions to the PDM.
struct InstallAnswers {
  // The constructor of the global below runs when the library is loaded, so the answers are in
  // place without any explicit start call.
  InstallAnswers() { QorVltSetPdmAnswers(QorVltPdmAnswers{&VaultrixGetObjectState, &VaultrixLinkResolution, &VaultrixLocatePointed}); }
  // The pointers are cleared when the global is destroyed; otherwise the session services would
  // keep addresses of functions in a library that may already be unloaded.
  ~InstallAnswers() { QorVltSetPdmAnswers(QorVltPdmAnswers{nullptr, nullptr, nullptr}); }
} gInstallAnswers;
} // namespace

// ---- Component insertion from the PDM's selection.
int16_t LoadAttributes(QorDispatchDriver& session, QorDispatchDriver& record, int32_t objectId, int16_t classId,
                       QorDispatchDriver& attributes)
{
  // Exceptions are not caught here; they pass to the caller, which must have its own try block. A
  // result of 0 means that attributes holds a usable object.
  QorDispatchDriver metadata, cls, factory, object;
  IDispatch* p = nullptr;
  QorVltCall(session, SessionMetadata, &p);
  metadata.AttachDispatch(p);
  p = nullptr;
  QorVltCall(metadata, MetaClassById, &p, classId);
  cls.AttachDispatch(p);
  p = nullptr;
  QorVltCall(session, SessionFactory, &p);
  factory.AttachDispatch(p);
  p = nullptr;
  QorVltCall(factory, FactoryNewObject, &p, classId);
  object.AttachDispatch(p);
  if (object.IsEmpty()) return 1;
  QorVltCall(object, ObjectSetId, nullptr, objectId);
  int32_t columns = 0;
  QorVltCall(record, RecColumns, &columns);
  // The record's columns select which attributes to ask for. A record without columns asks for all
  // of them, which is how a caller gets the full set.
  if (columns > 0) {
    for (int32_t c = 0; c < columns; ++c) {
      QorUnicodeString column;
      bool has = false;
      QorVltCall(record, RecColumnName, &column, c);
      // A column the class does not know is skipped, so the record may hold columns that are not
      // attributes of this class.
      QorVltCall(cls, ClassHasAttribute, &has, column);
      if (has) QorVltCall(object, ObjectAskAttribute, nullptr, column);
    }
  } else {
    QorVltCall(object, ObjectAskAll, nullptr);
  }
  // The read comes after the requests, since it fetches only the attributes asked for up to now.
  QorVltCall(object, ObjectRead, nullptr);
  p = nullptr;
  QorVltCall(object, ObjectAttributes, &p);
  attributes.AttachDispatch(p);
  return attributes.IsEmpty() ? 1 : 0;
}

namespace {

// Copies an object from the vault: 0 and the copy's folder, else 6.
int16_t CopyFromVault(QorDispatchDriver& session, QorDispatchDriver& query, int32_t objectId, int16_t classId,
                      QorUnicodeString& folder)
{
  QorDispatchDriver metadata, descriptor, result, options, factory, objects, object, unused;
  IDispatch* p = nullptr;
  QorVltCall(session, SessionMetadata, &p);
  metadata.AttachDispatch(p);
  p = nullptr;
  QorVltCall(metadata, MetaDescriptor, &p, "CopyFile");
  descriptor.AttachDispatch(p);
  int16_t operation = 0;
  // The numeric id of the CopyFile operation is needed further down, as the second option of the
  // copy.
  QorVltCall(descriptor, DescriptorId, &operation);
  if (CreateRecordList(result) || CreateRecordList(options)) return 6;
  QorVltCall(options, RecAddColumn, nullptr, "CheckOutForLastPublicOnly", int16_t(2), int32_t(2));
  QorVltCall(options, RecAddColumn, nullptr, "OPERATION_ID", int16_t(2), int32_t(2));
  // The first index selects the column and the second the row: column 0 receives 1 and column 1
  // the operation id, both in row 0. The order of the two RecAddColumn calls must therefore match
  // these indexes.
  QorVltCall(options, RecPutShort, nullptr, int32_t(0), int32_t(0), int16_t(1));
  QorVltCall(options, RecPutShort, nullptr, int32_t(1), int32_t(0), operation);
  p = nullptr;
  QorVltCall(session, SessionFactory, &p);
  factory.AttachDispatch(p);
  p = nullptr;
  QorVltCall(factory, FactoryCollection, &p);
  objects.AttachDispatch(p);
  NewPdmObject(factory, classId, objectId, object);
  int32_t added = 0, copied = 0;
  QorVltCall(objects, CollectionAdd, &added, object.Get());
  QorVltCall(query, QueryCopy, &copied, objects.Get(), options.Get(), result.Get(), false);
  // Exactly one object was put into the collection, so any count other than 1 means that the file
  // was not copied.
  if (copied != 1) return 6;
  QorVltCall(result, RecGetText, &folder, "DIRECTORY", int32_t(0));
  return 0;
}

// Works on a copy of the folder, because Append changes the string it is called on. The separator
// is added in every case: "C:\work" and "a.part" give "C:\work\a.part".
QorUnicodeString Joined(const QorUnicodeString& folder, const QorUnicodeString& file)
{
  QorUnicodeString path(folder);
  path.Append("\\").Append(file);
  return path;
}
} // namespace

// Gives one Infos entry for each item selected in the PDM, in selection order. The array comes
// from new[], so the receiver must release it with delete[]. The output values are set only after
// the loop, so an exception leaves null and 0.
void VaultrixInsertComponent(Infos** out, int* count)
{
  // Both outputs are cleared before any check, so each early return leaves them defined.
  if (out) *out = nullptr;
  if (count) *count = 0;
  if (!out || !count || !Connected()) return;
  try {
    QorDispatchDriver gui, query, selection, session;
    if (GetGuiServices(gui)) return;
    IDispatch* p = nullptr;
    QorVltCall(gui, GuiQuery, &p);
    query.AttachDispatch(p);
    if (query.IsEmpty()) return;
    p = nullptr;
    QorVltCall(query, QuerySelection, &p);
    selection.AttachDispatch(p);
    if (selection.IsEmpty()) return;
    QorVltTrace("Query OK");
    int32_t n = 0;
    QorVltCall(selection, SelectionCount, &n);
    QorVltTrace("selection ", long(n));
    // An empty selection is not a failure: the caller gets a non-null array and a count of 0,
    // while a failure leaves the pointer null.
    if (n <= 0) {
      *out = new Infos[0];
      return;
    }
    p = nullptr;
    QorVltCall(QorVltCadInterface(), CadSession, &p);
    session.AttachDispatch(p);
    Infos* infos = new Infos[size_t(n)];
    bool copyFailed = false;
    for (int32_t i = 0; i < n; ++i) {
      QorDispatchDriver item, record, attributes;
      p = nullptr;
      QorVltCall(selection, SelectionItem, &p, i);
      item.AttachDispatch(p);
      QorVltTrace("GetItem");
      // A skipped item keeps its place in the array with the path its constructor gave it, so the
      // index in the array still matches the index in the selection.
      if (item.IsEmpty()) continue;
      int16_t classId = 0;
      int32_t objectId = 0;
      QorVltCall(item, ObjectClassId, &classId);
      QorVltCall(item, ObjectId, &objectId);
      if (CreateRecordList(record)) continue;
      QorVltTrace("RecordList created");
      bool loaded = LoadAttributes(session, record, objectId, classId, attributes) == 0;
      if (loaded) QorVltTrace("attributes found");
      if (!loaded || objectId == int32_t(0x80000001)) continue;
      QorVltTrace("attributes valuated");
      int32_t state = 0;
      QorUnicodeString file, directory, reference, path;
      QorVltCall(attributes, AttrInteger, &state, "STATE");
      QorVltTrace(" get value as integer", long(state));
      QorVltCall(attributes, AttrText, &file, "FILE_NAME");
      QorVltTrace("FILE_NAME", file);
      // State 2 takes the file where it already lies, DIRECTORY joined with FILE_NAME. State 3
      // first copies it out of the vault and joins the copy's folder with CAD_REF_FILE_NAME. Other
      // states leave the path empty.
      if (state == 2) {
        QorVltCall(attributes, AttrText, &directory, "DIRECTORY");
        path = Joined(directory, file);
        QorVltTrace(" doc selected in good state", path);
      } else if (state == 3) {
        QorUnicodeString folder;
        if (CopyFromVault(session, query, objectId, classId, folder) == 0) {
          QorVltCall(attributes, AttrText, &reference, "CAD_REF_FILE_NAME");
          path = Joined(folder, reference);
          QorVltTrace(" doc selected and copied from the vault", path);
        } else {
          copyFailed = true;
        }
      } else {
        QorVltTrace("not the good type ");
      }
      if (!copyFailed) infos[i].path = path;
    }
    *out = infos;
    *count = n;
  } catch (const QorOleException& e) {
    Failure("VaultrixInsertComponent", e);
  }
}
