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
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <utility>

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

// ---- the store and the server's bounds, against stand-in processes started by the test

// A stand-in process started directly (standard error into `errors`); `inChild` runs before it starts.
pid_t StartStandIn(const std::string& errors, const std::function<void()>& inChild = {})
{
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 2);
    if (inChild) inChild();
    ::execl(QOR_PDM_STANDIN_PROGRAM, QOR_PDM_STANDIN_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Kills and reaps the server a test started when the test ends before it was reaped (a failed assertion).
struct ServerGuard {
  pid_t& pid;
  ~ServerGuard()
  {
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// The exit code of the process, -1 when it did not end within `seconds` (it is then killed).
int ExitCode(pid_t pid, int seconds)
{
  int status = 0;
  for (int i = 0; i < seconds * 100; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// The running application, waited for up to 5 s (empty when none came).
IDispatch* Running()
{
  CLSID clsid;
  QorCLSIDFromProgID("Vaultrix.Application", &clsid);
  for (int i = 0; i < 500; ++i) {
    IUnknown* running = nullptr;
    if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running))) return static_cast<IDispatch*>(running);
    ::usleep(10000);
  }
  return nullptr;
}

// The stand-in's objects alive in the server (application member 1000).
int32_t LiveObjects(QorDispatchDriver& application)
{
  int32_t live = 0;
  application.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live);
  return live;
}

// The live objects once they are `expected` (what a closed connection held goes a little after), or after 10 s.
int32_t LiveObjectsOnce(QorDispatchDriver& application, int32_t expected)
{
  int32_t live = LiveObjects(application);
  for (int i = 0; i < 1000 && live != expected; ++i, ::usleep(10000)) live = LiveObjects(application);
  return live;
}

// A client of the PDM: documents saved (member 10), asked for (22), by their file name.
struct PdmClient {
  QorDispatchDriver app, cad;
  explicit PdmClient(IDispatch* application) : app(application)
  {
    if (app.IsEmpty()) return;
    IDispatch* p = nullptr;
    app.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
    QorDispatchDriver engine(p);
    p = nullptr;
    engine.InvokeHelper(5, DISPATCH_METHOD, VT_DISPATCH, &p, "Orvex", "VAURIX32.INI");
    QorDispatchDriver session(p);
    p = nullptr;
    app.InvokeHelper(11, DISPATCH_METHOD, VT_DISPATCH, &p, session.Get());
    cad.AttachDispatch(p);
  }
  int16_t Call(DISPID member, const std::string& file)
  {
    IDispatch* p = nullptr;
    app.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    QorDispatchDriver record(p);
    record.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(0), file.c_str());
    int16_t rc = -9;
    cad.InvokeHelper(member, DISPATCH_METHOD, VT_I2, &rc, record.Get());
    return rc;
  }
  // Checks a document out (14): the vault file handed back in FILE_NAME of row 0, "" when refused.
  std::string CheckOut(const std::string& file)
  {
    IDispatch* p = nullptr;
    app.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    QorDispatchDriver record(p);
    record.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(0), file.c_str());
    int16_t rc = -9;
    cad.InvokeHelper(14, DISPATCH_METHOD, VT_I2, &rc, record.Get());
    QorUnicodeString handed;
    record.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &handed, "FILE_NAME", int32_t(0));
    return rc == 0 ? handed.ToUtf8() : std::string();
  }
  int16_t Save(const std::string& file) { return Call(10, file); }
  int16_t State(const std::string& file) { return Call(22, file); }
  // Asks the server to end once this client is gone.
  void Quit()
  {
    app.InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, nullptr);
    cad.ReleaseDispatch();
    app.ReleaseDispatch();
  }
};

std::string SocketPath(const TempDir& dir)
{
  char text[39];
  QorGuidToString(CLSID_QorPdmStandInApplication, text);
  return dir.File("run") + "/" + text + ".sock";
}

int RawConnect(const std::string& path)
{
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The resident memory of a process, in KiB.
long ResidentKiB(pid_t pid)
{
  std::string status;
  QorReadWholeFile("/proc/" + std::to_string(pid) + "/status", status);
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// The connection was closed by the server: its end of the stream comes (what it sent before is read first).
bool ClosedByServer(int fd, int waitMs)
{
  char buffer[65536];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
  }
  return false;
}

// A server that cannot offer its application stops with the cause: a runtime folder whose socket path is longer than
// a socket allows, a runtime folder others may enter, another server of the class running.
TEST_F(OutOfProcess, AServerThatCannotOfferItsApplicationSaysWhy)
{
  const std::string deep = dir.File(std::string(90, 'd')), open = dir.File("open");
  std::filesystem::create_directories(deep);
  std::filesystem::create_directories(open);
  ::chmod(deep.c_str(), 0700);
  ::chmod(open.c_str(), 0755);
  const std::string errors = dir.File("errors.txt");
  struct Case {
    const char* what;
    std::string folder;
    const char* cause;
  } cases[] = {
    {"a long runtime folder", deep, "is longer than a UNIX-domain socket allows"},
    {"a runtime folder others may enter", open, "the runtime folder cannot be made or is not private"},
    {"another server running", dir.File("run"), "another server of the class runs"},
  };
  pid_t first = StartStandIn(dir.File("first-errors.txt"));
  ServerGuard guard{first};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  for (const Case& c : cases) {
    ScopedEnv runtime("QOR_AUTOMATION_DIR", c.folder.c_str());
    pid_t server = StartStandIn(errors);
    ServerGuard stop{server};
    EXPECT_EQ(ExitCode(server, 20), 1) << c.what;
    std::string text;
    QorReadWholeFile(errors, text);
    EXPECT_NE(text.find("cannot offer the application ("), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << c.what << ": " << text;
  }
  Quit(application);
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(first, 10), 0);
}

class StandInStore : public OutOfProcess {
protected:
  void SetUp() override
  {
    OutOfProcess::SetUp();
    storeEnv = std::make_unique<ScopedEnv>("QOR_PDM_STANDIN_STORE", store.c_str());
  }
  std::string Errors() const
  {
    std::string text;
    QorReadWholeFile(dir.File("errors.txt"), text);
    return text;
  }
  std::string store = dir.File("standin.sqlite");
  std::unique_ptr<ScopedEnv> storeEnv;
};

// A store that is garbage or cut short stops the server with a message naming it; the file stays as it was.
TEST_F(StandInStore, AStoreThatCannotBeReadStopsTheServerAndIsLeftAsItIs)
{
  pid_t server = StartStandIn(dir.File("errors.txt"));
  {
    PdmClient pdm(Running());
    ASSERT_EQ(pdm.Save("/w/A.QorPart"), 0);
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  std::string whole;
  ASSERT_EQ(QorReadWholeFile(store, whole), 0);
  ASSERT_GT(whole.size(), 4096u);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
    {"garbage", std::string(8192, 'Z')},
    {"cut in half", whole.substr(0, whole.size() / 2)},
    {"cut to its header", whole.substr(0, 100)},
    {"cut to nothing", std::string()},
  };
  for (const Case& c : cases) {
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(store + suffix);
    {
      std::FILE* f = std::fopen(store.c_str(), "wb");
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
      std::fclose(f);
    }
    EXPECT_EQ(ExitCode(StartStandIn(dir.File("errors.txt")), 10), 1) << c.what;
    EXPECT_NE(Errors().find("cannot be read"), std::string::npos) << c.what << ": " << Errors();
    std::string after;
    QorReadWholeFile(store, after);
    EXPECT_TRUE(after == c.bytes) << c.what << ": the store was changed";
  }
}

// Another process holds the store's write lock: a write waits the configured time, then the call fails; the
// change is written with the next one once the lock is gone.
TEST_F(StandInStore, AWriteOnALockedStoreFailsAfterTheBoundedWaitAndIsWrittenWithTheNext)
{
  ScopedEnv wait("QOR_PDM_STANDIN_LOCK_TIMEOUT_MS", "300");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  {
    PdmClient pdm(Running());
    ASSERT_EQ(pdm.Save("/w/Before.QorPart"), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    try {
      pdm.Save("/w/Locked.QorPart");
      ADD_FAILURE() << "a write the store did not keep was acknowledged";
    } catch (const QorOleDispatchException& e) {
      EXPECT_EQ(e.GetCode(), DISP_E_EXCEPTION);
      EXPECT_NE(e.GetDescription().find("store"), std::string::npos) << e.GetDescription();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(pdm.Save("/w/After.QorPart"), 0);
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  server = StartStandIn(dir.File("errors.txt"));
  {
    PdmClient pdm(Running());
    for (const char* file : {"/w/Before.QorPart", "/w/Locked.QorPart", "/w/After.QorPart"})
      EXPECT_EQ(pdm.State(file), 0) << file << " is known after a restart";
    pdm.Quit();
  }
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// A full file system (the server's file-size limit lowered under the store's files; the server started with
// SIGXFSZ at its default action, which ends a process): every write fails and is told; once there is room the
// next write keeps all of them.
TEST_F(StandInStore, OnAFullFileSystemEveryWriteFailsAndAllAreKeptOnceThereIsRoom)
{
  ScopedEnv nolog("QOR_PDM_STANDIN_LOG", nullptr);
  pid_t server = StartStandIn(dir.File("errors.txt"), [] { ::signal(SIGXFSZ, SIG_DFL); });
  ServerGuard guard{server};
  {
    PdmClient pdm(Running());
    ASSERT_EQ(pdm.Save("/w/F0.QorPart"), 0);
    rlimit full{4096, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(server, RLIMIT_FSIZE, &full, nullptr), 0);
    int refused = 0;
    for (int i = 1; i <= 20; ++i) {
      try {
        pdm.Save("/w/F" + std::to_string(i) + ".QorPart");
      } catch (const QorOleDispatchException& e) {
        refused += e.GetCode() == DISP_E_EXCEPTION &&
                   e.GetDescription().find("the PDM's store could not be written") != std::string::npos;
      }
    }
    EXPECT_EQ(refused, 20) << "each write on the full store is an error";
    rlimit room{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(server, RLIMIT_FSIZE, &room, nullptr), 0);
    EXPECT_EQ(pdm.Save("/w/F21.QorPart"), 0);
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  server = StartStandIn(dir.File("errors.txt"));
  {
    PdmClient pdm(Running());
    for (int i = 0; i <= 21; ++i) EXPECT_EQ(pdm.State("/w/F" + std::to_string(i) + ".QorPart"), 0) << i;
    pdm.Quit();
  }
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// The content of a file ("" when it cannot be read).
std::string Content(const std::string& file)
{
  std::string text;
  QorReadWholeFile(file, text);
  return text;
}

// Documents of one file name in two folders of a work folder, checked in and out in both orders and again after
// a restart of the stand-in: each check-out hands back the content its own document had at check-in.
TEST_F(StandInStore, SameNamedDocumentsOfTwoFoldersKeepTheirOwnContentInTheVault)
{
  std::string work = dir.File("work"), vault = dir.File("vault");
  std::filesystem::create_directories(work + "/a");
  std::filesystem::create_directories(work + "/b");
  std::filesystem::create_directories(vault);
  dir.Write("fixture.txt", "vault \"" + vault + "\"\n");
  ScopedEnv workEnv("QOR_PDM_STANDIN_WORK", work.c_str());
  const std::string a = work + "/a/part.QorPart", b = work + "/b/part.QorPart";
  const std::vector<std::pair<std::string, std::string>> orders[] = {
    {{a, "CONTENT OF A"}, {b, "CONTENT OF B"}},
    {{b, "CONTENT OF B"}, {a, "CONTENT OF A"}},
  };
  for (const auto& order : orders) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
    pid_t server = -1;
    ServerGuard guard{server};
    {
      ScopedEnv fixture("QOR_PDM_STANDIN_DB", dir.File("fixture.txt").c_str());
      server = StartStandIn(dir.File("errors.txt"));
    }
    {
      PdmClient pdm(Running());
      for (const auto& [file, content] : order) {
        dir.Write(file.substr(dir.Path().size() + 1), content);
        ASSERT_EQ(pdm.Save(file), 0) << file;
        ASSERT_EQ(pdm.Call(15, file), 0) << "check-in of " << file;
      }
      for (const auto& [file, content] : order) {
        std::string handed = pdm.CheckOut(file);
        EXPECT_EQ(Content(handed), content) << file << " checked out as " << handed;
        EXPECT_TRUE(handed.ends_with("/part.QorPart")) << handed << ": the vault file keeps its name";
      }
      // Checked in again, the other one first, with new content.
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        dir.Write(it->first.substr(dir.Path().size() + 1), it->second + " 2");
        ASSERT_EQ(pdm.Call(15, it->first), 0) << "second check-in of " << it->first;
      }
      pdm.Quit();
    }
    ASSERT_EQ(ExitCode(server, 10), 0);
    // The stand-in restarted on its store: the documents, their vault files, the check-out in the other order.
    server = StartStandIn(dir.File("errors.txt"));
    {
      PdmClient pdm(Running());
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        EXPECT_EQ(Content(pdm.CheckOut(it->first)), it->second + " 2") << it->first << " after a restart";
      pdm.Quit();
    }
    ASSERT_EQ(ExitCode(server, 10), 0);
  }
}

// A vault kept by file name only ("<vault>/<file name>", as the stand-in kept it before documents were kept apart)
// with a store written then: once the store is opened, each document's file is in its own place, checks out with
// its content, and the old file is gone. Among them documents named with their own object id (the file is where
// their folder goes), one of them found set aside by a move cut short.
TEST_F(StandInStore, AVaultKeptByFileNameMovesToTheDocumentsPlacesWhenTheStoreIsOpened)
{
  std::string work = dir.File("work"), vault = dir.File("vault");
  std::filesystem::create_directories(work + "/a");
  std::filesystem::create_directories(vault);
  dir.Write("fixture.txt", "vault \"" + vault + "\"\n");
  ScopedEnv workEnv("QOR_PDM_STANDIN_WORK", work.c_str());
  // Saved in this order, the documents take the object ids 1000 to 1003.
  const std::string files[] = {work + "/a/part.QorPart", work + "/a/Other.QorPart", work + "/a/1002", work + "/a/1003"};
  const char* formerSuffix[] = {"", "", "", "\\moving"};
  pid_t server = -1;
  ServerGuard guard{server};
  {
    ScopedEnv fixture("QOR_PDM_STANDIN_DB", dir.File("fixture.txt").c_str());
    server = StartStandIn(dir.File("errors.txt"));
  }
  std::vector<std::string> kept;
  {
    PdmClient pdm(Running());
    for (const std::string& file : files) {
      dir.Write(file.substr(dir.Path().size() + 1), "CONTENT OF " + file);
      ASSERT_EQ(pdm.Save(file), 0);
      ASSERT_EQ(pdm.Call(15, file), 0);
      kept.push_back(pdm.CheckOut(file));
      ASSERT_EQ(pdm.Call(15, file), 0);
    }
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  ASSERT_EQ(kept[2], vault + "/1002/1002");
  ASSERT_EQ(kept[3], vault + "/1003/1003");
  // The vault as it was kept by file name: the store is the same.
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::string& k = kept[i];
    std::string old = vault + "/" + k.substr(k.find_last_of('/') + 1) + formerSuffix[i];
    std::filesystem::rename(k, vault + "/moved");
    std::filesystem::remove(k.substr(0, k.find_last_of('/')));
    std::filesystem::rename(vault + "/moved", old);
  }
  server = StartStandIn(dir.File("errors.txt"));
  {
    PdmClient pdm(Running());
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_TRUE(std::filesystem::is_regular_file(kept[i])) << kept[i] << " moved in when the store was opened";
      std::string old = vault + "/" + kept[i].substr(kept[i].find_last_of('/') + 1);
      EXPECT_FALSE(std::filesystem::is_regular_file(old)) << old;
      EXPECT_FALSE(std::filesystem::exists(old + "\\moving")) << old;
      EXPECT_EQ(pdm.CheckOut(files[i]), kept[i]);
      EXPECT_EQ(Content(kept[i]), "CONTENT OF " + files[i]);
      EXPECT_EQ(pdm.Call(15, files[i]), 0) << "check-in of " << files[i];
    }
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  EXPECT_EQ(Errors().find("refused"), std::string::npos) << Errors();
}

// Vaults kept by file name whose files stand where other documents' folders go, or whose one file several
// documents shared: at the first start every document gets its own file, none blocking another, nothing is left
// behind, and the check-outs and check-ins answer at that start and the next.
TEST_F(StandInStore, AVaultKeptByFileNameMovesWhateverNamesCollide)
{
  const std::string work = dir.File("work"), vault = dir.File("vault");
  dir.Write("fixture.txt", "vault \"" + vault + "\"\n");
  ScopedEnv workEnv("QOR_PDM_STANDIN_WORK", work.c_str());
  struct Document {
    const char* file;   // in the work folder, saved in this order from an empty store
    int32_t id;         // the object id it takes
    const char* former; // the content its file by name held ("" : that of the document of its name listed first)
  };
  struct Case {
    const char* what;
    std::vector<Document> documents;
  } cases[] = {
    {"each one's folder the other's file", {{"1001", 1000, "FORMER 1001"}, {"1000", 1001, "FORMER 1000"}}},
    {"three in a ring", {{"1001", 1000, "FORMER 1001"}, {"1002", 1001, "FORMER 1002"}, {"1000", 1002, "FORMER 1000"}}},
    {"one file for two documents, the first named by its id", {{"1000", 1000, "FORMER 1000"}, {"x/1000", 1001, ""}}},
    {"one file for two documents, the second named by its id", {{"x/1001", 1000, "FORMER 1001"}, {"1001", 1001, ""}}},
  };
  auto name = [](const std::string& file) { return file.substr(file.find_last_of('/') + 1); };
  for (const Case& c : cases) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
    std::filesystem::remove_all(vault);
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(vault);
    std::map<std::string, std::string> expected; // a document's file -> its content once moved
    for (const Document& d : c.documents) {
      std::filesystem::create_directories(std::filesystem::path(work + "/" + d.file).parent_path());
      dir.Write("work/" + std::string(d.file), "CONTENT OF " + std::string(d.file));
      expected[work + "/" + d.file] = *d.former ? d.former : expected[work + "/" + c.documents.front().file];
    }
    pid_t server = -1;
    ServerGuard guard{server};
    {
      ScopedEnv fixture("QOR_PDM_STANDIN_DB", dir.File("fixture.txt").c_str());
      server = StartStandIn(dir.File("errors.txt"));
    }
    {
      PdmClient pdm(Running());
      for (const Document& d : c.documents) {
        ASSERT_EQ(pdm.Save(work + "/" + d.file), 0) << c.what;
        ASSERT_EQ(pdm.Call(15, work + "/" + d.file), 0) << c.what;
      }
      pdm.Quit();
    }
    ASSERT_EQ(ExitCode(server, 10), 0);
    // The vault as it was kept by file name, the store the same.
    std::filesystem::remove_all(vault);
    std::filesystem::create_directories(vault);
    for (const Document& d : c.documents)
      if (*d.former) dir.Write("vault/" + name(d.file), d.former);
    for (int start = 1; start <= 2; ++start) {
      server = StartStandIn(dir.File("errors.txt"));
      {
        PdmClient pdm(Running());
        for (const Document& d : c.documents) {
          const std::string file = work + "/" + d.file, own = vault + "/" + std::to_string(d.id) + "/" + name(d.file);
          EXPECT_EQ(pdm.CheckOut(file), own) << c.what << ", start " << start << ": " << d.file;
          EXPECT_EQ(Content(own), expected[file]) << c.what << ", start " << start << ": " << d.file;
          EXPECT_EQ(pdm.Call(15, file), 0) << c.what << ", start " << start << ": check-in of " << d.file;
          expected[file] = "CONTENT OF " + std::string(d.file);
        }
        pdm.Quit();
      }
      ASSERT_EQ(ExitCode(server, 10), 0);
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(vault))
        if (!e.is_directory()) left.push_back(e.path().filename());
      EXPECT_EQ(left, std::vector<std::string>{}) << c.what << ", start " << start << ": left in the vault";
      EXPECT_EQ(Errors(), "") << c.what << ", start " << start;
    }
  }
}

// A check-out hands out a file that is there: a document never checked in, or whose vault file is gone, is refused
// with a line on standard error, its state unchanged.
TEST_F(StandInStore, ACheckOutHandsOutOnlyAFileThatIsThere)
{
  const std::string work = dir.File("work"), vault = dir.File("vault");
  for (const std::string& folder : {work, vault}) std::filesystem::create_directories(folder);
  dir.Write("fixture.txt", "vault \"" + vault + "\"\n");
  ScopedEnv workEnv("QOR_PDM_STANDIN_WORK", work.c_str());
  const std::string a = work + "/A.QorPart", b = work + "/B.QorPart";
  dir.Write("work/A.QorPart", "CONTENT OF A");
  dir.Write("work/B.QorPart", "CONTENT OF B");
  pid_t server = -1;
  ServerGuard guard{server};
  {
    ScopedEnv fixture("QOR_PDM_STANDIN_DB", dir.File("fixture.txt").c_str());
    server = StartStandIn(dir.File("errors.txt"));
  }
  {
    PdmClient pdm(Running());
    ASSERT_EQ(pdm.Save(a), 0);
    ASSERT_EQ(pdm.Save(b), 0);
    ASSERT_EQ(pdm.Call(15, b), 0);
    ASSERT_EQ(pdm.State(b), 2);
    std::filesystem::remove(vault + "/1001/B.QorPart");
    EXPECT_EQ(pdm.CheckOut(a), "") << "a document never checked in";
    EXPECT_EQ(pdm.CheckOut(b), "") << "a document whose vault file is gone";
    EXPECT_EQ(pdm.State(a), 0);
    EXPECT_EQ(pdm.State(b), 2);
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  for (const std::string& file : {vault + "/1000/A.QorPart", vault + "/1001/B.QorPart"})
    EXPECT_NE(Errors().find(file + " is not in the vault"), std::string::npos) << Errors();
}

// A store whose object ids collide once read as 32 bits, or whose next id is in use, would give two documents one
// vault file; a document without an id, or with one that is no number, would be handed a vault file of no
// document: such a store is refused with a message naming them.
TEST_F(StandInStore, AStoreWhoseObjectIdsCollideIsRefusedNamingThem)
{
  // The documents A and B are saved with the object ids 1000 and 1001, the next being 1002.
  struct Case {
    const char* what;
    const char* change;
    std::vector<std::string> named;
  } cases[] = {
    {"an id of 2^32 + 1000", "UPDATE documents SET object_id = 4294968296 WHERE file_name = '/w/B.QorPart'",
     {"4294968296", "\"/w/B.QorPart\""}},
    {"one id for two documents", "UPDATE documents SET object_id = 1000 WHERE file_name = '/w/B.QorPart'",
     {"1000", "\"/w/A.QorPart\"", "\"/w/B.QorPart\""}},
    {"a next id in use", "UPDATE meta SET value = '1001' WHERE key = 'next_object_id'", {"1001", "\"/w/B.QorPart\""}},
    {"no id", "UPDATE documents SET object_id = NULL WHERE file_name = '/w/B.QorPart'",
     {"\"/w/B.QorPart\" has no object id"}},
    {"an id that is a text", "UPDATE documents SET object_id = 'B1001' WHERE file_name = '/w/B.QorPart'",
     {"B1001", "\"/w/B.QorPart\""}},
  };
  for (const Case& c : cases) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
    pid_t server = StartStandIn(dir.File("errors.txt"));
    ServerGuard guard{server};
    {
      PdmClient pdm(Running());
      ASSERT_EQ(pdm.Save("/w/A.QorPart"), 0);
      ASSERT_EQ(pdm.Save("/w/B.QorPart"), 0);
      pdm.Quit();
    }
    ASSERT_EQ(ExitCode(server, 10), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, c.change, nullptr, nullptr, nullptr), SQLITE_OK) << c.what;
    sqlite3_close(other);
    server = StartStandIn(dir.File("errors.txt"));
    EXPECT_EQ(ExitCode(server, 5), 1) << c.what << ": the server stops";
    EXPECT_NE(Errors().find("cannot be read"), std::string::npos) << c.what << ": " << Errors();
    for (const std::string& name : c.named)
      EXPECT_NE(Errors().find(name), std::string::npos) << c.what << ": " << name << " not named in " << Errors();
  }
}

// Vault entries that are links are refused with a message, and nothing is written or handed out through them: a
// document's folder linked outside (at check-in, and when a vault kept by file name moves over), its vault file
// linked to a file outside, and a file kept by its name alone linked to a file outside (at check-out).
TEST_F(StandInStore, VaultEntriesThatAreLinksAreRefused)
{
  const std::string work = dir.File("work"), vault = dir.File("vault"), outside = dir.File("outside");
  for (const std::string& folder : {work, vault, outside}) std::filesystem::create_directories(folder);
  dir.Write("outside/secret", "SECRET");
  dir.Write("fixture.txt", "vault \"" + vault + "\"\n");
  ScopedEnv workEnv("QOR_PDM_STANDIN_WORK", work.c_str());
  // Saved in this order, the documents have the object ids 1000 to 1003.
  const std::string a = work + "/A.QorPart", b = work + "/B.QorPart", c = work + "/C.QorPart", d = work + "/D.QorPart";
  for (const std::string& file : {a, b, c, d}) dir.Write(file.substr(dir.Path().size() + 1), "CONTENT OF " + file);
  auto refused = [&](const std::string& entry) {
    return Errors().find("the vault entry " + entry + " is a link: refused") != std::string::npos;
  };
  pid_t server = -1;
  ServerGuard guard{server};
  {
    ScopedEnv fixture("QOR_PDM_STANDIN_DB", dir.File("fixture.txt").c_str());
    server = StartStandIn(dir.File("errors.txt"));
  }
  {
    PdmClient pdm(Running());
    for (const std::string& file : {a, b, c, d}) ASSERT_EQ(pdm.Save(file), 0) << file;
    std::filesystem::create_directory_symlink(outside, vault + "/1000");
    EXPECT_EQ(pdm.Call(15, a), 1) << "a check-in through a linked folder";
    EXPECT_EQ(pdm.State(a), 0);
    ASSERT_EQ(pdm.Call(15, b), 0);
    std::filesystem::remove(vault + "/1001/B.QorPart");
    std::filesystem::create_symlink(outside + "/secret", vault + "/1001/B.QorPart");
    EXPECT_EQ(pdm.CheckOut(b), "") << "a check-out of a linked vault file";
    EXPECT_EQ(pdm.State(b), 2) << "the refused check-out leaves the state";
    std::filesystem::create_symlink(outside + "/secret", vault + "/C.QorPart");
    EXPECT_EQ(pdm.CheckOut(c), "") << "a check-out of a linked file kept by its name";
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  EXPECT_TRUE(refused(vault + "/1000")) << Errors();
  EXPECT_TRUE(refused(vault + "/1001/B.QorPart")) << Errors();
  EXPECT_TRUE(refused(vault + "/C.QorPart")) << Errors();
  // D kept by its name alone, as the vault once was, its own folder linked outside: not moved through the link.
  std::filesystem::remove(vault + "/C.QorPart");
  dir.Write("vault/D.QorPart", "FORMER CONTENT OF D");
  std::filesystem::create_directory_symlink(outside, vault + "/1003");
  server = StartStandIn(dir.File("errors.txt"));
  {
    PdmClient pdm(Running());
    EXPECT_EQ(Content(vault + "/D.QorPart"), "FORMER CONTENT OF D") << "kept where it was";
    pdm.Quit();
  }
  ASSERT_EQ(ExitCode(server, 10), 0);
  EXPECT_TRUE(refused(vault + "/1003")) << Errors();
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(outside)) written.push_back(e.path().filename());
  EXPECT_EQ(written, std::vector<std::string>{"secret"}) << "nothing is written outside the vault";
  EXPECT_EQ(Content(outside + "/secret"), "SECRET");
}

// Many connections, each holding a large message cut short: the oldest give way at the connection limit,
// the partial messages stay within their budget, and a new client is served.
TEST_F(OutOfProcess, ConnectionsAndPartialMessagesAreBounded)
{
  ScopedEnv limit("QOR_AUTOMATION_CONNECTION_LIMIT", "8"), budget("QOR_AUTOMATION_PARTIAL_BUDGET", "4194304");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  {
    QorDispatchDriver application(Running());
    ASSERT_FALSE(application.IsEmpty());
  }
  long before = ResidentKiB(server);
  std::vector<int> raw;
  std::string part(1u << 20, '\0');
  uint32_t header[3] = {16u << 20, 2, 1};
  std::memcpy(part.data(), header, sizeof header);
  for (int i = 0; i < 30; ++i) {
    int fd = RawConnect(SocketPath(dir));
    ASSERT_GE(fd, 0);
    timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    for (size_t sent = 0; sent < part.size();) {
      ssize_t n = ::send(fd, part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
    raw.push_back(fd);
  }
  ::usleep(300000);
  long grown = ResidentKiB(server) - before;
  EXPECT_LT(grown, 16 * 1024) << "KiB held for 30 MiB of partial messages";
  int closed = 0;
  for (int fd : raw) closed += ClosedByServer(fd, 100) ? 1 : 0;
  EXPECT_GE(closed, 30 - 8) << "connections left open beyond the limit";
  EXPECT_TRUE(ClosedByServer(raw[0], 100)) << "the idlest went first";
  for (int fd : raw) ::close(fd);
  {
    QorDispatchDriver application(Running());
    int32_t live = 0;
    application.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live);
    EXPECT_GT(live, 0) << "a new client is served";
    Quit(application);
  }
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// A client connected all along and calling now and then survives a flood of newcomers beyond the connection
// limit: connections that completed no call give way to newcomers, and once every place is held by a client
// that completed a call, newcomers are refused.
TEST_F(OutOfProcess, AnEstablishedClientSurvivesAFloodOfNewConnections)
{
  ScopedEnv limit("QOR_AUTOMATION_CONNECTION_LIMIT", "8");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  ServerGuard guard{server};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  auto call = [&] { return LiveObjects(application); };
  EXPECT_GT(call(), 0);
  // Newcomers that say nothing, then newcomers that each complete one call and stay.
  std::vector<int> silent, established;
  for (int i = 0; i < 70; ++i) {
    silent.push_back(RawConnect(SocketPath(dir)));
    ASSERT_GE(silent.back(), 0);
  }
  for (int i = 0; i < 20; ++i) {
    int fd = RawConnect(SocketPath(dir));
    ASSERT_GE(fd, 0);
    uint32_t create[3] = {8, 1, 1};
    pollfd p{fd, POLLIN, 0};
    char reply[256];
    // A refused newcomer is closed by the server: its request cannot be sent, or no reply comes.
    if (::send(fd, create, sizeof create, MSG_NOSIGNAL) == ssize_t(sizeof create) && ::poll(&p, 1, 2000) == 1 &&
        ::recv(fd, reply, sizeof reply, 0) > 0)
      established.push_back(fd);
    else ::close(fd);
    ASSERT_NO_THROW(call()) << "the established client was cut off by newcomer " << i;
  }
  EXPECT_EQ(established.size(), 7u) << "newcomers answered while places were held by connections without a call";
  int silentOpen = 0;
  for (int fd : silent) silentOpen += ClosedByServer(fd, 20) ? 0 : 1;
  EXPECT_EQ(silentOpen, 0) << "connections without a call gave way";
  for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(call()) << "call " << i << " after the flood";
  for (int fd : silent) ::close(fd);
  for (int fd : established) ::close(fd);
  Quit(application);
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// A client speaking the protocol itself (docs/automation-protocol.md), one connection each.
struct RawClient {
  int fd = -1;
  uint32_t sequence = 0;
  explicit RawClient(const std::string& path) : fd(RawConnect(path)) {}
  ~RawClient()
  {
    if (fd >= 0) ::close(fd);
  }
  static std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
  static std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
  static std::string U64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
  static std::string Text(const std::string& ascii)
  {
    std::string s = U16(VT_BSTR) + U32(uint32_t(2 * ascii.size()));
    s.resize(6 + 2 * ascii.size(), '\0');
    for (size_t i = 0; i < ascii.size(); ++i) s[6 + 2 * i] = ascii[i];
    return s;
  }
  static std::string I4(int32_t v) { return U16(VT_I4) + U32(uint32_t(v)); }
  static std::string Object(uint64_t id) { return U16(VT_DISPATCH) + std::string(1, '\1') + U64(id); }
  bool Send(uint32_t kind, const std::string& payload)
  {
    std::string m = U32(uint32_t(8 + payload.size())) + U32(kind) + U32(++sequence) + payload;
    for (size_t sent = 0; sent < m.size();) {
      ssize_t n = ::send(fd, m.data() + sent, m.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += size_t(n);
    }
    return true;
  }
  bool Invoke(uint64_t object, int32_t dispid, uint16_t kind, const std::vector<std::string>& args)
  {
    std::string p = U64(object) + U32(uint32_t(dispid)) + U16(kind) + U16(uint16_t(args.size()));
    for (const std::string& a : args) p += a;
    return Send(2, p);
  }
  // The next reply: its HRESULT, the object id of a result object, the length of a result text, and the exception
  // text. False when none comes within 5 s.
  struct Reply {
    uint32_t hr = 0;
    uint64_t object = 0;
    size_t textLength = 0;
    std::string description;
  };
  bool Read(Reply& reply)
  {
    std::string body;
    uint32_t length = 0;
    if (!ReadExactly(&length, 4)) return false;
    body.resize(length);
    if (!ReadExactly(body.data(), length)) return false;
    const char* p = body.data() + 8;
    auto take = [&](void* out, size_t n) { std::memcpy(out, p, n), p += n; };
    take(&reply.hr, 4);
    uint16_t vt;
    take(&vt, 2);
    if (vt == VT_DISPATCH) {
      uint8_t owner;
      take(&owner, 1);
      take(&reply.object, 8);
    } else if (vt == VT_BSTR) {
      uint32_t bytes;
      take(&bytes, 4);
      reply.textLength = bytes / 2;
      p += bytes;
    } else if (vt == VT_I4) {
      p += 4;
    }
    uint16_t refs;
    take(&refs, 2);
    p += 4 * refs;
    uint32_t bytes;
    take(&bytes, 4);
    for (uint32_t i = 0; i < bytes / 2; ++i) reply.description += p[2 * i];
    return true;
  }
  bool ReadExactly(void* out, size_t n)
  {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      pollfd pf{fd, POLLIN, 0};
      if (::poll(&pf, 1, 5000) != 1) return false;
      ssize_t got = ::recv(fd, p, n, 0);
      if (got <= 0) return false;
      p += got;
      n -= size_t(got);
    }
    return true;
  }
  // The running application (Create), then a record list of its own (application member 4).
  uint64_t NewRecordList()
  {
    Reply root, list;
    if (!Send(1, std::string()) || !Read(root) || !Invoke(root.object, 4, DISPATCH_METHOD, {}) || !Read(list)) return 0;
    return list.object;
  }
  // The registry of a new session of its own (engine 5, session 15).
  uint64_t NewRegistry()
  {
    Reply root, engine, session, registry;
    if (!Send(1, std::string()) || !Read(root) || !Invoke(root.object, 1, DISPATCH_PROPERTYGET, {}) || !Read(engine) ||
        !Invoke(engine.object, 5, DISPATCH_METHOD, {Text("Orvex"), Text("VAURIX32.INI")}) || !Read(session) ||
        !Invoke(session.object, 15, DISPATCH_PROPERTYGET, {}) || !Read(registry))
      return 0;
    return registry.object;
  }
  // Calls sent `count` at a time before their replies are read: the failures.
  int Pipelined(int count, const std::function<bool(int)>& send)
  {
    int failed = 0;
    for (int done = 0; done < count;) {
      int batch = std::min(count - done, 500);
      for (int i = 0; i < batch; ++i)
        if (!send(done + i)) return count;
      Reply r;
      for (int i = 0; i < batch; ++i) {
        if (!Read(r)) return count;
        failed += r.hr != uint32_t(S_OK);
      }
      done += batch;
    }
    return failed;
  }
};

// Peers that ask for large replies and read none of them: what waits for one connection, and for all of them, stays
// within its setting; the peer beyond it is answered the reason, and the others are served.
TEST_F(OutOfProcess, RepliesWaitingForPeersThatDoNotReadAreBounded)
{
  ScopedEnv limit("QOR_AUTOMATION_REPLY_LIMIT", "4194304"), budget("QOR_AUTOMATION_REPLY_BUDGET", "8388608");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  ServerGuard guard{server};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  // Each peer keeps a text of 1.5 M characters (a 3 MB reply) and asks for it three times, reading nothing.
  const std::string big(1500000, 'x'), bigArgument = RawClient::Text(big);
  std::vector<std::unique_ptr<RawClient>> peers;
  for (int i = 0; i < 6; ++i) {
    peers.push_back(std::make_unique<RawClient>(SocketPath(dir)));
    RawClient& peer = *peers.back();
    uint64_t list = peer.NewRecordList();
    ASSERT_NE(list, 0u);
    ASSERT_TRUE(peer.Invoke(list, 59, DISPATCH_PROPERTYPUT, {RawClient::Text("T"), RawClient::I4(0), bigArgument}));
    RawClient::Reply put;
    ASSERT_TRUE(peer.Read(put));
    ASSERT_EQ(put.hr, uint32_t(S_OK)) << put.description;
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(peer.Invoke(list, 59, DISPATCH_PROPERTYGET, {RawClient::Text("T"), RawClient::I4(0)}));
    ::usleep(100000);
    // The established client goes on being served.
    int32_t live = 0;
    ASSERT_NO_THROW(application.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live)) << "after peer " << i;
  }
  int whole = 0, refused = 0;
  for (auto& peer : peers) {
    RawClient::Reply first;
    ASSERT_TRUE(peer->Read(first));
    if (first.hr == uint32_t(S_OK) && first.textLength == big.size()) ++whole;
    else if (first.hr == uint32_t(DISP_E_EXCEPTION) &&
             first.description.find("QOR_AUTOMATION_REPLY_BUDGET") != std::string::npos)
      ++refused;
  }
  EXPECT_EQ(whole, 2) << "3 MB replies kept waiting within a budget of 8 MiB";
  EXPECT_EQ(refused, 4) << "the peers beyond the budget are told why";
  // One reply larger than one connection may have waiting: that call is refused, the connection goes on.
  {
    IDispatch* p = nullptr;
    application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    QorDispatchDriver list(p);
    peers.clear(); // the budget is free again
    ::usleep(200000);
    const std::string larger(2500000, 'y');
    list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "T", int32_t(0), larger.c_str());
    QorUnicodeString back;
    try {
      list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &back, "T", int32_t(0));
      ADD_FAILURE() << "a 5 MB reply was kept for one connection under a limit of 4 MiB";
    } catch (const QorOleDispatchException& e) {
      EXPECT_NE(e.GetDescription().find("QOR_AUTOMATION_REPLY_LIMIT"), std::string::npos) << e.GetDescription();
    }
    const std::string fits(1000000, 'z');
    list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "T", int32_t(0), fits.c_str());
    list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &back, "T", int32_t(0));
    EXPECT_EQ(back.ToUtf8(), fits);
  }
  Quit(application);
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// What the objects a connection holds may hold: their number and bytes per connection, their bytes for all
// connections. The call beyond a bound is refused with its reason; the connection and the others go on.
TEST_F(OutOfProcess, ObjectsAConnectionHoldsAreBounded)
{
  ScopedEnv count("QOR_AUTOMATION_OBJECT_LIMIT", "20"), bytes("QOR_AUTOMATION_OBJECT_BYTES", "4194304"),
    budget("QOR_AUTOMATION_OBJECT_BUDGET", "8388608");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  ServerGuard guard{server};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  auto described = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const QorOleDispatchException& e) {
      return e.GetDescription();
    }
    return std::string("(no error)");
  };
  // The number: the application and 19 record lists; the 20th is refused until one is released.
  auto newList = [&] {
    IDispatch* p = nullptr;
    application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    return std::make_unique<QorDispatchDriver>(p);
  };
  std::vector<std::unique_ptr<QorDispatchDriver>> lists;
  for (int i = 0; i < 19; ++i) lists.push_back(newList());
  std::string why = described([&] {
    IDispatch* p = nullptr;
    application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    if (p) p->Release();
  });
  EXPECT_NE(why.find("QOR_AUTOMATION_OBJECT_LIMIT"), std::string::npos) << why;
  lists.pop_back();
  {
    IDispatch* p = nullptr;
    EXPECT_NO_THROW(application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p));
    QorDispatchDriver again(p);
    EXPECT_FALSE(again.IsEmpty());
  }
  // The bytes of one connection: a call carrying 1 MB (a text of 500,000 characters, kept as 500 kB) is refused
  // once what the connection holds and the call could add passes 4 MiB.
  QorDispatchDriver& list = *lists.front();
  const std::string half(500000, 'm');
  int kept = 0;
  for (int i = 0; i < 10 && why.find("QOR_AUTOMATION_OBJECT_BYTES") == std::string::npos; ++i) {
    why = described([&] { list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "C", int32_t(i), half.c_str()); });
    kept += why == "(no error)";
  }
  EXPECT_EQ(kept, 7) << why;
  EXPECT_NE(why.find("QOR_AUTOMATION_OBJECT_BYTES"), std::string::npos) << why;
  // All connections: two peers keep such texts; beyond 8 MiB in all the peer holding more than its own share is
  // refused, and a peer holding little is still served.
  const std::string halfArgument = RawClient::Text(half);
  auto put = [&](RawClient& peer, uint64_t id, int row, const std::string& text) {
    RawClient::Reply r;
    const std::string argument = &text == &half ? halfArgument : RawClient::Text(text);
    if (!peer.Invoke(id, 59, DISPATCH_PROPERTYPUT, {RawClient::Text("C"), RawClient::I4(row), argument}) ||
        !peer.Read(r))
      return std::string("(no reply)");
    return r.hr == uint32_t(S_OK) ? std::string("(no error)") : r.description;
  };
  RawClient first(SocketPath(dir)), second(SocketPath(dir)), little(SocketPath(dir));
  uint64_t firstList = first.NewRecordList(), secondList = second.NewRecordList(), littleList = little.NewRecordList();
  ASSERT_TRUE(firstList && secondList && littleList);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(put(first, firstList, k, half), "(no error)") << k;
  int secondKept = 0;
  for (int k = 0; k < 6 && why.find("QOR_AUTOMATION_OBJECT_BUDGET") == std::string::npos; ++k) {
    why = put(second, secondList, k, half);
    secondKept += why == "(no error)";
  }
  EXPECT_NE(why.find("QOR_AUTOMATION_OBJECT_BUDGET"), std::string::npos) << why;
  EXPECT_LT(secondKept, 6);
  EXPECT_EQ(put(little, littleList, 0, "small"), "(no error)");
  // Released, the bytes are free again.
  ::close(first.fd);
  first.fd = -1;
  ::usleep(200000);
  EXPECT_EQ(put(second, secondList, secondKept, half), "(no error)");
  for (RawClient* peer : {&second, &little}) ::close(std::exchange(peer->fd, -1));
  lists.clear();
  Quit(application);
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// What a session's registry keeps counts for the connection that put it there: long names, and record lists that
// connection released, filled before or after they were registered. Beyond QOR_AUTOMATION_OBJECT_BYTES the call is
// refused; released with the session, the bytes are free again.
TEST_F(OutOfProcess, WhatASessionsRegistryKeepsCountsForTheConnectionThatPutItThere)
{
  ScopedEnv bytes("QOR_AUTOMATION_OBJECT_BYTES", "8388608");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  ServerGuard guard{server};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  QorDispatchDriver engine(Get(application, 1));
  const std::string million(1000000, 'n');
  auto keep = [](QorDispatchDriver& registry, const std::string& name, IDispatch* object) {
    int32_t rc = -1;
    registry.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &rc, name.c_str(), object);
  };
  auto fill = [&](QorDispatchDriver& list) {
    list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "T", int32_t(0), million.c_str());
  };
  auto newList = [&] {
    IDispatch* p = nullptr;
    application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
    return QorDispatchDriver(p);
  };
  struct Case {
    const char* what;
    std::function<void(QorDispatchDriver& registry, int i)> put;
  } cases[] = {
    {"names of a million characters",
     [&](QorDispatchDriver& registry, int i) { keep(registry, std::to_string(i) + million, nullptr); }},
    {"record lists filled, registered, released",
     [&](QorDispatchDriver& registry, int i) {
       QorDispatchDriver list = newList();
       fill(list);
       keep(registry, "L" + std::to_string(i), list.Get());
     }},
    {"record lists registered, filled, released",
     [&](QorDispatchDriver& registry, int i) {
       QorDispatchDriver list = newList();
       keep(registry, "L" + std::to_string(i), list.Get());
       fill(list);
     }},
  };
  for (const Case& c : cases) {
    IDispatch* p = nullptr;
    engine.InvokeHelper(5, DISPATCH_METHOD, VT_DISPATCH, &p, "Orvex", "VAURIX32.INI");
    QorDispatchDriver session(p);
    QorDispatchDriver registry(Get(session, 15));
    int kept = 0;
    std::string why;
    for (int i = 0; i < 40 && why.empty(); ++i) {
      try {
        c.put(registry, i);
        ++kept;
      } catch (const QorOleDispatchException& e) {
        why = e.GetDescription();
      }
    }
    EXPECT_NE(why.find("QOR_AUTOMATION_OBJECT_BYTES"), std::string::npos) << c.what << ": " << why;
    EXPECT_LE(kept, 8) << c.what << ": a megabyte kept each time within 8 MiB";
    EXPECT_GE(kept, 3) << c.what << ": what the session before kept went with it";
  }
  Quit(application);
  engine.ReleaseDispatch();
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// A connection that registered many entries of one record list in its session's registry closes: the entries go in
// time linear in their number (less than their registration took), and another client is answered meanwhile.
TEST_F(OutOfProcess, ManyRegistryEntriesGoWithTheirConnectionWithoutHoldingTheServer)
{
  pid_t server = StartStandIn(dir.File("errors.txt"), [] { ::unsetenv("QOR_PDM_STANDIN_LOG"); });
  ServerGuard guard{server};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  QorDispatchDriver engine(Get(application, 1)); // the application's own, alive before and after
  const int before = LiveObjects(application);
  const int entries = 100000;
  auto start = std::chrono::steady_clock::now();
  {
    RawClient many(SocketPath(dir));
    uint64_t list = many.NewRecordList(), registry = many.NewRegistry();
    ASSERT_TRUE(list && registry);
    int failed = many.Pipelined(entries, [&](int i) {
      return many.Invoke(registry, 1, DISPATCH_METHOD, {RawClient::Text(std::to_string(i)), RawClient::Object(list)});
    });
    ASSERT_EQ(failed, 0);
  }
  auto registered = std::chrono::steady_clock::now();
  LiveObjects(application);
  auto answered = std::chrono::steady_clock::now();
  EXPECT_LT(answered - registered, registered - start)
    << "the wait for an answer while " << entries << " entries went, against the time they took to register";
  EXPECT_EQ(LiveObjectsOnce(application, before), before)
    << "the registry, its entries and the record list went with the connection";
  auto gone = std::chrono::steady_clock::now();
  EXPECT_LT(gone - registered, registered - start)
    << "the time " << entries << " entries took to go, against the time they took to register";
  Quit(application);
  engine.ReleaseDispatch();
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// Connections that registered their session's registry in itself, with a record list of a megabyte: what they held
// goes when each closes, the cycle included, and the budget of all connections is whole again for a large list.
TEST_F(OutOfProcess, ARegistryRegisteredInItselfGoesWithItsConnection)
{
  ScopedEnv budget("QOR_AUTOMATION_OBJECT_BUDGET", "8388608");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  ServerGuard guard{server};
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  QorDispatchDriver engine(Get(application, 1)); // the application's own, alive before and after
  const int before = LiveObjects(application);
  const std::string megabyte = RawClient::Text(std::string(1000000, 'c'));
  for (int k = 0; k < 12; ++k) {
    RawClient cycle(SocketPath(dir));
    uint64_t list = cycle.NewRecordList(), registry = cycle.NewRegistry();
    ASSERT_TRUE(list && registry);
    RawClient::Reply r;
    ASSERT_TRUE(cycle.Invoke(list, 59, DISPATCH_PROPERTYPUT, {RawClient::Text("C"), RawClient::I4(0), megabyte}) &&
                cycle.Read(r));
    for (auto [name, object] : {std::pair{"disp", registry}, std::pair{"list", list}}) {
      ASSERT_TRUE(cycle.Invoke(registry, 1, DISPATCH_METHOD, {RawClient::Text(name), RawClient::Object(object)}) &&
                  cycle.Read(r));
      EXPECT_EQ(r.hr, uint32_t(S_OK)) << k << " " << name << ": " << r.description;
    }
  }
  EXPECT_EQ(LiveObjectsOnce(application, before), before) << "objects left by the closed connections";
  // A list of 2 MB (beyond the 1 MiB a connection may always hold) within the budget of 8 MiB.
  IDispatch* p = nullptr;
  application.InvokeHelper(4, DISPATCH_METHOD, VT_DISPATCH, &p);
  QorDispatchDriver large(p);
  for (int row = 0; row < 2; ++row)
    EXPECT_NO_THROW(large.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "C", int32_t(row),
                                       std::string(1000000, 'l').c_str()))
      << "row " << row;
  large.ReleaseDispatch();
  Quit(application);
  engine.ReleaseDispatch();
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// One client reading a value of a million characters again and again: the call log, in memory and in its file, keeps
// a cut of it, and the server's memory stays bounded.
TEST_F(OutOfProcess, AValueReadAgainAndAgainKeepsTheServersMemoryBounded)
{
  pid_t server = StartStandIn(dir.File("errors.txt"));
  ServerGuard guard{server};
  {
    QorDispatchDriver application(Running());
    ASSERT_FALSE(application.IsEmpty());
    QorDispatchDriver engine(Get(application, 1));
    IDispatch* p = nullptr;
    engine.InvokeHelper(5, DISPATCH_METHOD, VT_DISPATCH, &p, "Orvex", "VAURIX32.INI");
    QorDispatchDriver session(p);
    QorDispatchDriver config(Get(session, 10));
    const std::string million(1000000, 'v');
    config.InvokeHelper(16, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "$User\\Orvex\\Long", million.c_str());
    QorUnicodeString back;
    config.InvokeHelper(16, DISPATCH_PROPERTYGET, VT_BSTR, &back, "$User\\Orvex\\Long");
    long before = ResidentKiB(server);
    for (int i = 0; i < 64; ++i) config.InvokeHelper(16, DISPATCH_PROPERTYGET, VT_BSTR, &back, "$User\\Orvex\\Long");
    EXPECT_EQ(back.GetLengthInChar(), 1000000);
    EXPECT_LT(ResidentKiB(server) - before, 24 * 1024) << "KiB the server grew serving a million characters 64 times";
    EXPECT_LT(std::filesystem::file_size(dir.File("calls.log")), 1u << 20) << "bytes of the log file";
    Quit(application);
  }
  EXPECT_EQ(ExitCode(server, 10), 0);
}

// A peer that sends requests and never reads the replies stalls nobody: the others are answered at once,
// and it is dropped once it took nothing for the send timeout.
TEST_F(OutOfProcess, APeerThatDoesNotReadIsDroppedWithoutStallingTheOthers)
{
  ScopedEnv timeout("QOR_AUTOMATION_SEND_TIMEOUT_MS", "1500");
  pid_t server = StartStandIn(dir.File("errors.txt"));
  QorDispatchDriver application(Running());
  ASSERT_FALSE(application.IsEmpty());
  int fd = RawConnect(SocketPath(dir));
  ASSERT_GE(fd, 0);
  std::string flood;
  for (uint32_t i = 1; i <= 100000; ++i) {
    uint32_t create[3] = {8, 1, i};
    flood.append(reinterpret_cast<const char*>(create), sizeof create);
  }
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  size_t sent = 0;
  auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (sent < flood.size() && std::chrono::steady_clock::now() < stop) {
    ssize_t n = ::send(fd, flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
    if (n > 0) sent += size_t(n);
    else ::usleep(1000);
  }
  for (int call = 0; call < 10; ++call) {
    auto start = std::chrono::steady_clock::now();
    int32_t live = 0;
    application.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "call " << call;
  }
  ::usleep(2500000);
  EXPECT_TRUE(ClosedByServer(fd, 5000)) << "the peer that does not read was dropped";
  ::close(fd);
  Quit(application);
  application.ReleaseDispatch();
  EXPECT_EQ(ExitCode(server, 10), 0);
}

} // namespace
