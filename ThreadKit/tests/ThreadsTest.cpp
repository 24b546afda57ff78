// Threads, the registry, the main-thread object and waiting points.
#include "TestSupport.h"
#include "ThreadKit/QorThreads.h"
#include "ThreadKit/QorWaitingPoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono;

namespace {

std::atomic<int> gRuns{0};
QorWaitingPoint* gGate = nullptr;

int GatedBody(void* argument)
{
  ++gRuns;
  gGate->Wait(-1);
  return *static_cast<int*>(argument);
}

// A subclass whose Begin runs on the new thread and sees itself as the current thread.
class SelfAware : public QorThreads {
public:
  SelfAware() : QorThreads("SelfAware") {}
  long Begin(void*) override
  {
    seenCurrent = QorThreads::GetCurrentThread();
    seenId = QorThreads::GetCurrentThreadId();
    return 7;
  }
  QorThreads* seenCurrent = nullptr;
  unsigned long seenId = 0;
  bool* destroyed = nullptr;
  ~SelfAware() override
  {
    if (destroyed) *destroyed = true;
  }
};

} // namespace

TEST(Threads, RunTwiceCreatesOneThreadAndReportsItsResult)
{
  QorWaitingPoint gate(0, -1);
  gGate = &gate;
  gRuns = 0;
  int value = 42;
  QorThreads t("Worker", &value);
  t.SetFunction(&GatedBody);
  EXPECT_EQ(t.GetThreadId(), 0u);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_NE(t.GetThreadId(), 0u); // known as soon as Run returns
  EXPECT_EQ(t.Run(), 1);
  ASSERT_TRUE(WaitFor([&] { return t.IsRunning() == 4; }));
  EXPECT_EQ(t.GetThreadReturnCode(), 1);
  EXPECT_EQ(t.GetStatus() & 0x04u, 0x04u);
  gate.Broadcast();
  t.Join();
  EXPECT_EQ(gRuns.load(), 1);
  EXPECT_EQ(t.IsRunning(), 0u);
  EXPECT_EQ(t.GetThreadReturnCode(), 42);
  EXPECT_EQ(t.GetStatus(), 0x01u | 0x10u | 0x20u);

  // Ended threads run again on a new system thread, and Run answers 0 again.
  gate.Reset();
  EXPECT_EQ(t.Run(), 0);
  gate.Broadcast();
  t.Join();
  EXPECT_EQ(gRuns.load(), 2);
  EXPECT_EQ(t.GetThreadReturnCode(), 42);
}

TEST(Threads, JoinOfAThreadNeverRunReturnsAtOnce)
{
  QorThreads t;
  auto start = steady_clock::now();
  t.Join();
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 100);
}

TEST(Threads, WithoutFunctionTheThreadEndsWithZero)
{
  QorThreads t("Empty");
  ASSERT_EQ(t.Run(), 0);
  t.Join();
  EXPECT_EQ(t.GetThreadReturnCode(), 0);
}

TEST(Threads, SeveralJoinersAllReturnWhenTheThreadEnds)
{
  QorWaitingPoint gate(0, -1);
  gGate = &gate;
  int value = 3;
  QorThreads t("Joined", &value);
  t.SetFunction(&GatedBody);
  ASSERT_EQ(t.Run(), 0);
  std::atomic<int> joined{0};
  std::vector<std::thread> joiners;
  for (int i = 0; i < 4; ++i)
    joiners.emplace_back([&] {
      t.Join();
      ++joined;
    });
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(joined.load(), 0);
  gate.Broadcast();
  EXPECT_TRUE(WaitFor([&] { return joined.load() == 4; }));
  for (auto& j : joiners) j.join();
}

TEST(Threads, SubclassBeginRunsOnTheNewThreadWhichIsRegistered)
{
  SelfAware t;
  ASSERT_EQ(t.Run(), 0);
  t.Join();
  EXPECT_EQ(t.GetThreadReturnCode(), 7);
  EXPECT_EQ(t.seenCurrent, &t);
  EXPECT_EQ(t.seenId, t.GetThreadId());
  EXPECT_EQ(QorThreads::GetCurrentThread(), nullptr); // the test thread has no object

  // Deleted through the base class, the subclass's destructor runs too.
  bool destroyed = false;
  QorThreads* other = new SelfAware;
  static_cast<SelfAware*>(other)->destroyed = &destroyed;
  delete other;
  EXPECT_TRUE(destroyed);
}

TEST(Threads, MainThreadObjectIsOneRunningObjectWithIdentifierZero)
{
  QorThreads* m = QorThreads::GetMainThread();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, QorThreads::GetMainThread());
  EXPECT_EQ(m->GetThreadId(), 0u);
  EXPECT_EQ(m->IsRunning(), 4u);
  EXPECT_GE(QorThreads::GetProcessorsNumber(), 1);
}

TEST(Threads, KillWakesJoinersWithoutStoppingTheThread)
{
  QorWaitingPoint gate(0, -1);
  gGate = &gate;
  int value = 5;
  QorThreads t("Killed", &value);
  t.SetFunction(&GatedBody);
  ASSERT_EQ(t.Run(), 0);
  ASSERT_TRUE(WaitFor([&] { return t.IsRunning() != 0; }));
  std::atomic<bool> joined{false};
  std::thread joiner([&] {
    t.Join();
    joined = true;
  });
  std::this_thread::sleep_for(milliseconds(20));
  t.Kill(0);
  EXPECT_TRUE(WaitFor([&] { return joined.load(); }));
  joiner.join();
  EXPECT_EQ(t.IsRunning(), 4u);
  gate.Broadcast();
  t.Join();
  EXPECT_EQ(t.GetThreadReturnCode(), 5);
}

// ---------------------------------------------------------------------------------------------

TEST(WaitingPoints, OpenClosedAndTimedWaits)
{
  QorWaitingPoint open(0, 0);
  EXPECT_EQ(open.Wait(0), 0);

  QorWaitingPoint closed(0, -1);
  auto start = steady_clock::now();
  EXPECT_EQ(closed.Wait(10), -1);
  EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - start).count(), 9);

  closed.Broadcast(); // latching: every later wait passes until Reset
  EXPECT_EQ(closed.Wait(0), 0);
  EXPECT_EQ(closed.Wait(10), 0);
  closed.Reset();
  EXPECT_EQ(closed.Wait(5), -1);
}

TEST(WaitingPoints, BroadcastReleasesAThreadWaitingWithoutLimit)
{
  QorWaitingPoint point(0, -1);
  std::atomic<long> result{99};
  std::thread waiter([&] { result = point.Wait(-1); });
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(result.load(), 99);
  point.Broadcast();
  waiter.join();
  EXPECT_EQ(result.load(), 0);
}

TEST(WaitingPoints, PulseReleasesPresentWaitersAndStaysClosed)
{
  QorWaitingPoint pulse(-1, -1);
  std::atomic<int> started{0}, released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      ++started;
      if (pulse.Wait(5000) == 0) ++released;
    });
  ASSERT_TRUE(WaitFor([&] { return started.load() == 3; }));
  std::this_thread::sleep_for(milliseconds(50));
  // A pulse releases only the threads already waiting: on a loaded machine a thread may begin to
  // wait late, and a later pulse releases it.
  for (int i = 0; i < 100 && released.load() < 3; ++i) {
    pulse.Broadcast();
    std::this_thread::sleep_for(milliseconds(20));
  }
  for (auto& w : waiters) w.join();
  EXPECT_EQ(released.load(), 3);
  EXPECT_EQ(pulse.Wait(10), -1); // a later waiter is not released by the past pulse

  // A waiter whose condition was made true before the pulse passes, even when it begins to wait
  // after the pulse.
  std::atomic<bool> ready{false};
  ready = true;
  pulse.Broadcast();
  auto isReady = [](void* r) { return static_cast<std::atomic<bool>*>(r)->load(); };
  EXPECT_EQ(pulse.WaitUnless(isReady, &ready, 1000), 0);
  ready = false;
  EXPECT_EQ(pulse.WaitUnless(isReady, &ready, 10), -1);
}
