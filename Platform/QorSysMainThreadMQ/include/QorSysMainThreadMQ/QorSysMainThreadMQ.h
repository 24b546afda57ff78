#pragma once
// Entry points of libQorSysMainThreadMQ.so beside its loop; the library registers its loop and the
// main thread's queue with the thread kit as it loads. They stay exported for callers that resolve them
// by name.
#pragma GCC visibility push(default)
#include "QorSysMainThreadMQ/QorMainLoop.h"

class QorThrMessageQueue;
class QorThrMessage;
struct QorDescCB;

// The main thread's message queue: its messages are handled one per round in the main loop.
QOR_MAINLOOP_EXPORT QorThrMessageQueue* InstallQorMainThreadMessageQueue(void);
// Serves a descriptor from the main loop itself: the record's function runs in the loop while the
// descriptor is readable. 0, or -1 when refused.
QOR_MAINLOOP_EXPORT int MainThreadAddFD(int fd, QorDescCB* record);
// The record registered for the descriptor, or null.
QOR_MAINLOOP_EXPORT QorDescCB* MainThreadRemFD(int fd);

// Handler of the main thread's queue: called in the main loop with each message (never empty).
typedef int (*QorMainThreadMessageHandler)(QorThrMessage* message, void* context);
QOR_MAINLOOP_EXPORT void QorMainThreadSetMessageHandler(QorMainThreadMessageHandler handler, void* context);
#pragma GCC visibility pop
