/*
 * Checks message and resource lookup against prepared catalogue files and against files written
 * during a test. Lookups go through what was already read, so each change of QOR_MSG_PATH has to
 * be followed by ReloadCatalogs before it can be relied on; the fixture does both together in
 * SetUp, UsePath and TearDown. Static calls search the path by catalogue name, while a
 * QorMsgCatalog or QorResourceCatalog object answers from what it loaded itself. A distinctive
 * default text lets a test tell a missing key from a text that was found.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorTrace.h"

#include <gtest/gtest.h>
#include <string>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{
// Points the catalogue search path at the test catalogues (or `path`) and forgets what was read; both
// are restored afterwards.
class MsgCatalog : public testing::Test
{
protected:
  // The variable is set before the reload, so that nothing can be read again from the former path
  // in between.
  void SetUp() override
  {
    _env.emplace("QOR_MSG_PATH", QOR_TEST_MSG_DIR);
    QorMsgCatalog::ReloadCatalogs();
  }
  void TearDown() override
  {
    // Ending the guard first puts the former path back; the reload then drops the test's texts, so
    // later tests do not see them.
    _env.reset();
    QorMsgCatalog::ReloadCatalogs();
  }
  void UsePath(const char* path)
  {
    // The old guard ends before the new one starts, so the new one records the state from before
    // the test and not the path set by SetUp.
    _env.reset();
    _env.emplace("QOR_MSG_PATH", path);
    QorMsgCatalog::ReloadCatalogs();
  }

  // Optional so that the guard can be ended and replaced in the middle of a test.
  std::optional<ScopedEnv> _env;
};

QorUnicodeString Msg(const char* catalogue, const char* key, const QorUnicodeString& def = QorUnicodeString())
{
  return QorMsgCatalog::BuildMessage(catalogue, key, nullptr, 0, def);
}
} // namespace

TEST_F(MsgCatalog, BuildMessageTextsAndDefaults)
{
  // The public-name pattern: a text, an empty text, blanks, a missing key, a missing catalogue.
  struct Case
  {
    const char* catalogue;
    const char* key;
    // "<default>" marks a miss. Blanks that were found are returned as they are and do not count
    // as missing, while a malformed entry such as "Unclosed" behaves like an absent key.
    const char* expected;
  } cases[] = {
    {"QorTestNLS", "Wall", "Wall"},
    {"QorTestNLS", "Empty", ""},
    {"QorTestNLS", "OneBlank", " "},
    {"QorTestNLS", "TwoBlanks", "  "},
    {"QorTestNLS", "NoSuchKey", "<default>"},
    {"QorNoSuchCatalogue", "Wall", "<default>"},
    {"QorTestNLS", "Trimmed", "text with spaces around"},
    {"QorTestNLS", "Quoted", "  a \"quoted\" text\n\tnext \\ end  "},
    {"QorTestNLS", "frm0.frm1.ColonneA1", "Column A1"},
    {"QorTestNLS", "Duplicate", "first"},
    {"QorTestNLS", "Hash", "text # not a comment"},
    {"QorTestNLS", "Unclosed", "<default>"},
    {"QorTestNLS", "this line has no equal sign", "<default>"},
    {"../msg/QorTestNLS", "Wall", "<default>"}, // a catalogue name is never a path
    {nullptr, "Wall", "<default>"},
    {"QorTestNLS", nullptr, "<default>"},
  };
  // A null key is replaced for the failure text, because a null character pointer must not be
  // streamed.
  for (const Case& c : cases)
    EXPECT_EQ(Msg(c.catalogue, c.key, "<default>"), c.expected) << (c.key ? c.key : "(null)");
}

TEST_F(MsgCatalog, Parameters)
{
  // "%g" drops needless zeros, so -3.0 becomes "-3" as in the message expected below.
  QorUnicodeString p[] = {QorUnicodeString::FromNum("%g", 0.25), QorUnicodeString::FromNum("%g", -3.0)};
  EXPECT_EQ(QorMsgCatalog::BuildMessage("QorTestNLS", "InvalidSectionDiameter", p, 2, ""),
            "The section diameter 0.25 is invalid (minimum -3).");
  // Missing parameters leave their placeholder.
  EXPECT_EQ(QorMsgCatalog::BuildMessage("QorTestNLS", "InvalidSectionDiameter", p, 1, ""),
            "The section diameter 0.25 is invalid (minimum {2}).");
  EXPECT_EQ(QorMsgCatalog::BuildMessage("QorTestNLS", "MissingParameter", p, 2, ""), "0.25 and {3}");
  // With no array the count of 5 is ignored and both placeholders stay.
  EXPECT_EQ(QorMsgCatalog::BuildMessage("QorTestNLS", "MissingParameter", nullptr, 5, ""), "{1} and {3}");
  QorUnicodeString u[] = {"5 mm"};
  EXPECT_EQ(QorMsgCatalog::BuildMessage("QorTestNLS", "Unicode", u, 1, ""), "Épaisseur de tôle ≥ 5 mm");
  // A parameter holding a placeholder is not substituted again.
  QorUnicodeString nested[] = {"{2}", "x"};
  // {1} becomes the text "{2}", which must stay as it is; a second pass over the result would turn
  // it into "x".
  EXPECT_EQ(QorMsgCatalog::BuildMessage("QorTestNLS", "MissingParameter", nested, 2, ""), "{2} and {3}");
}

TEST_F(MsgCatalog, CatalogueObjectAndResources)
{
  QorMsgCatalog cat;
  EXPECT_EQ(cat.IsLoaded(), 0);
  EXPECT_EQ(cat.BuildMessage("Wall"), "");
  EXPECT_TRUE(FAILED(cat.LoadMsgCatalog("QorNoSuchCatalogue")));
  EXPECT_TRUE(SUCCEEDED(cat.LoadMsgCatalog("QorTestNLS")));
  EXPECT_STREQ(cat.GetCatalogName(), "QorTestNLS");
  EXPECT_EQ(cat.BuildMessage("Wall"), "Wall");
  EXPECT_EQ(cat.BuildMessage("NoSuchKey"), ""); // an empty message is the failure
  EXPECT_EQ(cat.HasKey("Empty"), 1);
  EXPECT_EQ(cat.HasKey("NoSuchKey"), 0);
  QorUnicodeString p[] = {"A", "B"};
  EXPECT_EQ(cat.BuildMessage("MissingParameter", p, 2), "A and {3}");

  QorUnicodeString value("untouched");
  EXPECT_EQ(QorMsgCatalog::GetResourceValue("QorTestNLS", "Warning.Title", value), S_OK);
  EXPECT_EQ(value, "Warning");
  EXPECT_EQ(QorMsgCatalog::GetResourceValue("QorTestNLS", "EmptyValue", value), S_OK);
  EXPECT_EQ(value, "");
  value = "untouched";
  // Both failing calls must leave the caller's variable alone, which the comparison after them
  // checks for the two at once.
  EXPECT_EQ(QorMsgCatalog::GetResourceValue("QorTestNLS", "Missing", value), E_FAIL);
  EXPECT_EQ(QorMsgCatalog::GetResourceValue("QorNoSuchCatalogue", "Icon.Normal", value), E_FAIL);
  EXPECT_EQ(value, "untouched");
  // Messages and resources are separate files.
  EXPECT_EQ(QorMsgCatalog::GetResourceValue("QorTestNLS", "Wall", value), E_FAIL);
  EXPECT_EQ(Msg("QorTestNLS", "Icon.Normal", "none"), "none");

  QorResourceCatalog rsc;
  // An object that has loaded nothing fails even for a key that exists in the catalogue on the
  // path.
  EXPECT_EQ(rsc.GetValue("Icon.Normal", value), E_FAIL);
  EXPECT_EQ(rsc.LoadResourceCatalog("QorTestNLS"), S_OK);
  EXPECT_EQ(rsc.GetValue("Icon.Normal", value), S_OK);
  EXPECT_EQ(value, "I_QorTest");
}

TEST_F(MsgCatalog, SearchPathOrder)
{
  std::string main = QOR_TEST_MSG_DIR;
  // The leading colons are empty entries and are skipped, which leaves the override folder first
  // and the main one second.
  UsePath(("::" + main + "/override:" + main).c_str());
  EXPECT_EQ(Msg("QorTestNLS", "Wall"), "Overridden wall");
  // The override file lacks this key and the main file has it, yet the default is returned: files
  // of one name are not merged key by key.
  EXPECT_EQ(Msg("QorTestNLS", "OneBlank", "none"), "none"); // the first file found is the catalogue
  QorUnicodeString value;
  EXPECT_EQ(QorMsgCatalog::GetResourceValue("QorTestNLS", "Icon.Normal", value), S_OK); // .rsc only in main

  // The same two folders in the other order, so that the result above is shown to come from the
  // order.
  UsePath((main + ":" + main + "/override").c_str());
  EXPECT_EQ(Msg("QorTestNLS", "Wall"), "Wall");
  UsePath("");
  EXPECT_EQ(Msg("QorTestNLS", "Wall", "none"), "none");
}

TEST_F(MsgCatalog, DefaultFolderBesideTheLibrary)
{
  UsePath(nullptr);
  // Stops the test if the variable is still set, as the text below would then not prove the
  // built-in folder.
  ASSERT_EQ(std::getenv("QOR_MSG_PATH"), nullptr);
  // The platform's own catalogue is installed in <lib>/../share/qor/msg.
  EXPECT_EQ(Msg("QorKernbaseErrorMsg", "IndexOutOfRange", "none"), "Position outside the list.");
}

TEST_F(MsgCatalog, FilesAreReadOnceUntilReload)
{
  TempDir dir;
  // Starts with the three bytes of the UTF-8 byte order mark; if they were kept, the first key
  // would not be found as "Key".
  dir.Write("QorTmp.msg", "\xEF\xBB\xBFKey = one\r\nOther = \"x\"\r\n");
  UsePath(dir.Path().c_str());
  EXPECT_EQ(Msg("QorTmp", "Key"), "one"); // BOM and CRLF line ends
  EXPECT_EQ(Msg("QorTmp", "Other"), "x");
  QorMsgCatalog loaded;
  ASSERT_EQ(loaded.LoadMsgCatalog("QorTmp"), S_OK);

  dir.Write("QorTmp.msg", "Key = two\n");
  dir.Write("QorLater.msg", "Key = later\n");
  // The file has changed on disk, but the text read earlier still answers until the reload below.
  EXPECT_EQ(Msg("QorTmp", "Key"), "one");
  QorMsgCatalog::ReloadCatalogs();
  EXPECT_EQ(Msg("QorTmp", "Key"), "two");
  EXPECT_EQ(Msg("QorLater", "Key"), "later");
  EXPECT_EQ(loaded.BuildMessage("Key"), "one"); // an object keeps the text it loaded
}

TEST_F(MsgCatalog, MalformedLinesAreReported)
{
  // Copied into a string, so the former setting is still at hand after SetActivation changes it.
  std::string saved = QorTrace::GetActivation();
  QorTrace::SetActivation("QorMsgCatalog");
  // The warnings come from reading the file. SetUp has just forgotten all catalogues, so the
  // lookup below reads it again while stderr is captured.
  CaptureStderr();
  EXPECT_EQ(Msg("QorTestNLS", "Wall"), "Wall");
  std::string err = GetCapturedStderr();
  QorTrace::SetActivation(saved.c_str());
  EXPECT_NE(err.find("duplicate key 'Duplicate' ignored"), std::string::npos) << err;
  EXPECT_NE(err.find("line without '=' ignored"), std::string::npos) << err;
  EXPECT_NE(err.find("malformed quoted text ignored"), std::string::npos) << err;
}
