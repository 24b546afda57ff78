// Link resolution through the PDM: the files it holds as a document's children.
#include "QorVltDocumentSave.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltFileTypes.h"
#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "WinCompat/QorWinServices.h"

using namespace QorVlt;

namespace {
// Answers from the PDM's data which files hang below a document. VaultrixLinkResolution lists the
// children of a parent, and VaultrixLocatePointed looks among the tree children for one file name
// and gives its stored path. Both describe the parent in a record list, ask for its state, let the
// PDM fill a second list, and read FILE_NAME and STATE from it row by row. OLE exceptions are
// traced and become an error result.
std::string FileNameOf(const QorUnicodeString& path)
{
  std::string folder, name;
  QorSplitPath(path.ToUtf8(), folder, name);
  return name;
}
} // namespace

// Returns 0 on success, 1 for a failed record list or an exception, and otherwise the PDM's own
// code. A parent type that is neither hierarchical nor general is no error: it gives 0 and adds
// nothing.
int VaultrixLinkResolution(QorUnicodeString parentPath, QorUnicodeString parentType, QorListValQorUnicodeString* children,
                           unsigned char allStates)
{
  try {
    QorDispatchDriver parent, tree, general;
    if (CreateRecordList(parent) || CreateRecordList(tree) || CreateRecordList(general)) return 1;
    FillDocumentRecord(parent, parentPath, parentType);
    int16_t state = 0;
    QorVltCall(QorVltCadInterface(), CadState, &state, parent.Get());
    QorVltTrace("Parent status:", long(state));
    bool hierarchical = false, isGeneral = false;
    IsHierarchicalParentType(parentType, hierarchical);
    IsGeneralLinkParentType(parentType, isGeneral);
    int16_t rc = 0;
    if (hierarchical) QorVltCall(QorVltCadInterface(), CadTreeChildren, &rc, parent.Get(), tree.Get());
    else if (isGeneral) QorVltCall(QorVltCadInterface(), CadGeneralChildren, &rc, parent.Get(), general.Get());
    // With a null list the caller still learns whether the PDM could resolve the children.
    if (rc != 0 || !children) return rc;
    // At most one of the two lists was filled above. The other has no rows, so one loop serves
    // both cases.
    for (QorDispatchDriver* list : {&tree, &general}) {
      int32_t rows = 0;
      QorVltCall(*list, RecRows, &rows);
      for (int32_t row = 0; row < rows; ++row) {
        QorUnicodeString file;
        int32_t childState = 0;
        QorVltCall(*list, RecGetText, &file, "FILE_NAME", row);
        QorVltCall(*list, RecGetInteger, &childState, "STATE", row);
        // Without allStates only children in state 0 or 2 are reported, the same two states
        // VaultrixLocatePointed accepts.
        if (allStates || childState == 0 || childState == 2) children->Append(file);
      }
    }
    return 0;
  } catch (const QorOleException& e) {
    QorVltTrace((std::string("VaultrixLinkResolution: ") + e.what()).c_str());
    return 1;
  }
}

// Compares file names without their folders, so a pointed file recorded under an old folder is
// still found and its path replaced by the PDM's. The path is written only together with S_OK.
long VaultrixLocatePointed(QorDocument* pointing, const QorUnicodeString& pointedName, QorUnicodeString& path)
{
  QorVltTrace("--> VaultrixLocatePointed");
  QorUnicodeString pointingPath, type;
  if (QorIAServices_GetDocParam(pointing, pointingPath, type) != 0) {
    QorVltTrace("<-- VaultrixLocatePointed. ERROR getting document params");
    return E_FAIL;
  }
  long result = E_FAIL;
  try {
    QorDispatchDriver record, children;
    if (CreateRecordList(record)) {
      QorVltTrace("<-- VaultrixLocatePointed. ERROR in Vaultrix software");
      return E_FAIL;
    }
    FillDocumentRecord(record, pointingPath, type);
    // Starts below zero, so a call that leaves it unset counts as a document unknown to the PDM.
    int16_t state = -1;
    QorVltCall(QorVltCadInterface(), CadState, &state, record.Get());
    if (state < 0) {
      QorVltTrace("<-- VaultrixLocatePointed. Poiting document does not exist in the database");
      return E_FAIL;
    }
    std::string wanted = FileNameOf(pointedName);
    QorVltTrace("    Pointed file name is:", QorUnicodeString(wanted));
    int16_t rc = 1;
    if (CreateRecordList(children) == 0) QorVltCall(QorVltCadInterface(), CadTreeChildren, &rc, record.Get(), children.Get());
    if (rc != 0) {
      QorVltTrace("<-- VaultrixLocatePointed. ERROR in Vaultrix software");
      return E_FAIL;
    }
    int32_t rows = 0;
    QorVltCall(children, RecRows, &rows);
    QorVltTrace("NbChildren found in the database:", long(rows));
    for (int32_t row = 0; row < rows; ++row) {
      QorUnicodeString child;
      int32_t childState = 0;
      QorVltCall(children, RecGetText, &child, "FILE_NAME", row);
      QorVltCall(children, RecGetInteger, &childState, "STATE", row);
      QorVltTrace("One child is:", child);
      if (FileNameOf(child) != wanted) continue;
      QorVltTrace("Pointed doc:", pointedName);
      QorVltTrace(" is found in:", child);
      // The loop runs on after a match, so when several usable children share the name, the last
      // row wins.
      if (childState == 0 || childState == 2) {
        path = child;
        result = S_OK;
      }
    }
  } catch (const QorOleException& e) {
    QorVltTrace((std::string("VaultrixLocatePointed: ") + e.what()).c_str());
    return E_FAIL;
  }
  return result;
}
