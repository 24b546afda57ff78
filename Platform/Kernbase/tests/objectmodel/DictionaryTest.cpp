// Dictionary files, on-demand loading and creation by class name.
#include "QorTestInterfaces.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorICreateInstance.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include "QorTestSupport.h"

// Checks how dictionary records lead from a name to a library, an extension or an object, and what
// callers get when a record is absent or contradicts another. Loaded libraries, the warning count
// and the records read from the folders are shared by the whole process. The tests therefore check
// that a library is still unloaded, compare counts with an earlier reading, or rescan after
// changing the search path.
TEST(Dictionary, ExtensionFromAnUnlinkedLibraryIsLoadedOnFirstQuery)
{
  // An earlier load in the same process would make the rest prove nothing about loading on demand,
  // so the test stops here in that case.
  ASSERT_FALSE(QorIsLibraryLoaded("QorTestDormant"));
  auto classes = QorMetaClass::ListOfSupportedClass("QorITestOther");
  EXPECT_NE(std::find(classes.begin(), classes.end(), "QorETestDormant"), classes.end());  // dormant record listed
  EXPECT_FALSE(QorIsLibraryLoaded("QorTestDormant"));

  QorBaseUnknown* o = new QorTestObject("TestDormant", 0);
  QorITestOther_var other(o);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Other(3), 30);
  EXPECT_TRUE(QorIsLibraryLoaded("QorTestDormant"));
  // Its precondition came with it.
  QorITestRoot_var guarded(o);
  EXPECT_FALSE(guarded);
  o->Release();

  // No library is named, so the class has to be found from its own name.
  QorBaseUnknown* cmd = QorCreateObjectByName(nullptr, "QorTestDormantCommand");
  ASSERT_NE(cmd, nullptr);
  EXPECT_STREQ(cmd->IsA(), "QorTestDormantCommand");
  cmd->Release();
}

TEST(Dictionary, CreationByNameFailsCleanly)
{
  // A creation that works comes first, so the nulls below are owed to the bad names and not to
  // creation failing altogether.
  QorBaseUnknown* cmd = QorCreateObjectByName(nullptr, "QorTestCommand");
  ASSERT_NE(cmd, nullptr);
  cmd->Release();
  EXPECT_EQ(QorCreateObjectByName(nullptr, "QorNoSuchClass"), nullptr);
  EXPECT_EQ(QorCreateObjectByName("QorNoSuchLibrary", "QorTestCommand"), nullptr);
  EXPECT_EQ(QorCreateObjectByName("../evil", "QorTestCommand"), nullptr);
  EXPECT_EQ(QorLoadLibrary("QorNoSuchLibrary"), 0);
}

TEST(Dictionary, GeneratedFileListsOnlyTheLibrarysOwnRecords)
{
  // The fixture's file sits in one of the dictionary folders, beside its library.
  std::ifstream in;
  for (const std::string& folder : QorDictionaryFolders()) {
    in.open(folder + "/QorTestImpl.qordict");
    if (in) break;
    in.clear();
  }
  ASSERT_TRUE(in);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // The line feed pins the end of the name, so a longer library name that starts alike does not
  // match.
  EXPECT_NE(text.find("library QorTestImpl\n"), std::string::npos);
  EXPECT_NE(text.find("ext QorETestRootData 2 QorITestRoot TestRoot"), std::string::npos);
  EXPECT_NE(text.find("ext QorETestTwo 2 QorITestOther TestA,TestB,TestSelf"), std::string::npos);
  EXPECT_NE(text.find("precond=QorTestGuardPreCond"), std::string::npos);
  EXPECT_NE(text.find("class QorTestCommand\n"), std::string::npos);
  EXPECT_EQ(text.find("iface "), std::string::npos);  // the interfaces are QorTestItf's
  // Searches the whole text, so the name may not appear even as a field of another record.
  EXPECT_EQ(text.find("QorBaseUnknown"), std::string::npos);
}

TEST(Dictionary, ClassInstancesThroughCreationExtensions)
{
  void* out = nullptr;
  ASSERT_EQ(QorCreateClassInstance("QorTestDormantService", IID_QorITestOther, &out), S_OK);
  // A void pointer carries no type, so it is first taken as QorBaseUnknown; the second cast can
  // then apply any offset between base and derived class.
  auto* other = static_cast<QorITestOther*>(static_cast<QorBaseUnknown*>(out));
  // 2 gives 200 here, while the extension in the first test turns 3 into 30, so the value shows
  // which object answered.
  EXPECT_EQ(other->Other(2), 200);
  other->Release();

  struct Row { const char* name; const IID* iid; };
  Row failures[] = {
      {"QorTestNullService", &IID_QorITestOther},     // S_OK with a null instance
      {"QorTestDormantService", &IID_QorITestRoot},   // the instance lacks the interface
      {"QorNoSuchService", &IID_QorITestOther},       // nothing creates it
  };
  for (auto& r : failures) {
    // Starts non-null, so the null check below proves that the failing call itself cleared the
    // pointer.
    out = reinterpret_cast<void*>(1);
    EXPECT_TRUE(FAILED(QorCreateClassInstance(r.name, *r.iid, &out))) << r.name;
    EXPECT_EQ(out, nullptr) << r.name;
  }
}

TEST(Dictionary, LoadFailureIsReportedOnce)
{
  int before = QorDictionaryWarningCount();
  // Uses a name no other test here loads: an earlier failure of the same library would already
  // have used up its one report.
  EXPECT_EQ(QorLoadLibrary("QorMissingLibrary"), 0);
  EXPECT_EQ(QorLoadLibrary("QorMissingLibrary"), 0);
  EXPECT_EQ(QorDictionaryWarningCount(), before + 1);
}

TEST(Dictionary, ClashingRecordsAreReportedWithBothLibraries)
{
  // Files of three libraries: an interface with two identifiers, an identifier with two names, and classes
  // defined twice.
  std::vector<std::string> got = QorDictionaryConflicts(nullptr, QOR_TEST_CONFLICT_DIR);
  // Vectors compare element by element, so order counts: the messages are in alphabetical order,
  // and each names its libraries alphabetically too. The last two literals join into one message,
  // which makes four.
  std::vector<std::string> want = {
      "class QorCBar is defined twice: in LibB and in LibC",
      "class QorCFoo is defined twice: in LibA and in LibB",
      "identifier {11111111-1111-1111-1111-111111111111} names two interfaces: QorIFoo in LibA, QorIBaz in LibC",
      "interface QorIFoo has two identifiers: {11111111-1111-1111-1111-111111111111} in LibA, "
      "{22222222-2222-2222-2222-222222222222} in LibB",
  };
  EXPECT_EQ(got, want);
}

TEST(Dictionary, FileClashingWithALiveInterfaceIsReportedAndTheLiveOneKept)
{
  const IID* live = QorFindInterfaceId("QorITestRoot");
  ASSERT_NE(live, nullptr);
  // Copied by value, so the comparison after the rescan does not depend on what the pointer refers
  // to by then.
  GUID before = *live;
  TempDir dir;
  dir.Write("QorRogue.qordict", "library QorRogue\niface QorITestRoot {33333333-3333-3333-3333-333333333333} -\n");
  {
    ScopedEnv path("QOR_DICTIONARY_PATH", dir.Path().c_str());
    QorDictionaryRescan();
    ASSERT_NE(QorFindInterfaceId("QorITestRoot"), nullptr);  // reads the folder
    EXPECT_TRUE(*QorFindInterfaceId("QorITestRoot") == before);
    auto conflicts = QorDictionaryConflicts();
    // Looks for parts of one message rather than the exact list, so other conflicts and the order
    // of the two libraries do not matter.
    bool named = std::any_of(conflicts.begin(), conflicts.end(), [](const std::string& c) {
      return c.find("QorITestRoot has two identifiers") != std::string::npos &&
             c.find("in QorTestItf") != std::string::npos && c.find("in QorRogue") != std::string::npos;
    });
    EXPECT_TRUE(named);
  }
  // Runs after the block, once the path override is out of scope, so that the rogue record does
  // not stay for later tests.
  QorDictionaryRescan();
}
