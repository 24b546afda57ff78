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

using namespace QorVlt;

namespace {

bool Connected() { return QorVltApp().m_connected != 0; }

void Failure(const char* where, const QorOleException& e) { QorVltTrace((std::string(where) + ": " + e.what()).c_str()); }

void Find(const QorVltMember& member)
{
  if (!Connected()) return;
  try {
    QorDispatchDriver gui, query, unused;
    if (GetGuiServices(gui)) return;
    IDispatch* p = nullptr;
    QorVltCall(gui, GuiQuery, &p);
    query.AttachDispatch(p);
    p = nullptr;
    QorVltCall(query, member, &p, int32_t(0));
    unused.AttachDispatch(p);
  } catch (const QorOleException& e) {
    Failure("Find", e);
  }
}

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
  QorListPtrQorDocument documents;
  QorRawCollint states;
  try {
    QorVltSavedList saved;
    QorDispatchDriver record;
    int16_t rc = SaveLoadedDocument(document, saved, false, &record);
    if (rc == 0 && DocumentCanHaveChildren(document)) rc = SaveDocumentTree(document, saved);
    if (rc == 0) {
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
    int16_t rc = 1;
    QorVltCall(QorVltCadInterface(), member, &rc, record.Get());
    if (rc != 0) return;
    if (reuse) {
      document->SetReadOnly(false);
      return;
    }
    QorUnicodeString file;
    QorVltCall(record, RecGetText, &file, "FILE_NAME", int32_t(0));
    if (file.IsEmpty()) return;
    // A document with unsaved edits is not closed (the user is told); nothing else is opened then.
    if (QorIAServices_CloseDoc(document) != S_OK) return;
    QorIAServices_OpenDoc(file, false);
  } catch (const QorOleException& e) {
    Failure("check-out step", e);
  }
}

int ReadId(const char* key, const char* format, int fallback)
{
  QorUnicodeString value;
  if (ReadPdmConfigValue("$User", QorVltApp().m_appName, key, "", value) != 0 || value.IsEmpty()) return fallback;
  long parsed = 0;
  if (std::sscanf(value.CastToCharPtr(), format, &parsed) != 1) return fallback;
  return int(parsed);
}

} // namespace

void VaultrixFindObject() { Find(QueryFindByQuery); }
void VaultrixFindObjectByAttributes() { Find(QueryFindByAttributes); }
void VaultrixFindObjectByExample() { Find(QueryFindByExample); }
void VaultrixLocate(const QorDocument* document, bool) { OnRecord(document, CadLocate); }
void VaultrixWhereUsed(const QorDocument* document, bool) { OnRecord(document, CadWhereUsed); }

void VaultrixSwitchToVaultrix()
{
  if (!Connected()) return;
  try {
    QorDispatchDriver session;
    IDispatch* p = nullptr;
    QorVltCall(QorVltCadInterface(), CadSession, &p);
    session.AttachDispatch(p);
    if (session.IsEmpty() || GetApplication()) return;
    QorVltCall(QorVltApplicationHolder(), AppSwitchTo, nullptr, session.Get());
    QorVltCall(QorVltApplicationHolder(), AppSwitchShow, nullptr);
  } catch (const QorOleException& e) {
    Failure("VaultrixSwitchToVaultrix", e);
  }
}

void VaultrixRegister(QorDocument* document, bool) { SavedStep(document, CadRegister); }
void VaultrixCheckIn(QorDocument* document, bool) { SavedStep(document, CadCheckIn); }
void VaultrixApprove(QorDocument* document, bool) { SavedStep(document, CadApprove); }
void VaultrixCheckOut(QorDocument* document, bool reuse) { ReopeningStep(document, reuse, CadCheckOut); }
void VaultrixNewRelease(QorDocument* document, bool reuse) { ReopeningStep(document, reuse, CadNewRelease); }

void VaultrixObsolete(QorDocument* document, bool)
{
  if (!Connected() || !document) return;
  QorListPtrQorDocument documents;
  QorRawCollint states;
  try {
    QorDispatchDriver record;
    if (DocumentRecord(document, record)) return;
    QorVltSavedList saved;
    if (SaveDocumentTree(document, saved) == 0) {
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

void VaultrixDefaultLinkSettings()
{
  if (!Connected()) return;
  try {
    QorDispatchDriver admin;
    if (GetAdministration(admin) == 0) QorVltCall(admin, AdminStep9, nullptr, QorVltApp().m_appName);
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
    if (rc == 0) {
      p = nullptr;
      QorVltCall(session, SessionFactory, &p);
      factory.AttachDispatch(p);
      p = nullptr;
      QorVltCall(factory, FactoryNewObject, &p, classId);
      object.AttachDispatch(p);
      QorVltCall(object, ObjectSetId, nullptr, objectId);
      QorVltCall(object, ObjectAskAll, nullptr);
      QorVltCall(object, ObjectRead, nullptr);
    }
    p = nullptr;
    QorVltCall(session, SessionMetadata, &p);
    metadata.AttachDispatch(p);
    p = nullptr;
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
  InstallAnswers() { QorVltSetPdmAnswers(QorVltPdmAnswers{&VaultrixGetObjectState, nullptr}); }
  ~InstallAnswers() { QorVltSetPdmAnswers(QorVltPdmAnswers{nullptr, nullptr}); }
} gInstallAnswers;
} // namespace
