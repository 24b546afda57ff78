// Queues across connections: wire bytes, message classes rebuilt on the other side, the close
// message, and peers that send what they should not.
#include "TestSupport.h"
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "Kernbase/QorDictionary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Tests queues over loop-back connections by replacing one end with raw sockets. A plain listener
// reads what a sending queue writes, and hand-built bytes are fed to a receiving queue, while some
// tests join two real queues. Received messages collect in RecordingQueue until Take empties it,
// so ReceiveAtLeast counts from the last Take and each check must take its records before the next
// begins. The end of an accepted connection appears in the same stream as a close message, which
// lets the tests check its order and number.
std::string TestPayload()
{
  std::string s;
  // The cast wraps modulo 256, so the payload contains zero bytes (at i = 0 and 256) and would be
  // cut short by code treating it as a C string.
  for (int i = 0; i < 300; ++i) s += (char)(i * 7);
  return s;
}

// Sends a good message on a fresh connection and expects it, then the close of that connection:
// the receiver is still serving.
void ExpectStillServing(RecordingQueue& receiver)
{
  int s = RawConnect(receiver.GetPort());
  ASSERT_GE(s, 0);
  ASSERT_TRUE(RawSend(s, WireMessage("QorThrMessage", "Kernthread", "")));
  ASSERT_TRUE(receiver.ReceiveAtLeast(1));
  close(s);
  // Two in total: the message already counted above, plus the close message. The receiver must
  // hold no earlier records when this helper is called.
  ASSERT_TRUE(receiver.ReceiveAtLeast(2));
  auto handled = receiver.Take();
  ASSERT_EQ(handled.size(), 2u);
  EXPECT_EQ(handled[0].className, "QorThrMessage");
  EXPECT_EQ(handled[1].className, "QorThrConnexionCloseMsg");
}

} // namespace

TEST(RemoteQueues, WireBytesOfABaseMessage)
{
  QorSocketConnector listener(0, 10);
  ASSERT_EQ(listener.Declare(), 0);
  QorThrMessageQueue sender;
  ASSERT_EQ(sender.Connect("127.0.0.1", listener.GetPort()), 0);
  // Accept creates the connection object and the test owns it, hence the delete at the end.
  QorSockets* peer = nullptr;
  ASSERT_EQ(listener.Accept(&peer), 0);
  QorThrMessage* m = new QorThrMessage;
  EXPECT_EQ(sender.PutMsg(m), 0);
  m->Release();
  // 16 header bytes, 13 for the class name and 10 for the load name.
  char bytes[39];
  ASSERT_TRUE(RawRecv((int)peer->GetHandler(), bytes, sizeof bytes));
  // Bytes 4-5 hold the load name length (10) and bytes 6-7 the class name length (13), both high
  // byte first. The names follow in the opposite order, class name first. Bytes 8-11 are the data
  // length, 0 here.
  const unsigned char header[16] = {0, 0, 0, 0, 0x00, 0x0A, 0x00, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(bytes, header, 16), 0);
  EXPECT_EQ(std::string(bytes + 16, 23), "QorThrMessageKernthread");
  delete peer;
}

TEST(RemoteQueues, DataLengthIsLittleEndianAndTheWholeMessageFollows)
{
  QorSocketConnector listener(0, 10);
  ASSERT_EQ(listener.Declare(), 0);
  QorThrMessageQueue sender;
  ASSERT_EQ(sender.Connect("127.0.0.1", listener.GetPort()), 0);
  QorSockets* peer = nullptr;
  ASSERT_EQ(listener.Accept(&peer), 0);
  std::string payload = TestPayload();
  QorThrMessage* m = NewTestMessage(payload);
  ASSERT_NE(m, nullptr);
  sender.PutMsg(m);
  m->Release();
  std::string expected = WireMessage("QorThrTestMsg", "ThrTestMessages", payload);
  std::string got(expected.size(), '\0');
  ASSERT_TRUE(RawRecv((int)peer->GetHandler(), got.data(), got.size()));
  // 300 is 0x012C, so byte 8 is 0x2C and byte 9 is 0x01: low byte first, unlike the name lengths.
  // A payload above 255 bytes is needed to show the order.
  EXPECT_EQ((unsigned char)got[8], 300 & 0xFF);
  EXPECT_EQ((unsigned char)got[9], 300 >> 8);
  EXPECT_EQ(got, expected);
  delete peer;
}

TEST(RemoteQueues, TestLibraryMessageArrivesIntactAcrossTwoQueues)
{
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  QorThrMessageQueue sender;
  ASSERT_EQ(sender.Connect("127.0.0.1", receiver.GetPort()), 0);
  std::string payload = TestPayload();
  for (int i = 0; i < 3; ++i) {
    // The last digit differs per message, so swapped or repeated messages would be noticed.
    QorThrMessage* m = NewTestMessage(payload + (char)('0' + i));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(sender.PutMsg(m), 0);
    m->Release();
  }
  ASSERT_TRUE(receiver.ReceiveAtLeast(3));
  auto handled = receiver.Take();
  ASSERT_EQ(handled.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(handled[i].className, "QorThrTestMsg");
    EXPECT_EQ(handled[i].data, payload + (char)('0' + i));
  }
}

// The receiver has never loaded the test library: the dictionary names the class in it.
TEST(RemoteQueues, AClassOfTheInstalledDictionaryLoadsItsLibrary)
{
  // An earlier test in the same process may have loaded the library already; only when it was
  // absent does its presence afterwards show that this message loaded it.
  bool loadedBefore = QorIsLibraryLoaded("ThrTestMessages");
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  int s = RawConnect(receiver.GetPort());
  ASSERT_GE(s, 0);
  ASSERT_TRUE(RawSend(s, WireMessage("QorThrTestMsg", "ThrTestMessages", "payload")));
  ASSERT_TRUE(receiver.ReceiveAtLeast(1));
  auto handled = receiver.Take();
  EXPECT_EQ(handled[0].className, "QorThrTestMsg");
  EXPECT_EQ(handled[0].data, "payload");
  if (!loadedBefore) {
    EXPECT_TRUE(QorIsLibraryLoaded("ThrTestMessages"));
  }
  close(s);
}

TEST(RemoteQueues, DestroyingTheSenderDeliversItsMessagesThenOneCloseMessage)
{
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  {
    // Destroyed at the end of the block right after the last put, so messages still waiting to be
    // sent must go out before the connection closes.
    QorThrMessageQueue sender;
    ASSERT_EQ(sender.Connect("127.0.0.1", receiver.GetPort()), 0);
    for (int i = 0; i < 100; ++i) {
      QorThrMessage* m = new QorThrMessage;
      sender.PutMsg(m);
      m->Release();
    }
  }
  ASSERT_TRUE(receiver.ReceiveAtLeast(101));
  auto handled = receiver.Take();
  ASSERT_EQ(handled.size(), 101u);
  EXPECT_EQ(handled[99].className, "QorThrMessage");
  // Index 100 follows the 100 messages at 0 to 99, so the close message comes last and overtakes
  // nothing.
  EXPECT_EQ(handled[100].className, "QorThrConnexionCloseMsg");
  EXPECT_EQ(handled[100].closedQueue, &receiver);
}

TEST(RemoteQueues, ASenderWhosePeerWentAwayReportsIt)
{
  // On the heap so that it can be destroyed while the sender is still alive.
  auto* receiver = new RecordingQueue;
  ASSERT_EQ(receiver->AcceptExternConnections(0), 0);
  QorThrMessageQueue sender;
  ASSERT_EQ(sender.Connect("127.0.0.1", receiver->GetPort()), 0);
  delete receiver; // closes the connections it accepted
  int rc = 0;
  // A put may still succeed before the sender notices the close, so it is repeated with 1 ms
  // pauses, up to 2000 times, until one fails.
  for (int i = 0; i < 2000 && rc == 0; ++i) {
    QorThrMessage* m = new QorThrMessage;
    rc = sender.PutMsg(m);
    m->Release();
    if (rc == 0) usleep(1000);
  }
  EXPECT_EQ(rc, -1);
}

// Hostile peers: each case closes its connection (the peer sees the close and the queue receives the
// close message); a new connection is served afterwards.
TEST(RemoteQueues, HostilePeersAreDisconnectedAndTheReceiverGoesOn)
{
  std::string classLength2000 = WireMessage("QorThrMessage", "Kernthread", "");
  // Bytes 6-7 become 0x07D0, a class name length of 2000, while the name that follows keeps its 13
  // bytes.
  classLength2000[6] = (char)(2000 >> 8);
  classLength2000[7] = (char)(2000 & 0xFF);
  std::string loadLength300 = WireMessage("QorThrMessage", "Kernthread", "");
  // 0x012C announces a load name of 300 bytes.
  loadLength300[4] = 0x01;
  loadLength300[5] = 0x2C;
  std::string hugeData = WireMessage("QorThrMessage", "Kernthread", "");
  // Four 0xFF bytes give 4294967295, one less than 4 GiB, with no data behind them.
  hugeData[8] = hugeData[9] = hugeData[10] = hugeData[11] = (char)0xFF;
  std::string emptyClass = WireMessage("", "Kernthread", "");
  // The class name holding a zero byte is built with an explicit length of 15, because a string
  // made from the bare literal would end at the zero.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"class name length above its buffer", classLength2000},
      {"load name length above its buffer", loadLength300},
      {"data length 4 GiB", hugeData},
      {"empty class name", emptyClass},
      {"unknown class", WireMessage("NoSuchClass", "Kernthread", "")},
      {"class of another library", WireMessage("QorThrMessage", "ThrTestMessages", "")},
      {"load name with a path", WireMessage("QorThrTestMsg", "../lib/ThrTestMessages", "")},
      {"load name with a separator", WireMessage("QorThrTestMsg", "lib/ThrTestMessages", "")},
      {"absolute load name", WireMessage("QorThrTestMsg", "/tmp/ThrTestMessages", "")},
      {"class name with a zero byte", WireMessage(std::string("QorThrMessage\0x", 15), "Kernthread", "")},
      {"connection-closed message from a peer", WireMessage("QorThrConnexionCloseMsg", "Kernthread", "")},
  };
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  for (const Case& c : cases) {
    int s = RawConnect(receiver.GetPort());
    ASSERT_GE(s, 0) << c.what;
    ASSERT_TRUE(RawSend(s, c.bytes)) << c.what;
    // Checked before this side closes its socket, so the close seen here can only come from the
    // receiver.
    EXPECT_TRUE(RawSeesClose(s)) << c.what;
    ASSERT_TRUE(receiver.ReceiveAtLeast(1)) << c.what;
    auto handled = receiver.Take();
    // Exactly one record means that the bad message itself never reached a handler. For the forged
    // close message it also shows that only the real close was reported.
    ASSERT_EQ(handled.size(), 1u) << c.what;
    EXPECT_EQ(handled[0].className, "QorThrConnexionCloseMsg") << c.what;
    close(s);
  }
  ExpectStillServing(receiver);
}

TEST(RemoteQueues, AConnectionCutInsideAMessageOnlyClosesIt)
{
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  std::string whole = WireMessage("QorThrMessage", "Kernthread", "");
  // The cuts fall inside the 16-byte header, exactly after it, and one byte before the end of the
  // message.
  for (size_t cut : {size_t(5), size_t(16), whole.size() - 1}) {
    // A slow peer holds nobody up: another connection is served while this one waits for its rest.
    int slow = RawConnect(receiver.GetPort());
    ASSERT_GE(slow, 0);
    ASSERT_TRUE(RawSend(slow, whole.substr(0, cut)));
    // Runs while the slow connection is still open and takes its own two records, so the single
    // record expected below belongs to the slow connection.
    ExpectStillServing(receiver);
    close(slow);
    ASSERT_TRUE(receiver.ReceiveAtLeast(1)) << cut;
    auto handled = receiver.Take();
    ASSERT_EQ(handled.size(), 1u) << cut;
    EXPECT_EQ(handled[0].className, "QorThrConnexionCloseMsg") << cut;
  }
}

TEST(RemoteQueues, MessagesSplitAcrossManyWritesAreRebuilt)
{
  RecordingQueue receiver;
  ASSERT_EQ(receiver.AcceptExternConnections(0), 0);
  int s = RawConnect(receiver.GetPort());
  std::string stream;
  // Data lengths run from 0 to 49 * 37 = 1813 bytes, each filled with the message's own number, so
  // bytes that slip into a neighbour are detected.
  for (int i = 0; i < 50; ++i) stream += WireMessage("QorThrTestMsg", "ThrTestMessages", std::string(i * 37, (char)i));
  // Pieces of 13 bytes are shorter than the 16-byte header, so every header is split over at least
  // two writes; substr shortens the last piece to what is left.
  for (size_t at = 0; at < stream.size(); at += 13) {
    ASSERT_TRUE(RawSend(s, stream.substr(at, 13)));
    // Pauses once per 100 pieces, giving the receiver a chance to read while a message is still
    // incomplete.
    if (at % 1300 == 0) usleep(500);
  }
  ASSERT_TRUE(receiver.ReceiveAtLeast(50));
  auto handled = receiver.Take();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(handled[i].data, std::string(i * 37, (char)i));
  close(s);
}
