// Peers that try to take a receiver's memory, connection slots or queues, or to stall its replies:
// each is limited to what it costs itself, and legitimate peers go on being served.
#include "TestSupport.h"
#include "ThreadKit/QorThrMessageQueue.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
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
// is no longer read), the sender's puts are refused until its connection takes bytes again, and
// every message arrives, in order, once the owner reads.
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
      std::string bytes = std::to_string(i) + ":" + padding;
      int rc;
      while ((rc = Put(sender, bytes)) == QorMsgQSendQueueFull) sender.WaitForRoom(-1);
      if (rc != 0) break;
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
    if (reply) reply->Release();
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
      q->SetLimits(Limits(0, 0, 0, sendMs));
      q->Connect("127.0.0.1", port);
    }
    if (!reply) reply = NewTestMessage(std::string(64 << 10, 'r'));
    int rc = q->PutMsg(reply);
    if (rc != 0) ++failedPuts[port];
    lastResult[port] = rc;
    return QorMsgQContinue;
  }
  int sendMs = 300;
  QorThrMessage* reply = nullptr; // the same reply each time
  std::map<unsigned short, QorThrMessageQueue*> replies;
  std::map<unsigned short, int> failedPuts;
  std::map<unsigned short, int> lastResult;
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

// TCP state of a connection as this side sees it.
int TcpState(int fd)
{
  tcp_info info{};
  socklen_t len = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return -1;
  return info.tcpi_state;
}

// Clients that ask for answers and never read them, again from new connections: the answering
// queue never waits for them, so a client that reads is answered at once each time; each of their
// connections is reset once it has taken nothing for the send timeout, and later answers to them
// are refused.
TEST(HostilePeers, APeerThatNeverReadsItsAnswersDelaysNoOtherAndIsDropped)
{
  ReplyingQueue server;
  server.sendMs = 3000;
  ASSERT_EQ(server.AcceptExternConnections(0), 0);
  std::thread serving([&] { server.Wait(-1, -1, QorMsgQStopOnRequest); });
  RecordingQueue reader;
  ASSERT_EQ(reader.AcceptExternConnections(0), 0);
  QorThrMessageQueue requests;
  ASSERT_EQ(requests.Connect("127.0.0.1", server.GetPort()), 0);
  Sockets dead;
  std::vector<unsigned short> deadPorts;
  for (int round = 0; round < 3; ++round) {
    unsigned short port = 0;
    int listener = SmallListener(&port); // accepts (through its backlog) and never reads
    ASSERT_GE(listener, 0);
    dead.fds.push_back(listener);
    deadPorts.push_back(port);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Put(requests, std::to_string(port)), 0); // more than the system buffers take
    ASSERT_EQ(Put(requests, std::to_string(reader.GetPort())), 0);
    auto start = steady_clock::now();
    EXPECT_TRUE(reader.ReceiveAtLeast((size_t)round + 1, 5000));
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1500) << "round " << round;
  }
  size_t listeners = dead.fds.size();
  for (size_t i = 0; i < listeners; ++i) {
    int peer = RawAccept(dead.fds[i]);
    ASSERT_GE(peer, 0);
    dead.fds.push_back(peer);
    EXPECT_TRUE(WaitFor([&] { return TcpState(peer) == TCP_CLOSE; }, 6000)) << "peer " << i;
  }
  for (unsigned short port : deadPorts) ASSERT_EQ(Put(requests, std::to_string(port)), 0);
  ASSERT_EQ(Put(requests, "stop"), 0);
  serving.join();
  for (unsigned short port : deadPorts) EXPECT_EQ(server.lastResult[port], -1) << port;
  EXPECT_EQ(server.failedPuts[reader.GetPort()], 0);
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
  // Puts until they are refused, then one more once the peer took some: about a megabyte is left
  // unsent.
  int put = 0;
  while (put < 200 && Put(*q, std::string(256 << 10, 'f')) == 0) ++put;
  EXPECT_LT(put, 200);
  std::string taken(64 << 10, '\0');
  int refused = QorMsgQSendQueueFull;
  for (int i = 0; i < 400 && refused == QorMsgQSendQueueFull; ++i) {
    EXPECT_TRUE(RawRecv(peer, taken.data(), taken.size()));
    std::this_thread::sleep_for(milliseconds(5));
    refused = Put(*q, std::string(256 << 10, 'f'));
  }
  EXPECT_EQ(refused, 0);
  auto start = steady_clock::now();
  delete q;
  EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - start).count(), 1500);
  close(peer);
  close(listener);
}
