// Connection to the stand-in PDM out of process: the first connect's sequence and the registration of the
// application and its file types, a server started and quit by the integration, a running one attached and
// left running, and a server that dies.
#include "PdmTestSupport.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltFileTypes.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"

#include "Automation/QorComRuntime.h"
#include "PdmStandIn/QorPdmStandIn.h"
#include "QorTestSupport.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "WinCompat/QorWinRegistry.h"

#include "Kernbase/QorFiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {
// The vault's copy of a document of that file name (in the folder of its identity), "" when none.
std::string VaultCopy(const std::string& vault, const std::string& name)
{
  std::error_code e;
  for (const auto& f : std::filesystem::recursive_directory_iterator(vault, e))
    if (f.path().filename() == name) return f.path().string();
  return std::string();
}


class PdmOutOfProcess : public ::testing::Test {
protected:
  void SetUp() override
  {
    ::mkdir(home.File("LocalConfig").c_str(), 0700);
    home.Write("LocalConfig/Vaurix32.ini", "[Orvex]\nOutOfProcess=YES\n");
    QorRegistryParseText(PdmHomeDir(home.Path()) + PdmRegisterLocalServer());
    runtime = std::make_unique<ScopedEnv>("QOR_AUTOMATION_DIR", home.File("run").c_str());
    log = std::make_unique<ScopedEnv>("QOR_PDM_STANDIN_LOG", home.File("calls.log").c_str());
    // The server finds its store in the PDM's home (the registry of this test lives in this process only).
    store = std::make_unique<ScopedEnv>("QOR_PDM_STANDIN_STORE", home.File("standin.sqlite").c_str());
    // The documents live in the PDM's home: the folder the stand-in copies them from at check-in.
    work = std::make_unique<ScopedEnv>("QOR_PDM_STANDIN_WORK", home.Path().c_str());
  }
  void TearDown() override
  {
    VaultrixTerminate();
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    EXPECT_EQ(QorAutomationReapServers(5000), 0);
    QorRegistryUseFile();
  }
  // Starts the stand-in program the way a user would, before the integration connects.
  void StartServer()
  {
    server = ::fork();
    if (server == 0) {
      ::execl(QOR_PDM_STANDIN_PROGRAM, QOR_PDM_STANDIN_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    CLSID clsid;
    ASSERT_EQ(QorCLSIDFromProgID("Vaultrix.Application", &clsid), S_OK);
    for (int i = 0; i < 500; ++i) {
      IUnknown* running = nullptr;
      if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running))) {
        running->Release();
        return;
      }
      ::usleep(10000);
    }
    FAIL() << "the stand-in did not start";
  }
  std::vector<std::string> Log() { return PdmLogFile(home.File("calls.log")); }
  TempDir home;
  std::unique_ptr<ScopedEnv> runtime, log, store, work;
  pid_t server = -1;
};

TEST_F(PdmOutOfProcess, FirstConnectOpensTheSessionAndRegistersTheApplicationAndItsFileTypes)
{
  StartServer();
  ASSERT_EQ(VaultrixInitialize(), 1);
  EXPECT_TRUE(QorVltIsOutOfProcess());
  std::vector<std::string> expected = {
    "Application# g1 () -> Engine#",
    "Engine# g2 (i4:0) -> EngineEntry#",
    "Engine# m5 (\"Orvex\", \"VAURIX32.INI\") -> Session#",
    "EngineEntry# g1 () -> \"standin\"",
    "EngineEntry# g7 () -> \"standin-db\"",
    "Session# m6 (\"standin\", \"standin-db\", TRUE) -> Session#",
    "Application# m3 (Session#) -> GuiServices#",
    "Application# m11 (Session#) -> CAD#",
    "CAD# m35 (\"Orvex\", \"\", \"\") -> i2:0",
    "CAD# g30 () -> Catalogue#",
    "Catalogue# m13 (\"Orvex\") -> FALSE",
    "Catalogue# m12 (\"Orvex\", \"\") -> AppEntry#",
  };
  const QorUnicodeString* types = QorVltFileTypeNames();
  for (int i = 0; i < QorVltFileTypeCount; ++i)
    expected.push_back("AppEntry# m6 (\"" + types[i].ToUtf8() + "\") -> none");
  expected.push_back("AppEntry# m4 () -> none");
  for (int i = 0; i < QorVltFileTypeCount; ++i) {
    expected.push_back("Metadata# g20 (\"" + types[i].ToUtf8() + "\") -> Class#");
    expected.push_back("FileTypes# m1 (\"" + types[i].ToUtf8() + "\") -> FileType#");
    expected.push_back("Catalogue# m8 (FileType#) -> FileTypeLink#");
    expected.push_back("FileTypeLink# p1 (Class#) -> none");
    expected.push_back("FileTypeLink# p2 (TRUE) -> none");
    expected.push_back("FileTypeLink# m3 () -> none");
  }
  expected.push_back("AppEntry# m4 () -> none");
  expected.push_back("AppEntry# m4 () -> none");
  expected.push_back("CAD# m1 (\"Orvex\") -> i2:0");
  expected.push_back("Config# p2 (\"VAURIX32.INI\") -> none");
  expected.push_back("Config# g16 (\"$Admin\\Orvex\\BATCH_MODE\") -> \"FALSE\"");
  std::string missing;
  EXPECT_TRUE(PdmInOrder(Log(), expected, missing)) << "missing or out of order: " << missing;
  EXPECT_EQ(PdmLogLines("m12").size(), 0u) << "(in-process log untouched)";

  // The registered types are the PDM's file types now, with their classes.
  QorListValQorUnicodeString list;
  EXPECT_EQ(VaultrixGetListOfFileTypes(list), 0);
  ASSERT_EQ(list.Size(), QorVltFileTypeCount);
  EXPECT_EQ(list[8].ToUtf8(), "Orvex Drawing");
  QorUnicodeString className;
  EXPECT_EQ(GetClassOfFileType("Orvex Part", className), 0);
  EXPECT_EQ(className.ToUtf8(), "Orvex Part");
  EXPECT_EQ(GetClassOfFileType("Orvex Unknown", className), E_FAIL);

  // A running server is never quit; a second connect registers nothing.
  VaultrixTerminate();
  std::vector<std::string> first = Log();
  for (const std::string& line : first) EXPECT_EQ(line.find("Application# m10"), std::string::npos) << line;
  ASSERT_EQ(VaultrixInitialize(), 1);
  std::vector<std::string> all = Log();
  ASSERT_GE(all.size(), first.size());
  std::vector<std::string> again(all.begin() + long(first.size()), all.end());
  EXPECT_TRUE(PdmInOrder(again, {"Catalogue# m13 (\"Orvex\") -> TRUE", "CAD# m1 (\"Orvex\") -> i2:0"}, missing)) << missing;
  for (const std::string& line : again) EXPECT_EQ(line.find(" m12 "), std::string::npos) << line;
  VaultrixTerminate();
  EXPECT_EQ(::waitpid(server, nullptr, WNOHANG), 0) << "the server the user started still runs";
}

TEST_F(PdmOutOfProcess, ServerStartedByTheIntegrationIsQuitAndReapedAtDisconnect)
{
  ASSERT_EQ(VaultrixInitialize(), 1);
  EXPECT_EQ(VaultrixGetBatchModeState(), 0);
  VaultrixTerminate();
  std::vector<std::string> lines = Log();
  ASSERT_FALSE(lines.empty());
  std::string missing;
  EXPECT_TRUE(PdmInOrder(lines, {"CAD# m2 () -> none", "Application# m10 () -> none"}, missing)) << missing;
  EXPECT_EQ(QorAutomationReapServers(5000), 0) << "the started server ended and was reaped";
}

TEST_F(PdmOutOfProcess, TheStoreKeepsThePdmAcrossServersEvenOneKilled)
{
  // First server, started by the integration: registers the application, saves and checks in a product.
  ASSERT_EQ(VaultrixInitialize(), 1);
  QorDocument* d = QorDocumentServices::New("QorProduct");
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(d, QorUnicodeString(home.File("D.QorProduct")), &message), S_OK);
  PdmUseMapping({{"QorProduct", "Orvex Product"}});
  VaultrixSave(d, false);
  VaultrixCheckIn(d, false);
  EXPECT_EQ(VaultrixGetObjectState(d), 2);
  VaultrixTerminate();
  ASSERT_EQ(QorAutomationReapServers(5000), 0);
  // A second server reads the store: nothing to register, the state kept, the file in the vault.
  ::truncate(home.File("calls.log").c_str(), 0);
  ASSERT_EQ(VaultrixInitialize(), 1);
  std::string missing;
  EXPECT_TRUE(PdmInOrder(Log(), {"Catalogue# m13 (\"Orvex\") -> TRUE"}, missing)) << missing;
  EXPECT_EQ(VaultrixGetObjectState(d), 2);
  EXPECT_FALSE(VaultCopy(home.File("vault"), "D.QorProduct").empty());
  // Killed right after a check-out: the store is whole and holds the last state.
  VaultrixCheckOut(d, true);
  EXPECT_EQ(VaultrixGetObjectState(d), 0);
  std::string text;
  QorReadWholeFile(home.File("calls.log"), text);
  pid_t pid = std::atoi(text.c_str());
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  QorAutomationReapServers(5000);
  VaultrixTerminate();
  sqlite3* store = nullptr;
  ASSERT_EQ(sqlite3_open(home.File("standin.sqlite").c_str(), &store), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(store, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(store);
  ASSERT_EQ(VaultrixInitialize(), 1);
  EXPECT_EQ(VaultrixGetObjectState(d), 0) << "the check-out survived the kill";
  VaultrixTerminate();
  QorSession::GetPtrSession()->CloseAll();
}

// A check-in whose server is killed as each of its requests arrives in turn: afterwards the store is whole,
// the document is in its state before or after, a vault file is a whole copy, and a rerun ends as an
// uninterrupted one does.
TEST_F(PdmOutOfProcess, ACheckInKilledAtAnyRequestEndsWholeAndARerunCompletesIt)
{
  PdmUseMapping({{"QorProduct", "Orvex Product"}});
  QorDocument* d = QorDocumentServices::New("QorProduct");
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(d, QorUnicodeString(home.File("D.QorProduct")), &message), S_OK);
  std::string bytes;
  ASSERT_EQ(QorReadWholeFile(home.File("D.QorProduct"), bytes), 0);
  auto fresh = [&] {
    for (const char* f : {"standin.sqlite", "standin.sqlite-wal", "standin.sqlite-shm", "calls.log"})
      std::filesystem::remove(home.File(f));
    std::filesystem::remove_all(home.File("vault"));
  };
  auto run = [&] {
    if (VaultrixInitialize()) {
      VaultrixSave(d, false);
      VaultrixCheckIn(d, false);
    }
    VaultrixTerminate();
    QorAutomationReapServers(5000);
  };
  // The requests of an uninterrupted run.
  fresh();
  run();
  std::string log;
  QorReadWholeFile(home.File("calls.log"), log);
  long requests = std::count(log.begin(), log.end(), '\n');
  ASSERT_GT(requests, 20);
  long step = std::max(1L, requests / 20);
  for (long n = 1; n <= requests; n += step) {
    fresh();
    {
      ScopedEnv die("QOR_AUTOMATION_SERVER_DIE_AT", std::to_string(n).c_str());
      run();
    }
    ASSERT_EQ(VaultrixInitialize(), 1) << "a new server reads the store after a kill at request " << n;
    int state = VaultrixGetObjectState(d);
    EXPECT_TRUE(state == -1 || state == 0 || state == 2) << "request " << n << ": state " << state;
    std::string vaulted;
    if (QorReadWholeFile(VaultCopy(home.File("vault"), "D.QorProduct"), vaulted) == 0) {
      EXPECT_EQ(vaulted, bytes) << "request " << n;
    }
    VaultrixSave(d, false);
    VaultrixCheckIn(d, false);
    EXPECT_EQ(VaultrixGetObjectState(d), 2) << "the rerun after request " << n;
    VaultrixTerminate();
    QorAutomationReapServers(5000);
    sqlite3* store = nullptr;
    ASSERT_EQ(sqlite3_open(home.File("standin.sqlite").c_str(), &store), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") << "request " << n;
    sqlite3_finalize(check);
    sqlite3_close(store);
  }
  std::string after;
  ASSERT_EQ(QorReadWholeFile(home.File("D.QorProduct"), after), 0);
  EXPECT_EQ(after, bytes) << "the document's file holds its last saved edit";
  QorSession::GetPtrSession()->CloseAll();
}

// The same with the client killed as it sends each request in turn (a process of its own): the server goes on,
// holds nothing of it, and the check-in completes when run again.
TEST_F(PdmOutOfProcess, ACheckInWhoseClientIsKilledAtAnyRequestCompletesWhenRunAgain)
{
  PdmUseMapping({{"QorProduct", "Orvex Product"}});
  QorDocument* d = QorDocumentServices::New("QorProduct");
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(d, QorUnicodeString(home.File("D.QorProduct")), &message), S_OK);
  StartServer();
  // The requests of an uninterrupted save and check-in.
  ASSERT_EQ(VaultrixInitialize(), 1);
  std::string before;
  QorReadWholeFile(home.File("calls.log"), before);
  VaultrixSave(d, false);
  VaultrixCheckIn(d, false);
  VaultrixTerminate();
  std::string after;
  QorReadWholeFile(home.File("calls.log"), after);
  long requests = std::count(after.begin(), after.end(), '\n');
  ASSERT_GT(requests, 20);
  long step = std::max(1L, requests / 10);
  int killed = 0;
  for (long n = 1; n <= requests; n += step) {
    pid_t child = ::fork();
    if (child == 0) {
      ::setenv("QOR_AUTOMATION_CLIENT_DIE_AT", std::to_string(n).c_str(), 1);
      if (VaultrixInitialize()) {
        VaultrixSave(d, false);
        VaultrixCheckIn(d, false);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
    ASSERT_EQ(VaultrixInitialize(), 1) << "the server still serves after a client killed at request " << n;
    int state = VaultrixGetObjectState(d);
    EXPECT_TRUE(state == 0 || state == 2) << "request " << n << ": state " << state;
    VaultrixSave(d, false);
    VaultrixCheckIn(d, false);
    EXPECT_EQ(VaultrixGetObjectState(d), 2) << "the rerun after request " << n;
    VaultrixTerminate();
  }
  EXPECT_GE(killed, 5) << "the clients died at their requests";
  QorSession::GetPtrSession()->CloseAll();
}

TEST_F(PdmOutOfProcess, AServerThatDiesLeavesTheIntegrationDisconnectedCleanly)
{
  StartServer();
  ASSERT_EQ(VaultrixInitialize(), 1);
  ::kill(server, SIGKILL);
  ::waitpid(server, nullptr, 0);
  server = -1;
  // Every call fails at once: no list, no batch-mode write is taken for done.
  QorListValQorUnicodeString list;
  EXPECT_NE(VaultrixGetListOfFileTypes(list), 0);
  EXPECT_EQ(list.Size(), 0);
  VaultrixBatchModeTrue();
  EXPECT_EQ(VaultrixGetBatchModeState(), 0) << "a failed write leaves the flag";
  // A life-cycle step whose calls fail is no "done": nothing is refreshed, no editor closed.
  QorDocument* d = QorDocumentServices::New("QorProduct");
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::SaveAs(d, QorUnicodeString(home.File("D.QorProduct")), &message), S_OK);
  QorApplicationFrame::GetFrame()->OpenEditor(d);
  VaultrixCheckIn(d, false);
  EXPECT_EQ(QorApplicationFrame::GetFrame()->GetEditors().size(), 1u);
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(home.File("D.QorProduct"))), d);
  QorApplicationFrame::Reset();
  QorSession::GetPtrSession()->CloseAll();
  VaultrixTerminate();
  EXPECT_EQ(VaultrixGetBatchModeState(), -1);
}

} // namespace
