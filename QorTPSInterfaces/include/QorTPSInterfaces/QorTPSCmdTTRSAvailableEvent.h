/*
 * Declares an event without data of its own: beyond QorTPSEvent it has only its class information,
 * under whose name subscribers can listen for it.
 */
#pragma once
// Related surfaces made available to a command.
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorTPSEvent.h"

class QorTPSCmdTTRSAvailableEvent : public QorTPSEvent {
  QOR_DECLARE_CLASS(QorTPSCmdTTRSAvailableEvent)
public:
  QorTPSCmdTTRSAvailableEvent();
  QorTPSCmdTTRSAvailableEvent(const QorTPSCmdTTRSAvailableEvent& other);
  QorTPSCmdTTRSAvailableEvent& operator=(const QorTPSCmdTTRSAvailableEvent& other);
  ~QorTPSCmdTTRSAvailableEvent() override;
};
#pragma GCC visibility pop
