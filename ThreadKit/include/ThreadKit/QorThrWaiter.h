#pragma once
// Descriptors served in the main thread: an application registers a descriptor with a callback
// record; when the descriptor becomes readable the kit's waiter thread has the callback run once in
// the main thread's loop, and watches the descriptor again after it returned.
#pragma GCC visibility push(default)

struct QorDescCB;
// Called in the main thread with (user data, record, record); the result is ignored.
typedef int (*QorDescCBFunction)(void* userData, QorDescCB* record, QorDescCB* same);

struct QorDescCB {
  int fd;
  QorDescCBFunction function;
  void* userData;
};

extern "C" {
// 0 when registered; 1 when the record is null, the descriptor negative or one the system cannot wait
// on (not open, a regular file), or a connection of the kit's own queues. Any number of descriptors,
// of any number, may be registered.
int QorSimpleFDadd(int fd, QorDescCB* record);
// The record that was registered for the descriptor, or null. Once it returns, the record's function
// is not running and will not be called (unless it is the caller, inside that function).
QorDescCB* QorSimpleFDrmv(int fd);
// Runs a main-thread round of the queue served by the socket whenever it becomes readable (all
// non-zero: also on connect, accept and close). 0 when accepted, -1 when refused.
int QorThrWinAttach(int all, int socket);
// Cancels that; the socket is blocking again. -1 when done, 0 when refused.
int QorThrWinDetach(int unused, int socket);
}
#pragma GCC visibility pop
