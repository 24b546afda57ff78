#include "ThreadKit/QorMutex.h"
#include "QorThrTrace.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

// A plain system mutex with the owner and its depth kept beside it: the owner takes it again without
// waiting, and a thread that does not own it cannot release it.
struct alignas(64) QorMutexRecord { // a line of its own: locks of one object do not share it
  pthread_mutex_t mutex = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP; // spins briefly before it sleeps
  std::atomic<pthread_t> owner{0};
  int depth = 0; // written by the owner only
  bool valid = true;
  std::atomic<int> refs{1};
};

namespace {
inline bool Owns(QorMutexRecord* r) { return pthread_equal(r->owner.load(std::memory_order_relaxed), pthread_self()); }
}

void (QorMutex::*QorMutex::LockF)() = nullptr;
void (QorMutex::*QorMutex::UnlockF)() = nullptr;
int (QorMutex::*QorMutex::TryLockF)() = nullptr;

namespace {
std::once_flag gFirstMutex;
std::atomic<bool> gMutexesReady{false}; // spares later constructions the once-flag's own cost
}

QorMutex::QorMutex(int initialOwner)
{
  if (!gMutexesReady.load(std::memory_order_acquire)) std::call_once(gFirstMutex, [] {
    if (QorThrTraceInit()) {
      LockF = &QorMutex::Lock;
      UnlockF = &QorMutex::Unlock;
      TryLockF = &QorMutex::TryLock;
    } else {
      LockF = &QorMutex::LockM;
      UnlockF = &QorMutex::UnlockM;
      TryLockF = &QorMutex::TryLockM;
    }
    gMutexesReady.store(true, std::memory_order_release);
  });
  _record.store(nullptr, std::memory_order_relaxed);
  if (initialOwner) LockM();
}

QorMutexRecord* QorMutex::Record()
{
  QorMutexRecord* r = _record.load(std::memory_order_acquire);
  if (r) return r;
  QorMutexRecord* fresh = new QorMutexRecord;
  if (!fresh->valid) QorThrTraceAlways("evt=ERROR | msg=error creating mutex \n");
  if (_record.compare_exchange_strong(r, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh; // another thread made it first
  return r;
}

QorMutex::QorMutex(const QorMutex& other)
{
  QorMutexRecord* r = const_cast<QorMutex&>(other).Record();
  r->refs.fetch_add(1);
  _record.store(r, std::memory_order_release);
}

QorMutex& QorMutex::operator=(const QorMutex& other)
{
  QorMutexRecord* r = const_cast<QorMutex&>(other).Record();
  if (_record.load() == r) return *this;
  r->refs.fetch_add(1);
  Drop();
  _record.store(r, std::memory_order_release);
  return *this;
}

void QorMutex::Drop()
{
  if (!_record.load(std::memory_order_acquire)) return; // never used: nothing was made
  QorMutexRecord* r = _record.exchange(nullptr);
  if (!r || r->refs.fetch_sub(1) != 1) return;
  if (r->valid) {
    // Wait for another holder to let go; the destroying thread's own holds are released.
    if (!Owns(r)) pthread_mutex_lock(&r->mutex);
    r->owner.store(0);
    r->depth = 0;
    pthread_mutex_unlock(&r->mutex);
    pthread_mutex_destroy(&r->mutex);
  }
  delete r;
}

QorMutex::~QorMutex() { Drop(); }

void QorMutex::LockM()
{
  QorMutexRecord* r = Record();
  if (!r || !r->valid) return;
  if (Owns(r)) {
    ++r->depth;
    return;
  }
  pthread_mutex_lock(&r->mutex);
  r->owner.store(pthread_self(), std::memory_order_relaxed);
  r->depth = 1;
}

void QorMutex::UnlockM()
{
  QorMutexRecord* r = _record.load(std::memory_order_acquire); // never taken: nothing to release
  if (!r || !r->valid || !Owns(r)) return;
  if (--r->depth > 0) return;
  r->owner.store(0, std::memory_order_relaxed);
  pthread_mutex_unlock(&r->mutex);
}

int QorMutex::TryLockM()
{
  QorMutexRecord* r = Record();
  if (!r || !r->valid) return 0;
  if (Owns(r)) {
    ++r->depth;
    return 0;
  }
  if (pthread_mutex_trylock(&r->mutex) != 0) return 1;
  r->owner.store(pthread_self(), std::memory_order_relaxed);
  r->depth = 1;
  return 0;
}

void QorMutex::Lock()
{
  LockM();
  if (QorThrTracing()) QorThrTraceEvent("evt=lockS | m=0x%lx \n", QOR_THR_ADDR(this));
}

void QorMutex::Unlock() { UnlockM(); }

int QorMutex::TryLock() { return TryLockM(); }
