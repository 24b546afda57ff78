// The kit's trace: switches, destinations and the exact lines, read from a probe process.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// Collects the probe's own report of its identifiers and addresses, keyed by name in order of
// appearance. "expect tid=1a" has its key from offset 7 up to the equals sign, and its value is
// read as hexadecimal, so it stores 26 under "tid". Other lines are skipped, which lets the report
// share a stream with other text.
std::map<std::string, std::vector<unsigned long>> Expected(const std::string& text)
{
  std::map<std::string, std::vector<unsigned long>> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("expect ", 0) != 0) continue;
    auto eq = line.find('=');
    values[line.substr(7, eq - 7)].push_back(strtoul(line.c_str() + eq + 1, nullptr, 16));
  }
  return values;
}

std::vector<std::string> Lines(const std::string& text, const std::string& containing)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find(containing) != std::string::npos) out.push_back(line);
  return out;
}

// Adds the 0x that trace lines carry and the probe's "expect" lines do not.
std::string Hex(unsigned long v)
{
  char b[32];
  snprintf(b, sizeof b, "0x%lx", v);
  return b;
}

// The start of a trace line as a regular expression: a decimal thread identifier, then a
// hexadecimal address. It has no anchor, so a pattern built on it can also match in the middle of
// a line.
const char* kPrefix = R"(\| tid=\d+ \| emt=0x[0-9a-f]+ \| )";

} // namespace

TEST(Trace, EmitTraceWritesOneExactLineOnStandardOutput)
{
  // The trace goes to standard output and the probe's expected values to standard error, so each
  // can be read without the other.
  ProbeResult r = RunProbe({"emit"}, {{"QorThrDebug", "STDOUT"}});
  ASSERT_EQ(r.status, 0) << r.err;
  auto e = Expected(r.err);
  ASSERT_EQ(e["tid"].size(), 1u);
  // The probe reports tid in hexadecimal while the trace prints it in decimal, hence to_string
  // here and Hex for the two addresses.
  std::string expected = "| tid=" + std::to_string(e["tid"][0]) + " | emt=" + Hex(e["emt"][0]) +
                         " | evt=msg | thr=" + Hex(e["thr"][0]) + " | msg=x";
  auto lines = Lines(r.out, "evt=msg");
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0], expected);
  EXPECT_EQ(e["emt"][0], e["thr"][0]); // the emitting thread's own object
  EXPECT_EQ(r.err.find("evt="), std::string::npos);
}

TEST(Trace, NothingIsWrittenWithoutAVariable)
{
  // The dictionary path leads nowhere, so the probe's search for the main-loop library fails. Even
  // that failure must leave both streams empty when no trace variable is set.
  ProbeResult r = RunProbe({"unconditional"}, {{"QOR_DICTIONARY_PATH", "/nonexistent-thr-dictionary"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(Trace, SocketSwitchAloneWritesOnlyUnconditionalLines)
{
  // Same scenario as the silent case above, with just the socket variable added. The loader's
  // failure lines must now appear, while the thread that the probe runs must still leave no evt=
  // line.
  ProbeResult r = RunProbe({"unconditional"}, {{"QorSocketDebug", "STDOUT"},
                                               {"QOR_DICTIONARY_PATH", "/nonexistent-thr-dictionary"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("evt="), std::string::npos) << r.out;
  // The two messages must follow one another directly, each with its own prefix. The error number
  // is left open, and the spaces around the second message are part of the format.
  std::regex loader(std::string(kPrefix) +
                    R"(Can't open library libQorSysMainThreadMQ\.so\n--> error = \d+\n)" + kPrefix +
                    R"( Problem finding symbol InstallQorMainThreadMessageQueue  \n)");
  EXPECT_TRUE(std::regex_search(r.out, loader)) << r.out;
}

// Refused connections and refused messages are told on the kit's trace only, never on the standard
// error stream of the process.
TEST(Trace, RefusalsGoToTheTraceOnly)
{
  // The same port serves both runs, and its decimal text is used again in the expected refusal
  // line.
  std::string port = std::to_string(UnusedPort());
  ProbeResult quiet = RunProbe({"refused", port}, {});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  // Only the variable differs from the quiet run, so both refusals must now show in the trace. The
  // probe's second peer sends class name X and load name Y, which the last check finds as
  // /Y/QorThrMsgCreateX/.
  ProbeResult traced = RunProbe({"refused", port}, {{"QorSocketDebug", "STDOUT"}});
  EXPECT_EQ(traced.status, 0) << traced.err;
  EXPECT_EQ(traced.err, "");
  std::regex refusal(std::string(kPrefix) + R"(Error \d+ trying to connect 127\.0\.0\.1 - )" + port + "\n");
  EXPECT_TRUE(std::regex_search(traced.out, refusal)) << traced.out;
  EXPECT_NE(traced.out.find("Invalid QorThrMessage : /Y/QorThrMsgCreateX/"), std::string::npos) << traced.out;
}

TEST(Trace, AConnectionLimitReachedIsTold)
{
  ProbeResult r = RunProbe({"limit"}, {{"QorSocketDebug", "STDOUT"}});
  ASSERT_EQ(r.status, 0) << r.err;
  auto e = Expected(r.err);
  ASSERT_EQ(e["port"].size(), 1u);
  // The limit of 1 is the one the probe sets on its queue. The port comes back from its report in
  // hexadecimal and is turned into decimal for the pattern; the number of the closed connection is
  // left open.
  std::regex told(std::string(kPrefix) + "evt=ERROR \\| msg=connection limit 1 reached on port " +
                  std::to_string(e["port"][0]) + ", connection \\d+ idle longest closed \n");
  EXPECT_TRUE(std::regex_search(r.out, told)) << r.out;
}

TEST(Trace, ReadLockWritesWaitLockAndStartInOrder)
{
  ProbeResult r = RunProbe({"readlock"}, {{"QorThrDebug", "STDOUT"}});
  ASSERT_EQ(r.status, 0);
  auto e = Expected(r.err);
  std::string lock = Hex(e["lock"][0]);
  // Each search starts where the previous line was found, so finding all four proves their order.
  // A miss gives npos, and a search from npos misses as well, so one absent line also fails the
  // checks after it. The lockS address is not compared with the lock's.
  auto w = r.out.find("evt=readW | m=" + lock + " \n");
  auto l = r.out.find("evt=lockS | m=0x", w);
  auto s = r.out.find("evt=readS | m=" + lock + " \n", l);
  auto u = r.out.find("evt=readU | m=" + lock + " \n", s);
  EXPECT_NE(w, std::string::npos) << r.out;
  EXPECT_NE(l, std::string::npos) << r.out;
  EXPECT_NE(s, std::string::npos) << r.out;
  EXPECT_NE(u, std::string::npos) << r.out;
}

TEST(Trace, EveryLineHasItsExactFormat)
{
  // The trace takes standard error here, so the probe's reports are moved to standard output;
  // otherwise an "expect" line would fail the prefix check at the end.
  ProbeResult r = RunProbe({"formats", "expect-on-stdout"}, {{"QorThrDebug", "STDERR"}});
  ASSERT_EQ(r.status, 0) << r.err;
  const char* formats[] = {
      R"(evt=tcreat \| thr=0x[0-9a-f]+ \| nam=MainThread\n)",
      R"(evt=tcreat \| thr=0x[0-9a-f]+ \| nam=Worker\n)",
      R"(evt=tcreat \| thr=0x[0-9a-f]+ \| nam='anonymous'\n)",
      R"(evt=trun \n)",
      R"(evt=tend \| thr=0x[0-9a-f]+\n)",
      R"(evt=tjoin \| thr=0x[0-9a-f]+\n)",
      R"(evt=ejoin \| thr=0x[0-9a-f]+\n)",
      R"(evt=tdel \| thr=0x[0-9a-f]+\n)",
      R"(evt=msg \| thr=0x[0-9a-f]+ \| msg=hello\n)",
      R"(evt=crewp\| wp=0x[0-9a-f]+ \| dat=0x[0-9a-f]+ \n)",
      R"(evt=delwp \| wp=0x[0-9a-f]+ \| dat=0x[0-9a-f]+ \n)",
      R"(evt=bcast \| wp=0x[0-9a-f]+ \n)",
      R"(evt=lockS \| m=0x[0-9a-f]+ \n)",
      R"(evt=writW \| m=0x[0-9a-f]+ \n)",
      R"(evt=writS \| m=0x[0-9a-f]+ \n)",
      R"(evt=pmsg \| mq=0x[0-9a-f]+ \| tid=)", // runs into the next line
      R"(evt=rfml \| mq=0x[0-9a-f]+ \n)",
  };
  for (const char* f : formats)
    EXPECT_TRUE(std::regex_search(r.err, std::regex(std::string(kPrefix) + f))) << f << "\n" << r.err;
  // Every line begins with the prefix.
  std::istringstream in(r.err);
  // The put-message line has no newline of its own, so getline returns it joined to the next one.
  // The joined line still starts with a prefix, so the check holds for it too.
  std::string line;
  while (std::getline(in, line))
    EXPECT_TRUE(std::regex_search(line, std::regex(std::string("^") + kPrefix))) << line;
}

TEST(Trace, PortWithoutListenerFallsBackToStandardError)
{
  std::string port = std::to_string(UnusedPort());
  // The fallback writes the trace to standard error, so the probe's reports go to standard output.
  // The message must appear there exactly once, along with the notice of the failed connect.
  ProbeResult r = RunProbe({"emit", "expect-on-stdout"}, {{"QorThrDebug", "PORT:" + port}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("thread_cnx connect"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err, "evt=msg").size(), 1u) << r.err;
}

TEST(Trace, LinesSentToAListenerEndWithAZeroByte)
{
  unsigned short port = 0;
  int listener = RawListen(&port);
  ASSERT_GE(listener, 0);
  std::string received;
  // Reads until the probe's end closes the connection, then leaves. The 5 s limit on the accept
  // lets the join below return even if the probe never connects.
  std::thread reader([&] {
    int s = RawAccept(listener, 5000);
    if (s < 0) return;
    char b[4096];
    for (;;) {
      ssize_t n = recv(s, b, sizeof b, 0);
      if (n <= 0) break;
      received.append(b, (size_t)n);
    }
    close(s);
  });
  ProbeResult r = RunProbe({"emit"}, {{"QorThrDebug", "PORT:" + std::to_string(port)},
                                      {"QorThrDebug_Host", "127.0.0.1"}});
  // Joined before received is read, as nothing else guards the string. It also comes before the
  // assertions: a failing ASSERT returns from the test, and destroying a thread not yet joined
  // would terminate the process.
  reader.join();
  close(listener);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  auto at = received.find("evt=msg | thr=");
  ASSERT_NE(at, std::string::npos) << received;
  auto end = received.find('\n', at);
  ASSERT_NE(end, std::string::npos);
  ASSERT_LT(end + 1, received.size());
  // The zero byte comes after the newline and does not replace it. The equal totals below extend
  // this from the one message to the whole stream.
  EXPECT_EQ(received[end + 1], '\0');
  size_t zeros = 0, lines = 0;
  for (char c : received) zeros += (c == '\0'), lines += (c == '\n');
  EXPECT_EQ(zeros, lines);
}
