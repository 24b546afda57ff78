// The main thread's loop: posted work, watched descriptors, and the entry points the thread kit
// resolves by name.
#include "QorSysMainThreadMQ/QorMainLoop.h"
#include "QorSysMainThreadMQ/QorSysMainThreadMQ.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "ThreadKit/QorThrWaiter.h"
#include "Kernbase/QorDictionary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// These tests drive the process-wide loop from the test's own thread and check what its handlers
// and callbacks recorded. RunUntil turns the loop in 5 ms slices until a condition holds or the
// time runs out, so a missing event fails a test instead of hanging it. Handlers stay set from one
// test to the next, so each test sets the ones it relies on, and those that read gRuns first drain
// the queue and clear it. The last test reaches the library's entry points by name and passes
// messages and a descriptor through them.
bool RunUntil(const std::function<bool()>& cond, int ms = 3000)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QorMainLoopRunFor(5);
  }
  return true;
}

// Guards gRuns and gRunThread while handlers record.
std::mutex gMutex;
std::vector<std::pair<int, intptr_t>> gRuns; // (kind, param) in the order run
std::thread::id gRunThread;

void Record(int kind, void*, intptr_t param)
{
  std::lock_guard<std::mutex> guard(gMutex);
  gRuns.emplace_back(kind, param);
  gRunThread = std::this_thread::get_id();
}

} // namespace

TEST(MainLoop, PostsFromTenThreadsRunOnceInOrderPerThread)
{
  // Runs whatever an earlier test left queued, so that it cannot be recorded after the clear.
  QorMainLoopRunFor(0);
  gRuns.clear();
  ASSERT_EQ(QorMainLoopSetHandler(QorMainLoopQueueRound, &Record), 0);
  const int threads = 10, each = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < threads; ++t)
    posters.emplace_back([t] {
      // Packs thread and index into one number: post 42 of thread 3 is 300042. With 500 posts a
      // thread, the index never reaches 100000.
      for (int i = 0; i < each; ++i) QorMainLoopPost(QorMainLoopQueueRound, nullptr, t * 100000 + i);
    });
  for (auto& p : posters) p.join();
  ASSERT_TRUE(RunUntil([] {
    // Held only for the size check; Record needs the same mutex when the loop runs next.
    std::lock_guard<std::mutex> guard(gMutex);
    return gRuns.size() >= (size_t)(threads * each);
  }));
  // Turns the loop once more, so that work run twice would show in the exact count below.
  QorMainLoopRunFor(10);
  std::lock_guard<std::mutex> guard(gMutex);
  ASSERT_EQ(gRuns.size(), (size_t)(threads * each));
  EXPECT_EQ(gRunThread, std::this_thread::get_id());
  // The index expected next from each thread; threads may interleave, but each one's own posts
  // must keep their order.
  std::vector<int> next(threads, 0);
  for (auto& [kind, param] : gRuns) {
    int t = (int)(param / 100000), i = (int)(param % 100000);
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
}

TEST(MainLoop, EachKindGoesToItsOwnHandlerAndUnhandledKindsAreRefused)
{
  QorMainLoopRunFor(0);
  gRuns.clear();
  std::atomic<int> rounds{0};
  // A lambda that becomes a plain function pointer cannot capture, so it reaches the counter
  // through a static.
  static std::atomic<int>* sRounds = &rounds;
  QorMainLoopSetHandler(QorMainLoopQueueRound, [](int, void*, intptr_t) { ++*sRounds; });
  QorMainLoopSetHandler(QorMainLoopSocketEvent, &Record);
  EXPECT_EQ(QorMainLoopPost(QorMainLoopSocketEvent, reinterpret_cast<void*>(intptr_t(7)), 1), 0);
  EXPECT_EQ(QorMainLoopPost(QorMainLoopKindCount, nullptr, 0), -1);
  // A null handler removes the kind, and posts to it are refused from then on.
  QorMainLoopSetHandler(QorMainLoopDescriptorCallback, nullptr);
  EXPECT_EQ(QorMainLoopPost(QorMainLoopDescriptorCallback, nullptr, 0), -1);
  // Only the socket event was accepted; the two refused posts left nothing behind.
  EXPECT_EQ(QorMainLoopPending(), 1);
  QorMainLoopRunFor(10);
  EXPECT_EQ(rounds.load(), 0); // a socket event never reaches the queue handler
  std::lock_guard<std::mutex> guard(gMutex);
  ASSERT_EQ(gRuns.size(), 1u);
  EXPECT_EQ(gRuns[0].first, QorMainLoopSocketEvent);
}

namespace {
struct FdSeen {
  std::atomic<int> calls{0};
  int events = 0;
};
// Leaves the byte unread on purpose, so the pipe stays readable and a level watch keeps reporting
// it.
void OnFd(int fd, int events, void* user)
{
  auto* s = static_cast<FdSeen*>(user);
  s->events = events;
  ++s->calls;
}
} // namespace

TEST(MainLoop, WatchedDescriptorsLevelAndEdge)
{
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  FdSeen level;
  ASSERT_EQ(QorMainLoopWatchFd(p[0], QorMainLoopRead, &OnFd, &level), 0);
  (void)!write(p[1], "a", 1);
  ASSERT_TRUE(RunUntil([&] { return level.calls.load() >= 2; })); // reported while readable
  EXPECT_NE(level.events & QorMainLoopRead, 0);
  EXPECT_EQ(QorMainLoopUnwatchFd(p[0]), 0);
  EXPECT_EQ(QorMainLoopUnwatchFd(p[0]), -1);
  int before = level.calls.load();
  // The byte is still in the pipe, so silence here shows that the watch is gone, not that nothing
  // is ready.
  QorMainLoopRunFor(20);
  EXPECT_EQ(level.calls.load(), before);

  FdSeen edge;
  ASSERT_EQ(QorMainLoopWatchFd(p[0], QorMainLoopRead | QorMainLoopEdge, &OnFd, &edge), 0);
  QorMainLoopRunFor(20);
  (void)!write(p[1], "b", 1);
  ASSERT_TRUE(RunUntil([&] { return edge.calls.load() >= 1; }));
  QorMainLoopRunFor(30);
  int once = edge.calls.load();
  // Up to two reports are right: one for the byte "a", still unread when the edge watch was set,
  // and one for "b".
  EXPECT_LE(once, 2); // not again while nothing changes
  (void)!write(p[1], "c", 1);
  ASSERT_TRUE(RunUntil([&] { return edge.calls.load() > once; }));
  QorMainLoopUnwatchFd(p[0]);
  close(p[0]);
  close(p[1]);
}

TEST(MainLoop, QuitFromAHandlerEndsRun)
{
  QorMainLoopSetHandler(QorMainLoopQueueRound, [](int, void*, intptr_t) { QorMainLoopQuit(); });
  // Posts only after a delay, because Run clears the quit flag as it starts; Run waits without a
  // timeout, so the post has to wake it.
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QorMainLoopPost(QorMainLoopQueueRound, nullptr, 0);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QorMainLoopRun(), 0);
  poster.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

namespace {
std::atomic<int> gHandled{0};
std::thread::id gHandledOn;
int OnMainMessage(QorThrMessage* m, void* context)
{
  // Counts only when the context set beside the handler comes back unchanged.
  if (m && context == &gHandled) {
    gHandledOn = std::this_thread::get_id();
    ++gHandled;
  }
  return 0;
}
int OnDescriptor(void* user, QorDescCB* record, QorDescCB* same)
{
  char b[8];
  (void)!read(record->fd, b, sizeof b);
  // The library passes the record as both second and third argument; only a matching pair is
  // counted.
  if (record == same) ++*static_cast<std::atomic<int>*>(user);
  return 0;
}
} // namespace

// The entry points, resolved by name in the library loaded by name.
TEST(MainThreadMQ, EntryPointsResolveByNameAndServeTheMainLoop)
{
  ASSERT_EQ(QorLoadLibrary("QorSysMainThreadMQ"), 1);
  // RTLD_NOLOAD gives a handle only if the library is already loaded, which shows that the call
  // above loaded it.
  void* library = dlopen("libQorSysMainThreadMQ.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto install = reinterpret_cast<QorThrMessageQueue* (*)()>(dlsym(library, "InstallQorMainThreadMessageQueue"));
  auto add = reinterpret_cast<int (*)(int, QorDescCB*)>(dlsym(library, "MainThreadAddFD"));
  auto rem = reinterpret_cast<QorDescCB* (*)(int)>(dlsym(library, "MainThreadRemFD"));
  ASSERT_TRUE(install && add && rem);

  QorThrMessageQueue* q = install();
  ASSERT_NE(q, nullptr);
  // The queue is made on the first call, and later calls return the same one.
  EXPECT_EQ(q, install());
  EXPECT_EQ(q, QorThrMessageQueue::GetMainThreadMessageQueue());
  QorMainThreadSetMessageHandler(&OnMainMessage, &gHandled);
  // Messages are put from another thread that has ended before the loop turns, so the thread
  // recorded by the handler must be the one running the loop.
  std::thread([q] {
    for (int i = 0; i < 3; ++i) {
      QorThrMessage* m = new QorThrMessage;
      q->PutMsg(m);
      m->Release();
    }
  }).join();
  ASSERT_TRUE(RunUntil([] { return gHandled.load() == 3; }));
  EXPECT_EQ(gHandledOn, std::this_thread::get_id());
  // With no handler set, the queue skips the call for messages that arrive later.
  QorMainThreadSetMessageHandler(nullptr, nullptr);

  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC | O_NONBLOCK), 0);
  std::atomic<int> calls{0};
  // The library keeps only the pointer, so this local record must be removed before the test
  // returns.
  QorDescCB record{p[0], &OnDescriptor, &calls};
  EXPECT_EQ(add(p[0], &record), 0);
  (void)!write(p[1], "x", 1);
  ASSERT_TRUE(RunUntil([&] { return calls.load() == 1; }));
  EXPECT_EQ(rem(p[0]), &record);
  EXPECT_EQ(rem(p[0]), nullptr);
  (void)!write(p[1], "y", 1);
  // The byte "y" stays unread with no watch on the pipe, so the count must remain 1.
  QorMainLoopRunFor(20);
  EXPECT_EQ(calls.load(), 1);
  close(p[0]);
  close(p[1]);
}
