#pragma once
// The main thread's event loop: work posted from any thread and descriptors watched, both run on the
// thread that runs the loop. It stands in for the main thread's window and its window messages.
#pragma GCC visibility push(default)
#include <cstdint>

#define QOR_MAINLOOP_EXPORT extern "C" __attribute__((visibility("default")))

// Kinds of posted work (the messages of the thread kit's hidden window).
enum {
  QorMainLoopQueueRound = 1,         // payload: a message queue to serve one round ("WM_QORSOCKETMESSAGE")
  QorMainLoopDescriptorCallback = 2, // payload: a descriptor dispatch ("WM_QORFDMESSAGE")
  QorMainLoopSocketEvent = 3,        // payload: a socket (as intptr_t), param: its events
  QorMainLoopKindCount = 4
};

// Watched events.
enum {
  QorMainLoopRead = 0x01,
  QorMainLoopWrite = 0x02,
  QorMainLoopHangUp = 0x04,
  QorMainLoopError = 0x08,
  QorMainLoopEdge = 0x100 // report a change of readiness once, not while it lasts
};

typedef void (*QorMainLoopHandler)(int kind, void* payload, intptr_t param);
typedef void (*QorMainLoopFdCallback)(int fd, int events, void* userData);

// Handler of a kind; the previous one is replaced. 0, or -1 for an unknown kind.
QOR_MAINLOOP_EXPORT int QorMainLoopSetHandler(int kind, QorMainLoopHandler handler);
// From any thread: queues work for the handler of its kind, in order. 0, or -1 when the kind has no
// handler (nothing is queued).
QOR_MAINLOOP_EXPORT int QorMainLoopPost(int kind, void* payload, intptr_t param);
// Calls callback(fd, events, userData) in the loop while the descriptor is ready (once per change
// with QorMainLoopEdge). 0, or -1 when the system refuses the descriptor.
QOR_MAINLOOP_EXPORT int QorMainLoopWatchFd(int fd, int events, QorMainLoopFdCallback callback, void* userData);
// 0, or -1 when the descriptor was not watched. A callback already started in the loop thread is not
// interrupted; none starts after this returns.
QOR_MAINLOOP_EXPORT int QorMainLoopUnwatchFd(int fd);

// Runs the loop on the calling thread until QorMainLoopQuit.
QOR_MAINLOOP_EXPORT int QorMainLoopRun(void);
// Runs the loop for about milliseconds (0: what is ready now); the number of works and callbacks run.
QOR_MAINLOOP_EXPORT int QorMainLoopRunFor(int milliseconds);
// Makes QorMainLoopRun return; callable from any thread and from a handler.
QOR_MAINLOOP_EXPORT void QorMainLoopQuit(void);
// Works posted and not yet run.
QOR_MAINLOOP_EXPORT int QorMainLoopPending(void);
#pragma GCC visibility pop
