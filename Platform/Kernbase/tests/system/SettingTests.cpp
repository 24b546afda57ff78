/*
 * Checks that settings survive a save and a new read, and that faulty keys, files and folders are
 * handled without harm to the values around them. Writes stay in memory until SaveRepository, so
 * the tests construct a second QorSettingRepository of the same name to see what really reached
 * the file. GetRepository, in contrast, hands out one shared object per name. The path follows
 * from environment variables, which the fixture points at a temporary folder before a test creates
 * its repositories.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorSettingRepository.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorTrace.h"
#include "Kernbase/QorUnicodeString.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// Repositories of the test live in a fresh folder named by QOR_SETTINGS_DIR.
class Settings : public testing::Test
{
protected:
  // Has to be declared before _env, whose initialiser takes its path. Members are destroyed in
  // reverse, so the variable is restored before the folder is removed.
  TempDir _dir;
  ScopedEnv _env{"QOR_SETTINGS_DIR", _dir.Path().c_str()};
};
} // namespace

TEST_F(Settings, SavedValuesReadBackInAFreshRepository)
{
  QorSettingRepository* repo = QorSettingRepository::GetRepository("QorTestVaultrix");
  EXPECT_EQ(repo, QorSettingRepository::GetRepository("QorTestVaultrix"));
  EXPECT_STREQ(repo->GetFilePath(), _dir.File("QorTestVaultrix.settings").c_str());

  int nbtype = 3;
  // 4294967295 is the largest 32-bit unsigned value; read back through a signed int it would be
  // lost.
  unsigned colors[] = {255, 0, 4294967295u};
  double reals[] = {0.1, -3.0, std::numeric_limits<double>::infinity()};
  // Tabs separate the fields of a line and newlines end it, so the third text comes back whole
  // only if tab, newline and backslash are escaped in the file.
  QorUnicodeString texts[] = {"QorDrawing", "", "tab\there\nline\\back", "Épaisseur"};
  QorString cuv("QorPart");
  EXPECT_EQ(repo->WriteSetting("nbtype", &nbtype), S_OK);
  EXPECT_EQ(repo->WriteSetting("colors", colors, 3), S_OK);
  EXPECT_EQ(repo->WriteSetting("reals", reals, 3), S_OK);
  EXPECT_EQ(repo->WriteSetting("VltType0", texts, 4), S_OK);
  EXPECT_EQ(repo->WriteSetting("CuvType0", &cuv), S_OK);
  EXPECT_EQ(repo->SaveRepository(), S_OK);

  // Constructed directly, because GetRepository would return the object that still holds the
  // values in memory.
  QorSettingRepository fresh("QorTestVaultrix");
  int n = -1;
  EXPECT_EQ(fresh.ReadSetting("nbtype", &n), S_OK);
  EXPECT_EQ(n, 3);
  unsigned c[3] = {};
  EXPECT_EQ(fresh.ReadSetting("colors", c, 3), S_OK);
  EXPECT_EQ(c[0], 255u);
  EXPECT_EQ(c[2], 4294967295u);
  double r[3] = {};
  EXPECT_EQ(fresh.ReadSetting("reals", r, 3), S_OK);
  EXPECT_EQ(r[0], 0.1); // exact round trip
  EXPECT_EQ(r[2], reals[2]);
  QorUnicodeString t[4];
  EXPECT_EQ(fresh.ReadSetting("VltType0", t, 4), S_OK);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(t[k], texts[k]) << k;
  QorString s;
  EXPECT_EQ(fresh.ReadSetting("CuvType0", &s), S_OK);
  EXPECT_EQ(s, "QorPart");
  QorUnicodeString first;
  EXPECT_EQ(fresh.ReadSetting("VltType0", &first, 1), S_OK); // fewer values than stored
  EXPECT_EQ(first, "QorDrawing");
  EXPECT_EQ(fresh.GetValueCount("VltType0"), 4);

  // Nothing but the file is left in the folder.
  int files = 0;
  // A temporary file left by the save would raise the count to 2.
  for (const auto& entry : std::filesystem::directory_iterator(_dir.Path()))
    if (entry.is_regular_file())
      ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(Settings, MissingKeysAndMismatchesLeaveDefaults)
{
  QorSettingRepository repo("QorTestBrowser");
  unsigned one = 7;
  ASSERT_EQ(repo.WriteSetting("color1", &one), S_OK);

  unsigned colors[3] = {255, 0, 0};
  // Writes to colors + 1 if it succeeds, so the later check that colors[1] is still 0 shows that a
  // failed read stores nothing.
  EXPECT_EQ(repo.ReadSetting("color2", colors + 1), E_FAIL); // missing key
  // One value is stored and two are asked for: the read fails as a whole and does not fill in the
  // first, so colors[0] stays 255.
  EXPECT_EQ(repo.ReadSetting("color1", colors, 2), E_FAIL);  // fewer values than asked
  int asInt = 9;
  // The value 7 would fit into an int, but the stored type must be the one asked for; there is no
  // conversion.
  EXPECT_EQ(repo.ReadSetting("color1", &asInt), E_FAIL); // another type
  EXPECT_EQ(asInt, 9);
  EXPECT_EQ(colors[0], 255u);
  EXPECT_EQ(colors[1], 0u);
  EXPECT_EQ(repo.ReadSetting("color1", colors), S_OK);
  EXPECT_EQ(colors[0], 7u);

  int v = 1;
  EXPECT_EQ(repo.WriteSetting("", &v), E_INVALIDARG);
  // A tab inside the key would be taken for the field separator when the line is read back.
  EXPECT_EQ(repo.WriteSetting("a\tb", &v), E_INVALIDARG);
  EXPECT_EQ(repo.WriteSetting("a", &v, 0), E_INVALIDARG);
  EXPECT_EQ(repo.WriteSetting("a", static_cast<int*>(nullptr)), E_INVALIDARG);
  // A key that would read back as a comment line is refused; '#' further in is kept.
  EXPECT_EQ(repo.WriteSetting("#hidden", &v), E_INVALIDARG);
  EXPECT_EQ(repo.WriteSetting("#", &v), E_INVALIDARG);
  ASSERT_EQ(repo.WriteSetting("a#b", &v), S_OK);
  EXPECT_EQ(repo.RemoveSetting("color1"), S_OK);
  // Removing an absent key is no failure: S_FALSE also passes SUCCEEDED, so only a comparison with
  // S_OK tells the two cases apart.
  EXPECT_EQ(repo.RemoveSetting("color1"), S_FALSE);

  // A write replaces the key's values and type; unsaved changes go with a reload.
  ASSERT_EQ(repo.WriteSetting("Code_page", &v), S_OK);
  ASSERT_EQ(repo.SaveRepository(), S_OK);
  double d = 2.5;
  // Changes only the memory, while the file still holds the int 1. The int read therefore fails
  // until the reload brings the saved line back.
  ASSERT_EQ(repo.WriteSetting("Code_page", &d), S_OK);
  int page = 9;
  EXPECT_EQ(repo.ReadSetting("Code_page", &page), E_FAIL);
  EXPECT_EQ(repo.ReloadRepository(), S_OK);
  EXPECT_EQ(repo.ReadSetting("Code_page", &page), S_OK);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(repo.GetValueCount("a#b"), 1);
  EXPECT_EQ(repo.GetValueCount("#hidden"), 0);
}

// Saving goes through the atomic file replacement: a read-only file is left alone (whoever runs the
// test), and temporaries of a writer killed mid-save are removed.
TEST_F(Settings, SavingRespectsReadOnlyFilesAndRemovesStaleTemporaries)
{
  std::string path = _dir.File("QorTestLocked.settings");
  // The fields are key, type letter, number of values and the values themselves, separated by
  // tabs: here "k" holds one int, 1.
  _dir.Write("QorTestLocked.settings", "k\ti\t1\t1\n");
  std::string stale = _dir.File(".QorTestLocked.settings.tmp-" + std::to_string(getpid()) + "-1");
  _dir.Write(".QorTestLocked.settings.tmp-" + std::to_string(getpid()) + "-1", "half");
  QorSettingRepository repo("QorTestLocked");
  int v = 2;
  ASSERT_EQ(repo.WriteSetting("k", &v), S_OK);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The refused save does not lose the change: once the file is writable, the same object saves
  // the value 2.
  EXPECT_EQ(repo.SaveRepository(), E_FAIL);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(repo.SaveRepository(), S_OK);
  EXPECT_FALSE(std::filesystem::exists(stale));
  QorSettingRepository fresh("QorTestLocked");
  int read = 0;
  EXPECT_EQ(fresh.ReadSetting("k", &read), S_OK);
  EXPECT_EQ(read, 2);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
}

TEST_F(Settings, CorruptLinesAreSkippedWithAWarning)
{
  _dir.Write("QorTestInterop.settings",
             "# comment\n"
             "Code_page\ti\t1\t4\n"
             "bad count\ti\t2\t1\n"
             "bad type\tx\t1\t1\n"
             "bad int\ti\t1\t12abc\n"
             "too big\tu\t1\t4294967296\n"
             "bad escape\ts\t1\ta\\qb\n"
             "no fields\n"
             "\ts\t1\tno key\n"
             "name\ts\t2\tA\\tB\t\r\n"
             "last\td\t1\t-0.5");
  std::string saved = QorTrace::GetActivation();
  QorTrace::SetActivation("QorSettingRepository");
  CaptureStderr();
  // The constructor reads the file, so it has to run while the trace is active and stderr is
  // captured.
  QorSettingRepository repo("QorTestInterop");
  std::string err = GetCapturedStderr();
  QorTrace::SetActivation(saved.c_str());

  int page = 9;
  EXPECT_EQ(repo.ReadSetting("Code_page", &page), S_OK);
  EXPECT_EQ(page, 4);
  QorUnicodeString names[2];
  EXPECT_EQ(repo.ReadSetting("name", names, 2), S_OK);
  // The line for "name" holds two values: "\\t" in the source is an escaped tab within the first,
  // and the carriage return at the end is not part of the second.
  EXPECT_EQ(names[0], "A\tB");
  EXPECT_EQ(names[1], "");
  double last = 0;
  EXPECT_EQ(repo.ReadSetting("last", &last), S_OK);
  EXPECT_EQ(last, -0.5);
  // 4294967296 is one above the unsigned range and 12abc has text after the digits; neither is
  // clipped or read in part, the whole line is dropped.
  for (const char* key : {"bad count", "bad type", "bad int", "too big", "bad escape", "no fields"})
    EXPECT_EQ(repo.GetValueCount(key), 0) << key;
  int warnings = 0;
  // Each find starts one character after the previous match began; without the ++p it would return
  // the same match for ever.
  for (std::size_t p = 0; (p = err.find("unreadable setting skipped", p)) != std::string::npos; ++p)
    ++warnings;
  // The six keys above and the line without a key make seven; the comment line gives no warning.
  EXPECT_EQ(warnings, 7) << err;
}

TEST_F(Settings, FolderFallbacks)
{
  struct Case
  {
    // QOR_SETTINGS_DIR is used as it is, XDG_CONFIG_HOME gets "/qor" added and HOME gets
    // "/.config/qor". They are tried in this order, and a null leaves the variable unset.
    const char* settingsDir;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
    {"", "/x", "/h", "/x/qor/R.settings"}, // empty counts as unset
    {nullptr, nullptr, "/h", "/h/.config/qor/R.settings"},
    {nullptr, "", "/h", "/h/.config/qor/R.settings"},
    {"/s", "/x", "/h", "/s/R.settings"},
    {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
  {
    // All three variables are set in each round, so nothing from the real environment can decide
    // the result, and before the repository is built from them.
    ScopedEnv s("QOR_SETTINGS_DIR", c.settingsDir), x("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
    QorSettingRepository repo("R");
    EXPECT_EQ(repo.GetFilePath(), c.expected);
  }

  // Saving creates the missing folders.
  ScopedEnv s("QOR_SETTINGS_DIR", nullptr), x("XDG_CONFIG_HOME", (_dir.Path() + "/deep/config").c_str());
  QorSettingRepository repo("QorTestDeep");
  int v = 1;
  repo.WriteSetting("k", &v);
  EXPECT_EQ(repo.SaveRepository(), S_OK);
  // None of deep, config and qor existed, so the save had to create three levels.
  EXPECT_TRUE(std::filesystem::is_regular_file(_dir.Path() + "/deep/config/qor/QorTestDeep.settings"));

  // A name that is not a file name cannot be saved, but works in memory.
  QorSettingRepository bad("../escape");
  EXPECT_STREQ(bad.GetFilePath(), "");
  EXPECT_EQ(bad.WriteSetting("k", &v), S_OK);
  EXPECT_EQ(bad.ReadSetting("k", &v), S_OK);
  EXPECT_EQ(bad.SaveRepository(), E_FAIL);
}

TEST_F(Settings, ConcurrentWritesAreSerialised)
{
  QorSettingRepository* repo = QorSettingRepository::GetRepository("QorTestConcurrent");
  std::vector<std::thread> threads;
  // Thread t uses the keys from t * 1000 to t * 1000 + 199, so no two threads write the same key
  // and each value is known in advance. The loop variable is captured by value, as it changes
  // while the threads run.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([repo, t] {
      for (int k = 0; k < 200; ++k)
      {
        int v = t * 1000 + k;
        std::string key = "k" + std::to_string(v);
        repo->WriteSetting(key.c_str(), &v);
        int back = -1;
        // The result is not checked here; the read is there to run against the writes of the other
        // threads.
        repo->ReadSetting(key.c_str(), &back);
      }
    });
  // All writers must have ended before the save, or the file could lack some of their keys.
  for (auto& th : threads)
    th.join();
  ASSERT_EQ(repo->SaveRepository(), S_OK);
  QorSettingRepository fresh("QorTestConcurrent");
  // Steps of 37 take six keys of each thread (0, 37, 74, 111, 148, 185), a sample of 24 out of the
  // 800 written.
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 200; k += 37)
    {
      int v = -1;
      std::string key = "k" + std::to_string(t * 1000 + k);
      EXPECT_EQ(fresh.ReadSetting(key.c_str(), &v), S_OK);
      EXPECT_EQ(v, t * 1000 + k);
    }
}
