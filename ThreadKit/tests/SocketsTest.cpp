// Connectors and connections: codes, blocks and both typed protocols, byte for byte.
#include "TestSupport.h"
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A connected pair on the loop-back address.
struct Pair {
  QorSocketConnector connector{0, 10};
  QorSockets client;
  QorSockets* server = nullptr;
  Pair()
  {
    EXPECT_EQ(connector.Declare(), 0);
    EXPECT_EQ(client.Connect(connector.GetPort(), "127.0.0.1"), 0);
    EXPECT_EQ(connector.Accept(&server), 0);
  }
  ~Pair() { delete server; }
  std::string Read(size_t n)
  {
    std::string s(n, '\0');
    EXPECT_EQ(server->BasicReceive(s.data(), (unsigned)n, 0), 0);
    return s;
  }
};

} // namespace

TEST(Sockets, ConnectorPortBeforeAndAfterDeclare)
{
  QorSocketConnector c(0, 10);
  EXPECT_EQ(c.GetPort(), 0xFFFF);
  EXPECT_EQ(c.GetHandler(), 0xFFFFFFFFu);
  QorSockets* none = reinterpret_cast<QorSockets*>(1);
  EXPECT_EQ(c.Accept(&none), QorSockNotDeclared);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(c.Accept(nullptr), QorSockNoResultPlace);
  ASSERT_EQ(c.Declare(), 0);
  EXPECT_NE(c.GetPort(), 0xFFFF);
  EXPECT_NE(c.GetPort(), 0);
  EXPECT_EQ(c.SetAddress("not an address"), -1);
}

TEST(Sockets, ListenersBindTheLoopBackAddressByDefault)
{
  QorSocketConnector c(0, 10);
  ASSERT_EQ(c.Declare(), 0);
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  ASSERT_EQ(getsockname((int)c.GetHandler(), reinterpret_cast<sockaddr*>(&a), &len), 0);
  auto* in = reinterpret_cast<sockaddr_in*>(&a);
  EXPECT_EQ(ntohl(in->sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST(Sockets, SendPutsTheLengthThenTheBytes)
{
  Pair p;
  EXPECT_EQ(p.client.Send("abc", 3), 0);
  EXPECT_EQ(p.Read(7), std::string("\x00\x00\x00\x03" "abc", 7));
}

TEST(Sockets, ReceiveOfABlockLargerThanTheBufferLeavesIt)
{
  Pair p;
  ASSERT_EQ(p.client.Send("abc", 3), 0);
  char small[2];
  unsigned block = 0;
  EXPECT_EQ(p.server->Receive(small, 2, &block), QorSockBlockTooLarge);
  EXPECT_EQ(block, 3u);
  char big[8] = {};
  EXPECT_EQ(p.server->Receive(big, 8, &block), 0);
  EXPECT_STREQ(big, "abc");
}

TEST(Sockets, PeekLeavesTheBytesPending)
{
  Pair p;
  ASSERT_EQ(p.client.BasicSend("ABCDEF", 6), 0);
  char four[5] = {};
  EXPECT_EQ(p.server->Peek(four, 4, 0, 0), 0);
  EXPECT_STREQ(four, "ABCD");
  char two[3] = {};
  EXPECT_EQ(p.server->Peek(two, 2, 3, 0), 0);
  EXPECT_STREQ(two, "DE");
  EXPECT_EQ(p.server->Peek(two, 2, 256000, 0), QorSockReceiveIncomplete);
  EXPECT_EQ(p.Read(6), "ABCDEF");
}

TEST(Sockets, CloseConnectAndWaitCodes)
{
  Pair p;
  EXPECT_EQ(p.client.Connect(p.connector.GetPort(), "127.0.0.1"), QorSockAlreadyOpen);
  EXPECT_EQ(p.server->Wait(0), QorSockTimedOut);
  EXPECT_EQ(p.client.BasicSend("x", 1), 0);
  EXPECT_EQ(p.server->Wait(1000), 0);
  EXPECT_EQ(p.client.Close(), 0);
  EXPECT_EQ(p.client.Close(), QorSockNotOpen);
  EXPECT_EQ(p.client.GetPort(), 0xFFFF);
  EXPECT_EQ(p.client.BasicSend("x", 1), QorSockNotConnected);
  QorSockets refused;
  EXPECT_EQ(refused.Connect(UnusedPort(), "127.0.0.1"), QorSockConnectRefused);
  EXPECT_EQ(refused.Connect(1, "no-such-host.invalid"), QorSockUnknownHost);
}

TEST(Sockets, BinaryProtocolTypedValues)
{
  Pair p;
  p.client << 42 << 1.5f << 2.25 << "hello";
  EXPECT_EQ(p.Read(8), std::string("\x00\x00\x00\x04\x00\x00\x00\x2A", 8));
  float f = 1.5f;
  EXPECT_EQ(p.Read(8), std::string("\x00\x00\x00\x04", 4) + std::string(reinterpret_cast<char*>(&f), 4));
  double d = 2.25;
  EXPECT_EQ(p.Read(12), std::string("\x00\x00\x00\x08", 4) + std::string(reinterpret_cast<char*>(&d), 8));
  EXPECT_EQ(p.Read(10), std::string("\x00\x00\x00\x06hello\x00", 10));

  p.client << -7 << 0.5f << -3.125 << "text";
  int i = 0;
  float g = 0;
  double e = 0;
  char buffer[16];
  *p.server >> i >> g >> e >> buffer;
  EXPECT_EQ(i, -7);
  EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(e, -3.125);
  EXPECT_STREQ(buffer, "text");
}

// A text too long for its buffer reads as "" with the read state set, and its whole block is passed
// over: the values after it are read in step, never from the text's bytes (a four-byte text would
// otherwise read as the next int).
TEST(Sockets, BinaryTextLongerThanTheBufferIsPassedOver)
{
  struct Case {
    const char* name;
    std::string block; // length prefix and bytes, as the peer sends them
  } cases[] = {{"longer", std::string("\x00\x00\x00\x1B" "a text of twenty-six bytes\0", 31)},
               {"four bytes", std::string("\x00\x00\x00\x04" "abc\0", 8)},
               {"no terminator", std::string("\x00\x00\x00\x03" "abc", 7)},
               {"larger than a read", std::string("\x00\x01\x00\x00", 4) + std::string(65536, 'x')}};
  for (const Case& c : cases) {
    Pair p;
    ASSERT_TRUE(p.client.BasicSend(c.block.data(), (unsigned)c.block.size()) == 0) << c.name;
    p.client << 5 << "next";
    char small[3] = "ol";
    int i = 0;
    char text[16] = {};
    *p.server >> small;
    EXPECT_STREQ(small, "") << c.name;
    EXPECT_EQ(p.server->GetReadState(), QorSockBlockTooLarge) << c.name;
    p.server->ClearReadState();
    *p.server >> i >> text;
    EXPECT_EQ(i, 5) << c.name;
    EXPECT_STREQ(text, "next") << c.name;
    EXPECT_EQ(p.server->GetReadState(), 0) << c.name;
  }
}

TEST(Sockets, TextProtocolBytes)
{
  Pair p;
  p.client.SetProtocol(QorSockText);
  p.server->SetProtocol(QorSockText);
  p.client << 42;
  EXPECT_EQ(p.Read(3), "42\n");
  p.client << "hello";
  EXPECT_EQ(p.Read(8), "5\nhello\n");
  p.client << 1.5;
  EXPECT_EQ(p.Read(12), "1.500000000\n");

  p.client << 17 << 2.5f << "abcde" << -0.25;
  int i = 0;
  float f = 0;
  double d = 0;
  char text[16];
  *p.server >> i >> f >> text >> d;
  EXPECT_EQ(i, 17);
  EXPECT_EQ(f, 2.5f);
  EXPECT_STREQ(text, "abcde");
  EXPECT_EQ(d, -0.25);
}

// A peer announcing a text longer than the buffer (or a negative length, or one that does not fit
// an int, such as 2^32 + 5 which would wrap to 5), or sending more text than it announced, is not
// read out of step: the connection is closed instead and the read state tells why.
TEST(Sockets, TextProtocolOversizeTextClosesTheConnection)
{
  struct Case {
    const char* announce;
    int state;
  } cases[] = {{"100\n", QorSockBlockTooLarge},
               {"8\n", QorSockBlockTooLarge}, // the terminator does not fit
               {"3\n", QorSockBlockTooLarge}, // the text runs on past its length
               {"-5\n", QorSockBlockTooLarge},
               {"99999999999\n", QorSockReceiveIncomplete},
               {"4294967301\n", QorSockReceiveIncomplete},
               {"x\n", QorSockReceiveIncomplete}};
  for (const Case& c : cases) {
    Pair p;
    p.server->SetProtocol(QorSockText);
    ASSERT_EQ(p.client.BasicSend(c.announce, (unsigned)strlen(c.announce)), 0);
    ASSERT_EQ(p.client.BasicSend("0123456789", 10), 0);
    char text[8] = "intact";
    *p.server >> text;
    EXPECT_STREQ(text, "") << c.announce;
    EXPECT_EQ(p.server->GetHandler(), 0xFFFFFFFFu) << c.announce;
    EXPECT_EQ(p.server->GetReadState(), c.state) << c.announce;
  }
}

// The operators keep their results (a closed peer reads as 0 in the text protocol; a binary text
// too long for its buffer reads as "" and is passed over) while the read state reports each failure.
TEST(Sockets, ReadStateReportsWhatTheOperatorsCouldNotRead)
{
  {
    Pair p;
    p.client << "a text of twenty-six bytes" << "short" << 5;
    char small[8];
    *p.server >> small;
    EXPECT_STREQ(small, "");
    EXPECT_EQ(p.server->GetReadState(), QorSockBlockTooLarge);
    char big[64];
    int i = 0;
    *p.server >> big >> i;
    EXPECT_STREQ(big, "short");
    EXPECT_EQ(i, 5);
    EXPECT_EQ(p.server->GetReadState(), QorSockBlockTooLarge); // the first failure is kept
    p.server->ClearReadState();
    EXPECT_EQ(p.server->GetReadState(), 0);
    p.client << 2.5; // a double where an int is read: the value is kept and the block left
    i = 7;
    *p.server >> i;
    EXPECT_EQ(i, 7);
    EXPECT_EQ(p.server->GetReadState(), QorSockReceiveIncomplete);
    p.server->ClearReadState();
    double d = 1;
    *p.server >> d;
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(p.server->GetReadState(), 0);
    p.client.Close();
    *p.server >> d;
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(p.server->GetReadState(), QorSockReceiveFailed);
  }
  {
    Pair p;
    p.server->SetProtocol(QorSockText);
    p.client.SetProtocol(QorSockText);
    p.client << 12;
    int i = 0;
    *p.server >> i;
    EXPECT_EQ(i, 12);
    EXPECT_EQ(p.server->GetReadState(), 0);
    ASSERT_EQ(p.client.BasicSend("4294967301\n", 11), 0);
    *p.server >> i;
    EXPECT_EQ(p.server->GetReadState(), QorSockReceiveIncomplete);
    p.server->ClearReadState();
    p.client.Close();
    i = 9;
    *p.server >> i;
    EXPECT_EQ(i, 0);
    EXPECT_EQ(p.server->GetReadState(), QorSockReceiveFailed);
  }
}

TEST(Sockets, StringifiedTokensKeepAtMost63Characters)
{
  Pair p;
  p.server->SetProtocol(QorSockText);
  std::string digits(70, '1');
  digits += "\n";
  ASSERT_EQ(p.client.BasicSend(digits.data(), (unsigned)digits.size()), 0);
  double d = 0;
  *p.server >> d; // reads 64 bytes, keeps 63
  EXPECT_GT(d, 1e62);
  EXPECT_EQ(p.server->GetReadState(), QorSockReceiveIncomplete);
  EXPECT_EQ(p.Read(7), "111111\n");
}
