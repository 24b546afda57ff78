#include "ThreadKit/QorThrMessageQueue.h"
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorWaitingPoint.h"
#include "QorThrPool.h"
#include "QorThrTrace.h"
#include "QorThrWaiterInternal.h"
#include "QorThrWire.h"

#include "Kernbase/QorEnv.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sched.h>
#include <unordered_set>
#include <vector>

namespace {

enum { FlagConnected = 0x01, FlagAccepting = 0x08 };

// The lock of a list end: held for a few instructions, so a taker spins for it (yielding its
// processor after a while, should the holder have lost its own) rather than paying a system mutex.
class ListLock {
public:
  void Lock()
  {
    while (_held.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; _held.load(std::memory_order_relaxed); ++spins) {
        if (spins < 128) Pause();
        else sched_yield();
      }
    }
  }
  void Unlock() { _held.store(false, std::memory_order_release); }

private:
  static void Pause()
  {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::atomic<bool> _held{false};
};

// Messages of a queue, oldest first, in a chain of chunks of slots, with a head lock for takers and
// a tail lock for putters, so that puts and takes do not wait for each other. A slot is written once
// by its putter and read once by its taker; each listed message holds one reference.
class MessageList {
public:
  MessageList() { _head = _tail = NewChunk(); }

  ~MessageList()
  {
    while (QorThrMessage* m = TakeFirst()) m->Release();
    FreeChunk(_head);
  }

  // Takes over one reference to the message: 0, or -1 when no chunk could be made (the message is
  // then released, not listed).
  int Append(QorThrMessage* message)
  {
    _tailLock.Lock();
    if (_tailIndex == kSlots) {
      Chunk* c = NewChunk();
      if (!c) {
        _tailLock.Unlock();
        message->Release();
        return -1;
      }
      Counted(_appended);
      c->slots[0].store(message, std::memory_order_relaxed);
      _tail->next.store(c, std::memory_order_release); // the chunk is seen with its first slot
      _tail = c;
      _tailIndex = 1;
    } else {
      Counted(_appended); // before the message can be taken: the count never goes below zero
      _tail->slots[_tailIndex++].store(message, std::memory_order_release);
    }
    _tailLock.Unlock();
    return 0;
  }

  QorThrMessage* TakeFirst()
  {
    _headLock.Lock();
    QorThrMessage* m = nullptr;
    Chunk* done = nullptr;
    if (!EmptyLocked()) m = TakeLocked(done);
    _headLock.Unlock();
    FreeChunks(done);
    return m;
  }

  // The newest; the others are released.
  QorThrMessage* TakeLast()
  {
    QorThrMessage* newest = nullptr;
    _headLock.Lock();
    size_t n = CountListed();
    Chunk* done = nullptr;
    for (size_t i = 0; i < n; ++i) {
      QorThrMessage* m = TakeLocked(done);
      if (newest) newest->Release();
      newest = m;
    }
    _headLock.Unlock();
    FreeChunks(done);
    return newest;
  }

  // Null-terminated array of every message (C allocator), or null when empty.
  QorThrMessage** TakeAll()
  {
    _headLock.Lock();
    size_t n = CountListed();
    QorThrMessage** all = n ? static_cast<QorThrMessage**>(malloc(sizeof(QorThrMessage*) * (n + 1))) : nullptr;
    Chunk* done = nullptr;
    if (all) {
      for (size_t i = 0; i < n; ++i) all[i] = TakeLocked(done);
      all[n] = nullptr;
    }
    _headLock.Unlock();
    FreeChunks(done);
    return all;
  }

  // Messages listed now (read without the locks).
  long Count()
  {
    long taken = _taken.load(std::memory_order_acquire);
    return _appended.load(std::memory_order_acquire) - taken;
  }

  bool Empty()
  {
    _headLock.Lock();
    bool empty = EmptyLocked();
    _headLock.Unlock();
    return empty;
  }

private:
  static constexpr int kSlots = 62; // a chunk of 512 bytes

  // Steps a counter that only the holder of its lock changes.
  static void Counted(std::atomic<long>& counter)
  {
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  struct Chunk {
    std::atomic<Chunk*> next;
    std::atomic<QorThrMessage*> slots[kSlots];
  };

  static Chunk* NewChunk()
  {
    void* block = QorThrPoolAllocate(sizeof(Chunk));
    if (!block) return nullptr;
    Chunk* c = static_cast<Chunk*>(block);
    c->next.store(nullptr, std::memory_order_relaxed);
    for (auto& slot : c->slots) slot.store(nullptr, std::memory_order_relaxed);
    return c;
  }
  static void FreeChunk(Chunk* c) { QorThrPoolFree(c, sizeof(Chunk)); }

  // Under the head lock. A chunk is chained on only with its first slot written.
  bool EmptyLocked()
  {
    if (_headIndex < kSlots) return _head->slots[_headIndex].load(std::memory_order_acquire) == nullptr;
    return _head->next.load(std::memory_order_acquire) == nullptr;
  }

  // Under the head lock: the messages listed now, counted from the head.
  size_t CountListed()
  {
    size_t n = 0;
    Chunk* c = _head;
    int i = _headIndex;
    for (;;) {
      for (; i < kSlots && c->slots[i].load(std::memory_order_acquire); ++i) ++n;
      if (i < kSlots) return n;
      c = c->next.load(std::memory_order_acquire);
      if (!c) return n;
      i = 0;
    }
  }

  // Under the head lock: the first message, known to be there. Chunks left behind are chained on
  // done, to be freed after the lock.
  QorThrMessage* TakeLocked(Chunk*& done)
  {
    if (_headIndex == kSlots) {
      Chunk* next = _head->next.load(std::memory_order_acquire);
      _head->next.store(done, std::memory_order_relaxed);
      done = _head;
      _head = next;
      _headIndex = 0;
    }
    Counted(_taken);
    return _head->slots[_headIndex++].load(std::memory_order_acquire);
  }

  static void FreeChunks(Chunk* c)
  {
    while (c) {
      Chunk* next = c->next.load(std::memory_order_relaxed);
      FreeChunk(c);
      c = next;
    }
  }

  // Takers and putters keep to cache lines of their own, apart from the queue's other fields.
  alignas(64) ListLock _headLock;
  Chunk* _head;
  int _headIndex = 0;
  std::atomic<long> _taken{0};
  alignas(64) ListLock _tailLock;
  Chunk* _tail;
  int _tailIndex = 0;
  std::atomic<long> _appended{0};
  alignas(64) char _end[1];
};

bool Listed(void* list) { return !static_cast<MessageList*>(list)->Empty(); }

// Queues that reacted from the main loop and still exist: a posted round finds its queue here.
struct LiveQueues {
  std::mutex mutex;
  std::unordered_set<QorThrMessageQueue*> queues;
};

LiveQueues& Live()
{
  static LiveQueues* l = new LiveQueues;
  return *l;
}

// The process's default limits: the environment's, read at the first use.
struct DefaultLimits {
  std::mutex mutex;
  QorThrQueueLimits limits;
  DefaultLimits()
  {
    limits = QorThrQueueLimits{10000, 256, 30000, 10000};
    auto read = [](const char* name, long fallback) {
      const char* v = QorGetEnv(name);
      long n = v ? strtol(v, nullptr, 10) : 0;
      return n > 0 && n <= INT_MAX ? n : fallback;
    };
    limits.queuedMessages = read("QorThrQueueLimit", limits.queuedMessages);
    limits.connections = (int)read("QorThrConnectionLimit", limits.connections);
    limits.idleMilliseconds = (int)read("QorThrIdleTimeout", limits.idleMilliseconds);
    limits.sendMilliseconds = (int)read("QorThrSendTimeout", limits.sendMilliseconds);
  }
};

DefaultLimits& Defaults()
{
  static DefaultLimits* d = new DefaultLimits;
  return *d;
}

// Positive fields of `from` replace those of `to`.
void Merge(QorThrQueueLimits& to, const QorThrQueueLimits& from)
{
  if (from.queuedMessages > 0) to.queuedMessages = from.queuedMessages;
  if (from.connections > 0) to.connections = from.connections;
  if (from.idleMilliseconds > 0) to.idleMilliseconds = from.idleMilliseconds;
  if (from.sendMilliseconds > 0) to.sendMilliseconds = from.sendMilliseconds;
}

} // namespace

QorThrQueueLimits QorThrMessageQueue::GetDefaultLimits()
{
  DefaultLimits& d = Defaults();
  std::lock_guard<std::mutex> guard(d.mutex);
  return d.limits;
}

void QorThrMessageQueue::SetDefaultLimits(const QorThrQueueLimits& limits)
{
  DefaultLimits& d = Defaults();
  std::lock_guard<std::mutex> guard(d.mutex);
  Merge(d.limits, limits);
}

struct QorThrQueuePrivate {
  std::atomic<int> refs{1};
  std::atomic<unsigned> flags{0};
  QorMutex lock;
  MessageList list;
  QorWaitingPoint point{-1, -1};
  std::atomic<int> policy{QorMsgQOneByOne};
  std::atomic<int> mainLoop{0};
  QorSocketConnector* connector = nullptr;
  QorSockets* connection = nullptr;
  QorThrConnectionWriter* writer = nullptr;
  std::mutex setup; // Connect, AcceptExternConnections and SetLimits, one at a time
  // Read without a lock: the waiter reads them under its own lock, which setup is taken before.
  std::atomic<long> queuedLimit;
  std::atomic<int> connectionLimit, idleLimit, sendLimit;
  // The waiter stopped reading connections of this queue until it has room again.
  alignas(64) std::atomic<bool> readersPaused{false};

  QorThrQueuePrivate() { StoreLimits(QorThrMessageQueue::GetDefaultLimits()); }

  static QorThrQueuePrivate* Of(QorThrMessageQueue* queue) { return queue->_private; }

  QorThrQueueLimits Limits()
  {
    return QorThrQueueLimits{queuedLimit.load(), connectionLimit.load(), idleLimit.load(), sendLimit.load()};
  }
  void StoreLimits(const QorThrQueueLimits& limits)
  {
    queuedLimit.store(limits.queuedMessages);
    connectionLimit.store(limits.connections);
    idleLimit.store(limits.idleMilliseconds);
    sendLimit.store(limits.sendMilliseconds);
  }

  // After a take: wakes the waiter when the queue has room again for connections it stopped reading.
  void TakenFrom()
  {
    if (readersPaused.load(std::memory_order_relaxed) && list.Count() <= queuedLimit.load() / 2 &&
        readersPaused.exchange(false))
      QorThrWaiterWake();
  }

  ~QorThrQueuePrivate()
  {
    delete writer; // sends what is left, then closes
    delete connection;
    delete connector;
  }
};

QorThrMessageQueue::QorThrMessageQueue() : _private(new QorThrQueuePrivate) {}

QorThrMessageQueue::QorThrMessageQueue(const QorThrMessageQueue& other) : _private(other._private)
{
  _private->refs.fetch_add(1);
}

QorThrMessageQueue& QorThrMessageQueue::operator=(const QorThrMessageQueue& other)
{
  if (_private == other._private) return *this;
  other._private->refs.fetch_add(1);
  QorThrQueuePrivate* old = _private;
  _private = other._private;
  if (old->refs.fetch_sub(1) == 1) delete old;
  return *this;
}

QorThrMessageQueue::~QorThrMessageQueue()
{
  {
    LiveQueues& l = Live();
    std::lock_guard<std::mutex> guard(l.mutex);
    l.queues.erase(this);
  }
  CloseExternConnections();
  if (_private->refs.fetch_sub(1) == 1) delete _private;
  _private = nullptr;
}

int QorThrMessageQueue::PutMsg(QorThrMessage_var message)
{
  QorThrQueuePrivate* p = _private;
  if (QorThrTracing()) QorThrTraceEvent("evt=pmsg | mq=0x%lx ", QOR_THR_ADDR(this));
  if (!message) return 0;
  if (p->flags.load(std::memory_order_acquire) & FlagConnected) return p->writer->Put(message);
  if (p->list.Append(message.Take()) != 0) return 0; // the handle's reference passes to the list
  if (p->mainLoop.load()) {
    p->lock.Lock();
    if (p->mainLoop.load()) QorThrWindowPostQueue(this);
    p->lock.Unlock();
  }
  p->point.Broadcast();
  return 0;
}

QorThrMessage_var QorThrMessageQueue::GetFirstMessage()
{
  QorThrQueuePrivate* p = _private;
  QorThrMessage* m = p->list.TakeFirst();
  QorThrMessage_var handle;
  if (m) handle = QorThrMessage_var::Adopt(m); // the list's reference passes to the handle
  p->TakenFrom();
  return handle;
}

QorThrMessage_var QorThrMessageQueue::GetLastMessage()
{
  QorThrQueuePrivate* p = _private;
  QorThrMessage* m = p->list.TakeLast();
  QorThrMessage_var handle;
  if (m) handle = QorThrMessage_var::Adopt(m);
  p->TakenFrom();
  return handle;
}

QorThrMessage** QorThrMessageQueue::GetMessages()
{
  QorThrMessage** all = _private->list.TakeAll();
  _private->TakenFrom();
  return all;
}

long QorThrMessageQueue::CountMessages() { return _private->list.Count(); }

long QorThrMessageQueue::WaitForRoom(int milliseconds)
{
  QorThrQueuePrivate* p = _private;
  if (!(p->flags.load(std::memory_order_acquire) & FlagConnected)) return 0;
  return p->writer->WaitForRoom(milliseconds);
}

void QorThrMessageQueue::SetLimits(const QorThrQueueLimits& limits)
{
  QorThrQueuePrivate* p = _private;
  std::lock_guard<std::mutex> guard(p->setup);
  QorThrQueueLimits merged = p->Limits();
  Merge(merged, limits);
  p->StoreLimits(merged);
  if (p->writer) p->writer->SetSendTimeout(merged.sendMilliseconds);
  QorThrWaiterWake(); // a larger bound lets paused connections go on
}

QorThrQueueLimits QorThrMessageQueue::GetLimits()
{
  return _private->Limits();
}

void QorThrQueueReadersPaused(QorThrMessageQueue* queue) { QorThrQueuePrivate::Of(queue)->readersPaused.store(true); }

long QorThrQueueLimit(QorThrMessageQueue* queue) { return QorThrQueuePrivate::Of(queue)->queuedLimit.load(); }

long QorThrMessageQueue::Connect(const char* host, unsigned short port)
{
  QorThrQueuePrivate* p = _private;
  std::lock_guard<std::mutex> guard(p->setup);
  unsigned flags = p->flags.load();
  if (flags & FlagAccepting) return QorMsgQAlreadyAccepting;
  if (flags & FlagConnected) return QorSockAlreadyOpen;
  if (!p->connection) p->connection = new QorSockets;
  if (p->connection->Connect(port, host) != 0) return QorMsgQConnectFailed;
  p->connection->SetOptions(QorSockNoDelay); // the writer gathers messages itself
  p->writer = new QorThrConnectionWriter(p->connection, p->sendLimit.load());
  p->lock.Lock();
  p->flags.fetch_or(FlagConnected, std::memory_order_release);
  p->mainLoop = 0;
  p->lock.Unlock();
  return 0;
}

long QorThrMessageQueue::AcceptExternConnections(unsigned short port)
{
  return AcceptExternConnectionsOn(nullptr, port);
}

long QorThrMessageQueue::AcceptExternConnectionsOn(const char* address, unsigned short port)
{
  QorThrQueuePrivate* p = _private;
  std::lock_guard<std::mutex> guard(p->setup);
  if (p->flags.load() & FlagAccepting) return QorMsgQAlreadyAccepting;
  // A backlog that holds a burst of connections while the waiter accepts them.
  QorSocketConnector* connector = new QorSocketConnector(port, 128);
  if ((address && connector->SetAddress(address) != 0) || connector->Declare() != 0) {
    delete connector;
    return QorMsgQConnectorFailed;
  }
  p->connector = connector;
  p->flags.fetch_or(FlagAccepting);
  if (QorThrWaiterRegisterConnector(this, connector) != 0) {
    p->flags.fetch_and(~(unsigned)FlagAccepting);
    p->connector = nullptr;
    delete connector;
    return QorMsgQConnectorFailed;
  }
  return 0;
}

void QorThrMessageQueue::CloseExternConnections()
{
  QorThrQueuePrivate* p = _private;
  std::lock_guard<std::mutex> guard(p->setup);
  if (!(p->flags.load() & FlagAccepting)) return;
  QorThrWaiterUnregisterQueue(this);
  delete p->connector;
  p->connector = nullptr;
}

void QorThrMessageQueue::SetPolicy(QorMsgQSchedulePolicy policy) { _private->policy.store(policy); }

void QorThrMessageQueue::Wait(int process, int timeout, QorMsgQStopPolicy stop)
{
  QorThrQueuePrivate* p = _private;
  for (;;) {
    // Idle when nothing is listed. The generation is read before the list is looked at again: a
    // put that this second look misses broadcasts after the read, and the wait returns at once.
    if (p->list.Empty()) p->point.WaitUnless(&Listed, &p->list, timeout < 0 ? -1 : timeout);
    if (!process) return;

    QorMsgQLoopControl result = QorMsgQContinue;
    switch (p->policy.load()) {
    case QorMsgQOneByOne:
      result = MessageHandler(GetFirstMessage());
      break;
    case QorMsgQNewestOnly: {
      QorThrMessage_var newest = GetLastMessage();
      if (!!newest) result = MessageHandler(newest);
      break;
    }
    case QorMsgQAllAtOnce:
      result = MultipleMessagesHandler(GetMessages());
      break;
    default:
      break;
    }
    if (stop == QorMsgQStopAfterRound || (stop == QorMsgQStopOnRequest && result == QorMsgQStop)) return;
  }
}

long QorThrMessageQueue::ReactFromMainLoop()
{
  if (QorThrTracing()) QorThrTraceEvent("evt=rfml | mq=0x%lx \n", QOR_THR_ADDR(this));
  QorThrWindowEnsure();
  {
    LiveQueues& l = Live();
    std::lock_guard<std::mutex> guard(l.mutex);
    l.queues.insert(this);
  }
  QorThrQueuePrivate* p = _private;
  p->lock.Lock();
  if (!(p->flags.load() & FlagConnected)) p->mainLoop.store(1);
  p->lock.Unlock();
  return -1;
}

long QorThrMessageQueue::CeaseReactingFromMainLoop()
{
  QorThrQueuePrivate* p = _private;
  p->lock.Lock();
  p->mainLoop.store(0);
  p->lock.Unlock();
  return -1;
}

QorMsgQLoopControl QorThrMessageQueue::MessageHandler(QorThrMessage_var) { return QorMsgQStop; }

QorMsgQLoopControl QorThrMessageQueue::MultipleMessagesHandler(QorThrMessage** messages)
{
  if (!messages) return QorMsgQStop;
  for (QorThrMessage** m = messages; *m; ++m) (*m)->Release();
  free(messages);
  return QorMsgQStop;
}

int QorThrMessageQueue::GetHandler() { return 0; }

unsigned short QorThrMessageQueue::GetPort()
{
  std::lock_guard<std::mutex> guard(_private->setup);
  QorSocketConnector* c = _private->connector;
  return c ? c->GetPort() : 0;
}

QorThrMessageQueue* QorThrMessageQueue::GetMainThreadMessageQueue()
{
  static QorThrMessageQueue* mainQueue = [] {
    QorThrMessageQueue* q = QorThrWindowMainQueue();
    if (!q) QorThrTraceAlways(" Problem finding symbol InstallQorMainThreadMessageQueue  \n");
    return q;
  }();
  return mainQueue;
}

void QorThrServeQueueRound(QorThrMessageQueue* queue)
{
  {
    LiveQueues& l = Live();
    std::lock_guard<std::mutex> guard(l.mutex);
    if (!l.queues.count(queue)) return;
  }
  queue->Wait(-1, 0, QorMsgQStopAfterRound);
}
