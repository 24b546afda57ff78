#pragma once
// Windows: dialog boxes (OK, Cancel, close box; Apply for frame dialogs), notify windows and file
// dialogs. Windows start hidden.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDialog.h"
#include "Dlgpanel/QorDlgNotifications.h"

class QorDlgDialog : public QorDialog {
  QOR_DECLARE_CLASS(QorDlgDialog)
public:
  QorDlgDialog(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgDialog() override;
  int IsWindow() const override { return 1; }
  const char* GetKindName() const override { return "DialogBox"; }
  std::string GetValueText() override;

  QorNotification* GetDiaOKNotification() const { return _ok; }
  QorNotification* GetDiaCANCELNotification() const { return _cancel; }
  QorNotification* GetDiaAPPLYNotification() const { return _apply; }
  QorNotification* GetWindCloseNotification() const { return _close; }

  // 0 or 0x400.
  void SetDefaultButton(int iButton) { _defaultButton = iButton; }
  int GetDefaultButton() const { return _defaultButton; }
  // Sensitivity of the OK button (8 or 0x10).
  void SetOKSensitivity(int iSensitivity) { _okSensitivity = iSensitivity; }
  int GetOKSensitivity() const { return _okSensitivity; }
  // 1 for windows with an Apply button.
  virtual int HasApply() const { return 0; }

  // User actions: "" when done, else why refused.
  std::string UserOK();
  std::string UserCancel();
  std::string UserApply();
  std::string UserClose();

private:
  QorNotification* _ok;
  QorNotification* _cancel;
  QorNotification* _apply;
  QorNotification* _close;
  int _defaultButton = 0;
  int _okSensitivity = QorDlgSensitive;
};

// A dialog with OK, Apply and Cancel.
class QorFrmDialog : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorFrmDialog)
public:
  QorFrmDialog(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorFrmDialog() override;
  int HasApply() const override { return 1; }
  const char* GetKindName() const override { return "FrameDialog"; }
};

// A notification box. A blocking display appends (dialog name, title, text, style) to the message
// log and returns as if the user had pressed OK: the OK notification is emitted.
class QorDlgNotify : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorDlgNotify)
public:
  QorDlgNotify(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgNotify() override;
  const char* GetKindName() const override { return "Notify"; }
  std::string GetValueText() override;

  void SetText(const QorUnicodeString& iText) { _text = iText; }
  const QorUnicodeString& GetText() const { return _text; }
  // Answers the button pressed: the next answer queued in the message log, else 1 (OK).
  // iKey: the message key of the text (recorded with it), when the text comes from a catalogue.
  int DisplayBlocked(const QorUnicodeString& iText, const QorUnicodeString& iTitle, const std::string& iKey = "");
  int DisplayBlocked() { return DisplayBlocked(_text, GetTitle()); }

private:
  QorUnicodeString _text;
};

// The frame's notify window with an OK button.
class QorFrmNotify : public QorDlgNotify {
  QOR_DECLARE_CLASS(QorFrmNotify)
public:
  QorFrmNotify(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorFrmNotify() override;
};

// A file dialog: filters, the active filter, the chosen path.
class QorDlgFile : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorDlgFile)
public:
  QorDlgFile(QorDialog* iParent, const QorString& iName, int iStyle = 0);
  ~QorDlgFile() override;
  const char* GetKindName() const override { return "File"; }
  std::string GetValueText() override;

  void SetFilterStrings(const QorUnicodeString* iTitles, const QorUnicodeString* iPatterns, int iCount);
  void SetActiveFilter(int iIndex) { _activeFilter = iIndex; }
  int GetActiveFilter() const { return _activeFilter; }
  void GetSelection(QorUnicodeString& oPath) const { oPath = _selection; }
  void SetSelection(const QorUnicodeString& iPath) { _selection = iPath; }
  // The user chooses a file: the selection is set, then OK is emitted.
  std::string UserChoose(const QorUnicodeString& iPath);

private:
  std::vector<QorUnicodeString> _titles, _patterns;
  int _activeFilter = 0;
  QorUnicodeString _selection;
};
#pragma GCC visibility pop
