#pragma once
// The filter command of the tolerancing browser and its dialog: the user builds a filter (a choice, its
// detail, refining the current chain or replacing it); Apply and OK change the current chain, OK saves it,
// Cancel restores the chain saved at the last OK.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "TpsBrowserUI/QorTPSFilter.h"

class QorTPSWndFilter;

class QorTPSCmdFilter : public QorTPSBrowserCommand {
  QOR_DECLARE_CLASS(QorTPSCmdFilter)
public:
  QorTPSCmdFilter();
  ~QorTPSCmdFilter() override;
  QorTPSCmdFilter(const QorTPSCmdFilter&) = delete;
  QorTPSCmdFilter& operator=(const QorTPSCmdFilter&) = delete;

  // Dialog actions.
  void Apply();
  void Save();
  void Cancel();
  QorTPSWndFilter* GetDialog() const { return _dialog; }
  const QorListValQorBaseUnknown_var& GetFeatures() const { return _features; }

private:
  void OnPick();
  QorTPSWndFilter* _dialog = nullptr;
  QorListValQorBaseUnknown_var _features;
  QorCallback _tolUpdate = 0, _selection = 0;
  QorEventSubscriber* _subscriber = nullptr;
  QorCSO* _cso = nullptr;
};

class QorTPSWndFilter : public QorFrmDialog {
  QOR_DECLARE_CLASS(QorTPSWndFilter)
public:
  explicit QorTPSWndFilter(QorDialog* iParent);
  ~QorTPSWndFilter() override;
  QorTPSWndFilter(const QorTPSWndFilter&) = delete;
  QorTPSWndFilter& operator=(const QorTPSWndFilter&) = delete;
  QorString GetResourceFilename(int iIndex) override;

  void SetCommand(QorTPSCmdFilter* iCommand) { _command = iCommand; }
  // The type and super-type names of the document's tolerances, in the order the "QorTPS" resources list them.
  void RefreshTypeLists();
  // The choices offered, the chain's text, the number of tolerances and of those passing the chain.
  void RefreshResults();
  // Selects the choice of that index (0 to 7) when the combo offers it.
  void SelectChoice(int iIndex);
  // A new registered filter from the controls (null when the selected line names no choice).
  QorTPSFilter* BuildFilter(const QorListValQorBaseUnknown_var& iFeatures);
  int IsRefining() const;

  const QorListValQorUnicodeString& GetTypeNames() const { return _types; }
  const QorListValQorUnicodeString& GetSuperTypeNames() const { return _superTypes; }

private:
  void OnOK(QorCommand*, QorNotification*, void*);
  void OnApply(QorCommand*, QorNotification*, void*);
  void OnCancel(QorCommand*, QorNotification*, void*);
  void OnChoice(QorCommand*, QorNotification*, void*);
  void OnDetail(QorCommand*, QorNotification*, void*);
  void FillDetail(const char* iKind);
  void FillChoices();
  void RefreshTypeList(bool iSuper);

  QorTPSCmdFilter* _command = nullptr;
  QorDlgEditor *_current = nullptr, *_value = nullptr, *_total = nullptr, *_passing = nullptr;
  QorDlgCombo *_choice = nullptr, *_detail = nullptr;
  QorDlgCheckButton* _refine = nullptr;
  QorListValQorUnicodeString _types, _superTypes, _operators;
};
#pragma GCC visibility pop
