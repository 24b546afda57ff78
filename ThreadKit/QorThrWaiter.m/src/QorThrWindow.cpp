#include "QorThrWindow.h"
#include "QorThrLibrary.h"
#include "QorThrWaiterInternal.h"

#include <mutex>

namespace {

std::mutex gRegisterMutex;
bool gRegistered = false;
QorThrMainLoopEntries gEntries{};
QorThrMainLoopEntries gWindow{}; // set once the window's handlers are installed

void OnWork(int kind, void* payload, intptr_t param)
{
  switch (kind) {
  case QorThrLoopQueueRound: // "WM_QORSOCKETMESSAGE" posted by a queue
    QorThrServeQueueRound(static_cast<QorThrMessageQueue*>(payload));
    break;
  case QorThrLoopDescriptorCallback: // "WM_QORFDMESSAGE"
    QorThrWaiterDispatchDescriptor(payload);
    break;
  case QorThrLoopSocketEvent: // "WM_QORSOCKETMESSAGE" asked by QorThrWinAttach
    QorThrWaiterSocketEvent((int)(intptr_t)payload, param);
    break;
  default:
    break;
  }
}

bool Registered(QorThrMainLoopEntries& entries)
{
  std::lock_guard<std::mutex> guard(gRegisterMutex);
  entries = gEntries;
  return gRegistered;
}

bool Create()
{
  QorThrMainLoopEntries e;
  // A process that links the main-loop library registered it as it started; else it is loaded
  // by name, and registers itself as it loads.
  if (!Registered(e) && (!QorThrLoadSymbol("QorSysMainThreadMQ", nullptr) || !Registered(e))) return false;
  e.setHandler(QorThrLoopQueueRound, &OnWork);
  e.setHandler(QorThrLoopDescriptorCallback, &OnWork);
  e.setHandler(QorThrLoopSocketEvent, &OnWork);
  gWindow = e;
  return true;
}

} // namespace

void QorThrRegisterMainLoop(const QorThrMainLoopEntries& entries)
{
  if (!entries.setHandler || !entries.post || !entries.watch || !entries.unwatch || !entries.mainQueue) return;
  std::lock_guard<std::mutex> guard(gRegisterMutex);
  if (gRegistered) return;
  gEntries = entries;
  gRegistered = true;
}

bool QorThrWindowEnsure()
{
  static const bool created = Create(); // once per process, also when it failed
  return created;
}

int QorThrWindowPost(int kind, void* payload, intptr_t param)
{
  if (!QorThrWindowEnsure()) return -1;
  return gWindow.post(kind, payload, param);
}

int QorThrWindowPostQueue(QorThrMessageQueue* queue) { return QorThrWindowPost(QorThrLoopQueueRound, queue, 0); }

int QorThrWindowWatch(int fd, int events, QorThrLoopFdCallback callback, void* userData)
{
  if (!QorThrWindowEnsure()) return -1;
  return gWindow.watch(fd, events, callback, userData);
}

int QorThrWindowUnwatch(int fd)
{
  if (!QorThrWindowEnsure()) return -1;
  return gWindow.unwatch(fd);
}

QorThrMessageQueue* QorThrWindowMainQueue()
{
  if (!QorThrWindowEnsure()) return nullptr;
  return gWindow.mainQueue();
}
