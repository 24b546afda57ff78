#pragma once
// QorMutex: a thread-owned recursive lock; the owner may take it again, each take needing its release.
// The system mutex is made at the first operation that needs it.
#pragma GCC visibility push(default)
#include <atomic>

struct QorMutexRecord;

class QorMutex {
public:
  // A non-zero initialOwner makes the constructing thread the owner at once.
  explicit QorMutex(int initialOwner = 0);
  // Copies share the system mutex.
  QorMutex(const QorMutex& other);
  QorMutex& operator=(const QorMutex& other);
  // Takes the mutex (waiting for its holder), then frees it.
  ~QorMutex();

  // Waits without limit; writes "evt=lockS" when thread tracing is on.
  void Lock();
  // Releases one hold; no effect for a thread that does not hold it.
  void Unlock();
  // 0 when taken (also recursively), 1 when another thread holds it.
  int TryLock();

  // Traced or untraced forms, chosen by the first construction in the process.
  static void (QorMutex::*LockF)();
  static void (QorMutex::*UnlockF)();
  static int (QorMutex::*TryLockF)();

private:
  void LockM();
  void UnlockM();
  int TryLockM();
  void Drop();
  QorMutexRecord* Record();

  std::atomic<QorMutexRecord*> _record;
};
#pragma GCC visibility pop
