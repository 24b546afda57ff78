// Session services: documents, their links and editors, and the session refresh after a PDM operation.
#include "QorVaultrixIntegration/QorVltSessionServices.h"

#include "QorVaultrixIntegration/QorVltTrace.h"
#include "QorVaultrixIntegration/QorVltUtilities.h"

#include "QorApplicationFrame/QorDBInterfaces.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorIAApplication.h"
#include "Automation/QorOleTypes.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorIADocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "WinCompat/QorWinServices.h"

#include <algorithm>

namespace {

// Connects the PDM's view of documents with what is open in the session. The PDM's knowledge comes
// in through the callbacks held here, and helpers below give a fixed answer for a callback that is
// not set. Documents are found, opened and closed mainly through the frame's automation
// collection, whose references are counted by hand. For a refresh, DocsInSessionWithTheirState
// records the PDM states first, and UpdateDocsInSession later compares them with the current ones,
// then closes or reopens the editors concerned.
QorVltPdmAnswers gAnswers{nullptr, nullptr, nullptr};

// Without a callback the state is -2 both when recorded and when compared, so no document then
// counts as changed.
int StateOf(const QorDocument* document) { return gAnswers.getObjectState ? gAnswers.getObjectState(document) : -2; }

std::string FileNameOf(const std::string& path)
{
  std::string folder, name;
  QorSplitPath(path, folder, name);
  return name;
}

// The application's documents collection (one reference), null when the frame has no automation face.
QorIADocuments* SessionDocuments()
{
  QorIAApplication_var application(static_cast<QorBaseUnknown*>(QorApplicationFrame::GetFrame()));
  QorIADocuments* documents = nullptr;
  // A null result covers both a missing application face and a failed call, so callers need a
  // single test.
  if (!application || FAILED(application->get_Documents(documents))) return nullptr;
  return documents;
}

// The automation face of the open document of that path (the collection matches the full storage name
// before the file name): one reference, null when none is open.
QorIADocument* DocumentItem(QorIADocuments* documents, const QorUnicodeString& path)
{
  VARIANT name = BuildVariant(path);
  QorIADocument* document = nullptr;
  // The pointer is forced back to null on failure, so callers can rely on it alone and never
  // release something left by a failed call.
  if (FAILED(documents->Item(name, document))) document = nullptr;
  // The variant holds the string built from the path and must be cleared whether or not the item
  // was found.
  VariantClear(&name);
  return document;
}

// Opens a file through the documents collection (which shows it in a window).
long OpenThroughDocuments(const QorUnicodeString& path)
{
  QorIADocuments* documents = SessionDocuments();
  if (!documents) return E_FAIL;
  BSTR name = QorSysAllocString(QorUnicodeString(QorNativePath(path.ToUtf8())));
  QorIADocument* document = nullptr;
  long rc = documents->Open(name, document);
  SysFreeString(name);
  // Open hands back a reference that is not needed here; only that reference is given up, and the
  // result code alone reports the outcome.
  if (document) document->Release();
  documents->Release();
  return rc;
}

// Tells the user that a document with unsaved edits was left open.
void TellKeptOpen(QorDocument* document)
{
  std::string text = "\"" + document->GetName().ToUtf8() +
                     "\" has unsaved changes: it stays open; save it and open it again to see the PDM's version.";
  MessageBoxW(nullptr, QorUnicodeString(text).ToU16String().c_str(), u"Vaultrix", MB_OK);
}

// The editors of the windows of the current layout, one entry per window.
long GetAllEditorsInSession(std::vector<QorFrmEditor*>& editors)
{
  QorVltTrace("--> GetAllEditorsInSession");
  QorFrmLayout* layout = QorApplicationFrame::Exists() ? QorFrmLayout::GetCurrentLayout() : nullptr;
  if (!layout) {
    QorVltTrace("There is no current layout ==> no editor added to the list");
    return E_FAIL;
  }
  // An editor shown in two windows is entered twice, so code that closes or collects editors from
  // this list has to filter repeats itself.
  for (QorFrmWindow* w : layout->GetWindowList())
    if (w && w->GetEditor()) editors.push_back(w->GetEditor());
  QorVltTrace("Number of windows in current layout:", long(layout->GetWindowList().size()));
  return 0;
}

// Every editor whose document is `document` or points to it, directly or not (each document visited once).
void GetAllEditorsOfDoc(QorDocument* document, const std::vector<QorFrmEditor*>& all, std::vector<QorFrmEditor*>& out)
{
  // Walks the links upwards with a work list instead of recursion. If A points to B and B points
  // to C, starting from C collects the editors of C, then B, then A.
  std::vector<QorDocument*> visited, pending{document};
  QorSession* session = QorSession::GetPtrSession();
  while (!pending.empty()) {
    QorDocument* d = pending.back();
    pending.pop_back();
    // The visited test is what ends the walk when documents point to each other in a circle.
    if (!d || std::find(visited.begin(), visited.end(), d) != visited.end()) continue;
    visited.push_back(d);
    for (QorFrmEditor* e : all)
      if (e->GetDocument() == d && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    QorIDocLinks_var links(static_cast<QorBaseUnknown*>(d));
    if (!links) continue;
    QorListValQorUnicodeString pointing;
    // A document without link information contributes its own editors, but the walk does not go
    // further up from it.
    if (FAILED(links->IsPointedBy(pointing))) continue;
    for (int i = 1; i <= pointing.Size(); ++i)
      if (QorDocument* p = session->FindDocument(pointing[i])) pending.push_back(p);
  }
}

// Closes an editor and ends its document (once for an editor shown in several windows).
void CloseEditor(QorFrmEditor* editor)
{
  // Read before the editor is closed, because the editor may no longer be usable afterwards while
  // its document is still needed below.
  QorDocument* document = editor->GetDocument();
  QorVltTrace("--> CloseEditor of document:", document ? document->GetStorageName() : QorUnicodeString());
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  const auto& editors = frame->GetEditors();
  // Only an editor that the frame still lists is closed; closing an earlier one may have removed
  // it.
  if (std::find(editors.begin(), editors.end(), editor) != editors.end()) {
    if (QorDiaNoEngine* engine = editor->GetDialogEngine()) (void)engine;
    frame->CloseEditor(editor);
  }
  // The document is ended last, and only when no remaining editor shows it.
  if (document && !frame->FindEditor(document)) QorDocumentServices::Close(document);
  QorVltTrace("<-- CloseEditor");
}

void OpenEditorFor(const QorUnicodeString& path)
{
  QorVltTrace("--> OpenEditorFor:", path);
  OpenThroughDocuments(path);
  QorVltTrace("<-- OpenEditorFor");
}

// The PDM's candidate for a link the platform cannot find: the first candidate whose base name (its file
// name cut before its last "_", else before its last ".") equals the recorded file name cut before its last ".".
long ResolveChildPath(const QorDocument* document, const QorUnicodeString& recorded, QorUnicodeString& resolved)
{
  QorUnicodeString path, type;
  // The result is not tested: the path is filled in even when the document type has no PDM
  // mapping, and the callback is then asked with an empty type.
  QorIAServices_GetDocParam(document, path, type);
  QorListValQorUnicodeString candidates;
  if (!gAnswers.linkResolution || gAnswers.linkResolution(path, type, &candidates, 1) != 0) return E_FAIL;
  // For a recorded file name "bolt.part" the wanted name is "bolt". A candidate "bolt_3.part" is
  // cut at its last "_" to "bolt" and matches, whereas "bolts.part" has no "_", is cut at the dot
  // to "bolts" and does not.
  std::string want = FileNameOf(recorded.ToUtf8());
  size_t dot = want.rfind('.');
  if (dot != std::string::npos) want.resize(dot);
  for (int i = 1; i <= candidates.Size(); ++i) {
    std::string base = FileNameOf(candidates[i].ToUtf8());
    size_t cut = base.rfind('_');
    if (cut == std::string::npos) cut = base.rfind('.');
    if (cut != std::string::npos) base.resize(cut);
    if (base == want) {
      resolved = candidates[i];
      return S_OK;
    }
  }
  return E_FAIL;
}

} // namespace

void QorVltSetPdmAnswers(const QorVltPdmAnswers& answers) { gAnswers = answers; }

long QorVltLocatePointed(QorDocument* pointing, const QorUnicodeString& pointedName, QorUnicodeString& path)
{
  // With no callback set this reports E_FAIL, which the document locator treats like a pointed
  // document that was not found.
  return gAnswers.locatePointed ? gAnswers.locatePointed(pointing, pointedName, path) : E_FAIL;
}

long QorIAServices_GetCurrentDoc(QorDocument*& document, bool& other)
{
  QorVltTrace("--> QorIAServices_GetCurrentDoc");
  document = nullptr;
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  if (!editor) return E_FAIL;
  QorDocument* active = nullptr;
  // The current editor's own document need not be the active one. When they differ, other becomes
  // true and the active document is returned in place of the editor's.
  other = !QorFrmEditor::IsActiveDocument(editor, editor->GetDocument(), active);
  document = other ? active : editor->GetDocument();
  // other is true only together with a document, so a caller never sees the flag with a null
  // pointer.
  if (!document) other = false;
  if (document) {
    QorVltTrace("    StorageName:", document->GetStorageName());
    QorVltTrace("    IsA        :", document->GetDocumentType());
  }
  QorVltTrace("<-- QorIAServices_GetCurrentDoc");
  return document ? 0 : E_FAIL;
}

long QorIAServices_GetDocParam(const QorDocument* document, QorUnicodeString& path, QorUnicodeString& type)
{
  QorVltTrace("--> QorIAServices_GetDocParam");
  if (!document) return E_FAIL;
  path = document->GetStorageName();
  // The result code speaks for the type mapping alone; path is already set when the mapping fails.
  long rc = GetVQXFileTypeFromQorIADocType(document->GetDocumentType(), type);
  QorVltTrace("DocName    :", path);
  QorVltTrace("VQX_FileType:", type);
  QorVltTrace("<-- QorIAServices_GetDocParam");
  return rc;
}

// Fills three parallel lists: entry i of each describes the same child. A link that neither the
// platform nor the PDM can resolve is left out of all three, so positions do not correspond to
// those of the document's own links.
long QorIAServices_GetChildren(const QorDocument* document, QorListPtrQorDocument& documents,
                               QorListValQorUnicodeString& paths, QorListValQorUnicodeString& types)
{
  QorVltTrace("--> QorIAServices_GetChildren");
  QorIDocLinks_var links(static_cast<QorBaseUnknown*>(const_cast<QorDocument*>(document)));
  if (!document || !links) {
    QorVltTrace("<-- QorIAServices_GetChildren. Returns E_FAIL");
    return E_FAIL;
  }
  QorListValQorUnicodeString ids = links->ListLinkedDocuments();
  // Fetched by the first lookup that needs it, reused for the following children and released once
  // after the loop.
  QorIADocuments* collection = nullptr;
  for (int i = 1; i <= ids.Size(); ++i) {
    QorUnicodeString path = links->GetFileFromName_B(ids[i]);
    QorUnicodeString documentType = links->GetDocTypeFromName_B(ids[i]);
    QorUnicodeString pdmType;
    // The result is ignored on purpose of the lists' alignment: a child whose type has no mapping
    // is still listed, with an empty type.
    GetVQXFileTypeFromQorIADocType(documentType, pdmType);
    int found = 0, loaded = 0;
    links->IsDocFoundAndLoaded(ids[i], found, loaded);
    if (found) {
      paths.Append(path);
      types.Append(pdmType);
      QorVltTrace("    QorIAServices_GetChildren. Appends document:", path);
      // A child that is found on disk but not open in the session gives a null pointer here, so
      // readers of the list must test each entry.
      documents.Append(QorGetDocInSessionFromPath(path, collection));
    } else {
      QorUnicodeString resolved;
      if (ResolveChildPath(document, path, resolved) == S_OK) {
        paths.Append(resolved);
        types.Append(pdmType);
        // The null entry keeps this list in step with the paths and types.
        documents.Append(static_cast<QorDocument*>(nullptr));
      }
    }
  }
  if (collection) collection->Release();
  QorVltTrace("<-- QorIAServices_GetChildren. Returns S_OK");
  return S_OK;
}

long QorIAServices_CloseDoc(QorDocument* document)
{
  QorVltTrace("--> QorIAServices_CloseDoc");
  if (!document) return E_FAIL;
  // Unsaved edits block the close; callers get E_FAIL and must take the document as still open.
  if (document->IsModified()) {
    TellKeptOpen(document);
    return E_FAIL;
  }
  QorIADocument_var automation(static_cast<QorBaseUnknown*>(document));
  long rc = automation ? automation->Close() : E_NOINTERFACE;
  QorVltTrace("<-- QorIAServices_CloseDoc");
  return rc;
}

long QorIAServices_OpenDoc(QorUnicodeString path, bool alreadyOpen)
{
  QorVltTrace("--> QorIAServices_OpenDoc");
  long rc = S_OK;
  if (!alreadyOpen) {
    rc = OpenThroughDocuments(path);
  } else if (QorIADocuments* documents = SessionDocuments()) {
    if (QorIADocument* document = DocumentItem(documents, path)) {
      // An open document is not loaded again; its read-only flag is cleared instead. If no such
      // document is found, the result is still S_OK.
      document->put_ReadOnly(0);
      document->Release();
    }
    documents->Release();
  }
  QorVltTrace("<-- QorIAServices_OpenDoc");
  return rc;
}

long QorIAServices_HandleClose(QorDocument* document, bool keep)
{
  if (!document) return E_FAIL;
  QorIDocLinks_var links(static_cast<QorBaseUnknown*>(document));
  QorListValQorUnicodeString pointing;
  // The pointing documents are read before the close, since the document cannot be asked once it
  // is gone.
  if (links) links->IsPointedBy(pointing);
  if (!keep && QorIAServices_CloseDoc(document) != S_OK) return E_FAIL;
  QorDocument* father = nullptr;
  // Takes the first pointing document that is open in the session; others are not touched.
  for (int i = 1; i <= pointing.Size() && !father; ++i) father = QorSession::GetPtrSession()->FindDocument(pointing[i]);
  if (!father) return E_FAIL;
  // The path is copied before the close because father must not be used after it.
  QorUnicodeString path = father->GetStorageName();
  long rc = QorIAServices_CloseDoc(father);
  // A father with unsaved edits stays open, so it is not opened a second time.
  if (rc != S_OK) return rc;
  return QorIAServices_OpenDoc(path, false);
}

QorDocument* QorGetDocInSessionFromPath(QorUnicodeString path)
{
  // For a single lookup: the collection is fetched and released within this call. Loops should use
  // the other overload and keep the collection between calls.
  QorIADocuments* documents = nullptr;
  QorDocument* found = QorGetDocInSessionFromPath(path, documents);
  if (documents) documents->Release();
  return found;
}

QorDocument* QorGetDocInSessionFromPath(QorUnicodeString path, QorIADocuments*& documents)
{
  QorVltTrace("--> QorGetDocInSessionFromPath");
  // The collection is fetched only if the caller passes null, and it is handed back through the
  // parameter. The caller owns that reference and has to release it after the last lookup.
  if (!documents) documents = SessionDocuments();
  QorDocument* found = nullptr;
  if (QorIADocument* document = documents ? DocumentItem(documents, path) : nullptr) {
    found = dynamic_cast<QorDocument*>(document->GetImpl());
    document->Release();
  }
  QorVltTrace(found ? "<-- QorGetDocInSessionFromPath. QorDocument found" : "<-- QorGetDocInSessionFromPath. QorDocument NOT found");
  return found;
}

int QorVltIsConnected()
{
  // The frame is tested first because without one there is nothing to ask for a connection; that
  // counts as not connected.
  if (!QorApplicationFrame::Exists()) return 0;
  QorIDBConnection_var connection(static_cast<QorBaseUnknown*>(QorApplicationFrame::GetFrame()));
  return connection ? connection->IsConnected() : 0;
}

// Records the session as two lists in step, documents[i] with states[i]. UpdateDocsInSession
// relies on this pairing and on the documents still being open when it runs.
void DocsInSessionWithTheirState(QorListPtrQorDocument& documents, QorRawCollint& states)
{
  QorSession* session = QorSession::GetPtrSession();
  QorVltTrace("Session content:");
  QorVltTrace("================");
  for (int i = 1; i <= session->GetDocumentCount(); ++i) {
    QorDocument* d = session->GetDocument(i);
    documents.Append(d);
    states.Append(StateOf(d));
    QorVltTrace("    ", d->GetStorageName());
  }
}

// Works in separate passes: decide an action per editor, drop those that would lose edits, note
// the paths, close, then reopen. For example, when part P goes from state 1 to 2 and assembly A
// points to P, the editor of P is closed for good, while that of A is closed and opened again.
void UpdateDocsInSession(QorListPtrQorDocument& documents, QorRawCollint& states)
{
  enum { None = 0, Close = 1, CloseOpen = 2 };
  std::vector<QorFrmEditor*> editors;
  GetAllEditorsInSession(editors);
  // Runs in step with editors, as paths does further down; the three share one index.
  std::vector<int> action(editors.size(), None);
  // The range test guards against a states list shorter than documents; a document without a
  // recorded state counts as unchanged.
  auto changed = [&](int k) { return k >= 1 && k <= states.Size() && StateOf(documents[k]) != states[k]; };
  for (size_t i = 0; i < editors.size(); ++i)
    for (int k = 1; k <= documents.Size(); ++k)
      if (editors[i]->GetDocument() == documents[k] && changed(k)) action[i] = Close;
  // Runs after the Close marks are complete, so that an editor whose own document changed keeps
  // Close even if it also points to another changed document.
  for (int j = 1; j <= documents.Size(); ++j) {
    if (!changed(j)) continue;
    std::vector<QorFrmEditor*> concerned;
    GetAllEditorsOfDoc(documents[j], editors, concerned);
    for (size_t i = 0; i < editors.size(); ++i)
      if (action[i] != Close && std::find(concerned.begin(), concerned.end(), editors[i]) != concerned.end())
        action[i] = CloseOpen;
  }
  // A document with unsaved edits is never closed: its editors stay and the user is told once.
  std::vector<QorDocument*> kept;
  for (size_t i = 0; i < editors.size(); ++i) {
    QorDocument* d = editors[i]->GetDocument();
    if (action[i] != None && d && d->IsModified()) {
      action[i] = None;
      if (std::find(kept.begin(), kept.end(), d) == kept.end()) {
        kept.push_back(d);
        TellKeptOpen(d);
      }
    }
  }
  // Storage names are copied while all the documents are still open; after the closing pass the
  // editors and their documents must not be touched.
  std::vector<QorUnicodeString> paths;
  for (QorFrmEditor* e : editors) paths.push_back(e->GetDocument() ? e->GetDocument()->GetStorageName() : QorUnicodeString());
  QorVltTrace("Session Update status:");
  QorVltTrace("======================");
  for (size_t i = 0; i < editors.size(); ++i)
    QorVltTrace(action[i] == Close ? "CLOSE of      :" : action[i] == CloseOpen ? "CLOSE_OPEN of :" : "NO_ACTION for :", paths[i]);
  // An editor shown in several windows is closed once; one whose document went is not used again.
  std::vector<QorFrmEditor*> closed;
  // Editors of the changed documents are closed before those of the documents pointing to them.
  for (int pass : {Close, CloseOpen})
    for (size_t i = 0; i < editors.size(); ++i)
      if (action[i] == pass && std::find(closed.begin(), closed.end(), editors[i]) == closed.end()) {
        closed.push_back(editors[i]);
        CloseEditor(editors[i]);
      }
  // Reopening waits until every close is done. Comparing paths keeps a document shown in several
  // windows from being opened more than once.
  std::vector<QorUnicodeString> reopened;
  for (size_t i = 0; i < editors.size(); ++i)
    if (action[i] == CloseOpen &&
        std::find_if(reopened.begin(), reopened.end(), [&](const QorUnicodeString& p) { return p.View() == paths[i].View(); }) == reopened.end()) {
      reopened.push_back(paths[i]);
      OpenEditorFor(paths[i]);
    }
}
