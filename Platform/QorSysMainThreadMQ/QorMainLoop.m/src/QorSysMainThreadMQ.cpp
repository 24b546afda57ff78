// The main loop's registration with the thread kit, the main thread's queue and descriptors served
// by the main loop itself.
#include "QorSysMainThreadMQ/QorSysMainThreadMQ.h"
#include "ThreadKit/QorThrMainLoop.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "ThreadKit/QorThrWaiter.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<QorMainThreadMessageHandler> gHandler{nullptr};
std::atomic<void*> gContext{nullptr};

// Handles its messages one per main-loop round, through the handler the platform set.
class MainThreadQueue : public QorThrMessageQueue {
public:
  QorMsgQLoopControl MessageHandler(QorThrMessage_var message) override
  {
    QorMainThreadMessageHandler h = gHandler.load();
    if (!!message && h) h(message.GetPointer(), gContext.load());
    return QorMsgQStop;
  }
};

std::mutex gFdMutex;
std::unordered_map<int, QorDescCB*> gFdRecords;

void OnDescriptor(int fd, int, void*)
{
  QorDescCB* record;
  {
    std::lock_guard<std::mutex> guard(gFdMutex);
    auto it = gFdRecords.find(fd);
    if (it == gFdRecords.end()) return;
    record = it->second;
  }
  if (record->function) record->function(record->userData, record, record);
}

constexpr bool Same(int a, int b) { return a == b; }
static_assert(Same(QorMainLoopQueueRound, QorThrLoopQueueRound) &&
              Same(QorMainLoopDescriptorCallback, QorThrLoopDescriptorCallback) &&
              Same(QorMainLoopSocketEvent, QorThrLoopSocketEvent));
static_assert(Same(QorMainLoopRead, QorThrLoopRead) && Same(QorMainLoopWrite, QorThrLoopWrite) &&
              Same(QorMainLoopHangUp, QorThrLoopHangUp) && Same(QorMainLoopEdge, QorThrLoopEdge));

// The kit finds this loop as soon as the library is loaded, whether linked or loaded by name.
struct RegisterWithThreadKit {
  RegisterWithThreadKit()
  {
    QorThrRegisterMainLoop(QorThrMainLoopEntries{&QorMainLoopSetHandler, &QorMainLoopPost, &QorMainLoopWatchFd,
                                                 &QorMainLoopUnwatchFd, &InstallQorMainThreadMessageQueue});
  }
} gRegisterWithThreadKit;

} // namespace

QorThrMessageQueue* InstallQorMainThreadMessageQueue(void)
{
  static QorThrMessageQueue* queue = [] {
    QorThrMessageQueue* q = new MainThreadQueue; // lives until the process ends
    q->ReactFromMainLoop();
    return q;
  }();
  return queue;
}

void QorMainThreadSetMessageHandler(QorMainThreadMessageHandler handler, void* context)
{
  gContext = context;
  gHandler = handler;
}

int MainThreadAddFD(int fd, QorDescCB* record)
{
  if (!record) return -1;
  {
    std::lock_guard<std::mutex> guard(gFdMutex);
    gFdRecords[fd] = record;
  }
  if (QorMainLoopWatchFd(fd, QorMainLoopRead, &OnDescriptor, nullptr) != 0) {
    std::lock_guard<std::mutex> guard(gFdMutex);
    gFdRecords.erase(fd);
    return -1;
  }
  return 0;
}

QorDescCB* MainThreadRemFD(int fd)
{
  QorMainLoopUnwatchFd(fd);
  std::lock_guard<std::mutex> guard(gFdMutex);
  auto it = gFdRecords.find(fd);
  if (it == gFdRecords.end()) return nullptr;
  QorDescCB* record = it->second;
  gFdRecords.erase(it);
  return record;
}
