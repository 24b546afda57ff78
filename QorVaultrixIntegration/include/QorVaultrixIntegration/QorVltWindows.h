#pragma once
// The PDM integration's two notify windows: the information box and the message window.
#pragma GCC visibility push(default)
#include "Dlgpanel/QorDlgDialog.h"

// A notify window whose title and text come from its resources ("InsertTitle", "InsertText" in mode 0).
class QorInfoBox : public QorFrmNotify {
  QOR_DECLARE_CLASS(QorInfoBox)
public:
  enum TypeMode { Insert = 0, Plain = 1 };
  QorInfoBox(QorDialog* iParent, const QorString& iIdentifier, TypeMode iMode);
  QorInfoBox(const QorInfoBox&) = delete;
  QorInfoBox& operator=(const QorInfoBox&) = delete;
  ~QorInfoBox() override;
  QorString GetResourceFilename(int iLevel) override;
  // OK and closing the window hide it and ask for its delayed destruction.
  void cb_OK_Warning(QorCommand* iSender, QorNotification* iNotification, void* iData);

private:
  QorDialog* _parentDialog;
};

// The message window of the insert-component command ("MessageWnd" under the frame's main window), shown
// at construction; its texts come from its resource file.
class QorVQXWndMessage : public QorFrmNotify {
  QOR_DECLARE_CLASS(QorVQXWndMessage)
public:
  QorVQXWndMessage();
  QorVQXWndMessage(const QorVQXWndMessage&) = delete;
  QorVQXWndMessage& operator=(const QorVQXWndMessage&) = delete;
  ~QorVQXWndMessage() override;
  QorString GetResourceFilename(int iLevel) override;
  void PushOK(QorCommand* iSender, QorNotification* iNotification, void* iData);

private:
  QorCallback _close = 0, _ok = 0;
};
#pragma GCC visibility pop
