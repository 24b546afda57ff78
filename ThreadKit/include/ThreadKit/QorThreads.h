#pragma once
// QorThreads: a thread object that runs a function, or an overridden Begin, on a system thread of its
// own; the process-wide registry of thread objects and the main-thread object.
#pragma GCC visibility push(default)
#include "ThreadKit/QorMutex.h"
#include "ThreadKit/QorWaitingPoint.h"

// Thread function: one untyped argument, a 32-bit result.
typedef int (*QorThreadFunction)(void* argument);

// Status bits.
enum {
  QorThrStatusCreated = 0x01,
  QorThrStatusStarting = 0x02,
  QorThrStatusRunning = 0x04,
  QorThrStatusEnded = 0x10,
  QorThrStatusFlagged = 0x20
};

struct QorThreadsPrivate;

class QorThreads {
public:
  // name: written in the creation trace only; argument: handed to Begin; third non-zero sets status
  // 0x20; fourth is ignored; running non-zero marks the object running (status 0x04) at once.
  QorThreads(const char* name = nullptr, void* argument = nullptr, int third = -1, int fourth = 0,
             int running = 0);
  // A copy shares the thread of the original.
  QorThreads(const QorThreads& other);
  QorThreads& operator=(const QorThreads& other);
  // The thread must not be running any more: the destructor neither waits for it nor stops it.
  virtual ~QorThreads();

  // 0 when a system thread was created, 1 when the thread was already starting or running,
  // -1 when the system refused a new thread.
  virtual int Run();
  // Calls the thread function with the argument; 0 without function. Subclasses replace it.
  virtual long Begin(void* argument);
  virtual long SetFunction(QorThreadFunction function);
  // Waits until the thread ends (or is killed); returns at once when it is neither starting nor
  // running. Any number of threads may join.
  virtual void Join();
  // Marks the running thread ended with the code and wakes its joiners.
  virtual void End(long code);
  // Wakes the joiners of a running thread; does not stop the system thread.
  virtual void Kill(long code);
  // 4 while running, else 0.
  virtual unsigned long IsRunning();
  virtual unsigned long GetStatus();
  // The system identifier; 0 before Run.
  virtual unsigned long GetThreadId();
  // 1 while running, else the code the thread ended with.
  virtual long GetThreadReturnCode();
  // Writes "evt=msg" with the text when thread tracing is on.
  virtual void EmitTrace(const char* text);

  static unsigned long GetCurrentThreadId();
  // The registered object whose identifier is the caller's, or null.
  static QorThreads* GetCurrentThread();
  // The main-thread object (identifier 0, running), made at the first call.
  static QorThreads* GetMainThread();
  static int GetProcessorsNumber();

private:
  static unsigned long InitThreads(void* startRecord);
  static void* SystemEntry(void* startRecord);
  friend struct QorThreadsPrivate;
  friend class QorThreadsData;

  QorThreadsPrivate* _private;
};

// The registry of thread objects, ordered by identifier.
struct QorThreadsNode;
class QorThreadsData {
public:
  QorThreadsData();
  QorThreadsData& operator=(const QorThreadsData& other);

  void Insert(QorThreads* thread);
  void Remove(QorThreads* thread);
  // Moves the object to its place after its identifier changed.
  void Reorder(QorThreads* thread);
  QorThreads* Find(unsigned long threadId);

private:
  static unsigned long IdOf(QorThreads* thread);
  QorThreadsNode* _head;
};
#pragma GCC visibility pop
