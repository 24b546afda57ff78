/*
 * Runs functions on detached pthreads and keeps a process-wide list of thread objects ordered by
 * kernel thread identifier. A caller sets the function, then Run creates the system thread and
 * blocks until InitThreads, on the new thread, has published its identifier and moved its node in
 * the list. InitThreads then calls Begin, which runs the function, and passes the result to End.
 * Join cannot use pthread_join on a detached thread, so it waits for a counter that End steps.
 * Copies of a thread object share one counted record, whose lock guards the status changes and the
 * start data.
 */
#include "ThreadKit/QorThreads.h"
#include "QorThrTrace.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>

// What the system thread receives.
struct QorThreadsStart {
  QorThreadFunction function = nullptr;
  void* argument = nullptr;
  QorThreads* owner = nullptr;
};

struct QorThreadsPrivate {
  std::atomic<int> refs{1};
  QorThreads* owner = nullptr;
  // Handed to pthread_create as the new thread's argument, so it has to stay allocated while a
  // thread may still read it.
  QorThreadsStart* start = nullptr;
  std::atomic<unsigned long> threadId{0};
  // A set of bits: Run, InitThreads and End change the starting, running and ended bits under the
  // lock and leave the others as the constructor set them. Atomic because IsRunning and GetStatus
  // read it without the lock.
  std::atomic<unsigned long> status{QorThrStatusCreated};
  long returnCode = 1;
  unsigned long creationFlags = 0;
  // End event: every End or Kill steps the count and wakes every joiner.
  std::mutex endMutex;
  std::condition_variable endCv;
  unsigned long endCount = 0;
  QorWaitingPoint startPoint{0, -1};
  QorMutex lock;
  // Run waits here until the new thread has published its identifier.
  std::counting_semaphore<> identified{0};

  void SignalEnd()
  {
    {
      // Stepping the count under the mutex keeps a joiner from testing the old value and then
      // sleeping through the wake-up.
      std::lock_guard<std::mutex> guard(endMutex);
      ++endCount;
    }
    endCv.notify_all();
  }
};

namespace {

QorThreadsData& Registry()
{
  static QorThreadsData* registry = new QorThreadsData; // lives until the process ends
  return *registry;
}

std::mutex& RegistryLock()
{
  static std::mutex* m = new std::mutex;
  return *m;
}

// Stops the constructor from calling GetMainThread again while GetMainThread is itself
// constructing its object.
std::atomic<bool> gMainThreadAsked{false};
thread_local unsigned long tThreadId = 0;

// A forked child's thread has an identifier of its own.
struct ForgetIdentifierInChild {
  ForgetIdentifierInChild() { pthread_atfork(nullptr, nullptr, [] { tThreadId = 0; }); }
} gForgetIdentifierInChild;

} // namespace

// ---------------------------------------------------------------------------------------------
// Registry: nodes ordered by identifier. The lock is not a QorMutex: trace lines look threads up,
// and a traced lock would trace again.

struct QorThreadsNode {
  QorThreads* thread;
  QorThreadsNode* next;
};

// Threads that have not run yet give 0, so they sort at the front of the list.
unsigned long QorThreadsData::IdOf(QorThreads* t)
{
  return t->_private ? t->_private->threadId.load() : 0;
}

QorThreadsData::QorThreadsData() : _head(nullptr) {}

QorThreadsData& QorThreadsData::operator=(const QorThreadsData& other)
{
  _head = other._head;
  return *this;
}

void QorThreadsData::Insert(QorThreads* thread)
{
  if (!thread) return;
  std::lock_guard<std::mutex> guard(RegistryLock());
  unsigned long id = IdOf(thread);
  QorThreadsNode** link = &_head;
  while (*link && IdOf((*link)->thread) < id) link = &(*link)->next;
  *link = new QorThreadsNode{thread, *link};
}

// Matches by address, so a copy, which was never inserted, passes through without effect.
void QorThreadsData::Remove(QorThreads* thread)
{
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (QorThreadsNode** link = &_head; *link; link = &(*link)->next)
    if ((*link)->thread == thread) {
      QorThreadsNode* gone = *link;
      *link = gone->next;
      delete gone;
      return;
    }
}

// Moves the node to the place of its new identifier, reusing the allocation. With A(0), B(0),
// C(500), once B has become 700 the order is A, C, B.
void QorThreadsData::Reorder(QorThreads* thread)
{
  std::lock_guard<std::mutex> guard(RegistryLock());
  QorThreadsNode* node = nullptr;
  for (QorThreadsNode** link = &_head; *link; link = &(*link)->next)
    if ((*link)->thread == thread) {
      node = *link;
      *link = node->next;
      break;
    }
  if (!node) return;
  unsigned long id = IdOf(thread);
  QorThreadsNode** link = &_head;
  while (*link && IdOf((*link)->thread) < id) link = &(*link)->next;
  node->next = *link;
  *link = node;
}

QorThreads* QorThreadsData::Find(unsigned long threadId)
{
  std::lock_guard<std::mutex> guard(RegistryLock());
  for (QorThreadsNode* n = _head; n; n = n->next) {
    unsigned long id = IdOf(n->thread);
    if (id == threadId) return n->thread;
    // The list is ascending, so no later node can match.
    if (id > threadId) return nullptr;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------

QorThreads::QorThreads(const char* name, void* argument, int third, int fourth, int running)
{
  // The first object built in the process brings the main thread's object into being before
  // itself.
  if (!gMainThreadAsked.load()) GetMainThread();
  _private = new QorThreadsPrivate;
  _private->owner = this;
  _private->start = new QorThreadsStart{nullptr, argument, this};
  if (QorThrTracing()) {
    if (name)
      QorThrTraceEvent("evt=tcreat | thr=0x%lx | nam=%s\n", QOR_THR_ADDR(this), name);
    else
      QorThrTraceEvent("evt=tcreat | thr=0x%lx | nam='anonymous'\n", QOR_THR_ADDR(this));
  }
  unsigned long status = QorThrStatusCreated;
  if (running) status |= QorThrStatusRunning;
  if (third) status |= QorThrStatusFlagged;
  _private->status = status;
  Registry().Insert(this);
}

// The copy shares the record but is neither registered nor made its owner.
QorThreads::QorThreads(const QorThreads& other) : _private(other._private)
{
  if (_private) _private->refs.fetch_add(1);
}

QorThreads& QorThreads::operator=(const QorThreads& other)
{
  if (_private == other._private) return *this;
  // The new record's reference is taken before the old one is given up.
  if (other._private) other._private->refs.fetch_add(1);
  QorThreadsPrivate* old = _private;
  _private = other._private;
  if (old && old->refs.fetch_sub(1) == 1) delete old;
  return *this;
}

QorThreads::~QorThreads()
{
  QorThreadsPrivate* p = _private;
  if (!p) return;
  p->lock.Lock();
  bool registered = (p->owner == this);
  if (registered && QorThrTracing()) QorThrTraceEvent("evt=tdel | thr=0x%lx\n", QOR_THR_ADDR(this));
  if (registered) {
    p->owner = nullptr;
    if (p->start) p->start->owner = nullptr;
  }
  Registry().Remove(this);
  // The lock lives inside the record, so it has to be released before the reference that may
  // delete the record is dropped.
  p->lock.Unlock();
  _private = nullptr;
  if (p->refs.fetch_sub(1) == 1) {
    delete p->start;
    delete p;
  }
}

void* QorThreads::SystemEntry(void* startRecord)
{
  return reinterpret_cast<void*>(InitThreads(startRecord));
}

// Returns 0 once the thread has its identifier, 1 when it is already starting or running, and -1
// without a record or when the system refuses a thread. The starting bit is set before the lock is
// released, so a second concurrent Run gets 1.
int QorThreads::Run()
{
  QorThreadsPrivate* p = _private;
  if (!p) return -1;
  p->lock.Lock();
  unsigned long status = p->status.load();
  if (status & (QorThrStatusStarting | QorThrStatusRunning)) {
    p->lock.Unlock();
    return 1;
  }
  p->status = (status & ~(unsigned long)QorThrStatusEnded) | QorThrStatusStarting;
  p->startPoint.Reset();
  p->lock.Unlock();

  pthread_t handle;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int rc = pthread_create(&handle, &attr, &QorThreads::SystemEntry, p->start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    p->lock.Lock();
    // Taking the starting bit back lets a later Run try again.
    p->status = p->status.load() & ~(unsigned long)QorThrStatusStarting;
    p->lock.Unlock();
    return -1;
  }
  p->identified.acquire();
  return 0;
}

unsigned long QorThreads::InitThreads(void* startRecord)
{
  QorThreadsStart* start = static_cast<QorThreadsStart*>(startRecord);
  if (!start) return 0;
  QorThreads* owner = start->owner;
  if (!owner || !owner->_private) return 0;
  QorThreadsPrivate* p = owner->_private;
  // The order matters: Reorder sorts by the stored identifier, and the release lets Run return,
  // after which GetThreadId must already answer.
  p->threadId = GetCurrentThreadId();
  Registry().Reorder(owner);
  p->identified.release();

  if (QorThrTracing()) QorThrTraceEvent("evt=trun \n");
  p->lock.Lock();
  // One store swaps starting for running, so Join, which tests both bits, finds no gap between
  // them.
  p->status = (p->status.load() & ~(unsigned long)QorThrStatusStarting) | QorThrStatusRunning;
  p->startPoint.Broadcast();
  p->lock.Unlock();

  long result = owner->Begin(start->argument);
  owner->End(result);
  return (unsigned long)result;
}

// The function is read under the lock but called outside it; otherwise Join, SetFunction and other
// locking calls from other threads would block for the whole run. Without a function the result is
// 0.
long QorThreads::Begin(void* argument)
{
  QorThreadsPrivate* p = _private;
  if (!p) return 0;
  p->lock.Lock();
  QorThreadFunction function = p->start ? p->start->function : nullptr;
  p->lock.Unlock();
  return function ? function(argument) : 0;
}

long QorThreads::SetFunction(QorThreadFunction function)
{
  QorThreadsPrivate* p = _private;
  if (!p) return 0;
  p->lock.Lock();
  if (p->start) p->start->function = function;
  p->lock.Unlock();
  return 0;
}

// Returns at once when the thread is neither starting nor running. The count is sampled while the
// status lock is held, and End needs that lock to step it, so an end cannot slip in between check
// and sample. If 3 was seen, the wait finishes when the count becomes 4.
void QorThreads::Join()
{
  QorThreadsPrivate* p = _private;
  if (!p) return;
  p->lock.Lock();
  unsigned long status = p->status.load();
  if (!(status & (QorThrStatusStarting | QorThrStatusRunning))) {
    p->lock.Unlock();
    return;
  }
  unsigned long seen;
  {
    std::lock_guard<std::mutex> guard(p->endMutex);
    seen = p->endCount;
  }
  p->lock.Unlock();
  if (QorThrTracing()) QorThrTraceEvent("evt=tjoin | thr=0x%lx\n", QOR_THR_ADDR(this));
  {
    std::unique_lock<std::mutex> guard(p->endMutex);
    p->endCv.wait(guard, [&] { return p->endCount != seen; });
  }
  if (QorThrTracing()) QorThrTraceEvent("evt=ejoin | thr=0x%lx\n", QOR_THR_ADDR(this));
}

// Only the first End of a run counts. If the function calls End(5) and then returns 0, the End(0)
// from InitThreads finds the running bit cleared and the code stays 5.
void QorThreads::End(long code)
{
  QorThreadsPrivate* p = _private;
  if (!p) return;
  p->lock.Lock();
  unsigned long status = p->status.load();
  if (!(status & QorThrStatusRunning)) {
    p->lock.Unlock();
    return;
  }
  p->status = (status & ~(unsigned long)QorThrStatusRunning) | QorThrStatusEnded;
  p->returnCode = code;
  if (QorThrTracing()) QorThrTraceEvent("evt=tend | thr=0x%lx\n", QOR_THR_ADDR(this));
  p->SignalEnd();
  p->lock.Unlock();
}

// Releases the joiners only: the status and return code stay as they are, the argument is ignored,
// and the system thread carries on until its function returns.
void QorThreads::Kill(long)
{
  QorThreadsPrivate* p = _private;
  if (!p) return;
  p->lock.Lock();
  if (p->status.load() & QorThrStatusRunning) p->SignalEnd();
  p->lock.Unlock();
}

// Gives the bit itself rather than 1, and 0 while the thread is still starting.
unsigned long QorThreads::IsRunning()
{
  return _private ? (_private->status.load() & QorThrStatusRunning) : 0;
}

unsigned long QorThreads::GetStatus()
{
  return _private ? _private->status.load() : 0;
}

unsigned long QorThreads::GetThreadId()
{
  return _private ? _private->threadId.load() : 0;
}

long QorThreads::GetThreadReturnCode()
{
  QorThreadsPrivate* p = _private;
  if (!p) return 0;
  p->lock.Lock();
  // 1 stands for "still running" and is also the value before any End, so a function that returns
  // 1 cannot be told apart by this code alone.
  long code = (p->status.load() & QorThrStatusRunning) ? 1 : p->returnCode;
  p->lock.Unlock();
  return code;
}

void QorThreads::EmitTrace(const char* text)
{
  if (QorThrTracing())
    QorThrTraceEvent("evt=msg | thr=0x%lx | msg=%s\n", QOR_THR_ADDR(this), text ? text : "");
}

unsigned long QorThreads::GetCurrentThreadId()
{
  // The kernel's identifier, not the pthread handle; it is cached per thread to save a system call
  // on later lookups.
  if (!tThreadId) tThreadId = (unsigned long)syscall(SYS_gettid);
  return tThreadId;
}

QorThreads* QorThreads::GetCurrentThread()
{
  return Registry().Find(GetCurrentThreadId());
}

QorThreads* QorThreads::GetMainThread()
{
  // The comma expression sets the flag before the constructor runs; without that order the
  // constructor would re-enter this static's initialization. The last argument marks the object as
  // running without any Run.
  static QorThreads* mainThread = (gMainThreadAsked.store(true), new QorThreads("MainThread", nullptr, 0, 0, -1));
  return mainThread;
}

int QorThreads::GetProcessorsNumber()
{
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it cannot tell, and callers then get 1.
  return n > 0 ? (int)n : 1;
}
