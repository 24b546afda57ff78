// Saving documents into the PDM.
#include "QorVltDocumentSave.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltFileTypes.h"
#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltPreview.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "QorObjectSpecsModeler/QorDocument.h"

#include <algorithm>

using namespace QorVlt;

// Saves documents by describing each as a record row and passing the record to the CAD interface.
// VaultrixSave and VaultrixSaveAs save the main document; if that gives 0 and its type can have
// children, SaveDocumentTree walks the linked documents depth first and then submits parent and
// child records for link comparison. One saved list runs through the whole operation and marks
// loaded documents as visited, which ends link cycles. It holds plain pointers, so the documents
// must stay loaded meanwhile. Columns are added only when absent, so several rows can share a
// record.
void EnsureRecordColumn(QorDispatchDriver& record, const char* column, int16_t a, int32_t b)
{
  int32_t index = -1;
  QorVltCall(record, RecColumnIndex, &index, column);
  if (index < 0) QorVltCall(record, RecAddColumn, nullptr, column, a, b);
}

void FillDocumentRecord(QorDispatchDriver& record, const QorUnicodeString& path, const QorUnicodeString& type)
{
  // The row count before writing is the index of the new row: 0 in an empty record, 1 when one row
  // exists.
  int32_t row = 0;
  QorVltCall(record, RecRows, &row);
  for (const char* column : {"FILE_NAME", "FILE_TYPE", "CLASS_NAME"}) EnsureRecordColumn(record, column, 257, 1);
  QorVltCall(record, RecPutText, nullptr, "FILE_NAME", row, path);
  QorVltCall(record, RecPutText, nullptr, "FILE_TYPE", row, type);
  QorUnicodeString className;
  // A type without a class still gets its row; only this cell is left unwritten.
  if (GetClassOfFileType(type, className) == 0) QorVltCall(record, RecPutText, nullptr, "CLASS_NAME", row, className);
}

// The parameters are read first, so a document that cannot be described leaves the caller's record
// untouched.
int16_t DocumentRecord(const QorDocument* document, QorDispatchDriver& record)
{
  QorUnicodeString path, type;
  if (QorIAServices_GetDocParam(document, path, type) != 0) return 1;
  int16_t rc = CreateRecordList(record);
  if (rc) return rc;
  FillDocumentRecord(record, path, type);
  return 0;
}

// A document whose parameters cannot be read counts as having no children, as out starts false.
bool DocumentCanHaveChildren(const QorDocument* document)
{
  QorUnicodeString path, type;
  bool out = false;
  if (QorIAServices_GetDocParam(document, path, type) == 0) CanHaveChildrenType(type, out);
  return out;
}

namespace {
// The save member: 33 for the main document (by-reference 1, mode 0), 10 otherwise.
int16_t CallSave(QorDispatchDriver& record, bool main)
{
  // Starts as failure, so a call that returns without setting it is not taken for a successful
  // save.
  int16_t rc = 1;
  if (main) {
    int16_t asked = 1;
    QorVltCall(QorVltCadInterface(), CadSaveAsked, &rc, record.Get(), &asked, int16_t(0));
  } else {
    QorVltCall(QorVltCadInterface(), CadSave, &rc, record.Get());
  }
  return rc;
}

// Null is never found, so children known only by path are not skipped as already saved.
bool Saved(const QorVltSavedList& saved, const QorDocument* d)
{
  return d && std::find(saved.begin(), saved.end(), d) != saved.end();
}
} // namespace

// With recordOut the filled record stays with the caller after the save; otherwise it lives only
// for this call. Exceptions are recorded for the running user operation and returned as 1.
int16_t SaveLoadedDocument(const QorDocument* document, QorVltSavedList& saved, bool main, QorDispatchDriver* recordOut)
{
  QorVltTrace("--> CCADDllApp::SaveDocument");
  QorDispatchDriver local;
  QorDispatchDriver& record = recordOut ? *recordOut : local;
  int16_t rc = 1;
  try {
    QorUnicodeString path, type;
    if (CreateRecordList(record) == 0 && QorIAServices_GetDocParam(document, path, type) == 0) {
      QorVltTrace("Saving a loaded document in Vaultrix. FileName:", path);
      QorVltTrace("                                      FileType:", type);
      FillDocumentRecord(record, path, type);
      // Must follow FillDocumentRecord, because the attributes go into the record's last row.
      QorValuateProductAttributes(record, document);
      rc = CallSave(record, main);
    }
  } catch (const QorOleException& e) {
    QorVltCallFailed("SaveDocument", e);
    rc = 1;
  }
  if (rc == 0) QorCreateDocumentPreview(document);
  // Listed whatever the result, so a failed document is not tried again in the same operation.
  if (document && !Saved(saved, document)) saved.push_back(document);
  QorVltTrace("<-- CCADDllApp::SaveDocument");
  return rc;
}

// With no loaded document there are no product attributes to write and no pointer to list, and the
// preview is made from the path.
int16_t SavePathDocument(const QorUnicodeString& path, const QorUnicodeString& type, bool main)
{
  QorVltTrace("--> CCADDllApp::SaveDocument");
  QorVltTrace("Saving a not loaded document in Vaultrix. FileName:", path);
  QorVltTrace("                                          FileType:", type);
  int16_t rc = 1;
  try {
    QorDispatchDriver record;
    if (CreateRecordList(record) == 0) {
      FillDocumentRecord(record, path, type);
      rc = CallSave(record, main);
    }
  } catch (const QorOleException& e) {
    QorVltCallFailed("SaveDocument", e);
    rc = 1;
  }
  if (rc == 0) QorCreateDocumentPreview(path);
  QorVltTrace("<-- CCADDllApp::SaveDocument");
  return rc;
}

int16_t SaveDocumentTree(const QorDocument* document, QorVltSavedList& saved)
{
  // The document itself counts as visited: a link cycle back to it ends here.
  if (document && !Saved(saved, document)) saved.push_back(document);
  QorListPtrQorDocument children;
  QorListValQorUnicodeString paths, types;
  // The three lists are read in parallel with one index from 1, so unequal sizes are refused
  // before any element is used.
  if (QorIAServices_GetChildren(document, children, paths, types) != S_OK || paths.Size() != types.Size() ||
      children.Size() != paths.Size())
    return 1;
  if (paths.Size() == 0) return 0;
  QorUnicodeString parentPath, parentType;
  QorIAServices_GetDocParam(document, parentPath, parentType);
  // A loaded child's own type takes precedence over the one given by the link.
  auto childType = [&](int i) {
    QorUnicodeString p, t = types[i];
    if (children[i]) QorIAServices_GetDocParam(children[i], p, t);
    return t;
  };
  for (int i = 1; i <= paths.Size(); ++i) {
    QorDocument* child = children[i];
    // Skips both the save and the descent; the child still takes part in the link comparison
    // below, which goes through all paths again.
    if (Saved(saved, child)) continue;
    bool savable = false;
    if (IsSavableLink(document, child, types[i], savable) == 0 && savable) {
      int16_t rc = child ? SaveLoadedDocument(child, saved, false, nullptr) : SavePathDocument(paths[i], types[i], false);
      // The first failed save ends the walk: later children are not tried and the links of this
      // parent are not compared.
      if (rc != 0) return rc;
    }
    // A child already walked (saved or not) is never walked again: link cycles end.
    if (child && !Saved(saved, child)) saved.push_back(child);
    // The descent does not depend on the link being savable, so savable documents below such a
    // child are still reached.
    if (child && DocumentCanHaveChildren(child)) SaveDocumentTree(child, saved);
  }
  int16_t rc = 0;
  try {
    QorDispatchDriver r1;
    if ((rc = CreateRecordList(r1)) != 0) return rc;
    FillDocumentRecord(r1, parentPath, parentType);
    bool hierarchical = false, general = false;
    IsHierarchicalParentType(parentType, hierarchical);
    IsGeneralLinkParentType(parentType, general);
    // In the present rules a parent has either hierarchical or general children, not both, so one
    // of the two blocks runs and the second does not overwrite the first one's rc.
    if (hierarchical) {
      QorDispatchDriver r2;
      if ((rc = CreateRecordList(r2)) != 0) return rc;
      int filled = 0;
      for (int i = 1; i <= paths.Size(); ++i)
        if (IsHierarchicalLinkType(parentType, childType(i))) FillDocumentRecord(r2, paths[i], childType(i)), ++filled;
      if (filled) {
        QorVltCall(QorVltCadInterface(), CadCompareTreeLinks, &rc, r1.Get(), r2.Get());
        if (rc == 1) QorVltTrace(" error in VzxCADInterface.CompareTreeLinks : hierarchical children cannot be saved");
      }
    }
    if (general) {
      QorDispatchDriver t, r3;
      if (CreateRecordList(t) != 0) return 1;
      QorListValQorUnicodeString allowed;
      if (GeneralLinkChildTypes(parentType, allowed) != 0) return 1;
      // Builds a single row with one column per admitted child type, holding its class name. For a
      // drawing the columns are Orvex Product, Orvex Part and Orvex Model.
      for (int k = 1; k <= allowed.Size(); ++k) {
        EnsureRecordColumn(t, allowed[k].CastToCharPtr(), 257, 1);
        QorUnicodeString className;
        GetClassOfFileType(allowed[k], className);
        QorVltCall(t, RecPutText, nullptr, allowed[k], int32_t(0), className);
      }
      if ((rc = CreateRecordList(r3)) != 0) return rc;
      int filled = 0;
      for (int i = 1; i <= paths.Size(); ++i)
        if (IsGeneralLinkType(parentType, childType(i))) FillDocumentRecord(r3, paths[i], childType(i)), ++filled;
      // With no admitted child the comparison is not called and rc stays 0.
      if (filled) {
        QorVltCall(QorVltCadInterface(), CadCompareGeneralLinks, &rc, r1.Get(), t.Get(), r3.Get());
        if (rc == 1) QorVltTrace(" error in VzxCADInterface.CompareGeneralLinks: hierarchical children cannot be saved");
      }
    }
  } catch (const QorOleException& e) {
    QorVltCallFailed("SaveDocumentTree", e);
    return 1;
  }
  return rc;
}

void VaultrixSave(QorDocument* document, bool)
{
  if (!QorVltApp().m_connected || !document) return;
  // Lives until the function returns, so its message comes after the main document and the whole
  // tree have been handled.
  QorVltUserOperation op("Save");
  QorVltSavedList saved;
  if (SaveLoadedDocument(document, saved, true, nullptr) == 0 && DocumentCanHaveChildren(document))
    SaveDocumentTree(document, saved);
}

// Differs from VaultrixSave in the last argument of the save member, 1 instead of 0, and so builds
// its record here instead of going through CallSave.
void VaultrixSaveAs(QorDocument* document, bool)
{
  if (!QorVltApp().m_connected || !document) return;
  QorVltUserOperation op("Save as");
  QorVltSavedList saved;
  try {
    QorDispatchDriver record;
    QorUnicodeString path, type;
    if (CreateRecordList(record) != 0) return;
    QorIAServices_GetDocParam(document, path, type);
    QorVltTrace("&&&&&& Father Doc to Save :", path);
    FillDocumentRecord(record, path, type);
    QorValuateProductAttributes(record, document);
    int16_t rc = 1, asked = 1;
    QorVltCall(QorVltCadInterface(), CadSaveAsked, &rc, record.Get(), &asked, int16_t(1));
    // Listed before the tree is walked, so a child linking back to this document does not save it
    // a second time.
    saved.push_back(document);
    if (rc == 0) QorCreateDocumentPreview(document);
    if (rc == 0 && DocumentCanHaveChildren(document)) SaveDocumentTree(document, saved);
  } catch (const QorOleException& e) {
    QorVltCallFailed("VaultrixSaveAs", e);
  }
}
