#pragma once
// QorResourceLock: a readers/writer lock. Several readers or one writer; a writer holds the mutex for
// its whole write section, so readers arriving meanwhile wait until WriteUnlock.
#pragma GCC visibility push(default)
#include "ThreadKit/QorMutex.h"
#include "ThreadKit/QorWaitingPoint.h"

#include <atomic>

class QorResourceLock {
public:
  QorResourceLock();
  ~QorResourceLock();
  QorResourceLock(const QorResourceLock& other);
  QorResourceLock& operator=(const QorResourceLock& other);

  void ReadLock();
  void ReadUnlock();
  void WriteLock();
  void WriteUnlock();

private:
  QorMutex _mutex;
  QorWaitingPoint _point;
  std::atomic<int> _readers; // changed under the mutex; read without it by a waiting writer
};
#pragma GCC visibility pop
