// Mutexes and resource locks.
#include "TestSupport.h"
#include "ThreadKit/QorMutex.h"
#include "ThreadKit/QorResourceLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono;

// Checks a recursive mutex and a readers-writer lock by having a second thread attempt what the
// first one's hold must forbid. The mutex tests probe from short-lived threads joined at once, so
// the captured result is settled before it is read. The lock tests sleep and then check a flag to
// show that a thread is still kept out, and release the lock to show that it gets in. The last
// tests race many rounds under a time limit, so a lost wake-up ends as a failure and not as an
// endless run.
TEST(Mutex, TryLockOnFreeHeldAndOwnMutex)
{
  QorMutex m;
  EXPECT_EQ(m.TryLock(), 0); // free: taken
  EXPECT_EQ(m.TryLock(), 0); // own: taken again
  int other = -1;
  std::thread([&] { other = m.TryLock(); }).join();
  EXPECT_EQ(other, 1);
  m.Unlock();
  std::thread([&] { other = m.TryLock(); }).join();
  EXPECT_EQ(other, 1); // still held once
  m.Unlock();
  // The probe unlocks on its own thread because an unlock from a thread that does not own the
  // mutex is ignored, which the next test shows.
  std::thread([&] {
    other = m.TryLock();
    if (other == 0) m.Unlock();
  }).join();
  EXPECT_EQ(other, 0);
}

TEST(Mutex, UnlockByAnotherThreadHasNoEffectAndCopiesShareTheLock)
{
  QorMutex m(1); // owned by this thread from construction
  std::thread([&] { m.Unlock(); }).join();
  int other = -1;
  std::thread([&] { other = m.TryLock(); }).join();
  EXPECT_EQ(other, 1);
  QorMutex copy;
  // Assignment joins the lock of m: copy was never locked itself, yet another thread's TryLock
  // through it returns 1.
  copy = m;
  std::thread([&] { other = copy.TryLock(); }).join();
  EXPECT_EQ(other, 1);
  m.Unlock();
}

TEST(Mutex, UntracedOperationsAreChosenWhenTracingIsOff)
{
  QorMutex m;
  ASSERT_NE(QorMutex::LockF, nullptr);
  EXPECT_NE(QorMutex::LockF, &QorMutex::Lock); // the untraced form
  EXPECT_NE(QorMutex::UnlockF, &QorMutex::Unlock);
  (m.*QorMutex::LockF)();
  // The second hold by the same thread, so two UnlockF calls must follow.
  EXPECT_EQ((m.*QorMutex::TryLockF)(), 0);
  (m.*QorMutex::UnlockF)();
  (m.*QorMutex::UnlockF)();
}

TEST(ResourceLock, ReadersShareAndAWriterWaitsForBoth)
{
  QorResourceLock lock;
  lock.ReadLock();
  lock.ReadLock(); // a second reader enters at once
  std::atomic<bool> writing{false};
  std::thread writer([&] {
    lock.WriteLock();
    writing = true;
    lock.WriteUnlock();
  });
  // If the writer has not even started by now the check still passes, so a slow machine cannot
  // make it fail falsely.
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_FALSE(writing.load());
  lock.ReadUnlock();
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_FALSE(writing.load());
  lock.ReadUnlock();
  EXPECT_TRUE(WaitFor([&] { return writing.load(); }));
  writer.join();
}

TEST(ResourceLock, AReaderWaitsForTheWriter)
{
  QorResourceLock lock;
  lock.WriteLock();
  std::atomic<bool> reading{false};
  std::thread reader([&] {
    lock.ReadLock();
    reading = true;
    lock.ReadUnlock();
  });
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_FALSE(reading.load());
  lock.WriteUnlock();
  EXPECT_TRUE(WaitFor([&] { return reading.load(); }));
  reader.join();
}

// The last reader leaves just as the writer finds readers and lets the mutex go: its wake-up must
// not be lost, over many rounds.
TEST(ResourceLock, NoWriterHangsWhenTheLastReaderLeavesRightAway)
{
  QorResourceLock lock;
  const int rounds = 3000;
  for (int i = 0; i < rounds; ++i) {
    lock.ReadLock();
    std::promise<void> written;
    auto done = written.get_future();
    std::thread writer([&] {
      lock.WriteLock();
      lock.WriteUnlock();
      written.set_value();
    });
    // Yielding in one round of three varies whether the writer reaches WriteLock before or after
    // the reader leaves.
    if (i % 3 == 0) std::this_thread::yield();
    lock.ReadUnlock();
    bool finished = done.wait_for(seconds(5)) == std::future_status::ready;
    if (!finished) {
      ADD_FAILURE() << "writer hung in round " << i;
      writer.detach();
      return;
    }
    writer.join();
  }
}

TEST(ResourceLock, ReadersAndWritersExcludeEachOtherUnderLoad)
{
  QorResourceLock lock;
  std::atomic<int> readers{0};
  std::atomic<int> writers{0};
  std::atomic<bool> broken{false};
  // Deliberately not atomic: only the write lock protects it, so overlapping writers can lose
  // increments and miss 2 * 1500 = 3000.
  long counter = 0;
  auto reader = [&] {
    for (int i = 0; i < 4000; ++i) {
      lock.ReadLock();
      ++readers;
      if (writers.load()) broken = true;
      --readers;
      lock.ReadUnlock();
    }
  };
  auto writer = [&] {
    for (int i = 0; i < 1500; ++i) {
      lock.WriteLock();
      if (++writers != 1 || readers.load()) broken = true;
      ++counter;
      --writers;
      lock.WriteUnlock();
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back(reader);
  for (int i = 0; i < 2; ++i) threads.emplace_back(writer);
  // Joining in a task lets this thread bound the wait. Returning on a timeout would not help,
  // since the destructor of a future from std::async blocks until its task ends.
  auto all = std::async(std::launch::async, [&] {
    for (auto& t : threads) t.join();
  });
  if (all.wait_for(seconds(20)) != std::future_status::ready) {
    fprintf(stderr, "readers and writers hung\n");
    std::_Exit(1); // the threads cannot be joined
  }
  EXPECT_FALSE(broken.load());
  EXPECT_EQ(counter, 3000);
}
