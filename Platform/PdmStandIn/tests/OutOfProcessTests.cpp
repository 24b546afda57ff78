// The stand-in as a local server: started on demand, called through proxies, a foreign object recorded, a
// malformed client cut off while others are served, a dead server failing every call at once, quit and reap.
#include "PdmStandIn/QorPdmStandIn.h"

#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchDriver.h"
#include "Automation/QorDispatchObject.h"
#include "Kernbase/QorFiles.h"
#include "QorTestSupport.h"
#include "WinCompat/QorWinRegistry.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

std::string ApplicationRegistration()
{
  char text[39];
  QorGuidToString(CLSID_QorPdmStandInApplication, text);
  return std::string("[HKEY_CLASSES_ROOT\\Vaultrix.Application\\CLSID]\n@=\"") + text +
         "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" + text + "\\LocalServer32]\n@=\"" + QOR_PDM_STANDIN_PROGRAM + "\"\n";
}

class OutOfProcess : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorRegistryParseText(ApplicationRegistration());
    runtime = std::make_unique<ScopedEnv>("QOR_AUTOMATION_DIR", dir.File("run").c_str());
    log = std::make_unique<ScopedEnv>("QOR_PDM_STANDIN_LOG", dir.File("calls.log").c_str());
  }
  void TearDown() override
  {
    QorRegistryUseFile();
    EXPECT_EQ(QorAutomationReapServers(5000), 0) << "every started server ended and was reaped";
  }
  std::vector<std::string> ServerLog() { return QorPdmStandInCalls(dir.File("calls.log")); }
  IDispatch* Get(QorDispatchDriver& d, DISPID id)
  {
    IDispatch* p = nullptr;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
    return p;
  }
  void Quit(QorDispatchDriver& application) { application.InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, nullptr); }
  TempDir dir;
  std::unique_ptr<ScopedEnv> runtime, log;
};

// A local object handed to the server: recorded, never invoked.
class Local : public QorDispatchObject {
protected:
  void OnInvoke(DISPID id, WORD kind, const QorDispatchArgs&, VARIANT*) override { NoMember(id, kind); }
};

TEST_F(OutOfProcess, AStartedServerAnswersThroughProxiesAndEndsWhenAskedAndLeft)
{
  {
    QorDispatchDriver application;
    application.CreateDispatch("Vaultrix.Application");
    struct stat st;
    ASSERT_EQ(::stat(dir.File("run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the runtime folder is private";

    // A second client of the same class attaches to the running object.
    CLSID clsid;
    ASSERT_EQ(QorCLSIDFromProgID("Vaultrix.Application", &clsid), S_OK);
    IUnknown* running = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
    running->Release();

    QorDispatchDriver engine(Get(application, 1));
    IDispatch* p = nullptr;
    engine.InvokeHelper(5, DISPATCH_METHOD, VT_DISPATCH, &p, "Orvex", "VAURIX32.INI");
    QorDispatchDriver session(p);
    p = nullptr;
    application.InvokeHelper(11, DISPATCH_METHOD, VT_DISPATCH, &p, session.Get());
    QorDispatchDriver cad(p);
    int16_t rc = 1;
    cad.InvokeHelper(1, DISPATCH_METHOD, VT_I2, &rc, "Orvex");
    EXPECT_EQ(rc, 0);
    p = nullptr;
    application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    QorDispatchDriver list(p);
    const QorUnicodeString path("/vault/Prüfteil €.QorPart");
    list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(0), path);
    QorUnicodeString back;
    list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &back, "FILE_NAME", int32_t(0));
    EXPECT_EQ(back.ToUtf8(), path.ToUtf8());
    try {
      cad.InvokeHelper(99, DISPATCH_METHOD, VT_EMPTY, nullptr);
      ADD_FAILURE() << "an unknown member answered";
    } catch (const QorOleDispatchException& e) {
      EXPECT_EQ(e.GetCode(), DISP_E_MEMBERNOTFOUND);
      EXPECT_NE(e.GetDescription().find("no member 99"), std::string::npos) << e.GetDescription();
    }
    auto* local = new Local;
    application.InvokeHelper(2, DISPATCH_METHOD, VT_EMPTY, nullptr, static_cast<IDispatch*>(local));
    local->Release();
    Quit(application);
  }
  std::vector<std::string> lines = ServerLog();
  std::vector<std::string> expected = {
    "Application# g1 () -> Engine#",
    "Engine# m5 (\"Orvex\", \"VAURIX32.INI\") -> Session#",
    "Application# m11 (Session#) -> CAD#",
    "CAD# m1 (\"Orvex\") -> i2:0",
    "Application# m4 () -> RecordList#",
    "RecordList# p59 (\"FILE_NAME\", i4:0, \"/vault/Prüfteil €.QorPart\") -> none",
    "RecordList# g59 (\"FILE_NAME\", i4:0) -> \"/vault/Prüfteil €.QorPart\"",
    "CAD# m99 () -> error 0x80020003",
    "Application# m2 (foreign) -> none",
    "Application# m10 () -> none",
  };
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" g1000 ") != std::string::npos; }), lines.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(QorAutomationReapServers(5000), 0);
  struct stat st;
  EXPECT_NE(::stat((dir.File("run") + "/").c_str(), &st), -1);
  char text[39];
  QorGuidToString(CLSID_QorPdmStandInApplication, text);
  EXPECT_NE(::stat((dir.File("run") + "/" + text + ".sock").c_str(), &st), 0) << "the socket went with the server";
}

TEST_F(OutOfProcess, AMalformedClientIsCutOffAndOthersAreStillServed)
{
  QorDispatchDriver application;
  application.CreateDispatch("Vaultrix.Application");
  char text[39];
  QorGuidToString(CLSID_QorPdmStandInApplication, text);
  std::string path = dir.File("run") + "/" + text + ".sock";
  const std::string bad[] = {
    std::string("\xff\xff\xff\x7f", 4) + "junk",                 // oversize length
    std::string("\x04\x00\x00\x00", 4) + "abcd",                 // shorter than a header
    std::string("\x0c\x00\x00\x00\x09\x00\x00\x00\x01\x00\x00\x00", 12) + "xxxx", // unknown kind
  };
  for (const std::string& bytes : bad) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    char c;
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "the server closed that connection";
    ::close(fd);
  }
  QorDispatchDriver engine(Get(application, 1));
  EXPECT_FALSE(engine.IsEmpty()) << "the first client is still served";
  Quit(application);
}

TEST_F(OutOfProcess, AClientKilledMidSessionLeavesNoneOfItsObjectsBehind)
{
  QorDispatchDriver application;
  application.CreateDispatch("Vaultrix.Application");
  QorDispatchDriver engine(Get(application, 1));
  int32_t baseline = -1;
  application.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &baseline);
  ASSERT_GT(baseline, 0);
  pid_t child = ::fork();
  if (child == 0) {
    // A second process takes objects of its own and is killed holding them.
    CLSID clsid;
    QorCLSIDFromProgID("Vaultrix.Application", &clsid);
    IUnknown* running = nullptr;
    if (FAILED(GetActiveObject(clsid, nullptr, &running))) ::_exit(3);
    QorDispatchDriver app(running);
    QorDispatchDriver eng(Get(app, 1));
    IDispatch* p = nullptr;
    eng.InvokeHelper(5, DISPATCH_METHOD, VT_DISPATCH, &p, "Orvex", "VAURIX32.INI");
    QorDispatchDriver session(p);
    p = nullptr;
    app.InvokeHelper(11, DISPATCH_METHOD, VT_DISPATCH, &p, session.Get());
    QorDispatchDriver cad(p);
    p = nullptr;
    app.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    QorDispatchDriver list(p);
    int32_t live = 0;
    app.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live);
    ::raise(live > 0 ? SIGKILL : SIGTERM);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached the server";
  int32_t live = -1;
  for (int i = 0; i < 1000; ++i) {
    application.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live);
    if (live == baseline) break;
    ::usleep(10000);
  }
  EXPECT_EQ(live, baseline) << "the server released what the killed client held";
  Quit(application);
}

TEST_F(OutOfProcess, AServerStartedForAClientThatDiesEndsWithItsLastClient)
{
  // The server outlives the client that started it only while other clients hold it: orphans come back to us.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  pid_t child = ::fork();
  if (child == 0) {
    QorDispatchDriver application;
    application.CreateDispatch("Vaultrix.Application");
    QorDispatchDriver engine(Get(application, 1));
    ::raise(engine.IsEmpty() ? SIGTERM : SIGKILL);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached the server";
  std::string text;
  QorReadWholeFile(dir.File("calls.log"), text);
  pid_t server = std::atoi(text.c_str());
  ASSERT_GT(server, 0);
  pid_t ended = 0;
  for (int i = 0; i < 1000 && ended == 0; ++i) {
    ended = ::waitpid(server, &status, WNOHANG);
    if (ended == 0) ::usleep(10000);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  if (ended == 0) ::kill(server, SIGKILL), ::waitpid(server, &status, 0);
  EXPECT_EQ(ended, server) << "the server ended once its only client was gone";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Servers of the class come and go while a client looks for the running one without pause: each new server
// is found (a client never takes the socket of one coming up), a second one started beside a live server ends at
// once, and the socket of a killed one is replaced by the next.
TEST_F(OutOfProcess, ServersComingAndGoingWhileAClientLooksAreAlwaysFound)
{
  CLSID clsid;
  ASSERT_EQ(QorCLSIDFromProgID("Vaultrix.Application", &clsid), S_OK);
  auto start = [] {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(QOR_PDM_STANDIN_PROGRAM, QOR_PDM_STANDIN_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  };
  // The exit status of the process, killed when it does not end within 10 s.
  auto ended = [](pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  };
  for (int round = 0; round < 30; ++round) {
    pid_t server = start();
    QorDispatchDriver application;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (application.IsEmpty() && std::chrono::steady_clock::now() < deadline) {
      IUnknown* running = nullptr;
      if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running))) application.AttachDispatch(running);
    }
    if (application.IsEmpty()) {
      ADD_FAILURE() << "round " << round << ": the server that came up was not found";
      ended(server);
      continue;
    }
    if (round == 0) {
      EXPECT_EQ(ended(start()), 1) << "a second server ends at once";
      EXPECT_FALSE(QorDispatchDriver(Get(application, 1)).IsEmpty()) << "the first is still served";
    }
    if (round == 10) {
      // Killed: its socket file stays behind, refusing, until the next server replaces it.
      ::kill(server, SIGKILL);
      ::waitpid(server, nullptr, 0);
      IUnknown* running = nullptr;
      EXPECT_EQ(GetActiveObject(clsid, nullptr, &running), MK_E_UNAVAILABLE);
      continue;
    }
    Quit(application);
    application.ReleaseDispatch();
    EXPECT_EQ(ended(server), 0) << "round " << round;
  }
}

// Servers started for their client, one after the other as fast as the client connects and leaves: a server
// coming up while the one before still ends is always reached.
TEST_F(OutOfProcess, ServersStartedOneAfterTheOtherForAClientAreAllReached)
{
  for (int round = 0; round < 30; ++round) {
    QorDispatchDriver application;
    try {
      application.CreateDispatch("Vaultrix.Application");
    } catch (const QorOleException& e) {
      ADD_FAILURE() << "round " << round << ": " << e.what();
      continue;
    }
    EXPECT_FALSE(QorDispatchDriver(Get(application, 1)).IsEmpty()) << "round " << round;
  }
}

TEST_F(OutOfProcess, ADeadServerFailsEveryCallAtOnce)
{
  QorDispatchDriver application;
  application.CreateDispatch("Vaultrix.Application");
  QorDispatchDriver engine(Get(application, 1));
  // The server's process is the only child started: kill it.
  pid_t server = -1;
  {
    std::string text;
    for (int i = 0; i < 100 && server < 0; ++i) {
      QorReadWholeFile(dir.File("calls.log"), text);
      if (!text.empty()) server = std::atoi(text.c_str());
      else ::usleep(10000);
    }
  }
  ASSERT_GT(server, 0);
  ASSERT_EQ(::kill(server, SIGKILL), 0);
  for (int call = 0; call < 2; ++call) {
    auto start = std::chrono::steady_clock::now();
    try {
      IDispatch* p = nullptr;
      application.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
      ADD_FAILURE() << "a dead server answered";
    } catch (const QorOleDispatchException& e) {
      EXPECT_EQ(e.GetCode(), RPC_E_DISCONNECTED);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  int32_t untouched = 5;
  EXPECT_THROW(engine.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_I4, &untouched, int32_t(0)), QorOleDispatchException);
  EXPECT_EQ(untouched, 5);
}

} // namespace
