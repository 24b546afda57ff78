// Peers that try to take a receiver's memory, connection slots or queues, or to stall its replies:
// each is limited to what it costs itself, and legitimate peers go on being served.
#include "TestSupport.h"
#include "ThreadKit/QorThrMessageQueue.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono;

namespace {

long ResidentBytes()
{
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

QorThrQueueLimits Limits(long queued, int connections, int idleMs, int sendMs)
{
  return QorThrQueueLimits{queued, connections, idleMs, sendMs};
}

int Put(QorThrMessageQueue& q, const std::string& bytes)
{
  QorThrMessage* m = NewTestMessage(bytes);
  if (!m) return -2;
  int rc = q.PutMsg(m);
  m->Release();
  return rc;
}

// A listener whose connections take few bytes before their reader reads (and it never reads).
int SmallListener(unsigned short* port)
{
  int s = RawListen(port);
  int small = 4096;
  if (s >= 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  return s;
}

// Closes raw sockets when the test ends, also after a failure.
struct Sockets {
  std::vector<int> fds;
  ~Sockets()
  {
    for (int fd : fds) close(fd);
  }
};

} // namespace

// Eight peers announce the largest message and go silent: the receiver keeps only the bytes they
// sent, and a legitimate ping sent right after them is handled at once.
TEST(HostilePeers, AnnouncedLengthsTakeNoMemoryAndHoldUpNobody)
{
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  int ping = RawConnect(receiver.GetPort());
  ASSERT_GE(ping, 0);
  Sockets silent;
  std::string header = WireMessage("QorThrMessage", "Kernthread", "");
  for (int i = 0; i < 4; ++i) header[8 + i] = (char)(((QorThrMaxMessageData - 1) >> (8 * i)) & 0xFF);
  long before = ResidentBytes();
  for (int i = 0; i < 8; ++i) {
    int s = RawConnect(receiver.GetPort());
    ASSERT_GE(s, 0);
    silent.fds.push_back(s);
    ASSERT_TRUE(RawSend(s, header + "some data bytes"));
  }
  auto start = steady_clock::now();
  ASSERT_TRUE(RawSend(ping, WireMessage("QorThrMessage", "Kernthread", "")));
  ASSERT_TRUE(receiver.ReceiveAtLeast(1));
  auto delay = duration_cast<milliseconds>(steady_clock::now() - start).count();
  EXPECT_LT(delay, 100);
  std::this_thread::sleep_for(milliseconds(100)); // every header has been read by now
  EXPECT_LT(ResidentBytes() - before, 16L << 20);
  close(ping);
}

// A connection silent inside a message is closed after the idle timeout; one silent between
// messages is not.
TEST(HostilePeers, AConnectionSilentInsideAMessageIsClosed)
{
  RecordingQueue receiver;
  receiver.SetLimits(Limits(0, 0, 300, 0));
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  Sockets peers;
  int between = RawConnect(receiver.GetPort());
  int inside = RawConnect(receiver.GetPort());
  ASSERT_GE(between, 0);
  ASSERT_GE(inside, 0);
  peers.fds = {between, inside};
  std::string whole = WireMessage("QorThrMessage", "Kernthread", "");
  ASSERT_TRUE(RawSend(between, whole));
  ASSERT_TRUE(RawSend(inside, whole + whole.substr(0, 20)));
  auto start = steady_clock::now();
  EXPECT_TRUE(RawSeesClose(inside, 3000));
  EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - start).count(), 200);
  EXPECT_FALSE(RawSeesClose(between, 300));
  ASSERT_TRUE(receiver.ReceiveAtLeast(3));
  auto handled = receiver.Take();
  ASSERT_EQ(handled.size(), 3u);
  EXPECT_EQ(handled[2].className, "QorThrConnexionCloseMsg");
}

// Two hundred idle connections: a legitimate client is still served, under the default limit and
// under a limit below their number (the connections idle longest make room).
TEST(HostilePeers, IdleConnectionsLeaveALegitimateClientServed)
{
  for (int limit : {0, 50}) {
    RecordingQueue receiver;
    receiver.SetLimits(Limits(0, limit, 0, 0));
    ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
    Sockets idle;
    for (int i = 0; i < 200; ++i) {
      int s = RawConnect(receiver.GetPort());
      ASSERT_GE(s, 0) << i;
      idle.fds.push_back(s);
    }
    QorThrMessageQueue client;
    ASSERT_EQ(client.Connect("127.0.0.1", receiver.GetPort()), 0);
    ASSERT_EQ(Put(client, "legitimate"), 0);
    bool served = false;
    auto end = steady_clock::now() + seconds(5);
    while (!served && steady_clock::now() < end) {
      receiver.ReceiveAtLeast(1, 100);
      for (const Handled& h : receiver.Take()) served = served || h.data == "legitimate";
    }
    EXPECT_TRUE(served) << "limit " << limit;
    if (limit) { // the first idle ones were closed, the last ones kept
      EXPECT_TRUE(RawSeesClose(idle.fds[0], 1000));
      EXPECT_FALSE(RawSeesClose(idle.fds[199], 100));
    }
  }
}

// A peer floods a queue whose owner takes nothing: the queue stops at its bound (the connection
// is no longer read), and every message arrives, in order, once the owner reads.
TEST(HostilePeers, AFloodIntoAQueueNotReadStaysWithinItsBound)
{
  const long bound = 100;
  const int total = 60000;
  RecordingQueue receiver;
  receiver.SetLimits(Limits(bound, 0, 0, 0));
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  QorThrMessageQueue sender;
  ASSERT_EQ(sender.Connect("127.0.0.1", receiver.GetPort()), 0);
  std::atomic<int> put{0};
  std::thread flood([&] {
    std::string padding(100, 'p');
    for (int i = 0; i < total; ++i) {
      if (Put(sender, std::to_string(i) + ":" + padding) != 0) break;
      ++put;
    }
  });
  long most = 0;
  for (int i = 0; i < 30; ++i) {
    most = std::max(most, receiver.CountMessages());
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(most, bound);
  EXPECT_LT(put.load(), total); // the flood is held back, not dropped
  EXPECT_TRUE(receiver.ReceiveAtLeast(total, 20000));
  flood.join();
  EXPECT_EQ(put.load(), total);
  auto handled = receiver.Take();
  ASSERT_EQ(handled.size(), (size_t)total);
  for (int i = 0; i < total; ++i)
    if (handled[i].data.substr(0, handled[i].data.find(':')) != std::to_string(i)) {
      ADD_FAILURE() << "message " << i << " out of order: " << handled[i].data;
      break;
    }
}

namespace {

// Answers each request with a large reply to the queue accepting on the port the request names.
class ReplyingQueue : public QorThrMessageQueue {
public:
  ~ReplyingQueue() override
  {
    CloseExternConnections();
    for (auto& [port, q] : replies) delete q;
  }
  QorMsgQLoopControl MessageHandler(QorThrMessage_var message) override
  {
    if (!message || message->IsAKindOf("QorThrConnexionCloseMsg")) return QorMsgQContinue;
    void* data = nullptr;
    long size = 0;
    message->Stream(&data, &size);
    std::string request(static_cast<char*>(data), (size_t)size);
    free(data);
    if (request == "stop") return QorMsgQStop;
    unsigned short port = (unsigned short)atoi(request.c_str());
    QorThrMessageQueue*& q = replies[port];
    if (!q) {
      q = new QorThrMessageQueue;
      q->SetLimits(Limits(0, 0, 0, 300));
      q->Connect("127.0.0.1", port);
    }
    if (Put(*q, std::string(64 << 10, 'r')) != 0) ++failedPuts[port];
    return QorMsgQContinue;
  }
  std::map<unsigned short, QorThrMessageQueue*> replies;
  std::map<unsigned short, int> failedPuts;
};

} // namespace

// A client that never reads its replies: the replies to it fail once its connection has taken
// nothing for the send timeout, and a client that reads is answered meanwhile.
TEST(HostilePeers, APeerThatNeverReadsItsRepliesHoldsUpOnlyItself)
{
  ReplyingQueue server;
  ASSERT_EQ(server.AcceptExternConnections(0), 0);
  std::thread serving([&] { server.Wait(-1, -1, QorMsgQStopOnRequest); });
  unsigned short deadPort = 0;
  int dead = SmallListener(&deadPort); // accepts (through its backlog) and never reads
  ASSERT_GE(dead, 0);
  RecordingQueue reader;
  ASSERT_EQ(reader.AcceptExternConnections(0), 0);
  QorThrMessageQueue requests;
  ASSERT_EQ(requests.Connect("127.0.0.1", server.GetPort()), 0);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Put(requests, std::to_string(deadPort)), 0);
  ASSERT_EQ(Put(requests, std::to_string(reader.GetPort())), 0);
  auto start = steady_clock::now();
  EXPECT_TRUE(reader.ReceiveAtLeast(1, 5000));
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 3000);
  ASSERT_EQ(Put(requests, "stop"), 0);
  serving.join();
  EXPECT_GT(server.failedPuts[deadPort], 0);
  EXPECT_EQ(server.failedPuts[reader.GetPort()], 0);
  close(dead);
}

// Destroying a connected queue whose peer has stopped reading does not wait long for it.
TEST(HostilePeers, DestroyingAQueueConnectedToAPeerThatReadsNothingIsQuick)
{
  unsigned short port = 0;
  int listener = SmallListener(&port);
  ASSERT_GE(listener, 0);
  auto* q = new QorThrMessageQueue;
  ASSERT_EQ(q->Connect("127.0.0.1", port), 0);
  int peer = RawAccept(listener);
  ASSERT_GE(peer, 0);
  // Puts until they wait for the peer, then one more once the peer took some: about a megabyte is
  // left unsent.
  std::atomic<bool> stop{false};
  std::atomic<int> put{0};
  std::thread filler([&] {
    while (!stop && put < 200) {
      Put(*q, std::string(256 << 10, 'f'));
      ++put;
    }
  });
  int seen = -1;
  for (int i = 0; i < 100 && seen != put; ++i) {
    seen = put;
    std::this_thread::sleep_for(milliseconds(200));
  }
  stop = true;
  // The peer takes the least that lets the waiting put through.
  std::string taken(64 << 10, '\0');
  for (int i = 0; i < 100 && put == seen; ++i) {
    EXPECT_TRUE(RawRecv(peer, taken.data(), taken.size()));
    std::this_thread::sleep_for(milliseconds(20));
  }
  filler.join();
  auto start = steady_clock::now();
  delete q;
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1500);
  close(peer);
  close(listener);
}
