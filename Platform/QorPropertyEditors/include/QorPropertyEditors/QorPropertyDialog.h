#pragma once
// The property dialog (library QorPropertyEditors) and the command that shows it.
//
// The dialog "QorPropertyDialog" holds a tab container "_Tabs" with one tab page per editor, named by
// the editor name and titled by the editor. The editor names come from QorIRootProperties of the first
// selected object (the leaf of the first path); an editor whose extraction or filter keeps nothing of
// the selection gets no page. OK commits every editor, Cancel and the close box cancel them; then the
// editors are closed and the dialog goes with its command.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgDialog.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorDialogEngine/QorPathElement.h"

#include <string>
#include <vector>

class QorDlgTabContainer;
class QorDlgTabPage;

// Dialog name of the property dialog.
#define QOR_PROPERTY_DIALOG_NAME "QorPropertyDialog"

class QorPropertyDialog : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorPropertyDialog)
public:
  // A hidden dialog holding no page.
  explicit QorPropertyDialog(QorDialog* iParent);
  ~QorPropertyDialog() override;
  QorString GetResourceFilename(int iIndex) override;

  // Builds the pages of the selection (paths: QorPathElement objects). Answers the number of pages;
  // oReport: what was left out and why, one line each ("" when nothing).
  int BuildPages(const QorListValQorBaseUnknown_var& iPaths, std::string* oReport = nullptr);
  int GetPageCount() const { return int(_editors.size()); }
  QorDlgTabContainer* GetTabs() const { return _tabs; }

  // Commits (OK) or cancels every editor; then closes them. Done once.
  void Commit();
  void Abandon();

private:
  struct Page {
    std::string name;
    QorDlgTabPage* page = nullptr;
    QorEditor* editor = nullptr;             // one reference (QorEditor protocol)
    QorIEditProperties* properties = nullptr;  // one reference (page protocol)
    QorListValQorBaseUnknown_var edited;       // extracted objects, or filtered paths
  };
  void Close();

  QorDlgTabContainer* _tabs = nullptr;
  std::vector<Page> _editors;
  int _closed = 0;
};

// The properties command: shows the property dialog of the current selection (the CSO of the
// current command manager) and ends with it. A selection with no page ends the command at once; the
// reason goes to the message log (dialog QOR_PROPERTY_DIALOG_NAME).
class QorEditPropertiesCmd : public QorCommand {
  QOR_DECLARE_CLASS(QorEditPropertiesCmd)
public:
  QorEditPropertiesCmd();
  ~QorEditPropertiesCmd() override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Desactivate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;
  QorPropertyDialog* GetDialog() const { return _dialog; }

private:
  void OnOK(QorCommand*, QorNotification*, void*);
  void OnCancel(QorCommand*, QorNotification*, void*);

  QorPropertyDialog* _dialog = nullptr;
  int _started = 0;
  int _ended = 0;
};
#pragma GCC visibility pop
