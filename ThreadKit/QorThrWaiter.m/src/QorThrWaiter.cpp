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
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

enum { kTable = 2048, kWatchMax = 64 };

// The descriptor waiter: a starter thread that runs the watcher, and the watcher, whose single wait
// covers every served descriptor. Only the watcher's tables are used.
class QorThrWaiter : public QorThreads {
public:
  explicit QorThrWaiter(QorThrWaiter* parent);
  long Begin(void* argument) override;

  // Under the lock.
  void Wake();
  bool AddWatched(int d);
  void RemoveWatched(int d);
  void CloseConnection(int d);
  void AcceptOn(int d);

  void Serve();
  void ServeOne(int d, short revents, unsigned long seenRegistration);

  unsigned bound = 0;
  int watchedCount = 0;
  int watched[kWatchMax] = {};
  QorThrWaiter* partner = nullptr;
  QorThrWaiter* parent = nullptr;
  QorThrMessageQueue* queue[kTable] = {};
  QorSocketConnector* connector[kTable] = {};
  QorSockets* connection[kTable] = {};
  QorDescCB* callback[kTable] = {};
  int hold[kTable] = {};
  QorThrConnectionReader* reader[kTable] = {};
  unsigned long registration[kTable] = {}; // stepped on every add and removal of a descriptor
  QorMutex lock;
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
  unsigned long registration;
};

QorThrWaiter::QorThrWaiter(QorThrWaiter* parentWaiter) : QorThreads("WaiterThread", nullptr, -1), parent(parentWaiter)
{
  if (!parent) {
    partner = new QorThrWaiter(this);
    return;
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead = pipeEnds[0];
    wakeWrite = pipeEnds[1];
    watched[watchedCount++] = wakeRead;
    bound = (unsigned)wakeRead + 1;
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

bool QorThrWaiter::AddWatched(int d)
{
  // Listed once however often it is registered: one removal unwatches it.
  if (std::find(watched, watched + watchedCount, d) != watched + watchedCount) return true;
  if (watchedCount >= kWatchMax) return false;
  watched[watchedCount++] = d;
  if (bound <= (unsigned)d) bound = (unsigned)d + 1;
  return true;
}

void QorThrWaiter::RemoveWatched(int d)
{
  for (int i = 0; i < watchedCount; ++i)
    if (watched[i] == d) {
      std::copy(watched + i + 1, watched + watchedCount, watched + i);
      --watchedCount;
      break;
    }
  if ((unsigned)d + 1 == bound) {
    unsigned highest = 0;
    bool any = false;
    for (int i = 0; i < watchedCount; ++i)
      if (watched[i] < d && (unsigned)watched[i] >= highest) {
        highest = (unsigned)watched[i];
        any = true;
      }
    bound = any ? highest + 1 : (unsigned)d;
  }
}

void QorThrWaiter::CloseConnection(int d)
{
  QorThrMessageQueue* q = queue[d];
  RemoveWatched(d);
  delete connection[d]; // closes the socket
  delete reader[d];
  connection[d] = nullptr;
  reader[d] = nullptr;
  queue[d] = nullptr;
  connector[d] = nullptr;
  ++registration[d];
  if (q) {
    QorThrMessage* closed = new QorThrConnexionCloseMsg(q);
    q->PutMsg(QorThrMessage_var(closed));
    closed->Release();
  }
}

void QorThrWaiter::AcceptOn(int d)
{
  QorThrMessageQueue* q = queue[d];
  QorSocketConnector* c = connector[d];
  for (;;) {
    QorSockets* s = nullptr;
    if (c->Accept(&s) != 0 || !s) break;
    int e = (int)s->GetHandler();
    if (e < 0 || e >= kTable || watchedCount >= kWatchMax) {
      QorThrTraceAlways("evt=ERROR | msg=no room to watch connection %d, closed \n", e);
      delete s;
      continue;
    }
    s->SetOptions(QorSockNoDelay); // replies go out at once
    AddWatched(e);
    connection[e] = s;
    queue[e] = q;
    connector[e] = nullptr;
    callback[e] = nullptr;
    hold[e] = 0;
    delete reader[e];
    reader[e] = new QorThrConnectionReader;
    ++registration[e];
  }
}

void QorThrWaiter::ServeOne(int d, short revents, unsigned long seenRegistration)
{
  lock.Lock();
  if (registration[d] != seenRegistration) { // removed or registered anew since the wait began
    lock.Unlock();
    return;
  }
  QorThrMessageQueue* q = queue[d];
  if (q && connection[d]) {
    if (!reader[d]->Pump(d, q)) CloseConnection(d);
  } else if (q && connector[d]) {
    AcceptOn(d);
  } else if (!q && callback[d] && !hold[d]) {
    if (revents & POLLNVAL) {
      RemoveWatched(d); // closed without being removed: nothing to wait for
    } else {
      hold[d] = -1;
      FdDispatch* f = new FdDispatch{d, callback[d], registration[d]};
      if (QorThrWindowPost(QorThrLoopDescriptorCallback, f, 0) != 0) delete f; // stays held: no window
    }
  }
  lock.Unlock();
}

void QorThrWaiter::Serve()
{
  std::vector<pollfd> fds;
  std::vector<unsigned long> seen; // the registration of each descriptor waited on
  struct Ready {
    int fd;
    short revents;
    unsigned long registration;
  };
  std::vector<Ready> ready;
  for (;;) {
    fds.clear();
    seen.clear();
    lock.Lock();
    unsigned n = std::min(bound, (unsigned)kTable);
    for (int i = 0; i < watchedCount; ++i) {
      int d = watched[i];
      if (d == wakeRead || ((unsigned)d < n && !hold[d])) {
        fds.push_back(pollfd{d, POLLIN, 0});
        seen.push_back(d == wakeRead ? 0 : registration[d]);
      }
    }
    lock.Unlock();
    if (poll(fds.data(), fds.size(), -1) <= 0) continue; // an error of the wait is ignored
    ready.clear();
    for (size_t i = 0; i < fds.size(); ++i) {
      const pollfd& p = fds[i];
      if (!p.revents) continue;
      if (p.fd == wakeRead) {
        char drain[256];
        while (read(wakeRead, drain, sizeof drain) > 0) {
        }
        continue;
      }
      ready.push_back(Ready{p.fd, p.revents, seen[i]});
    }
    if (n == 0) continue;
    std::sort(ready.begin(), ready.end(), [](const Ready& a, const Ready& b) { return a.fd < b.fd; });
    ready.erase(std::unique(ready.begin(), ready.end(), [](const Ready& a, const Ready& b) { return a.fd == b.fd; }),
                ready.end());
    for (const Ready& r : ready) ServeOne(r.fd, r.revents, r.registration);
  }
}

QorThrWaiter* Watcher()
{
  static QorThrWaiter* watcher = [] {
    QorThrWaiter* starter = new QorThrWaiter(nullptr); // builds its watcher; both live until the end
    starter->Run();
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

int QorThrWaiterRegisterConnector(QorThrMessageQueue* q, QorSocketConnector* c)
{
  int fd = (int)c->GetHandler();
  if (fd < 0 || fd >= kTable) return -1;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  if (!w->AddWatched(fd)) {
    w->lock.Unlock();
    return -1;
  }
  w->queue[fd] = q;
  w->connector[fd] = c;
  w->connection[fd] = nullptr;
  w->callback[fd] = nullptr;
  w->hold[fd] = 0;
  ++w->registration[fd];
  w->Wake();
  w->lock.Unlock();
  return 0;
}

void QorThrWaiterUnregisterQueue(QorThrMessageQueue* q)
{
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  for (int d = 0; d < kTable; ++d) {
    if (w->queue[d] != q) continue;
    w->RemoveWatched(d);
    delete w->connection[d];
    delete w->reader[d];
    w->connection[d] = nullptr;
    w->reader[d] = nullptr;
    w->connector[d] = nullptr;
    w->queue[d] = nullptr;
    ++w->registration[d];
  }
  w->Wake();
  w->lock.Unlock();
}

void QorThrWaiterDispatchDescriptor(void* payload)
{
  FdDispatch* f = static_cast<FdDispatch*>(payload);
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  // The registration may have been removed (or replaced) after the dispatch was posted.
  bool current = w->callback[f->fd] == f->record && w->registration[f->fd] == f->registration;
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
    if (w->registration[f->fd] == f->registration) {
      w->hold[f->fd] = 0;
      w->Wake();
    }
    w->lock.Unlock();
  }
  delete f;
}

void QorThrWaiterSocketEvent(int socket, intptr_t)
{
  if (socket < 0 || socket >= kTable) return;
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  QorThrMessageQueue* q = w->queue[socket];
  w->lock.Unlock();
  if (q) QorThrServeQueueRound(q);
}

int QorSimpleFDadd(int fd, QorDescCB* record)
{
  if (!record || fd < 0 || fd >= kTable) return 1;
  QorThrWindowEnsure();
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  w->queue[fd] = nullptr;
  w->connector[fd] = nullptr;
  w->connection[fd] = nullptr;
  w->hold[fd] = 0;
  w->callback[fd] = record;
  ++w->registration[fd];
  if (w->bound <= (unsigned)fd) w->bound = (unsigned)fd + 1;
  w->AddWatched(fd); // a full set leaves it unwatched
  w->Wake();
  w->lock.Unlock();
  return 0;
}

QorDescCB* QorSimpleFDrmv(int fd)
{
  if (fd < 0 || fd >= kTable) return nullptr;
  QorThrWaiter* w = Watcher();
  w->lock.Lock();
  QorDescCB* record = w->callback[fd];
  w->callback[fd] = nullptr;
  if (record) {
    w->hold[fd] = 0;
    ++w->registration[fd];
  }
  for (int i = 0; i < w->watchedCount; ++i)
    if (w->watched[i] == fd) {
      std::copy(w->watched + i + 1, w->watched + w->watchedCount, w->watched + i);
      --w->watchedCount;
      w->Wake();
      break;
    }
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
