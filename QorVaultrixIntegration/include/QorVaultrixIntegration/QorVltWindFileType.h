#pragma once
// The file-type management dialog: the mapping's pairs in a two-column list, a combo of document types and
// one of PDM file types, accept and remove buttons. Shown at construction; OK or closing the window writes
// the mapping and destroys the dialog.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"

class QorMsgCatalog;

class QorVltWindFileType : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorVltWindFileType)
public:
  QorVltWindFileType();
  ~QorVltWindFileType() override;
  QorVltWindFileType(const QorVltWindFileType&) = delete;
  QorVltWindFileType& operator=(const QorVltWindFileType&) = delete;
  QorString GetResourceFilename(int iLevel) override;
  HRESULT GetMsg(const char* iKey, QorUnicodeString& oText, const QorUnicodeString* iParams = nullptr, int iCount = 0);

  void OKCB(QorCommand*, QorNotification*, void*);
  void AcceptCB(QorCommand*, QorNotification*, void*);
  void RemoveCB(QorCommand*, QorNotification*, void*);
  void SelectMultilistCB(QorCommand*, QorNotification*, void*);
  void CuvComboCB(QorCommand*, QorNotification*, void*);
  void VQXComboCB(QorCommand*, QorNotification*, void*);
  void UpdateBouton();
  void WriteSettings();

private:
  QorMsgCatalog* _catalog = nullptr;
  QorDlgMultiList* _list = nullptr;
  QorDlgCombo* _cuv = nullptr;
  QorDlgCombo* _vqx = nullptr;
  QorDlgPushButton* _remove = nullptr;
  QorDlgPushButton* _accept = nullptr;
  QorCallback _ok = 0, _close = 0;
};
#pragma GCC visibility pop
