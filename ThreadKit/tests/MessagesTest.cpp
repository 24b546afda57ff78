// Messages, handles and local queues.
#include "TestSupport.h"
#include "ThreadKit/QorThrMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono;

namespace {

// Checks message reference counts, class names and the ways a local queue hands messages over.
// Tests usually create a message, put it and release the creator's reference, so that the queue or
// a handle decides how long it lives. Messages leave either through Wait, which passes them to the
// handlers of RecordingQueue, or directly through GetFirstMessage and GetMessages, where the
// caller takes over the references. The global counters are shared between tests and written by
// destructors on whichever thread releases last, so they are atomic and each test that reads one
// resets it first.
std::atomic<int> gDestroyed{0};

// Keeps the pointer and not a copy of the text, so the name must outlive the message; the tests
// pass string literals.
class Named : public QorThrMessage {
public:
  explicit Named(const char* name) : _name(name) {}
  ~Named() override { ++gDestroyed; }
  const char* IsA() override { return _name; }
  const char* GetLoadName() override { return "ThreadKitTests"; }

private:
  const char* _name;
};

} // namespace

TEST(Messages, CountsAndHandles)
{
  gDestroyed = 0;
  QorThrMessage* m = new Named("A");
  EXPECT_EQ(m->AddRef(), 1u); // count before the increment
  // Release returns the count after the decrement, here 2 to 1, whereas AddRef returns the one
  // before its increment.
  EXPECT_EQ(m->Release(), 1u);
  {
    QorThrMessage_var a(m); // 2
    QorThrMessage_var b = a; // 3
    EXPECT_TRUE(a == m);
    EXPECT_FALSE(!b);
    b = a; // same pointer: no change
    QorThrMessage_var empty;
    EXPECT_TRUE(!empty);
    empty = b; // 4
    EXPECT_EQ(empty.GetPointer(), m);
  }
  // The three handles have gone and taken the count from 4 back to 1, so the message must still
  // exist.
  EXPECT_EQ(gDestroyed.load(), 0);
  EXPECT_EQ(m->Release(), 0u); // the creator's reference was the last
  EXPECT_EQ(gDestroyed.load(), 1);
}

TEST(Messages, KindsCompareNames)
{
  QorThrMessage base;
  EXPECT_STREQ(base.IsA(), "QorThrMessage");
  EXPECT_STREQ(base.GetLoadName(), "Kernthread");
  // -1 means yes and 0 means no, so a test for a positive result would miss a match.
  EXPECT_EQ(base.IsAKindOf(base.IsA()), -1);
  EXPECT_EQ(base.IsAKindOf("QorThrMessage"), -1);
  EXPECT_EQ(base.IsAKindOf("Other"), 0);
  QorThrConnexionCloseMsg closed;
  EXPECT_EQ(closed.IsAKindOf("QorThrConnexionCloseMsg"), -1);
  // A derived message also answers to the name of its base class.
  EXPECT_EQ(closed.IsAKindOf("QorThrMessage"), -1);
  // Starts as a non-null address so that the reset to null by StreamData can be seen.
  void* data = &closed;
  long size = 5;
  EXPECT_EQ(closed.StreamData(&data, &size), -1);
  EXPECT_EQ(data, nullptr);
}

TEST(Queues, OneByOneOldestFirstAndHandlesTakeTheReferences)
{
  gDestroyed = 0;
  {
    RecordingQueue q;
    for (const char* n : {"first", "second"}) {
      QorThrMessage* m = new Named(n);
      q.PutMsg(m);
      m->Release(); // the queue keeps its own reference
    }
    EXPECT_EQ(gDestroyed.load(), 0);
    // The handle takes over the queue's reference without adding one. An extra reference would
    // keep the message alive past the block, and the final count of 2 would not be reached.
    QorThrMessage_var one = q.GetFirstMessage();
    ASSERT_FALSE(!one);
    EXPECT_STREQ(one->IsA(), "first");
    QorThrMessage_var two = q.GetFirstMessage();
    EXPECT_STREQ(two->IsA(), "second");
    EXPECT_TRUE(!q.GetFirstMessage());
  }
  EXPECT_EQ(gDestroyed.load(), 2);
}

TEST(Queues, NewestOnlyHandlesTheThirdAndReleasesTheOthers)
{
  gDestroyed = 0;
  RecordingQueue q;
  q.SetPolicy(QorMsgQNewestOnly);
  for (const char* n : {"m1", "m2", "m3"}) {
    QorThrMessage* m = new Named(n);
    q.PutMsg(m);
    m->Release();
  }
  // One round sees all three messages: m1 and m2 are released unhandled and m3 is released after
  // its handler, hence one record but three destructions.
  q.Wait(-1, -1, QorMsgQStopAfterRound);
  auto handled = q.Take();
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].className, "m3");
  EXPECT_EQ(gDestroyed.load(), 3);
}

TEST(Queues, AllAtOnceGivesANullTerminatedArray)
{
  RecordingQueue q;
  q.SetPolicy(QorMsgQAllAtOnce);
  for (const char* n : {"a", "b", "c"}) {
    QorThrMessage* m = new Named(n);
    q.PutMsg(m);
    m->Release();
  }
  q.Wait(-1, -1, QorMsgQStopAfterRound);
  ASSERT_EQ(q.batches.size(), 1u);
  EXPECT_EQ(q.batches[0], (std::vector<std::string>{"a", "b", "c"}));
  // An empty queue gives a null pointer, not an array holding just the terminator, so callers must
  // test before walking it.
  EXPECT_EQ(q.GetMessages(), nullptr);
}

TEST(Queues, WaitWithoutProcessingOnAnEmptyQueueTimesOut)
{
  RecordingQueue q;
  auto start = steady_clock::now();
  q.Wait(0, 50, QorMsgQNeverStop);
  auto ms = duration_cast<milliseconds>(steady_clock::now() - start).count();
  // Allows 5 ms less than the 50 asked for, while the upper bound catches a wait that ignores its
  // limit.
  EXPECT_GE(ms, 45);
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(q.Count(), 0u);
  EXPECT_EQ(q.emptyRounds, 0);
}

TEST(Queues, StopOnRequestHandlesUntilAHandlerSaysStop)
{
  RecordingQueue q;
  q.stopAfter = 3;
  std::thread producer([&] {
    for (int i = 0; i < 5; ++i) {
      QorThrMessage* m = new Named("p");
      q.PutMsg(m);
      m->Release();
      std::this_thread::sleep_for(milliseconds(2));
    }
  });
  q.Wait(-1, -1, QorMsgQStopOnRequest);
  EXPECT_EQ(q.Count(), 3u);
  // Wait returns after the third message while the producer may still be putting the other two, so
  // it must be joined before q is destroyed.
  producer.join();
}

// Puts from several threads while the owner waits without limit: every message is handled, none is
// stranded by a wake-up that came between the idle test and the wait.
TEST(Queues, ManyProducersNoMessageIsStranded)
{
  RecordingQueue q;
  const int producers = 4, each = 5000;
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p)
    threads.emplace_back([&] {
      for (int i = 0; i < each; ++i) {
        QorThrMessage* m = new Named("x");
        q.PutMsg(m);
        m->Release();
      }
    });
  // Set before Wait to 4 * 5000 = 20000, so the loop ends only with the last message; a stranded
  // one would leave Wait blocked.
  q.stopAfter = producers * each;
  q.Wait(-1, -1, QorMsgQStopOnRequest);
  for (auto& t : threads) t.join();
  EXPECT_EQ(q.Count(), (size_t)(producers * each));
}

TEST(Queues, AcceptTwiceAndConnectOnAnAcceptingQueue)
{
  QorThrMessageQueue q;
  EXPECT_EQ(q.GetPort(), 0);
  // Port 0 lets the system choose a free port, which GetPort then reports.
  EXPECT_EQ(q.AcceptExternConnections(0), 0);
  EXPECT_NE(q.GetPort(), 0);
  EXPECT_EQ(q.AcceptExternConnections(0), QorMsgQAlreadyAccepting);
  EXPECT_EQ(q.Connect("127.0.0.1", q.GetPort()), QorMsgQAlreadyAccepting);
  QorThrMessageQueue client;
  EXPECT_EQ(client.Connect("127.0.0.1", UnusedPort()), QorMsgQConnectFailed);
}

namespace {
std::atomic<int> gCorrupted{0};

// Fills its block with the low byte of N: 1, 100, 232 for 1000 and 136 for 5000. The four sizes
// used have different patterns, so an overlap between two sizes shows up in the destructor.
template <size_t N>
class Sized : public QorThrMessage {
public:
  Sized() { memset(bytes, (int)(N & 0xFF), N); }
  ~Sized() override
  {
    for (size_t i = 0; i < N; ++i)
      if (bytes[i] != (char)(N & 0xFF)) ++gCorrupted; // a block shared by two messages shows here
  }
  char bytes[N];
};
} // namespace

// Messages of small, pooled and large sizes made on one thread and released on another, many times
// over: blocks are recycled across threads and never handed out twice.
TEST(Queues, MessagesOfEverySizeTravelBetweenThreads)
{
  gCorrupted = 0;
  RecordingQueue q;
  q.SetPolicy(QorMsgQAllAtOnce);
  const int each = 3000;
  std::thread producer([&] {
    for (int i = 0; i < each; ++i) {
      QorThrMessage* m[] = {new Sized<1>, new Sized<100>, new Sized<1000>, new Sized<5000>};
      for (QorThrMessage* x : m) {
        q.PutMsg(x);
        // The consumer may already have dropped the queue's reference, in which case this call
        // destroys the message on the producer's thread.
        x->Release();
      }
    }
  });
  size_t handled = 0;
  while (handled < 4u * each) {
    QorThrMessage** all = nullptr;
    while (!(all = q.GetMessages())) std::this_thread::yield();
    // GetMessages passes on both the references and the array: each message needs a Release, and
    // the array itself a free.
    for (QorThrMessage** m = all; *m; ++m, ++handled) (*m)->Release();
    free(all);
  }
  producer.join();
  EXPECT_EQ(handled, 4u * each);
  EXPECT_EQ(gCorrupted.load(), 0);
}
