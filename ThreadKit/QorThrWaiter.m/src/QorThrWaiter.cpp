#include "ThreadKit/QorThrWaiter.h"
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "ThreadKit/QorThreads.h"
#include "QorThrTrace.h"
#include "QorThrWaiterInternal.h"
#include "QorThrWindow.h"
#include "QorThrWire.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

const int kEvents = 256;
const int kSweepMs = 100;   // paused, idle and resting descriptors are looked at this often
const int kRestMs = 100;    // a listener that ran out of descriptors rests this long
const int kAcceptBatch = 64; // connections accepted per readiness before others get a turn

long long NowMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A descriptor the watcher serves.
struct Entry {
  enum Kind { Listener, Connection, Callback } kind;
  int fd;
  uint32_t generation;            // tells a descriptor's registrations apart in the wait's results
  bool inSet = false;             // in the epoll set
  QorThrMessageQueue* queue = nullptr;
  QorSocketConnector* connector = nullptr; // listener (the queue's)
  int connections = 0;                     // listener: connections served
  long long restUntil = 0;                 // listener: out of descriptors, not watched until then
  QorSockets* connection = nullptr;        // connection (owned)
  QorThrConnectionReader* reader = nullptr;
  Entry* listener = nullptr;
  long long lastRead = 0;  // connection: when bytes last came
  uint64_t readOrder = 0;  // connection: the order of that among all connections
  bool paused = false;     // connection: not read while its queue is full
  QorDescCB* callback = nullptr;
  bool held = false;       // callback: posted, not yet run
};

// The descriptor waiter: a starter thread that runs the watcher, and the watcher, whose single wait
// covers every served descriptor in an epoll set. Only the watcher's tables are used.
class QorThrWaiter : public QorThreads {
public:
  explicit QorThrWaiter(QorThrWaiter* parent);
  long Begin(void* argument) override;

  // Under the lock.
  Entry* Find(int fd) { return fd >= 0 && (size_t)fd < entries.size() ? entries[fd] : nullptr; }
  Entry* Make(int fd, Entry::Kind kind);
  bool Watch(Entry* e, uint32_t events);
  void Unwatch(Entry* e);
  void Forget(Entry* e);
  void CloseConnection(Entry* c, bool tellQueue);
  Entry* IdleLongest(Entry* listener);
  void AcceptOn(Entry* listener, long long now);
  void ServeConnection(Entry* c, long long now);
  void Pause(Entry* c);
  void Sweep(long long now);
  void Wake();

  void Serve();

  QorThrWaiter* partner = nullptr;
  QorThrWaiter* parent = nullptr;
  std::vector<Entry*> entries; // by descriptor
  uint32_t nextGeneration = 1;
  uint64_t readCount = 0; // orders the connections' reads
  int connectionCount = 0; // connections and resting listeners: the wait then wakes to sweep
  int restingCount = 0;
  QorMutex lock;
  int epoll = -1;
  int wakeRead = -1;
  int wakeWrite = -1;

  // The descriptor callback running in the main thread, if any.
  std::mutex dispatchMutex;
  std::condition_variable dispatchCv;
  QorDescCB* dispatching = nullptr;
  unsigned long dispatchThread = 0;
};

struct FdDispatch {
  int fd;
  QorDescCB* record;
  uint32_t generation;
};

const uint64_t kWakeKey = ~(uint64_t)0;

uint64_t KeyOf(const Entry* e) { return ((uint64_t)e->generation << 32) | (uint32_t)e->fd; }

QorThrWaiter::QorThrWaiter(QorThrWaiter* parentWaiter) : QorThreads("WaiterThread", nullptr, -1), parent(parentWaiter)
{
  if (!parent) {
    partner = new QorThrWaiter(this);
    return;
  }
  int pipeEnds[2];
  epoll = epoll_create1(EPOLL_CLOEXEC);
  if (epoll >= 0 && pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = pipeEnds[0];
    wakeWrite = pipeEnds[1];
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeKey;
    epoll_ctl(epoll, EPOLL_CTL_ADD, wakeRead, &ev);
  } else {
    QorThrTraceAlways("evt=ERROR | msg=waiter cannot make its wake pipe \n");
  }
}

long QorThrWaiter::Begin(void*)
{
  if (!parent) { // starter
    partner->Run();
    for (;;) sleep(10);
  }
  Serve();
  return 0;
}

void QorThrWaiter::Wake()
{
  char m = 'M';
  if (wakeWrite >= 0) (void)!write(wakeWrite, &m, 1); // a full pipe wakes the watcher anyway
}

Entry* QorThrWaiter::Make(int fd, Entry::Kind kind)
{
  if ((size_t)fd >= entries.size()) entries.resize((size_t)fd + 1 + entries.size() / 2, nullptr);
  Entry* e = new Entry{};
  e->kind = kind;
  e->fd = fd;
  e->generation = nextGeneration++;
  entries[fd] = e;
  return e;
}

bool QorThrWaiter::Watch(Entry* e, uint32_t events)
{
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = KeyOf(e);
  int rc = epoll_ctl(epoll, e->inSet ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, e->fd, &ev);
  if (rc != 0 && errno == EEXIST) rc = epoll_ctl(epoll, EPOLL_CTL_MOD, e->fd, &ev); // left by an earlier record
  else if (rc != 0 && errno == ENOENT) rc = epoll_ctl(epoll, EPOLL_CTL_ADD, e->fd, &ev); // closed meanwhile
  e->inSet = rc == 0;
  return rc == 0;
}

void QorThrWaiter::Unwatch(Entry* e)
{
  if (e->inSet) epoll_ctl(epoll, EPOLL_CTL_DEL, e->fd, nullptr); // fails harmlessly once closed
  e->inSet = false;
}

void QorThrWaiter::Forget(Entry* e)
{
  Unwatch(e);
  if (e->kind == Entry::Connection) --connectionCount;
  if (e->restUntil) --restingCount;
  entries[e->fd] = nullptr;
  delete e;
}

void QorThrWaiter::CloseConnection(Entry* c, bool tellQueue)
{
  QorThrMessageQueue* q = c->queue;
  Unwatch(c);
  delete c->connection; // closes the socket
  delete c->reader;
  if (c->listener) --c->listener->connections;
  Forget(c);
  if (q && tellQueue) {
    QorThrMessage* closed = new QorThrConnexionCloseMsg(q);
    q->PutMsg(QorThrMessage_var(closed));
    closed->Release();
  }
}

// The listener's connection that has read nothing for the longest time and holds no partial
// message, or null.
Entry* QorThrWaiter::IdleLongest(Entry* listener)
{
  Entry* found = nullptr;
  for (Entry* e : entries)
    if (e && e->listener == listener && !e->paused && e->reader->Kept() == 0 &&
        (!found || e->readOrder < found->readOrder))
      found = e;
  return found;
}

void QorThrWaiter::AcceptOn(Entry* l, long long now)
{
  QorThrMessageQueue* q = l->queue;
  int limit = q->GetLimits().connections;
  for (int i = 0; i < kAcceptBatch; ++i) {
    QorSockets* s = nullptr;
    errno = 0;
    if (l->connector->Accept(&s) != 0 || !s) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Waiting would find the listener ready at once again: it rests a moment instead.
        QorThrTraceAlways("evt=ERROR | msg=no descriptor left to accept on port %u (errno %d) \n",
                          (unsigned)l->connector->GetPort(), errno);
        Unwatch(l);
        l->restUntil = now + kRestMs;
        ++restingCount;
      }
      return;
    }
    int fd = (int)s->GetHandler();
    if (l->connections >= limit) {
      Entry* idle = IdleLongest(l);
      if (!idle) {
        QorThrTraceAlways("evt=ERROR | msg=connection limit %d reached on port %u, connection %d refused \n", limit,
                          (unsigned)l->connector->GetPort(), fd);
        delete s;
        continue;
      }
      QorThrTraceAlways("evt=ERROR | msg=connection limit %d reached on port %u, connection %d idle longest closed \n",
                        limit, (unsigned)l->connector->GetPort(), idle->fd);
      CloseConnection(idle, true);
    }
    if (Entry* old = Find(fd)) Forget(old); // a callback record left on a number closed since
    s->SetOptions(QorSockNoDelay);          // replies go out at once
    Entry* c = Make(fd, Entry::Connection);
    c->queue = q;
    c->connection = s;
    c->reader = new QorThrConnectionReader;
    c->listener = l;
    c->lastRead = now;
    c->readOrder = ++readCount;
    ++connectionCount;
    ++l->connections;
    if (!Watch(c, EPOLLIN)) CloseConnection(c, true);
  }
}

void QorThrWaiter::Pause(Entry* c)
{
  Unwatch(c);
  c->paused = true;
  QorThrQueueReadersPaused(c->queue);
}

void QorThrWaiter::ServeConnection(Entry* c, long long now)
{
  c->lastRead = now;
  c->readOrder = ++readCount;
  int result = c->reader->Pump(c->fd, c->queue, QorThrQueueLimit(c->queue));
  if (result == QorThrConnectionReader::Failed) CloseConnection(c, true);
  else if (result == QorThrConnectionReader::Full) Pause(c);
}

void QorThrWaiter::Sweep(long long now)
{
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry* e = entries[i];
    if (!e) continue;
    if (e->kind == Entry::Listener && e->restUntil && now >= e->restUntil) {
      e->restUntil = 0;
      --restingCount;
      Watch(e, EPOLLIN);
    } else if (e->kind == Entry::Connection && e->paused) {
      long limit = QorThrQueueLimit(e->queue);
      if (e->queue->CountMessages() > limit / 2) {
        QorThrQueueReadersPaused(e->queue); // still full: wake again at the next take
        continue;
      }
      int result = e->reader->Drain(e->queue, limit);
      if (result == QorThrConnectionReader::Failed) {
        CloseConnection(e, true);
      } else if (result == QorThrConnectionReader::Open) {
        e->paused = false;
        e->lastRead = now;
        if (!Watch(e, EPOLLIN)) CloseConnection(e, true);
      } else {
        QorThrQueueReadersPaused(e->queue);
      }
    } else if (e->kind == Entry::Connection && e->reader->Kept() > 0) {
      int idle = e->queue->GetLimits().idleMilliseconds;
      if (now - e->lastRead >= idle) {
        QorThrTraceAlways("evt=ERROR | msg=connection %d silent inside a QorThrMessage for %d ms, closed \n", e->fd,
                          idle);
        CloseConnection(e, true);
      }
    }
  }
}

void QorThrWaiter::Serve()
{
  epoll_event events[kEvents];
  long long nextSweep = 0;
  for (;;) {
    lock.Lock();
    bool sweeping = connectionCount > 0 || restingCount > 0;
    lock.Unlock();
    int n = epoll_wait(epoll, events, kEvents, sweeping ? kSweepMs : -1);
    long long now = NowMs();
    bool woken = false;
    lock.Lock();
    for (int i = 0; i < n; ++i) {
      uint64_t key = events[i].data.u64;
      if (key == kWakeKey) {
        char drain[256];
        while (read(wakeRead, drain, sizeof drain) > 0) {
        }
        woken = true;
        continue;
      }
      Entry* e = Find((int)(uint32_t)key);
      if (!e || e->generation != (uint32_t)(key >> 32)) continue; // removed or registered anew since
      if (e->kind == Entry::Connection) {
        if (!e->paused) ServeConnection(e, now);
      } else if (e->kind == Entry::Listener) {
        if (!e->restUntil) AcceptOn(e, now);
      } else if (!e->held) {
        e->held = true; // watched once only (EPOLLONESHOT) until the callback ran
        FdDispatch* f = new FdDispatch{e->fd, e->callback, e->generation};
        if (QorThrWindowPost(QorThrLoopDescriptorCallback, f, 0) != 0) delete f; // stays held: no window
      }
    }
    if (woken || now >= nextSweep) {
      Sweep(now);
      nextSweep = now + kSweepMs;
    }
    lock.Unlock();
  }
}

std::atomic<QorThrWaiter*> gWatcher{nullptr};

QorThrWaiter* Watcher()
{
  static QorThrWaiter* watcher = [] {
    QorThrWaiter* starter = new QorThrWaiter(nullptr); // builds its watcher; both live until the end
    starter->Run();
    gWatcher.store(starter->partner);
    return starter->partner;
  }();
  return watcher;
}

unsigned long Self() { return QorThreads::GetCurrentThreadId(); }

void OnSocketReady(int fd, int events, void*)
{
  QorThrWindowPost(QorThrLoopSocketEvent, reinterpret_cast<void*>((intptr_t)fd), events);
}

} // namespace

// ---------------------------------------------------------------------------------------------

void QorThrWaiterWake()
{
  if (QorThrWaiter* w = gWatcher.load()) w->Wake(); // no waiter yet: nothing it reads to look at
}

int QorThrWaiterRegisterConnector(QorThrMessageQueue* q, QorSocketConnector* c)
{
  int fd = (int)c->GetHandler();
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  if (Entry* old = w->Find(fd)) w->Forget(old);
  Entry* l = w->Make(fd, Entry::Listener);
  l->queue = q;
  l->connector = c;
  bool watched = w->Watch(l, EPOLLIN);
  if (!watched) w->Forget(l);
  w->lock.Unlock();
  return watched ? 0 : -1;
}

void QorThrWaiterUnregisterQueue(QorThrMessageQueue* q)
{
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  for (Entry* e : w->entries)
    if (e && e->queue == q && e->kind == Entry::Connection) w->CloseConnection(e, false);
  for (Entry* e : w->entries)
    if (e && e->queue == q) w->Forget(e);
  w->lock.Unlock();
}

void QorThrWaiterDispatchDescriptor(void* payload)
{
  FdDispatch* f = static_cast<FdDispatch*>(payload);
  QorThrWaiter* w = Watcher();
  auto sameRecord = [&] {
    Entry* e = w->Find(f->fd);
    return e && e->kind == Entry::Callback && e->callback == f->record && e->generation == f->generation ? e : nullptr;
  };
  w->lock.Lock();
  // The registration may have been removed (or replaced) after the dispatch was posted.
  bool current = sameRecord() != nullptr;
  if (current) {
    std::lock_guard<std::mutex> guard(w->dispatchMutex);
    w->dispatching = f->record;
    w->dispatchThread = Self();
  }
  w->lock.Unlock();
  if (current) {
    printf("OnFdMessage: %lx\n", QOR_THR_ADDR(f->record));
    fflush(stdout);
    if (f->record->function) f->record->function(f->record->userData, f->record, f->record);
    {
      std::lock_guard<std::mutex> guard(w->dispatchMutex);
      w->dispatching = nullptr;
    }
    w->dispatchCv.notify_all();
    w->lock.Lock();
    if (Entry* e = sameRecord()) {
      e->held = false;
      w->Watch(e, EPOLLIN | EPOLLONESHOT);
    }
    w->lock.Unlock();
  }
  delete f;
}

void QorThrWaiterSocketEvent(int socket, intptr_t)
{
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  Entry* e = w->Find(socket);
  QorThrMessageQueue* q = e && e->kind != Entry::Callback ? e->queue : nullptr;
  w->lock.Unlock();
  if (q) QorThrServeQueueRound(q);
}

int QorSimpleFDadd(int fd, QorDescCB* record)
{
  if (!record || fd < 0) return 1;
  QorThrWindowEnsure();
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  Entry* old = w->Find(fd);
  if (old && old->kind != Entry::Callback) { // a connection or listener of the kit's own
    w->lock.Unlock();
    return 1;
  }
  bool inSet = old && old->inSet;
  if (old) { // registered again: the new record replaces the old one
    w->entries[fd] = nullptr;
    delete old;
  }
  Entry* e = w->Make(fd, Entry::Callback);
  e->callback = record;
  e->inSet = inSet;
  bool watched = w->Watch(e, EPOLLIN | EPOLLONESHOT);
  if (!watched) w->Forget(e);
  w->lock.Unlock();
  return watched ? 0 : 1;
}

QorDescCB* QorSimpleFDrmv(int fd)
{
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  Entry* e = w->Find(fd);
  QorDescCB* record = e && e->kind == Entry::Callback ? e->callback : nullptr;
  if (record) w->Forget(e);
  w->lock.Unlock();
  if (record) {
    // A callback already running in the main thread finishes before the record is handed back.
    std::unique_lock<std::mutex> guard(w->dispatchMutex);
    unsigned long self = Self();
    w->dispatchCv.wait(guard, [&] { return w->dispatching != record || w->dispatchThread == self; });
  }
  return record;
}

int QorThrWinAttach(int all, int socket)
{
  if (socket < 0) return -1;
  int events = QorThrLoopRead | QorThrLoopHangUp | QorThrLoopEdge | (all ? QorThrLoopWrite : 0);
  int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return -1;
  if (QorThrWindowWatch(socket, events, &OnSocketReady, nullptr) != 0) return -1;
  fcntl(socket, F_SETFL, flags | O_NONBLOCK);
  return 0;
}

int QorThrWinDetach(int, int socket)
{
  if (socket < 0 || QorThrWindowUnwatch(socket) != 0) return 0;
  int flags = fcntl(socket, F_GETFL);
  if (flags >= 0) fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
  return -1;
}
