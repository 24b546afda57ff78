#pragma once
// What the thread kit asks of the main thread's loop (its hidden window). The main-loop library
// registers its entry points here when it is loaded; the kit loads that library by name
// ("QorSysMainThreadMQ") the first time it needs the loop and finds none registered.
#pragma GCC visibility push(default)
#include <cstdint>

class QorThrMessageQueue;

// Kinds of work the kit posts to the loop.
enum {
  QorThrLoopQueueRound = 1,         // payload: a message queue to serve one round
  QorThrLoopDescriptorCallback = 2, // payload: a descriptor dispatch of the waiter
  QorThrLoopSocketEvent = 3         // payload: a socket (as intptr_t), param: its events
};

// Events the kit watches on a descriptor.
enum {
  QorThrLoopRead = 0x01,
  QorThrLoopWrite = 0x02,
  QorThrLoopHangUp = 0x04,
  QorThrLoopEdge = 0x100 // a change of readiness once, not while it lasts
};

typedef void (*QorThrLoopHandler)(int kind, void* payload, intptr_t param);
typedef void (*QorThrLoopFdCallback)(int fd, int events, void* userData);

struct QorThrMainLoopEntries {
  // Sets the handler of a kind: 0, or -1 for an unknown kind.
  int (*setHandler)(int kind, QorThrLoopHandler handler);
  // From any thread: queues work for its kind's handler. 0, or -1 when the kind has no handler.
  int (*post)(int kind, void* payload, intptr_t param);
  // Calls the callback in the loop when the descriptor is ready. 0, or -1 when refused.
  int (*watch)(int fd, int events, QorThrLoopFdCallback callback, void* userData);
  // 0, or -1 when the descriptor was not watched.
  int (*unwatch)(int fd);
  // The main thread's queue (made at the first call).
  QorThrMessageQueue* (*mainQueue)();
};

// Called once by the main-loop library as it is loaded; every entry must be set. A later call
// replaces nothing.
void QorThrRegisterMainLoop(const QorThrMainLoopEntries& entries);
#pragma GCC visibility pop
