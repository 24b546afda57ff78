#pragma once
// Notifications emitted by dialogs and controls. Each dialog owns one prototype per event (made with
// mode 0) and emits it each time; callbacks and agents match by class.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"

#define QOR_DLG_NOTIFICATION(C)                    \
  class C : public QorNotification {               \
    QOR_DECLARE_CLASS(C)                           \
  public:                                          \
    explicit C(int iMode = 0) : QorNotification(iMode) {} \
    ~C() override;                                 \
  };

QOR_DLG_NOTIFICATION(QorDlgNotification)
QOR_DLG_NOTIFICATION(QorDiaOKNotification)
QOR_DLG_NOTIFICATION(QorDiaCANCELNotification)
QOR_DLG_NOTIFICATION(QorDiaAPPLYNotification)
QOR_DLG_NOTIFICATION(QorWindCloseNotification)
QOR_DLG_NOTIFICATION(QorPushBActivateNotification)
QOR_DLG_NOTIFICATION(QorChkBModifyNotification)
QOR_DLG_NOTIFICATION(QorRadBModifyNotification)
QOR_DLG_NOTIFICATION(QorEditModifyNotification)
QOR_DLG_NOTIFICATION(QorComboSelectNotification)
QOR_DLG_NOTIFICATION(QorListSelectNotification)
QOR_DLG_NOTIFICATION(QorIconBoxSelectNotification)
QOR_DLG_NOTIFICATION(QorTabSelectNotification)
QOR_DLG_NOTIFICATION(QorSpinnerModifyNotification)
#pragma GCC visibility pop
