// The descriptor waiter and the main thread's loop: descriptor callbacks, main-loop queues, the
// main thread's queue and socket events.
#include "TestSupport.h"
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThrWaiter.h"
#include "ThreadKit/QorThreads.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

// Drives the descriptor waiter through pipes, and main-loop queues through puts from several
// threads. A test registers a record whose user pointer is a Calls, writes a byte to the pipe and
// runs the main loop until OnReadable has counted the call. The test body is itself the main
// thread, so nothing posted runs until it calls RunLoopUntil or MainLoop::RunFor, and
// MainLoop::Pending shows what waits in between. The last tests apply the same scheme to queue
// rounds and to an attached socket.
struct Calls {
  std::atomic<int> count{0};
  unsigned long threadId = 0;
  void* user = nullptr;
  QorDescCB* first = nullptr;
  QorDescCB* second = nullptr;
  bool drain = true;
  int sleepMs = 0;
  // True while OnReadable runs, so that another thread can time a removal to fall inside the
  // callback.
  std::atomic<bool> inside{false};
};

// The plain fields are written before the atomic count is raised, so a thread that has seen the
// new count also sees them. The count goes up after the sleep, which makes it a sign that the
// callback is nearly done.
int OnReadable(void* user, QorDescCB* record, QorDescCB* same)
{
  Calls* c = static_cast<Calls*>(user);
  c->inside = true;
  c->threadId = QorThreads::GetCurrentThreadId();
  c->user = user;
  c->first = record;
  c->second = same;
  // Reading takes the poked byte out of the pipe, so one Poke leads to one callback. Without the
  // read the descriptor stays readable.
  if (c->drain) {
    char b[64];
    (void)!read(record->fd, b, sizeof b);
  }
  if (c->sleepMs) std::this_thread::sleep_for(milliseconds(c->sleepMs));
  ++c->count;
  c->inside = false;
  return 0;
}

// A pipe; its read end is removed from the waiter when the test ends (also after a failure).
struct PipeEnds {
  int r = -1, w = -1;
  PipeEnds()
  {
    int p[2];
    if (pipe2(p, O_CLOEXEC) == 0) {
      r = p[0];
      w = p[1];
    }
  }
  // The removal comes before the close: once closed, the number can be given to another descriptor
  // while the waiter still has a record for it.
  ~PipeEnds()
  {
    QorSimpleFDrmv(r);
    close(r);
    close(w);
  }
  void Poke() { (void)!write(w, "z", 1); }
};

} // namespace

TEST(DescriptorWaiter, NullRecordsAndUnknownDescriptors)
{
  QorDescCB record{5000, &OnReadable, nullptr};
  EXPECT_EQ(QorSimpleFDadd(3, nullptr), 1);
  EXPECT_EQ(QorSimpleFDadd(5000, &record), 1); // not open
  EXPECT_EQ(QorSimpleFDrmv(1999), nullptr);
  EXPECT_EQ(QorSimpleFDrmv(-1), nullptr);
}

TEST(DescriptorWaiter, CallbackRunsOnceInTheMainLoopPerReadiness)
{
  PipeEnds p;
  Calls calls;
  QorDescCB record{p.r, &OnReadable, &calls};
  ASSERT_EQ(QorSimpleFDadd(p.r, &record), 0);
  p.Poke();
  ASSERT_TRUE(RunLoopUntil([&] { return calls.count.load() == 1; }));
  // Equal ids show that the callback ran in the loop driven by this test and not in a thread of
  // the waiter.
  EXPECT_EQ(calls.threadId, QorThreads::GetCurrentThreadId());
  EXPECT_EQ(calls.user, &calls);
  EXPECT_EQ(calls.first, &record);
  EXPECT_EQ(calls.second, &record);
  // Watched again after the callback returned.
  p.Poke();
  ASSERT_TRUE(RunLoopUntil([&] { return calls.count.load() == 2; }));
  // The first removal hands back the registered record; the second finds none and returns null.
  EXPECT_EQ(QorSimpleFDrmv(p.r), &record);
  EXPECT_EQ(QorSimpleFDrmv(p.r), nullptr);
}

TEST(DescriptorWaiter, AHeldDescriptorIsPostedOnceUntilItsCallbackRan)
{
  PipeEnds p;
  Calls calls;
  calls.drain = false; // stays readable
  QorDescCB record{p.r, &OnReadable, &calls};
  ASSERT_EQ(QorSimpleFDadd(p.r, &record), 0);
  p.Poke();
  ASSERT_TRUE(WaitFor([] { return MainLoop::Pending() >= 1; }));
  // The pipe stays readable during these 50 ms, time enough for a second post if the waiter still
  // watched the descriptor. The count of pending entries must stay at 1.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(MainLoop::Pending(), 1);
  MainLoop::RunFor(0);
  EXPECT_EQ(calls.count.load(), 1);
  QorSimpleFDrmv(p.r);
}

TEST(DescriptorWaiter, RemovalBeforeAPostedDispatchRunsCancelsIt)
{
  PipeEnds p;
  Calls calls;
  QorDescCB record{p.r, &OnReadable, &calls};
  ASSERT_EQ(QorSimpleFDadd(p.r, &record), 0);
  p.Poke();
  ASSERT_TRUE(WaitFor([] { return MainLoop::Pending() >= 1; }));
  // The dispatch is already posted here, so running the loop afterwards shows that it calls
  // nothing for a removed record.
  EXPECT_EQ(QorSimpleFDrmv(p.r), &record);
  MainLoop::RunFor(20);
  EXPECT_EQ(calls.count.load(), 0);
}

TEST(DescriptorWaiter, RemovalFromAnotherThreadWaitsForARunningCallback)
{
  PipeEnds p;
  Calls calls;
  // Keeps the callback running long enough for the other thread to see inside and call the removal
  // meanwhile.
  calls.sleepMs = 100;
  QorDescCB record{p.r, &OnReadable, &calls};
  ASSERT_EQ(QorSimpleFDadd(p.r, &record), 0);
  p.Poke();
  std::atomic<bool> removed{false};
  std::atomic<int> countAtRemoval{-1};
  std::thread remover([&] {
    WaitFor([&] { return calls.inside.load(); });
    QorSimpleFDrmv(p.r);
    // Read right after the removal returns: 1 means it waited for the callback's end, 0 would mean
    // it came back during the sleep.
    countAtRemoval = calls.count.load();
    removed = true;
  });
  // The loop has to run before the join, since the callback the remover waits for runs in this
  // thread.
  RunLoopUntil([&] { return removed.load(); });
  remover.join();
  EXPECT_EQ(countAtRemoval.load(), 1); // returned only after the callback had finished
}

// A descriptor removed, closed and its number registered again at once: readiness the waiter saw
// for the old registration is not applied to the new one.
TEST(DescriptorWaiter, ANumberRegisteredAgainIsServedForItsNewRecord)
{
  // The outcome depends on timing, so it is tried 100 times. Odd rounds pause 200 microseconds to
  // let the waiter notice the old readiness; even rounds remove the descriptor at once.
  for (int round = 0; round < 100; ++round) {
    Calls old;
    {
      PipeEnds p;
      QorDescCB record{p.r, &OnReadable, &old};
      ASSERT_EQ(QorSimpleFDadd(p.r, &record), 0);
      p.Poke();
      if (round % 2) std::this_thread::sleep_for(microseconds(200));
    } // removed and closed
    Calls fresh;
    // The system gives out the lowest free numbers, so this pipe normally gets the ones just
    // closed.
    PipeEnds p;
    QorDescCB record{p.r, &OnReadable, &fresh};
    ASSERT_EQ(QorSimpleFDadd(p.r, &record), 0);
    p.Poke();
    ASSERT_TRUE(RunLoopUntil([&] { return fresh.count.load() == 1; })) << "round " << round;
    EXPECT_EQ(old.count.load(), 0);
  }
}

// No bound on the number of descriptors or on their numbers: 100 pipes, and one numbered above 2048.
TEST(DescriptorWaiter, EveryDescriptorIsWaitedOnWhateverItsNumber)
{
  std::vector<std::unique_ptr<PipeEnds>> pipes;
  std::vector<std::unique_ptr<Calls>> calls;
  // Sized at once, because the waiter is given the addresses of the elements and a growing vector
  // would move them.
  std::vector<QorDescCB> records(101);
  for (int i = 0; i < 101; ++i) {
    pipes.push_back(std::make_unique<PipeEnds>());
    calls.push_back(std::make_unique<Calls>());
  }
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  int high = -1;
  // Gives the lowest free number from 3000 up, which needs a limit above that. On failure high
  // stays negative and the pipe keeps its ordinary number.
  if (files.rlim_cur > 3001) high = fcntl(pipes[100]->r, F_DUPFD_CLOEXEC, 3000);
  if (high >= 0) {
    // The duplicate reads the same pipe, so the first number can be closed and PipeEnds then owns
    // the new one.
    close(pipes[100]->r);
    pipes[100]->r = high;
  }
  for (int i = 0; i < 101; ++i) {
    records[i] = QorDescCB{pipes[i]->r, &OnReadable, calls[i].get()};
    ASSERT_EQ(QorSimpleFDadd(pipes[i]->r, &records[i]), 0) << i;
  }
  // Each poked byte is read by its callback, so five pokes add up to a sum of 5. Index 100 is the
  // pipe that may have the high number.
  for (int i : {0, 64, 65, 99, 100}) pipes[i]->Poke();
  ASSERT_TRUE(RunLoopUntil([&] {
    return calls[0]->count + calls[64]->count + calls[65]->count + calls[99]->count + calls[100]->count == 5;
  }));
  if (high < 0) std::printf("descriptor above 2048 not tried: limit %lu\n", (unsigned long)files.rlim_cur);
  EXPECT_GE(pipes[100]->r, high < 0 ? 0 : 2048);
  for (int i = 0; i < 101; ++i) QorSimpleFDrmv(pipes[i]->r);
}

// Registering a descriptor again replaces its record; one removal unwatches it.
TEST(DescriptorWaiter, ADescriptorRegisteredTwiceIsUnwatchedByOneRemoval)
{
  Calls first, second;
  {
    int twice[2];
    ASSERT_EQ(pipe2(twice, O_CLOEXEC), 0);
    // Both records name the same descriptor and differ in their user data, so the counts would
    // tell which one was called.
    QorDescCB a{twice[0], &OnReadable, &first}, b{twice[0], &OnReadable, &second};
    ASSERT_EQ(QorSimpleFDadd(twice[0], &a), 0);
    ASSERT_EQ(QorSimpleFDadd(twice[0], &b), 0);
    EXPECT_EQ(QorSimpleFDrmv(twice[0]), &b); // removed once only
    close(twice[0]);
    close(twice[1]);
  }
  std::vector<std::unique_ptr<PipeEnds>> pipes;
  std::vector<std::unique_ptr<Calls>> calls;
  std::vector<QorDescCB> records(63);
  for (int i = 0; i < 63; ++i) {
    pipes.push_back(std::make_unique<PipeEnds>());
    calls.push_back(std::make_unique<Calls>());
    records[i] = QorDescCB{pipes[i]->r, &OnReadable, calls[i].get()};
    ASSERT_EQ(QorSimpleFDadd(pipes[i]->r, &records[i]), 0);
  }
  pipes[62]->Poke();
  EXPECT_TRUE(RunLoopUntil([&] { return calls[62]->count.load() == 1; }));
  // The records a and b ended with their block, so a registration left behind would call through a
  // dead record.
  EXPECT_EQ(first.count.load() + second.count.load(), 0);
  for (int i = 0; i < 63; ++i) QorSimpleFDrmv(pipes[i]->r);
}

// ---------------------------------------------------------------------------------------------

TEST(MainLoopQueues, PutsFromAnyThreadAreHandledInTheMainLoop)
{
  RecordingQueue q;
  EXPECT_EQ(q.ReactFromMainLoop(), -1);
  std::thread producer([&] {
    for (int i = 0; i < 5; ++i) {
      QorThrMessage* m = new QorThrMessage;
      q.PutMsg(m);
      // Drops the producer's own reference; the queued message must live on until the loop has
      // handled it.
      m->Release();
    }
  });
  producer.join();
  ASSERT_TRUE(RunLoopUntil([&] { return q.Count() == 5; }));
  for (const Handled& h : q.Take()) EXPECT_EQ(h.threadId, QorThreads::GetCurrentThreadId());
  EXPECT_EQ(q.CeaseReactingFromMainLoop(), -1);
  QorThrMessage* m = new QorThrMessage;
  q.PutMsg(m);
  m->Release();
  MainLoop::RunFor(20);
  EXPECT_EQ(q.Count(), 0u);
}

TEST(MainLoopQueues, ARoundPostedForADestroyedQueueIsDropped)
{
  auto* q = new RecordingQueue;
  q->ReactFromMainLoop();
  // Runs what is already pending, so that the 1 checked below is the round posted by this put.
  MainLoop::RunFor(0);
  QorThrMessage* m = new QorThrMessage;
  q->PutMsg(m);
  m->Release();
  ASSERT_EQ(MainLoop::Pending(), 1);
  delete q;
  MainLoop::RunFor(20); // must not touch the destroyed queue
  EXPECT_EQ(MainLoop::Pending(), 0);
}

TEST(MainLoopQueues, TheMainThreadQueueComesFromThePlatformLibrary)
{
  QorThrMessageQueue* q = QorThrMessageQueue::GetMainThreadMessageQueue();
  ASSERT_NE(q, nullptr);
  MainLoop::RunFor(0);
  EXPECT_EQ(q, QorThrMessageQueue::GetMainThreadMessageQueue());
  std::thread([&] {
    QorThrMessage* m = new QorThrMessage;
    q->PutMsg(m);
    m->Release();
  }).join();
  EXPECT_EQ(MainLoop::Pending(), 1);
  MainLoop::RunFor(20);
  EXPECT_EQ(MainLoop::Pending(), 0);
}

// A socket event is never taken for a queue: an attached socket that no queue serves runs nothing,
// and a queue round still comes only from puts.
TEST(MainLoopQueues, SocketEventsAreToldApartFromQueueRounds)
{
  MainLoop::RunFor(0);
  RecordingQueue q;
  q.ReactFromMainLoop();
  QorSocketConnector c(0, 10);
  ASSERT_EQ(c.Declare(), 0);
  QorSockets client;
  ASSERT_EQ(client.Connect(c.GetPort(), "127.0.0.1"), 0);
  QorSockets* server = nullptr;
  ASSERT_EQ(c.Accept(&server), 0);
  int fd = (int)server->GetHandler();
  EXPECT_EQ(QorThrWinAttach(1, fd), 0);
  // Attaching switches the socket to non-blocking mode; the check after the detach shows that
  // blocking mode is back.
  EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  client.BasicSend("data", 4);
  std::this_thread::sleep_for(milliseconds(20));
  MainLoop::RunFor(0); // the readiness is posted as a socket event...
  EXPECT_EQ(MainLoop::Pending(), 1);
  MainLoop::RunFor(20); // ...which runs no queue
  EXPECT_EQ(q.Count(), 0u);
  EXPECT_EQ(q.emptyRounds, 0);
  // The result is -1 for a socket that was attached and 0 for the repeated call.
  EXPECT_EQ(QorThrWinDetach(0, fd), -1);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(QorThrWinDetach(0, fd), 0); // not attached any more
  delete server;
}
