// The save commands of the "FileSave" and "FileSaveAs" headers.
#include "QorApplicationFrame/QorFrmSaveCommands.h"

#include "QorApplicationFrame/QorFrmEditor.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <algorithm>
#include <vector>

namespace {
// Save commands waiting for their box, oldest first (no references).
std::vector<QorFrmSaveCommand*>& Waiting()
{
  // Entries are borrowed pointers: OpenBox adds one and the destructor removes it, so a finished
  // command stays listed until it is destroyed.
  static std::vector<QorFrmSaveCommand*> w;
  return w;
}

// Saves the document (to its file, or to iPath); a refusal or a failure (with its catalogue key) is shown as an
// error notice.
bool Saved(QorDocument* iDocument, const QorUnicodeString* iPath, const std::string& iDialog)
{
  // The refusal is tested at every save, so a document that gained open changes while the box was
  // up is still refused.
  if (std::string why = QorFrmSaveCommand::Refusal(iDocument); !why.empty()) {
    QorMessageLog::Get().Append(iDialog, "Save", why, QorMessageErrorNotice, QorFrmSaveCommand::RefusalKey);
    return false;
  }
  try {
    if (iPath) QorDocumentServices::SaveAs(iDocument, *iPath);
    else QorDocumentServices::Save(iDocument);
    return true;
  } catch (QorError* e) {
    QorMessageLog::Get().AppendError(iDialog, "Save", e, QorMessageErrorNotice);
    e->Flush();
    return false;
  }
}
}  // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmSaveCommand, QorCommand, QorKindClass, "QorNull", "QorApplicationFrame")

const char* const QorFrmSaveCommand::SaveBoxSaveCancelled = "SaveBox::SaveCancelled";
const char* const QorFrmSaveCommand::SaveBoxHasBeenDeleted = "SaveBox::HasBeenDeleted";
const char* const QorFrmSaveCommand::SavAsBoxSaveCancelled = "SavAsBox::SaveCancelled";
const char* const QorFrmSaveCommand::SavAsBoxHasBeenDeleted = "SavAsBox::HasBeenDeleted";
const char* const QorFrmSaveCommand::RefusalKey = "FrmSaveCommandRunning";

// Any non-zero iSaveAs is stored as 1. A null document is accepted here; Activate later ends such
// a command as cancelled.
QorFrmSaveCommand::QorFrmSaveCommand(int iSaveAs, QorDocument* iDocument)
    : QorCommand(iSaveAs ? "FileSaveAs" : "FileSave", QorCommandModeShared), _saveAs(iSaveAs ? 1 : 0),
      _document(iDocument)
{
  if (_document) _document->AddRef();
}

QorFrmSaveCommand::~QorFrmSaveCommand()
{
  auto& w = Waiting();
  w.erase(std::remove(w.begin(), w.end(), this), w.end());
  if (_box) _box->Release();
  if (_document) _document->Release();
}

std::string QorFrmSaveCommand::Refusal(QorDocument* iDocument)
{
  // A null document gives "" as well, so an empty answer does not prove there is a document to
  // save.
  if (!iDocument || !QorUndoLog::HasOpenChanges(iDocument)) return "";
  return iDocument->GetName().ToUtf8() +
         " is not saved: the command in progress has changed it and is not finished. Finish it (OK) or cancel "
         "it, then save again.";
}

QorFrmSaveCommand* QorFrmSaveCommand::GetWaiting()
{
  // IsAlive comes first so that a dead entry is skipped before its members are read; a finished
  // command keeps its _box, which is why IsRunning is tested too.
  for (QorFrmSaveCommand* c : Waiting())
    if (QorCommand::IsAlive(c) && c->IsRunning() && c->_box) return c;
  return nullptr;
}

// Works in stages: the first call only sets _started and asks for another, the next one saves,
// opens the box or ends the command, and a later call with the box open shows it again.
int QorFrmSaveCommand::Activate(QorCommand*, QorNotification*)
{
  if (_finished) return 0;
  if (!_started) {
    // First activation: the work waits for the end of the starting transaction.
    _started = 1;
    RequestStatusChange(1);
    return 0;
  }
  if (_box) {
    _box->SetVisibility(QorDlgShown);
    return 0;
  }
  if (!_document) {
    Finish(1);
    return 0;
  }
  if (std::string why = Refusal(_document); !why.empty()) {
    // Refused before the box: nothing to choose until the command is over.
    QorMessageLog::Get().Append(GetName().ToStdString(), "Save", why, QorMessageErrorNotice, RefusalKey);
    Finish(1);
    return 0;
  }
  // A plain save of a document whose IsSaved() is 0 also needs the box: with _saveAs 0 it opens
  // titled "Save".
  if (_saveAs || !_document->IsSaved()) {
    OpenBox();
    return 0;
  }
  // The null path makes Saved write to the document's own file; success gives Finish(0), a refusal
  // or an error Finish(1).
  Finish(Saved(_document, nullptr, "FileSave") ? 0 : 1);
  return 0;
}

int QorFrmSaveCommand::Cancel(QorCommand*, QorNotification*)
{
  // Ended from outside (its editor closes, the session ends): the box goes, the waiters are told.
  if (!_finished) {
    // Set before the callbacks, so a Finish or Cancel they trigger does nothing more. Unlike
    // Finish, this path does not call EndCommand.
    _finished = 1;
    if (_box) _box->SetVisibility(QorDlgHidden);
    std::string p = Prefix();
    QorDispatchCallbacks(this, (p + "::SaveCancelled").c_str(), nullptr, nullptr);
    QorDispatchCallbacks(this, (p + "::HasBeenDeleted").c_str(), nullptr, nullptr);
  }
  return 0;
}

void QorFrmSaveCommand::OpenBox()
{
  _box = new QorDlgFile(QorApplicationFrame::GetFrame()->GetMainWindow(), Prefix(), 0);
  _box->SetTitle(_saveAs ? "Save As" : "Save");
  _box->SetSelection(_document->GetStorageName());
  AddAnalyseNotificationCB(_box, _box->GetDiaOKNotification(), &QorFrmSaveCommand::BoxOK, nullptr);
  AddAnalyseNotificationCB(_box, _box->GetDiaCANCELNotification(), &QorFrmSaveCommand::BoxCancel, nullptr);
  AddAnalyseNotificationCB(_box, _box->GetWindCloseNotification(), &QorFrmSaveCommand::BoxCancel, nullptr);
  _box->SetVisibility(QorDlgShown);
  Waiting().push_back(this);
}

void QorFrmSaveCommand::BoxOK(QorCommand*, QorNotification*, void*)
{
  if (_finished || !_box) return;
  QorUnicodeString path;
  _box->GetSelection(path);
  if (path.IsEmpty()) {
    QorMessageLog::Get().Append(Prefix(), "Save", "no file was chosen", 0);
    Finish(1);
  } else {
    Finish(Saved(_document, &path, Prefix()) ? 0 : 1);
  }
}

void QorFrmSaveCommand::BoxCancel(QorCommand*, QorNotification*, void*)
{
  if (!_finished) Finish(1);
}

// Answers the open box from code: "" goes to UserCancel, any other text is taken as the chosen
// path. The result is the box's own answer, or the fixed message when no box is waiting.
std::string QorFrmSaveCommand::Answer(const std::string& iPath)
{
  if (!_box || _finished) return "no save box is waiting";
  QorDiaTransaction t;
  return iPath.empty() ? _box->UserCancel() : _box->UserChoose(QorUnicodeString(iPath.c_str()));
}

void QorFrmSaveCommand::Finish(int iCancelled)
{
  if (_finished) return;
  _finished = 1;
  // The callbacks or EndCommand may drop other references; this one keeps the object valid until
  // the closing Release.
  AddRef();
  if (_box) _box->SetVisibility(QorDlgHidden);
  std::string p = Prefix();
  // A cancelled end sends SaveCancelled and then HasBeenDeleted; a successful save sends
  // HasBeenDeleted alone.
  if (iCancelled) QorDispatchCallbacks(this, (p + "::SaveCancelled").c_str(), nullptr, nullptr);
  QorDispatchCallbacks(this, (p + "::HasBeenDeleted").c_str(), nullptr, nullptr);
  QorDiaEngineServices::EndCommand(this, 0, 0);
  Release();
}
