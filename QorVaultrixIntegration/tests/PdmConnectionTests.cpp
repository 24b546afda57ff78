// Connection to the stand-in PDM in process: the calls of connect and disconnect, the registry and INI that
// choose the mode, creation failures, batch mode and the file-type mapping settings.
#include "PdmTestSupport.h"

#include "QorVaultrixIntegration/QorVltConnection.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSettings.h"
#include "QorVaultrixIntegration/QorVltUtilities.h"

#include "PdmStandIn/QorPdmStandIn.h"
#include "Kernbase/QorSettingRepository.h"
#include "QorTestSupport.h"
#include "WinCompat/QorWinRegistry.h"
#include "WinCompat/QorWinServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PdmConnection : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // Static, so that the folder outlives this function: the environment variable points to it
    // while the tests run. The settings written by one test are still there for the next.
    static TempDir settings;
    setenv("QOR_SETTINGS_DIR", settings.Path().c_str(), 1);
  }
  void SetUp() override { Use(PdmInProcessRegistry(), ""); }
  // Runs after failed assertions too, so the link is ended before the live objects are counted.
  // Some tests have disconnected by then, which makes this a second terminate.
  void TearDown() override
  {
    VaultrixTerminate();
    EXPECT_EQ(QorPdmStandInLiveObjects(), 0) << "every object of the PDM is released at disconnect";
    QorRegistryUseFile();
    QorClearMessageBoxLog();
  }
  static void Use(const std::string& registry, const std::string& fixture)
  {
    QorRegistryParseText(registry);
    std::string error;
    ASSERT_TRUE(QorPdmStandInReset(fixture, &error)) << error;
    QorClearMessageBoxLog();
  }
  // A PDM home folder whose INI sets OutOfProcess to `value` (no INI when null).
  static std::string Home(const TempDir& dir, const char* value)
  {
    ::mkdir(dir.File("LocalConfig").c_str(), 0700);
    // For "YES" the file reads "[Orvex]", then "OutOfProcess=YES". The folder is made even without
    // a value, so that case lacks the file alone.
    if (value) dir.Write("LocalConfig/Vaurix32.ini", std::string("[Orvex]\nOutOfProcess=") + value + "\n");
    // Returns registry text and applies nothing; the caller joins it to other entries and passes
    // it to Use.
    return PdmHomeDir(dir.Path());
  }
};

// Compares the whole log, so one more call, one less or a changed order while connecting fails the
// test.
TEST_F(PdmConnection, InProcessConnectOpensTheSessionReadsBatchModeAndDisconnectReleasesEverything)
{
  ASSERT_EQ(VaultrixInitialize(), 1);
  // The CAD interface comes first, then its session, then that session's configuration, on which
  // the INI name is set before the batch mode is read.
  std::vector<std::string> connect = {
    "CAD# m1 (\"Orvex\") -> i2:0",
    "CAD# g3 () -> Session#",
    "Session# g10 () -> Config#",
    "Config# p2 (\"VAURIX32.INI\") -> none",
    "Config# g16 (\"$Admin\\Orvex\\BATCH_MODE\") -> \"FALSE\"",
  };
  EXPECT_EQ(PdmLog(), connect);
  // The "FALSE" read while connecting becomes 0; after the disconnect the state is -1.
  EXPECT_EQ(VaultrixGetBatchModeState(), 0);
  EXPECT_FALSE(QorVltIsOutOfProcess());
  QorPdmStandInClearLog();
  VaultrixTerminate();
  EXPECT_EQ(PdmLog(), std::vector<std::string>{"CAD# m2 () -> none"});
  // Counted here as well as in TearDown, because the reconnect below creates new objects.
  EXPECT_EQ(QorPdmStandInLiveObjects(), 0);
  EXPECT_EQ(VaultrixGetBatchModeState(), -1);
  // Reconnecting after a disconnect creates the CAD interface anew.
  EXPECT_EQ(VaultrixInitialize(), 1);
}

// Out of process is chosen by the exact value "YES" in an INI that the registry leads to. Lower
// case, an empty value, a missing file or a missing key all lead to the in-process mode.
TEST_F(PdmConnection, TheRegistryAndTheIniChooseTheMode)
{
  struct Case {
    const char* what;
    bool homeKey;
    const char* ini; // OutOfProcess value, null: no INI file
    bool outOfProcess;
  } cases[] = {
    {"YES", true, "YES", true},
    {"yes", true, "yes", false},
    {"NO", true, "NO", false},
    {"empty value", true, "", false},
    {"missing INI file", true, nullptr, false},
    {"missing registry key", false, "YES", false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that no INI is left over from the case before.
    TempDir dir;
    std::string home = Home(dir, c.ini);
    // Without the home key the INI with "YES" exists on disk but cannot be found, and the mode
    // stays in process.
    Use(PdmInProcessRegistry() + (c.homeKey ? home : std::string()), "");
    int connected = VaultrixInitialize();
    EXPECT_EQ(QorVltIsOutOfProcess(), c.outOfProcess) << c.what;
    // The out-of-process application is not registered here: that mode fails without a message box.
    EXPECT_EQ(connected, c.outOfProcess ? 0 : 1) << c.what;
    EXPECT_TRUE(QorMessageBoxLog().empty()) << c.what;
    // Ends the connection within the loop, so the next case chooses its mode afresh.
    VaultrixTerminate();
  }
}

// Gives a code and a path: 0 with the path of the INI, or 1 when the registry value is missing or
// too long. The limit lies between 127 characters, which pass, and 128, which do not.
TEST_F(PdmConnection, TheIniPathComesFromTheRegistryValueConvertedToUtf8)
{
  struct Case {
    std::string value;
    int16_t code;
    std::string path;
  } cases[] = {
    {"/srv/pdm", 0, "/srv/pdm\\LocalConfig\\Vaurix32.ini"},
    {"/srv/Prüfstand/€", 0, "/srv/Prüfstand/€\\LocalConfig\\Vaurix32.ini"},
    {std::string(127, 'a'), 0, std::string(127, 'a') + "\\LocalConfig\\Vaurix32.ini"},
    {std::string(128, 'a'), 1, ""},
    {std::string(300, 'a'), 1, ""},
  };
  for (const Case& c : cases) {
    // The home folder is the whole registry here: the path is found without a connection to the
    // PDM.
    QorRegistryParseText(PdmHomeDir(c.value));
    std::string path;
    EXPECT_EQ(GetPdmIniPath(path), c.code) << c.value.size();
    if (c.code == 0) {
      EXPECT_EQ(path, c.path);
    }
  }
  QorRegistryParseText("");
  std::string path;
  EXPECT_EQ(GetPdmIniPath(path), 1);
}

// Tells a class missing from the registry, which fails silently, from a class that is registered
// but cannot be created, which shows a message box.
TEST_F(PdmConnection, CreationFailuresAreReportedOnlyWhenTheClassIsKnown)
{
  // Unknown ProgID: code 1, no message box.
  Use(PdmRegisterInProcess("VzxApplic.VzxConfig"), "");
  EXPECT_EQ(VaultrixInitialize(), 0);
  EXPECT_TRUE(QorMessageBoxLog().empty());

  // A registered class whose library cannot be loaded: the box, and no connection.
  std::string broken = PdmRegisterInProcess("VzxCAD.VzxCADInterface");
  // Swaps the library path inside the registry text, so the class is still found and the failure
  // comes when its library is loaded.
  broken.replace(broken.find(QOR_PDM_STANDIN_LIBRARY), std::string(QOR_PDM_STANDIN_LIBRARY).size(), "/no/such/lib.so");
  Use(broken, "");
  EXPECT_EQ(VaultrixInitialize(), 0);
  EXPECT_EQ(QorMessageBoxLog(), std::vector<std::string>{"MessageBox[Vaultrix]: Failed to create IVzxCADInterface object"});

  // Out of process with an application that cannot be started.
  TempDir dir;
  std::string app = PdmRegisterInProcess("Vaultrix.Application");
  app.replace(app.find(QOR_PDM_STANDIN_LIBRARY), std::string(QOR_PDM_STANDIN_LIBRARY).size(), "/no/such/lib.so");
  Use(Home(dir, "YES") + app, "");
  EXPECT_EQ(VaultrixInitialize(), 0);
  // One entry, since Use cleared the box of the in-process failure before this attempt.
  EXPECT_EQ(QorMessageBoxLog(), std::vector<std::string>{"MessageBox[Vaultrix]: Failed to create Vaultrix.Application object"});
  EXPECT_EQ(VaultrixGetBatchModeState(), -1);
}

// The setters compare with the known state before they write, so calling one twice causes a single
// PDM write.
TEST_F(PdmConnection, BatchModeIsWrittenOnlyWhenItChanges)
{
  // The fixture text holds two backslashes where the name has one; the lookups below use the
  // single form.
  Use(PdmInProcessRegistry(), "config \"$Admin\\\\Orvex\\\\BATCH_MODE\" \"FALSE\"\n");
  VaultrixBatchModeTrue();
  EXPECT_TRUE(PdmLog().empty()) << "nothing is written while disconnected";
  ASSERT_EQ(VaultrixInitialize(), 1);
  QorPdmStandInClearLog();
  VaultrixBatchModeTrue();
  VaultrixBatchModeTrue();
  EXPECT_EQ(PdmLogLines(" p16 ").size(), 1u);
  EXPECT_EQ(QorPdmStandInConfigValue("$Admin\\Orvex\\BATCH_MODE"), "TRUE");
  EXPECT_EQ(VaultrixGetBatchModeState(), 1);
  VaultrixBatchModeFalse();
  VaultrixBatchModeFalse();
  // The log is not cleared in between, so 2 is one write of "TRUE" plus one of "FALSE".
  EXPECT_EQ(PdmLogLines(" p16 ").size(), 2u);
  EXPECT_EQ(QorPdmStandInConfigValue("$Admin\\Orvex\\BATCH_MODE"), "FALSE");
  // Leaves "TRUE" in the PDM's configuration, which the reconnect at the end reads back as 1.
  VaultrixBatchModeTrue();
  VaultrixTerminate();
  EXPECT_EQ(VaultrixGetBatchModeState(), -1) << "disconnected, whatever the flag";

  // A PDM already in batch mode is read as such at connect.
  ASSERT_EQ(VaultrixInitialize(), 1);
  EXPECT_EQ(VaultrixGetBatchModeState(), 1);
}

TEST_F(PdmConnection, TheDefaultMappingHoldsThePairsThePdmAndThePlatformBothKnow)
{
  QorSettingRepository* repository = QorSettingRepository::GetRepository("Vaultrix");
  // Settings outlive a test, so stored pairs are removed first; otherwise the defaults would not
  // be worked out.
  for (const char* key : {"nbtype", "CuvType0", "VltType0", "CuvType1", "VltType1", "CuvType2", "VltType2"})
    (void)repository->RemoveSetting(key);
  Use(PdmInProcessRegistry(), "app Orvex \"Orvex Drawing\" \"Orvex Part\"\n");
  ASSERT_EQ(VaultrixInitialize(), 1);
  QorListValQorUnicodeString documentTypes, pdmTypes;
  ReadSettings(documentTypes, pdmTypes);
  ASSERT_EQ(documentTypes.Size(), 2);
  ASSERT_EQ(pdmTypes.Size(), 2);
  // The PDM names the drawing type first, yet the part comes first here: the defaults do not
  // follow the PDM's order.
  EXPECT_EQ(documentTypes[1].ToUtf8(), "QorPart");
  EXPECT_EQ(pdmTypes[1].ToUtf8(), "Orvex Part");
  EXPECT_EQ(documentTypes[2].ToUtf8(), "QorDrawing");
  EXPECT_EQ(pdmTypes[2].ToUtf8(), "Orvex Drawing");
  int n = 0;
  EXPECT_EQ(repository->ReadSetting("nbtype", &n), S_OK);
  EXPECT_EQ(n, 2);
  QorUnicodeString stored;
  // The lists count from 1 and the stored keys from 0, so the second pair is under CuvType1.
  EXPECT_EQ(repository->ReadSetting("CuvType1", &stored), S_OK);
  EXPECT_EQ(stored.ToUtf8(), "QorDrawing");

  // A stored mapping is returned as stored; reading twice doubles the lists.
  QorUnicodeString model("model"), modelType("Orvex Model");
  (void)repository->WriteSetting("CuvType0", &model);
  (void)repository->WriteSetting("VltType0", &modelType);
  ReadSettings(documentTypes, pdmTypes);
  // ReadSettings appends without emptying the lists: the two old entries plus two stored ones make
  // 4, and stored pair 0 is at index 3.
  ASSERT_EQ(documentTypes.Size(), 4);
  EXPECT_EQ(documentTypes[3].ToUtf8(), "model");
  QorUnicodeString pdmType("unchanged");
  EXPECT_EQ(GetVQXFileTypeFromQorIADocType("model", pdmType), 0);
  EXPECT_EQ(pdmType.ToUtf8(), "Orvex Model");
  pdmType = "unchanged";
  // QorProduct is not in the stored mapping. The call fails and leaves the output argument alone,
  // so callers must look at the result.
  EXPECT_EQ(GetVQXFileTypeFromQorIADocType("QorProduct", pdmType), E_FAIL);
  EXPECT_EQ(pdmType.ToUtf8(), "unchanged");

  // A mapping emptied by the dialog ("nbtype" 0) is written again from the defaults.
  int zero = 0;
  (void)repository->WriteSetting("nbtype", &zero);
  // New lists, so that the size shows this read alone.
  QorListValQorUnicodeString d2, p2;
  ReadSettings(d2, p2);
  EXPECT_EQ(d2.Size(), 2);
}

TEST_F(PdmConnection, TheListOfFileTypesIsAppendedInThePdmsOrder)
{
  Use(PdmInProcessRegistry(), "app Orvex \"Orvex Product\" \"Orvex Part\" \"Orvex cgr\"\n");
  QorListValQorUnicodeString list;
  list.Append(QorUnicodeString("first"));
  EXPECT_NE(VaultrixGetListOfFileTypes(list), 0) << "no CAD interface before connecting";
  ASSERT_EQ(VaultrixInitialize(), 1);
  EXPECT_EQ(VaultrixGetListOfFileTypes(list), 0);
  // The entry already in the list plus three from the PDM.
  ASSERT_EQ(list.Size(), 4);
  EXPECT_EQ(list[1].ToUtf8(), "first");
  EXPECT_EQ(list[2].ToUtf8(), "Orvex Product");
  EXPECT_EQ(list[4].ToUtf8(), "Orvex cgr");
}

} // namespace
