// The stand-in PDM served in-process: creation through the class registry, answers, the call log, live
// objects and the fixture text.
#include "PdmStandIn/QorPdmStandIn.h"

#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchDriver.h"
#include "Kernbase/QorFiles.h"
#include "QorTestSupport.h"
#include "WinCompat/QorWinRegistry.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Writes two keys in registry file form. The ProgID's CLSID key has the GUID as its default value,
// and that CLSID's InprocServer32 key has the library's path. A creation by name follows them in
// that order, from ProgID to class to library, so both must carry the same GUID text.
std::string Registration(const char* progId, const CLSID& clsid)
{
  // The registry form of a GUID takes 38 characters (32 hex digits, 4 hyphens, 2 braces) and a
  // terminating zero.
  char text[39];
  QorGuidToString(clsid, text);
  return std::string("[HKEY_CLASSES_ROOT\\") + progId + "\\CLSID]\n@=\"" + text + "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" +
         text + "\\InprocServer32]\n@=\"" + QOR_PDM_STANDIN_LIBRARY + "\"\n";
}

// Without an argument the calls come from memory, with a path from that log file. Either way the
// lines lack the leading call number that those of QorPdmStandInCallLog carry.
std::vector<std::string> Log() { return QorPdmStandInCalls(); }

class StandIn : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorRegistryParseText(Registration("VzxCAD.VzxCADInterface", CLSID_QorPdmStandInCad) +
                         Registration("VzxRecList.VzxRecordList", CLSID_QorPdmStandInRecordList));
    // A fatal failure here skips the test body, but TearDown still runs and puts the registry
    // back.
    ASSERT_TRUE(QorPdmStandInReset(""));
  }
  void TearDown() override
  {
    // Goes back to the registry file, so that the keys parsed in SetUp do not serve whatever runs
    // next.
    QorRegistryUseFile();
    EXPECT_EQ(QorPdmStandInLiveObjects(), 0);
  }
};

// Walks from the CAD object to its session and on to the configuration, each reached by a property
// get on the one before. The inner block ends before the log is compared, so the comparison also
// shows that releasing the drivers logs nothing.
TEST_F(StandIn, ObjectsAreCreatedByProgIdAnswerTheirMembersAndLogEachCall)
{
  {
    QorDispatchDriver cad;
    cad.CreateDispatch("VzxCAD.VzxCADInterface");
    // Starts at 1, so that the 0 expected below can only come from the call.
    int16_t rc = 1;
    cad.InvokeHelper(1, DISPATCH_METHOD, VT_I2, &rc, "Orvex");
    EXPECT_EQ(rc, 0);
    IDispatch* p = nullptr;
    cad.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
    // The driver takes over the reference the get returned. Nothing else releases p, and the live
    // object count in TearDown would show a reference left over.
    QorDispatchDriver session(p);
    p = nullptr;
    session.InvokeHelper(10, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
    QorDispatchDriver config(p);
    // A property with a parameter takes the parameter first and the new value last. The quote
    // inside the value shows that the log writes texts as they are: v"1 appears as "v"1", with no
    // escape.
    config.InvokeHelper(16, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "$User\\Orvex\\Key", "v\"1");
    QorUnicodeString value;
    config.InvokeHelper(16, DISPATCH_PROPERTYGET, VT_BSTR, &value, "$User\\Orvex\\Key");
    EXPECT_EQ(value.ToUtf8(), "v\"1");
    // A number where the key's text belongs is refused as a type mismatch, 0x80020005. The refused
    // call is still logged, with the error in place of an answer.
    EXPECT_THROW(config.InvokeHelper(16, DISPATCH_PROPERTYGET, VT_BSTR, &value, int32_t(3)), QorOleDispatchException);
  }
  // A line holds the object's class, then m, g or p for method, get or put with the member's
  // number, the arguments and, after the arrow, the answer. Integers show their type, as in i2:0,
  // and an object is shown by its class alone.
  std::vector<std::string> expected = {
    "CAD# m1 (\"Orvex\") -> i2:0",
    "CAD# g3 () -> Session#",
    "Session# g10 () -> Config#",
    "Config# p16 (\"$User\\Orvex\\Key\", \"v\"1\") -> none",
    "Config# g16 (\"$User\\Orvex\\Key\") -> \"v\"1\"",
    "Config# g16 (i4:3) -> error 0x80020005",
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(StandIn, RecordListsKeepColumnsAndRowsAndRefuseRowsBeyondTheEnd)
{
  QorDispatchDriver list;
  list.CreateDispatch("VzxRecList.VzxRecordList");
  list.InvokeHelper(20, DISPATCH_METHOD, VT_EMPTY, nullptr, "FILE_NAME", int16_t(257), int32_t(1));
  list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(0), "/w/A.QorPart");
  // STATE was not added through member 20 as FILE_NAME was. This put alone brings in the column,
  // which makes the two columns counted below, and it reaches row 1, which makes the two rows.
  list.InvokeHelper(18, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "STATE", int32_t(1), int32_t(2));
  // Row 5 would leave a gap after row 1, so the put is refused, and the row count read next is
  // still 2.
  EXPECT_THROW(list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(5), "x"),
               QorOleDispatchException);
  int32_t rows = 0, columns = 0, index = 0, state = 0;
  list.InvokeHelper(14, DISPATCH_PROPERTYGET, VT_I4, &rows);
  list.InvokeHelper(15, DISPATCH_PROPERTYGET, VT_I4, &columns);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 2);
  // An unknown column is answered with -1 and is no error. The variable starts at 0, so the -1
  // must come from the call.
  list.InvokeHelper(54, DISPATCH_PROPERTYGET, VT_I4, &index, "MISSING");
  EXPECT_EQ(index, -1);
  list.InvokeHelper(18, DISPATCH_PROPERTYGET, VT_I4, &state, "STATE", int32_t(1));
  EXPECT_EQ(state, 2);
  QorUnicodeString name, empty;
  list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &name, "FILE_NAME", int32_t(0));
  // Reading beyond the end is milder than writing there: row 9 gives an empty text and no
  // exception.
  list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &empty, "FILE_NAME", int32_t(9));
  EXPECT_EQ(name.ToUtf8(), "/w/A.QorPart");
  EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(StandIn, FixtureTextLoadsOverTheDefaultsOrIsRefusedWithItsLine)
{
  std::string error;
  // The key's backslash is escaped twice, once for C++ and once for the fixture text: four in this
  // source are two in the text and one in the key, as the lookup below spells it.
  EXPECT_TRUE(QorPdmStandInReset("# known application\napp Orvex \"Orvex Part\" \"Orvex Drawing\"\n"
                                 "config \"$User\\\\Orvex\\\\ParentObjId\" \"12\"\n",
                                 &error));
  EXPECT_EQ(QorPdmStandInApplicationFileTypes("Orvex"), (std::vector<std::string>{"Orvex Part", "Orvex Drawing"}));
  EXPECT_EQ(QorPdmStandInConfigValue("$User\\Orvex\\ParentObjId"), "12");
  // The fixture above does not mention this key, so its value must come from the defaults.
  EXPECT_EQ(QorPdmStandInConfigValue("$Admin\\Orvex\\BATCH_MODE"), "FALSE");
  for (const char* bad : {"class 99999 1 \"X\"\n", "class x 1 \"X\"\n", "app \"Orvex\n", "unknown line\n"}) {
    EXPECT_FALSE(QorPdmStandInReset(std::string("config a b\n") + bad, &error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(QorPdmStandInConfigValue("a"), "") << "a refused fixture leaves the defaults only";
  }
  QorPdmStandInReset("");
}

// Long values are cut in the log with their length, in memory and in the file alike: a text beyond 1024 characters
// (never between the halves of a pair), an array beyond 16 texts.
TEST_F(StandIn, TheCallLogCutsLongValuesWithTheirLength)
{
  TempDir dir;
  // Locals are destroyed in reverse order: first the driver, then this setting, and the folder
  // that holds the log file last.
  ScopedEnv file("QOR_PDM_STANDIN_LOG", dir.File("calls.log").c_str());
  QorDispatchDriver list;
  list.CreateDispatch("VzxRecList.VzxRecordList");
  // One character outside the basic plane takes two UTF-16 units. After 1023 units of c it fills
  // units 1024 and 1025, so a cut at 1024 would split it and the log stops at 1023. The length
  // given is that of the whole text: 1023 + 2 + 1 = 1026.
  const std::u16string pair = u"\U0001F600";
  struct Case {
    const char* what;
    std::u16string text;
    std::string logged; // what the log shows of it
  } cases[] = {
    {"1024 characters", std::u16string(1024, u'a'), "\"" + std::string(1024, 'a') + "\""},
    {"1025 characters", std::u16string(1025, u'b'), "\"" + std::string(1024, 'b') + "\"... (1025 characters)"},
    {"a pair across the cut", std::u16string(1023, u'c') + pair + u"c",
     "\"" + std::string(1023, 'c') + "\"... (1026 characters)"},
    {"a million characters", std::u16string(1000000, u'd'), "\"" + std::string(1024, 'd') + "\"... (1000000 characters)"},
  };
  for (const Case& c : cases) {
    // Memory and file are emptied separately, since the expected lines are just the put and the
    // get of this case.
    QorPdmStandInClearLog();
    std::filesystem::remove(dir.File("calls.log"));
    list.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "T", int32_t(0), QorUnicodeString(c.text));
    QorUnicodeString back;
    list.InvokeHelper(59, DISPATCH_PROPERTYGET, VT_BSTR, &back, "T", int32_t(0));
    EXPECT_TRUE(back.View() == c.text) << c.what << ": the value itself is whole";
    std::vector<std::string> expected = {"RecordList# p59 (\"T\", i4:0, " + c.logged + ") -> none",
                                         "RecordList# g59 (\"T\", i4:0) -> " + c.logged};
    EXPECT_EQ(Log(), expected) << c.what;
    EXPECT_EQ(QorPdmStandInCalls(dir.File("calls.log")), expected) << c.what << ": the log file";
  }
  QorPdmStandInClearLog();
  std::vector<QorUnicodeString> texts;
  for (int i = 0; i < 100; ++i) texts.emplace_back(("t" + std::to_string(i)).c_str());
  VARIANT array = BuildSafeArrayVariant(texts.data(), uint32_t(texts.size()));
  // Member 999 does not exist, which gives 0x80020003. The arguments are logged all the same, so
  // the call can show how an array is cut without needing a member that takes one.
  EXPECT_THROW(list.InvokeHelper(999, DISPATCH_METHOD, VT_EMPTY, nullptr, static_cast<const VARIANT*>(&array)),
               QorOleDispatchException);
  // The array belongs to the test. EXPECT_THROW catches the exception, so this line is reached and
  // the texts are freed.
  VariantClear(&array);
  std::string shown;
  // The first 16 texts, t0 to t15, each end in a comma. The dots and the full count of 100 follow.
  for (int i = 0; i < 16; ++i) shown += "\"t" + std::to_string(i) + "\",";
  EXPECT_EQ(Log(), std::vector<std::string>{"RecordList# m999 (v:[" + shown + "...] (100 texts)) -> error 0x80020003"});
}

// The log keeps its latest lines in memory, up to QOR_PDM_STANDIN_LOG_MEMORY bytes, numbered on; the file has all.
TEST_F(StandIn, TheCallLogKeepsItsLatestLinesInMemoryWithinItsBound)
{
  TempDir dir;
  ScopedEnv file("QOR_PDM_STANDIN_LOG", dir.File("calls.log").c_str()), memory("QOR_PDM_STANDIN_LOG_MEMORY", "65536");
  QorDispatchDriver list;
  list.CreateDispatch("VzxRecList.VzxRecordList");
  // A line such as "RecordList# g14 () -> i4:0" has 26 characters even without its number, so 5000
  // of them come to about 130000 bytes, twice the bound set above, and the oldest must be dropped.
  const int calls = 5000;
  for (int i = 0; i < calls; ++i) {
    int32_t rows = -1;
    list.InvokeHelper(14, DISPATCH_PROPERTYGET, VT_I4, &rows);
  }
  std::vector<std::string> kept = QorPdmStandInCallLog();
  size_t bytes = 0;
  for (const std::string& line : kept) bytes += line.size();
  EXPECT_LE(bytes, 65536u);
  EXPECT_GT(kept.size(), 100u) << "the latest lines are kept";
  ASSERT_FALSE(kept.empty());
  // The number is the text before the first space. The last one is exactly 5000, so dropped lines
  // keep their numbers and creating the list is not counted as a call.
  EXPECT_EQ(kept.back().substr(0, kept.back().find(' ')), std::to_string(calls)) << "calls are numbered on";
  EXPECT_EQ(QorPdmStandInCalls(dir.File("calls.log")).size(), size_t(calls));
}

// A check-in copies the document's file into the vault only when it is a regular file inside a work folder,
// never waiting on a FIFO, and the copy is private (0600).
TEST_F(StandIn, ACheckInCopiesOnlyARegularFileOfTheWorkFoldersIntoAPrivateVaultCopy)
{
  TempDir dir;
  std::filesystem::create_directories(dir.File("vault"));
  std::filesystem::create_directories(dir.File("work/sub"));
  dir.Write("work/sub/Part.QorPart", "the part");
  dir.Write("Outside.QorPart", "outside");
  // Opening a FIFO to read blocks until some process opens it to write, which is how a careless
  // check-in would hang.
  ASSERT_EQ(::mkfifo(dir.File("work/Fifo.QorPart").c_str(), 0600), 0);
  // The link lies inside the work folder but its target does not, so a check of the path's text
  // alone would let it through.
  std::filesystem::create_symlink("/etc/passwd", dir.File("work/Link.QorPart"));
  ASSERT_TRUE(QorPdmStandInReset("vault \"" + dir.File("vault") + "\"\nworkfolder \"" + dir.File("work") + "\"\n"));
  // Should the server wait on the FIFO, a writer frees it after 3 s (and the time tells).
  std::atomic<bool> done{false};
  // The 3 s of this wait exceed the 2 s allowed per check-in below. A server that waits is
  // therefore freed, yet still fails on time.
  std::thread unblock([&] {
    for (int i = 0; i < 300 && !done; ++i) ::usleep(10000);
    while (!done) {
      // With O_NONBLOCK, opening a FIFO to write fails at once while nobody reads it, so this
      // thread never hangs itself and tries again every 10 ms.
      int fd = ::open(dir.File("work/Fifo.QorPart").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      ::usleep(10000);
    }
  });
  // The vault's copy of a file of that name (in its document's folder), "" when none.
  auto VaultCopy = [&](const std::string& name) {
    // The file name is enough to tell the copies apart, as the five cases all have different
    // names.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.File("vault")))
      if (e.path().filename() == name) return e.path().string();
    return std::string();
  };
  QorDispatchDriver cad;
  cad.CreateDispatch("VzxCAD.VzxCADInterface");
  struct Case {
    std::string file;
    int16_t answer;
  } cases[] = {
    {dir.File("work/sub/Part.QorPart"), 0}, {dir.File("work/Fifo.QorPart"), 1}, {"/etc/passwd", 1},
    {dir.File("work/Link.QorPart"), 1},     {dir.File("Outside.QorPart"), 1},
  };
  for (const Case& c : cases) {
    QorDispatchDriver record;
    record.CreateDispatch("VzxRecList.VzxRecordList");
    record.InvokeHelper(59, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, "FILE_NAME", int32_t(0), c.file.c_str());
    int16_t rc = -9;
    // Member 10 must accept every file, even those refused later, so that a refusal can only come
    // from the check-in, member 15.
    cad.InvokeHelper(10, DISPATCH_METHOD, VT_I2, &rc, record.Get());
    ASSERT_EQ(rc, 0) << c.file;
    auto start = std::chrono::steady_clock::now();
    cad.InvokeHelper(15, DISPATCH_METHOD, VT_I2, &rc, record.Get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.file << ": the check-in waited";
    EXPECT_EQ(rc, c.answer) << c.file;
    // The part after the last slash, such as passwd for /etc/passwd, is the name a wrongly made
    // copy would have in the vault.
    std::string name = c.file.substr(c.file.find_last_of('/') + 1);
    EXPECT_EQ(!VaultCopy(name).empty(), c.answer == 0) << c.file;
  }
  done = true;
  // The thread uses done and dir by reference, so it has to end before they go out of scope.
  unblock.join();
  struct stat st;
  std::string kept = VaultCopy("Part.QorPart");
  // Fails as well when no copy was found, since stat refuses an empty path.
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the vault copy is private";
  ASSERT_EQ(::stat(kept.substr(0, kept.find_last_of('/')).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the document's folder in the vault is private";
  std::string copy;
  ASSERT_EQ(QorReadWholeFile(kept, copy), 0);
  EXPECT_EQ(copy, "the part");
  QorPdmStandInReset("");
}

// Registering the session, or its CAD interface, in the session's own registry makes no cycle: everything
// goes with the client's last reference (the fixture checks that no object is left).
TEST_F(StandIn, ASessionRegisteredInItsOwnRegistryGoesWithItsClient)
{
  QorDispatchDriver cad;
  cad.CreateDispatch("VzxCAD.VzxCADInterface");
  IDispatch* p = nullptr;
  cad.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
  QorDispatchDriver session(p);
  p = nullptr;
  session.InvokeHelper(15, DISPATCH_PROPERTYGET, VT_DISPATCH, &p);
  QorDispatchDriver registry(p);
  int32_t rc = -1;
  registry.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &rc, "Self", session.Get());
  registry.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &rc, "Cad", cad.Get());
  EXPECT_EQ(rc, 0);
  p = nullptr;
  // The lookup must give the very pointer that was registered. The drivers then go in the order
  // self, registry, session, cad, and TearDown counts what is left.
  registry.InvokeHelper(0, DISPATCH_PROPERTYGET, VT_DISPATCH, &p, "Self");
  QorDispatchDriver self(p);
  EXPECT_EQ(self.Get(), session.Get()) << "the registered session is found while it lives";
}

} // namespace
