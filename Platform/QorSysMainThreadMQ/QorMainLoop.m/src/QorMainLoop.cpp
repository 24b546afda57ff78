// The main thread's loop: posted work in order, watched descriptors, on an epoll set woken by an
// eventfd.
#include "QorSysMainThreadMQ/QorMainLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Runs posted work and descriptor callbacks on whichever thread runs the loop, using one
// process-wide Loop. Posting threads append to a queue under the mutex and write to an eventfd,
// which the epoll set watches beside the user's descriptors. RunOnce waits on that set, sends the
// eventfd to RunWorks and other descriptors to their callbacks. Handlers and callbacks are called
// with the mutex released, so they may post, watch or quit themselves.
struct Work {
  int kind;
  void* payload;
  intptr_t param;
};

struct Watch {
  QorMainLoopFdCallback callback;
  void* userData;
};

struct Loop {
  int epoll = -1;
  int wake = -1;
  // Guards works, handlers and watches; quit is atomic and is read without it.
  std::mutex mutex;
  std::deque<Work> works;
  QorMainLoopHandler handlers[QorMainLoopKindCount] = {};
  std::unordered_map<int, Watch> watches;
  std::atomic<bool> quit{false};

  Loop()
  {
    epoll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wake;
    epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &ev);
  }

  void Wake()
  {
    uint64_t one = 1;
    (void)!write(wake, &one, sizeof one);
  }

  // Runs the works queued so far; the number run.
  int RunWorks()
  {
    // The counter is drained before the queue is taken. In the other order, a post arriving in
    // between would have its wake-up erased while its work stayed queued.
    uint64_t count;
    (void)!read(wake, &count, sizeof count);
    std::deque<Work> batch;
    {
      std::lock_guard<std::mutex> guard(mutex);
      // Works posted by the handlers below land in the emptied queue and wait for the next round,
      // so one batch is finite.
      batch.swap(works);
    }
    int n = 0;
    for (const Work& w : batch) {
      QorMainLoopHandler h;
      {
        std::lock_guard<std::mutex> guard(mutex);
        // Looked up for each work, so a handler replaced during the batch applies to the works
        // after it; work whose handler is now null is dropped uncounted.
        h = handlers[w.kind];
      }
      if (h) {
        h(w.kind, w.payload, w.param);
        ++n;
      }
    }
    return n;
  }

  int RunOnce(int timeout)
  {
    epoll_event events[64];
    int ready = epoll_wait(epoll, events, 64, timeout);
    // Zero is a timeout, negative a failure such as an interrupted wait; both count as nothing
    // run, and the callers loop again.
    if (ready <= 0) return 0;
    int n = 0;
    for (int i = 0; i < ready; ++i) {
      int fd = events[i].data.fd;
      if (fd == wake) {
        n += RunWorks();
        continue;
      }
      Watch w{};
      {
        // Unwatched since the wait returned, by another thread or an earlier callback: skip.
        std::lock_guard<std::mutex> guard(mutex);
        auto it = watches.find(fd);
        if (it == watches.end()) continue;
        // Copied so that the callback can run without the lock, even if it unwatches its own
        // descriptor.
        w = it->second;
      }
      int e = 0;
      if (events[i].events & EPOLLIN) e |= QorMainLoopRead;
      if (events[i].events & EPOLLOUT) e |= QorMainLoopWrite;
      if (events[i].events & (EPOLLHUP | EPOLLRDHUP)) e |= QorMainLoopHangUp;
      if (events[i].events & EPOLLERR) e |= QorMainLoopError;
      w.callback(fd, e, w.userData);
      ++n;
    }
    return n;
  }
};

Loop& L()
{
  static Loop* loop = new Loop; // lives until the process ends
  return *loop;
}

} // namespace

int QorMainLoopSetHandler(int kind, QorMainLoopHandler handler)
{
  if (kind <= 0 || kind >= QorMainLoopKindCount) return -1;
  Loop& l = L();
  std::lock_guard<std::mutex> guard(l.mutex);
  l.handlers[kind] = handler;
  return 0;
}

int QorMainLoopPost(int kind, void* payload, intptr_t param)
{
  if (kind <= 0 || kind >= QorMainLoopKindCount) return -1;
  Loop& l = L();
  bool first;
  {
    std::lock_guard<std::mutex> guard(l.mutex);
    // Checked under the same lock as the push, so a kind without a handler leaves nothing queued.
    if (!l.handlers[kind]) return -1;
    // Only the post that finds the queue empty wakes the loop: three posts before a round cost one
    // write, and that round takes all three.
    first = l.works.empty();
    l.works.push_back(Work{kind, payload, param});
  }
  if (first) l.Wake();
  return 0;
}

int QorMainLoopWatchFd(int fd, int events, QorMainLoopFdCallback callback, void* userData)
{
  if (fd < 0 || !callback) return -1;
  Loop& l = L();
  epoll_event ev{};
  if (events & QorMainLoopRead) ev.events |= EPOLLIN | EPOLLRDHUP;
  if (events & QorMainLoopWrite) ev.events |= EPOLLOUT;
  if (events & QorMainLoopEdge) ev.events |= EPOLLET;
  ev.data.fd = fd;
  // Held across both the epoll change and the map entry: an event reported in between waits at
  // RunOnce's lookup until the watch is recorded.
  std::lock_guard<std::mutex> guard(l.mutex);
  bool known = l.watches.count(fd) != 0;
  if (epoll_ctl(l.epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev) != 0) return -1;
  l.watches[fd] = Watch{callback, userData};
  return 0;
}

int QorMainLoopUnwatchFd(int fd)
{
  Loop& l = L();
  std::lock_guard<std::mutex> guard(l.mutex);
  auto it = l.watches.find(fd);
  if (it == l.watches.end()) return -1;
  l.watches.erase(it);
  epoll_ctl(l.epoll, EPOLL_CTL_DEL, fd, nullptr); // fails harmlessly for a descriptor closed already
  return 0;
}

int QorMainLoopRun(void)
{
  Loop& l = L();
  // Cleared on entry, so a quit asked before the run starts does not end it.
  l.quit = false;
  while (!l.quit.load()) l.RunOnce(-1);
  return 0;
}

int QorMainLoopRunFor(int milliseconds)
{
  Loop& l = L();
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  int n = 0;
  l.quit = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    n += l.RunOnce(left > 0 ? (int)left : 0);
    // Tests the time left before the round, so even 0 milliseconds gives one pass that does not
    // wait.
    if (left <= 0 || l.quit.load()) break;
  }
  return n;
}

void QorMainLoopQuit(void)
{
  Loop& l = L();
  // Set before the wake-up; otherwise the loop could wake, find the flag still clear and wait
  // again.
  l.quit = true;
  l.Wake();
}

int QorMainLoopPending(void)
{
  Loop& l = L();
  std::lock_guard<std::mutex> guard(l.mutex);
  // Works already taken into a running batch are not counted.
  return (int)l.works.size();
}
