// The property dialog and the properties command.
#include "QorPropertyEditors/QorPropertyDialog.h"
#include "Dlgpanel/QorDlgControls.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"

#include <set>

namespace {
// Runs the property dialog from selection to close. The command turns the current selection into
// paths, and BuildPages asks the first object for editor names, has the manager make each editor
// and gives it a tab page and its part of the selection. OK leads to Commit, Cancel or the close
// box to Abandon; both call every editor and then Close, which releases them. The _closed flag in
// the dialog and _ended in the command make sure this ending happens once, whichever way it is
// reached.
QorTrace& DialogTrace()
{
  static QorTrace t("QorPropertyEditors");
  return t;
}

// The line is traced even when the caller wants no report. The newline goes in front of every line
// but the first, so the report has none at its end.
void AddLine(std::string* oReport, const std::string& iLine)
{
  DialogTrace().TraPrint(1, iLine);
  if (!oReport) return;
  if (!oReport->empty()) *oReport += "\n";
  *oReport += iLine;
}
}  // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorPropertyDialog, QorDlgDialog, QorKindClass, "QorNull", "QorPropertyEditors")

QorPropertyDialog::QorPropertyDialog(QorDialog* iParent) : QorDlgDialog(iParent, QOR_PROPERTY_DIALOG_NAME, 0x1040C00)
{
  _tabs = new QorDlgTabContainer(this, "_Tabs", 0);
  _tabs->SetGridConstraints(0, 0, 1, 1, 126);
  SetGridRowResizable(0);
  SetGridColumnResizable(0);
}

// After Commit or an earlier Abandon, _closed turns this call into nothing, so destroying the
// dialog after OK cancels no editor.
QorPropertyDialog::~QorPropertyDialog()
{
  // Editors still open are cancelled while their pages live.
  Abandon();
}

QorString QorPropertyDialog::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorPropertyDialog") : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

int QorPropertyDialog::BuildPages(const QorListValQorBaseUnknown_var& iPaths, std::string* oReport)
{
  if (oReport) oReport->clear();
  // Lists count from 1. Only the first path decides which editors are asked for; the whole
  // selection is still handed to each of them below.
  auto* first = iPaths.Size() ? dynamic_cast<QorPathElement*>(iPaths[1].Ptr()) : nullptr;
  QorBaseUnknown* object = first ? first->GetLeaf() : nullptr;
  if (!object) {
    AddLine(oReport, "nothing selected");
    return 0;
  }
  std::string objectName = QorPathObjectName(object);
  QorIRootProperties_var root(object);
  if (!root) {
    AddLine(oReport, objectName + " has no properties");
    return 0;
  }
  QorListValQorString names = root->GetEditorNames();
  auto* manager = new QorEditorManager;
  std::set<std::string> done;
  for (int i = 1; i <= names.Size(); ++i) {
    std::string name = names[i].ToStdString();
    // Empty and repeated names are skipped without a report line: names A, B, A give the tabs A
    // and B, in that order.
    if (name.empty() || !done.insert(name).second) continue;
    QorUnicodeString uname(name);
    Page p;
    p.name = name;
    int supported = 0;
    // The page protocol is tried first. A null answer with supported at 1 means that a factory
    // knows the name but gave no such interface, so the QorEditor protocol is tried next.
    if (QorBaseUnknown* e = manager->CreateEditor(uname, "QorIEditProperties", &supported)) {
      p.properties = static_cast<QorIEditProperties*>(e);
      p.properties->FilterSelection(p.edited, iPaths);
      // The filter runs before the tab is made, so an editor with nothing to show leaves no empty
      // tab. Its reference is released here because it never enters _editors.
      if (p.edited.Size() == 0) {
        AddLine(oReport, name + ": nothing of the selection to show");
        p.properties->Release();
        continue;
      }
      p.page = new QorDlgTabPage(_tabs, name, 0);
      p.properties->BuildPage(p.page);
      p.properties->SetEditedObjects(p.edited, nullptr);
      QorUnicodeString title;
      p.properties->GetTitle(title);
      p.page->SetTitle(title.IsEmpty() ? uname : title);
      _editors.push_back(std::move(p));
      continue;
    }
    // No factory knows the name, so asking again for a QorEditor would fail as well.
    if (!supported) {
      AddLine(oReport, name + ": no editor factory supports it");
      continue;
    }
    QorBaseUnknown* e = manager->CreateEditor(uname, "QorEditor");
    p.editor = dynamic_cast<QorEditor*>(e);
    if (!p.editor) {
      // An answer that is not a QorEditor still carries a reference, which must be given back.
      if (e) e->Release();
      AddLine(oReport, name + ": the factory made no editor");
      continue;
    }
    p.editor->ExtractFromSelection(p.edited, iPaths);
    if (p.edited.Size() == 0) {
      AddLine(oReport, name + ": nothing of the selection to edit");
      p.editor->Release();
      continue;
    }
    p.page = new QorDlgTabPage(_tabs, name, 0);
    p.editor->BuildEditor(p.page);
    p.editor->SetPropertyValue(p.edited);
    QorUnicodeString title = p.editor->GetEditorTitle();
    p.page->SetTitle(title.IsEmpty() ? uname : title);
    _editors.push_back(std::move(p));
  }
  // The manager is needed only to make the editors; each of them is held by its own reference in
  // _editors.
  manager->Release();
  if (!_editors.empty()) _tabs->SetSelectedPage(_editors.front().page, 0);
  else AddLine(oReport, "no property page for " + objectName);
  return int(_editors.size());
}

// Every editor commits before Close, which releases the editors and clears the pointers. Each
// entry has just one of the two pointers set, so one call is made per page.
void QorPropertyDialog::Commit()
{
  if (_closed) return;
  for (Page& p : _editors) {
    if (p.editor) p.editor->CommitModification(p.edited);
    if (p.properties) p.properties->CommitModification(p.edited);
  }
  Close();
}

void QorPropertyDialog::Abandon()
{
  if (_closed) return;
  for (Page& p : _editors) {
    if (p.editor) p.editor->CancelModification();
    if (p.properties) p.properties->CancelModification(p.edited);
  }
  Close();
}

// The flag is set first, so a Commit or Abandon reached while closing returns at once. Each editor
// is told to let go of its window before its reference is released, as it may not outlive the
// release.
void QorPropertyDialog::Close()
{
  _closed = 1;
  SetVisibility(QorDlgHidden);
  for (Page& p : _editors) {
    if (p.editor) {
      p.editor->CloseWindowFromEditor();
      p.editor->Release();
      p.editor = nullptr;
    }
    if (p.properties) {
      p.properties->CloseWindowFromEditor();
      p.properties->Release();
      p.properties = nullptr;
    }
  }
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorEditPropertiesCmd, QorCommand, QorKindClass, "QorNull", "QorPropertyEditors")
QOR_COMMAND(QorEditPropertiesCmd)

QorEditPropertiesCmd::QorEditPropertiesCmd() : QorCommand("QorEditPropertiesCmd", QorCommandModeShared) {}

// The dialog may already be gone, hence the liveness test before the release.
QorEditPropertiesCmd::~QorEditPropertiesCmd()
{
  if (_dialog && QorCommand::IsAlive(_dialog)) _dialog->Release();
}

int QorEditPropertiesCmd::Activate(QorCommand*, QorNotification*)
{
  // The dialog is built at the first activation only; a later one just shows it again, with what
  // the user has entered.
  if (!_started) {
    _started = 1;
    QorDiaNoEngine* engine = GetEngine() ? GetEngine() : QorDiaNoEngine::GetCurrent();
    QorCSO* cso = engine ? engine->GetCSO() : nullptr;
    QorListValQorBaseUnknown_var paths;
    // Without a selection set the loop does not run, and BuildPages reports the empty list as
    // "nothing selected".
    for (int i = 1; cso && i <= cso->GetSize(); ++i) paths.Append(QorBaseUnknown_var(cso->GetElement(i)));
    QorDialog* parent = QorApplicationFrame::Exists() ? QorApplicationFrame::GetFrame()->GetMainWindow() : nullptr;
    _dialog = new QorPropertyDialog(parent);
    std::string report;
    // With no page the dialog is never shown: the reasons are logged, and the dialog waits for the
    // command's destructor to release it.
    if (_dialog->BuildPages(paths, &report) == 0) {
      QorMessageLog::Get().Append(QOR_PROPERTY_DIALOG_NAME, _dialog->GetTitle().CastToCharPtr(), report, 0);
      _ended = 1;
      RequestDelayedDestruction();
      return 0;
    }
    AddAnalyseNotificationCB(_dialog, _dialog->GetDiaOKNotification(), &QorEditPropertiesCmd::OnOK, nullptr);
    AddAnalyseNotificationCB(_dialog, _dialog->GetDiaCANCELNotification(), &QorEditPropertiesCmd::OnCancel, nullptr);
    AddAnalyseNotificationCB(_dialog, _dialog->GetWindCloseNotification(), &QorEditPropertiesCmd::OnCancel, nullptr);
  }
  if (!_ended && _dialog) _dialog->SetVisibility(QorDlgShown);
  return 0;
}

// Hides the dialog without closing it, so its editors and their entries wait for the next
// Activate.
int QorEditPropertiesCmd::Desactivate(QorCommand*, QorNotification*)
{
  if (_dialog) _dialog->SetVisibility(QorDlgHidden);
  return 0;
}

int QorEditPropertiesCmd::Cancel(QorCommand*, QorNotification*)
{
  // Ending without OK (or after it: nothing left to do).
  if (_dialog) _dialog->Abandon();
  _ended = 1;
  return 0;
}

void QorEditPropertiesCmd::OnOK(QorCommand*, QorNotification*, void*)
{
  // One ending can raise several notifications, such as a close after OK; only the first is acted
  // on.
  if (_ended) return;
  _dialog->Commit();
  _ended = 1;
  RequestDelayedDestruction();
}

void QorEditPropertiesCmd::OnCancel(QorCommand*, QorNotification*, void*)
{
  if (_ended) return;
  _dialog->Abandon();
  _ended = 1;
  RequestDelayedDestruction();
}
