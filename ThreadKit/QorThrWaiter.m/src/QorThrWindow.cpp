#include "QorThrWindow.h"
#include "QorThrLibrary.h"
#include "QorThrWaiterInternal.h"

#include <dlfcn.h>

namespace {

struct Window {
  int (*post)(int, void*, intptr_t) = nullptr;
  int (*setHandler)(int, QorMainLoopHandler) = nullptr;
  int (*watch)(int, int, QorMainLoopFdCallback, void*) = nullptr;
  int (*unwatch)(int) = nullptr;
};

Window gWindow;

void OnWork(int kind, void* payload, intptr_t param)
{
  switch (kind) {
  case QorMainLoopQueueRound: // "WM_QORSOCKETMESSAGE" posted by a queue
    QorThrServeQueueRound(static_cast<QorThrMessageQueue*>(payload));
    break;
  case QorMainLoopDescriptorCallback: // "WM_QORFDMESSAGE"
    QorThrWaiterDispatchDescriptor(payload);
    break;
  case QorMainLoopSocketEvent: // "WM_QORSOCKETMESSAGE" asked by QorThrWinAttach
    QorThrWaiterSocketEvent((int)(intptr_t)payload, param);
    break;
  default:
    break;
  }
}

bool Create()
{
  void* library = QorThrLoadSymbol("QorSysMainThreadMQ", nullptr);
  if (!library) return false;
  Window w;
  w.post = reinterpret_cast<decltype(w.post)>(dlsym(library, "QorMainLoopPost"));
  w.setHandler = reinterpret_cast<decltype(w.setHandler)>(dlsym(library, "QorMainLoopSetHandler"));
  w.watch = reinterpret_cast<decltype(w.watch)>(dlsym(library, "QorMainLoopWatchFd"));
  w.unwatch = reinterpret_cast<decltype(w.unwatch)>(dlsym(library, "QorMainLoopUnwatchFd"));
  if (!w.post || !w.setHandler || !w.watch || !w.unwatch) return false;
  w.setHandler(QorMainLoopQueueRound, &OnWork);
  w.setHandler(QorMainLoopDescriptorCallback, &OnWork);
  w.setHandler(QorMainLoopSocketEvent, &OnWork);
  gWindow = w;
  return true;
}

} // namespace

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

int QorThrWindowPostQueue(QorThrMessageQueue* queue)
{
  return QorThrWindowPost(QorMainLoopQueueRound, queue, 0);
}

int QorThrWindowWatch(int fd, int events, QorMainLoopFdCallback callback, void* userData)
{
  if (!QorThrWindowEnsure()) return -1;
  return gWindow.watch(fd, events, callback, userData);
}

int QorThrWindowUnwatch(int fd)
{
  if (!QorThrWindowEnsure()) return -1;
  return gWindow.unwatch(fd);
}
