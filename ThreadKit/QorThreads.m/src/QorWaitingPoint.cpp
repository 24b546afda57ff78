#include "ThreadKit/QorWaitingPoint.h"
#include "QorThrTrace.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct QorWaitingPointRecord {
  std::mutex mutex;
  std::condition_variable cv;
  std::atomic<bool> open{false};
  bool pulse = false;
  // Broadcasts so far; read by waiters, and with waiters by a pulse broadcast that takes no lock
  // when nobody waits.
  std::atomic<unsigned long> generation{0};
  std::atomic<int> waiters{0};  // sleeping on the condition
  std::atomic<int> spinners{0}; // watching the generation before they sleep
  // Set by a pulse broadcast that woke the sleepers, cleared by each new sleeper: later broadcasts
  // need not wake the same sleepers again.
  std::atomic<bool> notified{false};
  std::atomic<int> refs{1};
};

namespace {
std::once_flag gFirstPoint;
const int kSpins = 1000;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}
}

QorWaitingPoint::QorWaitingPoint(int pulse, int closed)
{
  std::call_once(gFirstPoint, [] { QorThrTraceInit(); });
  _record = new QorWaitingPointRecord;
  _record->open = (closed == 0);
  _record->pulse = (pulse != 0);
  if (QorThrTracing())
    QorThrTraceEvent("evt=crewp| wp=0x%lx | dat=0x%lx \n", QOR_THR_ADDR(this), QOR_THR_ADDR(_record));
}

QorWaitingPoint::QorWaitingPoint(const QorWaitingPoint& other) : _record(other._record)
{
  if (_record) _record->refs.fetch_add(1);
}

QorWaitingPoint& QorWaitingPoint::operator=(const QorWaitingPoint& other)
{
  if (_record == other._record) return *this;
  if (other._record) other._record->refs.fetch_add(1);
  Drop();
  _record = other._record;
  return *this;
}

void QorWaitingPoint::Drop()
{
  if (_record && _record->refs.fetch_sub(1) == 1) delete _record;
  _record = nullptr;
}

QorWaitingPoint::~QorWaitingPoint()
{
  if (QorThrTracing())
    QorThrTraceEvent("evt=delwp | wp=0x%lx | dat=0x%lx \n", QOR_THR_ADDR(this), QOR_THR_ADDR(_record));
  Drop();
}

// A waiter first watches the point (and ready) a few microseconds, counted as a spinner when it has
// no ready to ask, then sleeps counted as a sleeper; it is counted as one or the other from its first
// look at the generation on, and a pulse broadcast steps the generation whenever anyone is counted.
long QorWaitingPoint::WaitUnless(bool (*ready)(void*), void* context, int milliseconds)
{
  QorWaitingPointRecord* r = _record;
  if (!r) return -1;
  if (ready && ready(context)) return 0;
  bool spinning = milliseconds != 0;
  bool counted = spinning && !ready;
  if (counted) r->spinners.fetch_add(1, std::memory_order_seq_cst);
  unsigned long generation = r->generation.load(std::memory_order_seq_cst);
  if (spinning)
    for (int i = 0; i < kSpins; ++i) {
      Pause();
      if (r->open.load(std::memory_order_relaxed) || r->generation.load(std::memory_order_acquire) != generation ||
          (ready && (i & 63) == 63 && ready(context))) {
        if (counted) r->spinners.fetch_sub(1);
        return 0;
      }
    }
  std::unique_lock<std::mutex> lock(r->mutex);
  // Counted as a sleeper before no longer counted as a spinner, and before ready is asked again;
  // the next broadcast wakes sleepers again.
  r->notified.store(false, std::memory_order_seq_cst);
  r->waiters.fetch_add(1, std::memory_order_seq_cst);
  if (counted) r->spinners.fetch_sub(1, std::memory_order_seq_cst);
  auto passed = [&] { return r->open || r->generation.load() != generation || (ready && ready(context)); };
  bool ok = true;
  if (milliseconds < 0)
    r->cv.wait(lock, passed);
  else
    ok = r->cv.wait_for(lock, std::chrono::milliseconds(milliseconds), passed);
  r->waiters.fetch_sub(1);
  return ok ? 0 : -1;
}

long QorWaitingPoint::Wait(int milliseconds) { return WaitUnless(nullptr, nullptr, milliseconds); }

void QorWaitingPoint::Broadcast()
{
  QorWaitingPointRecord* r = _record;
  if (QorThrTracing()) QorThrTraceEvent("evt=bcast | wp=0x%lx \n", QOR_THR_ADDR(this));
  if (!r) return;
  if (r->pulse) {
    // Only the threads waiting now are released; with none, there is nothing to do. Spinners are
    // looked at first: a waiter stops spinning only after it counts as a sleeper.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int spinners = r->spinners.load(std::memory_order_seq_cst);
    int sleepers = r->waiters.load(std::memory_order_seq_cst);
    if ((sleepers > 0 && !r->notified.load(std::memory_order_seq_cst)) || r->open.load(std::memory_order_relaxed)) {
      {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->open = false;
        r->notified = true;
        r->generation.fetch_add(1);
      }
      r->cv.notify_all();
    } else if (spinners > 0) {
      r->generation.fetch_add(1);
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(r->mutex);
    r->open = true;
    r->generation.fetch_add(1);
  }
  r->cv.notify_all();
}

void QorWaitingPoint::Reset()
{
  if (!_record) return;
  std::lock_guard<std::mutex> lock(_record->mutex);
  _record->open = false;
}
