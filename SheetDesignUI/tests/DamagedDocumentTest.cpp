// A wall saved, then damaged as an attacker damages it: one string of its string table renamed (the
// component attribute that links the wall to its folded component, or the output result attribute of
// that component) and the checksums made right. qorhost opens it; measuring, exporting, drawing and
// unfolding it report the wall's error, never abort. A bent part damaged likewise (the attribute holding a
// negative shape renamed, a view's mark "_MfWhenRead" set to 0) reads within seconds.
#include "DocumentBytes.h"
#include "QorHostTestSupport.h"
#include "SheHostScripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
const char* const MakeWall = R"(open part
workbench SheWorkshop
sketch xy rect 0,0 100,50
start ShePart
ok PartPanel
start Wall
pick PartBody/Sketch.1
ok WallPanel
expect-volume PartBody 10000
save-as wall.QorPart
)";

// A suite's part, made once by a script that saves it as iFile in a folder of the suite's: the folder and the file's
// bytes.
void MakeSavedPart(const std::string& iScript, const char* iFile, TempDir*& oFolder, std::string& oBytes)
{
  oFolder = new TempDir;
  const HostRun made = RunScript(*oFolder, "make.qor", iScript);
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  oBytes = ReadFile(oFolder->File(iFile));
}
void DropFolder(TempDir*& ioFolder)
{
  delete ioFolder;
  ioFolder = nullptr;
}

class ShmDamagedDocument : public ::testing::Test {
protected:
  static void SetUpTestSuite() { MakeSavedPart(MakeWall, "wall.QorPart", folder, wall); }
  static void TearDownTestSuite() { DropFolder(folder); }
  // The saved wall with one string renamed, written beside it.
  static std::string Damaged(const std::string& iFrom, const std::string& iTo)
  {
    std::string bytes = wall;
    EXPECT_TRUE(QorTestDocument::RenameString(bytes, iFrom, iTo)) << iFrom;
    const std::string name = "wall-" + iTo + ".QorPart";
    std::ofstream(folder->File(name), std::ios::binary | std::ios::trunc) << bytes;
    return name;
  }
  static TempDir* folder;
  static std::string wall;
};
TempDir* ShmDamagedDocument::folder = nullptr;
std::string ShmDamagedDocument::wall;

struct Renaming {
  const char *from, *to;
};
const Renaming Renamings[] = {{"ShmComponentFD", "ShmConnopmetFD"}, {"ResultOUT_ShmFD", "ResultOUT_ShmXY"}};
}  // namespace

// The undamaged wall reads back whole: what the damaged ones are compared with.
TEST_F(ShmDamagedDocument, TheSavedWallOpensAndMeasures)
{
  const HostRun r = RunScript(*folder, "whole.qor", "open wall.QorPart\nexpect-volume PartBody 10000\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// Each way of reading the damaged wall's result gives the wall's own stored result and reports the wall's
// error, which the line expects; the tree marks the wall; the next line runs.
TEST_F(ShmDamagedDocument, ReadingTheResultShowsTheWallsErrorAndNothingAborts)
{
  const char* const actions[] = {"measure PartBody", "expect-volume PartBody 10000", "expect-box PartBody 100 50 2",
                                 "export-step wall.step", "export-step wall.step PartBody", "render wall.png 64 48"};
  for (const Renaming& n : Renamings) {
    const std::string file = Damaged(n.from, n.to);
    for (const char* a : actions) {
      SCOPED_TRACE(std::string(n.to) + ": " + a);
      const HostRun r =
          RunScript(*folder, "damaged.qor", "open " + file + "\nexpect-error Wall.1 " + a + "\ntree\necho still here\n");
      ASSERT_EQ(r.code, 0) << r.out << r.err;
      EXPECT_NE(r.out.find("\n  update error Wall.1: The sheet-metal data of Wall.1 is damaged"), std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find("Wall.1 icon=I_Wall mask=I_MaskUnresolved"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\nstill here\n"), std::string::npos) << r.out;
    }
  }
}

// Unfolding the damaged wall, showing its tree, saving it and opening it again end normally.
TEST_F(ShmDamagedDocument, TheDamagedWallUnfoldsSavesAndOpensAgainWithoutAbort)
{
  for (const Renaming& n : Renamings) {
    SCOPED_TRACE(n.to);
    const std::string file = Damaged(n.from, n.to);
    const std::string script = "open " + file +
                               "\nworkbench SheWorkshop\nstart Unfold\ntree\nsave-as again.QorPart\nstart FileClose\n"
                               "open again.QorPart\nmeasure PartBody\ntree\necho still here\n";
    const HostRun r = RunScript(*folder, "unfold.qor", script);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\nstill here\n"), std::string::npos) << r.out;
  }
}

namespace {
// A bent part: its walls' and bend's results are saved in one table of the part.
const std::string MakeBent = she_scripts::BentL + "save-as bent.QorPart\n";

struct TableDamage {
  const char* what;
  size_t at;         // from the table's first byte
  uint8_t xorWith;   // applied to the byte there
  const char* reason;
};
}  // namespace

// The table of a saved part's results damaged (the document's checksums made right): the file is refused
// whole, with the table's fault; the session goes on.
TEST(ShmDamagedTable, ADamagedTableOfResultsRefusesTheFile)
{
  TempDir folder;
  const HostRun made = RunScript(folder, "make.qor", MakeBent);
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  const std::string bent = ReadFile(folder.File("bent.QorPart"));
  const size_t table = bent.find("QORBTAB\n");
  ASSERT_NE(table, std::string::npos);
  const TableDamage damages[] = {
      {"a payload byte", 24 + 40, 0x5A, "its checksum does not match its content"},
      {"the payload length", 12 + 2, 0x01, "the table is truncated"},
      {"the version", 8, 0x02, "its format version is unknown"},
  };
  for (const TableDamage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bytes = bent;
    bytes[table + d.at] = char(uint8_t(bytes[table + d.at]) ^ d.xorWith);
    QorTestDocument::FixChecksums(bytes);
    std::ofstream(folder.File("damaged.QorPart"), std::ios::binary | std::ios::trunc) << bytes;
    const HostRun r = RunScript(folder, "open.qor", "open damaged.QorPart\n");
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE((r.out + r.err).find(std::string("is damaged: a table of the part's results is damaged: ") + d.reason),
              std::string::npos)
        << r.out << r.err;
  }
  const HostRun whole = RunScript(folder, "whole.qor", "open bent.QorPart\nmeasure PartBody\n");
  EXPECT_EQ(whole.code, 0) << whole.out << whole.err;
}

namespace {
// Runs a script in the folder, the run stopped after iSeconds (its code then 124).
HostRun RunScriptWithin(const TempDir& iDir, const std::string& iName, const std::string& iText, int iSeconds)
{
  iDir.Write(iName, iText);
  const std::string command = "cd '" + iDir.Path() + "' && timeout " + std::to_string(iSeconds) + " '" QORHOST_EXE
                              "' '" + iName + "' > host.out 2> host.err";
  HostRun r;
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(iDir.File("host.out"));
  r.err = ReadFile(iDir.File("host.err"));
  return r;
}

// Opens iFile in iDir, runs iLines, saves it as again.QorPart and opens that again in the same run, stopped after
// 60 s (iWhat says what it was still doing): the run, and its output up to the second opening and from it.
void OpenSaveAndReopen(const TempDir& iDir, const std::string& iFile, const std::string& iLines, const char* iWhat,
                       HostRun& oRun, std::string& oFirst, std::string& oAgain)
{
  oRun = RunScriptWithin(iDir, "reopen.qor",
                         "open " + iFile + "\n" + iLines +
                             "save-as again.QorPart\nstart FileClose\nopen again.QorPart\nmeasure PartBody\n",
                         60);
  ASSERT_NE(oRun.code, 124) << "still " << iWhat << " after 60 s\n" << oRun.out;
  EXPECT_EQ(oRun.code, 0) << oRun.out << oRun.err;
  const size_t reopened = oRun.out.find("> open again.QorPart");
  ASSERT_NE(reopened, std::string::npos) << oRun.out;
  oFirst = oRun.out.substr(0, reopened);
  oAgain = oRun.out.substr(reopened);
}

// The bent part saved, then damaged; its folded and flattened solids as it stored them.
class ShmDamagedBent : public ::testing::Test {
protected:
  static void SetUpTestSuite() { MakeSavedPart(MakeBent, "bent.QorPart", folder, bent); }
  static void TearDownTestSuite() { DropFolder(folder); }
  static void Write(const std::string& iName, const std::string& iBytes)
  {
    std::ofstream(folder->File(iName), std::ios::binary | std::ios::trunc) << iBytes;
  }
  static TempDir* folder;
  static std::string bent;
};
TempDir* ShmDamagedBent::folder = nullptr;
std::string ShmDamagedBent::bent;

const char* const BentMeasure = "PartBody volume 16302.4777961 box 100 60 40\n";
}  // namespace

// The attribute holding one of the bend's negative shapes renamed: the first measure answers within seconds with
// the part as the bend stored it and the bend's error naming what is missing; the part saved then opens the same.
TEST_F(ShmDamagedBent, ARenamedNegativeShapeIsReportedAtOnceAndThePartKeepsItsStoredSolid)
{
  for (const char* side : {"NegShapeWall1", "NegShapeWall2"}) {
    SCOPED_TRACE(side);
    std::string bytes = bent;
    ASSERT_TRUE(QorTestDocument::RenameString(bytes, side, "NegShapeWallX"));
    Write("renamed.QorPart", bytes);
    HostRun r;
    std::string first, again;
    ASSERT_NO_FATAL_FAILURE(OpenSaveAndReopen(*folder, "renamed.QorPart", "expect-error Bend.1 measure PartBody\n",
                                              "measuring", r, first, again));
    const std::string error = std::string("update error Bend.1: The sheet-metal data of Bend.1 is damaged: its attribute ") +
                              side + " is missing";
    for (const std::string& run : {first, again}) {
      EXPECT_NE(run.find(BentMeasure), std::string::npos) << run;
      EXPECT_NE(run.find(error), std::string::npos) << run;
    }
  }
}

// A view's holder whose mark "_MfWhenRead" says 0 and that stores no result is made when read all the same: the
// folded part measures, and unfolds to its flat pattern.
TEST_F(ShmDamagedBent, AViewHolderMarkedZeroIsMadeWhenRead)
{
  struct Case {
    const char *owner, *holding, *script;
  } cases[] = {
      {"Bend_FD.1", "ResultOUT_ShmFD", "open zero.QorPart\nexpect-volume PartBody 16302.4777961\n"},
      {"Bend_FP.1", "ResultOUT_ShmFP",
       "open zero.QorPart\nworkbench SheWorkshop\nstart Unfold\nexpect-volume PartBody 16264.9728338\n"
       "expect-box PartBody 135.54144 60 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    std::string bytes = bent;
    ASSERT_TRUE(QorTestDocument::SetHeldInteger(bytes, c.owner, c.holding, "_MfWhenRead", 0));
    ASSERT_NE(bytes, bent);
    Write("zero.QorPart", bytes);
    const HostRun r = RunScriptWithin(*folder, "zero.qor", c.script, 60);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
  }
}

namespace {
// A wall, a point stamp, a flange, a cut-out and a rectangular pattern of it: the pattern's unmerged folded view keeps
// the pieces (the stamped form among them) in its side result.
const char* const MakePatterned = R"(open part
workbench SheWorkshop
start ShePart
ok PartPanel
sketch xy rect 0,0 100,50
start Wall
pick PartBody/Sketch.1
ok WallPanel
start PointStamp
pick PartBody/Face.2 @30,25,2
ok StampPanel
start NumFlange
pick PartBody/Stamp.1/Edge.10
ok FlangePanel
sketch xy rect 50,10 56,16
start ShePocket
pick PartBody/Sketch.4
ok PocketPanel
start SheRectangularPattern
pick PartBody/ShePocket.1
ok RectPatternPanel
expect-message none
expect-volume PartBody 12038.1231399
expect-box PartBody 107 50 25
save-as patterned.QorPart
)";
const char* const PatternedMeasure = "PartBody volume 12038.1231399 box 107 50 25.0000001\n";

class ShmDamagedSideResult : public ::testing::Test {
protected:
  static void SetUpTestSuite() { MakeSavedPart(MakePatterned, "patterned.QorPart", folder, patterned); }
  static void TearDownTestSuite() { DropFolder(folder); }
  static TempDir* folder;
  static std::string patterned;
};
TempDir* ShmDamagedSideResult::folder = nullptr;
std::string ShmDamagedSideResult::patterned;

// A "QorBodyRefs" value: version 1, the table, the body positions, the label set + 1 (left out when cut).
std::string Refs(uint64_t iTable, const std::vector<uint64_t>& iBodies, uint64_t iSetPlusOne, bool iCut = false)
{
  std::string b(1, char(1));
  b += QorTestDocument::Var(iTable) + QorTestDocument::Var(iBodies.size());
  for (uint64_t p : iBodies) b += QorTestDocument::Var(p);
  return QorTestDocument::BinaryValue("QorBodyRefs", iCut ? b : b + QorTestDocument::Var(iSetPlusOne));
}
}  // namespace

// The stored result or side result of the pattern's unmerged folded view damaged, or its side result absent as a
// part saved before such results were kept has it: the part opens as it was saved, the pattern built again as it
// opens with the open warning naming what is wrong, nothing to undo; saved, it opens the same without a warning. A
// side result naming one body 100,000 times is refused as quickly.
TEST_F(ShmDamagedSideResult, AnUnreadableStoredResultIsBuiltAgainAsThePartOpensAndSaid)
{
  std::string type, side, result;
  ASSERT_TRUE(
      QorTestDocument::HeldBinary(patterned, "SheRectPatt.1", "ResultOUT_ShmUMFD", "_MfSideResult", type, side));
  ASSERT_EQ(type, "QorBodyRefs");
  ASSERT_TRUE(QorTestDocument::HeldBinary(patterned, "SheRectPatt.1", "ResultOUT_ShmUMFD", "_MfResult", type, result));
  // What is stored: one body and its label set, in table 1.
  ASSERT_EQ(side.size(), 5u);
  ASSERT_EQ(side.substr(0, 3), std::string("\1\1\1"));
  const uint64_t body = uint8_t(side[3]), set = uint8_t(side[4]);
  ASSERT_LT(body, 128u);
  ASSERT_LT(set, 128u);
  struct Damage {
    const char *what, *attribute;
    std::string value;
    const char* fault;
  } damages[] = {
      {"the side result absent", "_MfSideResult", std::string(1, '\0'),
       "the result stored by MfSolidGeom.23 keeps no side result beside it. They were built again"},
      {"a body outside its table", "_MfSideResult", Refs(1, {9999}, set), "it names body 9999 of a table of"},
      {"a table the part does not hold", "_MfSideResult", Refs(7, {body}, set),
       "it names table 7, which the part does not hold"},
      {"a label set its table does not hold", "_MfSideResult", Refs(1, {body}, 999),
       "it names label set 998 of a table of"},
      {"its last byte cut", "_MfSideResult", Refs(1, {body}, set, true), "its bytes are cut or malformed"},
      {"a count of 2^62", "_MfSideResult",
       QorTestDocument::BinaryValue("QorBodyRefs", std::string("\1\1") + QorTestDocument::Var(uint64_t(1) << 62) +
                                                       QorTestDocument::Var(body) + QorTestDocument::Var(set)),
       "its bytes are cut or malformed"},
      {"one body 100,000 times", "_MfSideResult", Refs(1, std::vector<uint64_t>(100000, body), set), "more than once"},
      {"the result's body outside its table", "_MfResult", Refs(1, {9999}, uint8_t(result.back())),
       "it names body 9999 of a table of"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bytes = patterned;
    ASSERT_TRUE(QorTestDocument::SetHeldValue(bytes, "SheRectPatt.1", "ResultOUT_ShmUMFD", d.attribute, d.value, 30));
    std::ofstream(folder->File("damaged.QorPart"), std::ios::binary | std::ios::trunc) << bytes;
    HostRun r;
    std::string first, again;
    ASSERT_NO_FATAL_FAILURE(OpenSaveAndReopen(*folder, "damaged.QorPart", "measure PartBody\nexpect-refused undo\n",
                                              "opening", r, first, again));
    const std::string warning = std::string("message OpenWarning \"Open\": The document file \"") +
                                folder->File("damaged.QorPart") +
                                "\" stores results that cannot be read: SheRectPatt.1, ";
    EXPECT_NE(first.find(warning), std::string::npos) << first;
    EXPECT_NE(first.find(d.fault), std::string::npos) << first;
    EXPECT_NE(first.find("[SpmFileBuiltAgain]"), std::string::npos) << first;
    for (const std::string& run : {first, again}) EXPECT_NE(run.find(PatternedMeasure), std::string::npos) << run;
    EXPECT_EQ(again.find("OpenWarning"), std::string::npos) << again;
  }
}

// Every side result and mark of none removed: in a file of this format, whose holders always store one or the other,
// that is damage, and the features whose holders lost theirs are built again as the part opens, said in its open
// warning; saved, it opens as it was made. The same file said to be of format 2.0 reads as a part saved before side
// results were kept: nothing is built again and nothing said.
TEST_F(ShmDamagedSideResult, EverySideResultRemovedIsDamageInAFileOfThisFormatOnly)
{
  std::string stripped = patterned;
  ASSERT_EQ(stripped.substr(8, 4), std::string("\2\0\1\0", 4));  // format 2.1
  // The flange's, the cut-out's and the pattern's unmerged folded views (the stamp's view keeps none).
  ASSERT_GE(QorTestDocument::SetEveryValue(stripped, "_MfSideResult", std::string(1, '\0')), 3);
  std::ofstream(folder->File("stripped.QorPart"), std::ios::binary | std::ios::trunc) << stripped;
  HostRun r;
  std::string first, again;
  ASSERT_NO_FATAL_FAILURE(OpenSaveAndReopen(*folder, "stripped.QorPart", "measure PartBody\nexpect-refused undo\n",
                                            "opening", r, first, again));
  const std::string warning = std::string("message OpenWarning \"Open\": The document file \"") +
                              folder->File("stripped.QorPart") + "\" stores results that cannot be read: ";
  EXPECT_NE(first.find(warning), std::string::npos) << first;
  for (const char* feature : {"Flange.1, ", "ShePocket.1, ", "SheRectPatt.1, "})
    EXPECT_NE(first.find(feature, first.find(warning)), std::string::npos) << feature << "\n" << first;
  EXPECT_NE(first.find("keeps no side result beside it"), std::string::npos) << first;
  for (const std::string& run : {first, again}) EXPECT_NE(run.find(PatternedMeasure), std::string::npos) << run;
  EXPECT_EQ(again.find("OpenWarning"), std::string::npos) << again;

  std::string former = stripped;
  QorTestDocument::SetFormatVersion(former, 2, 0);
  std::ofstream(folder->File("former.QorPart"), std::ios::binary | std::ios::trunc) << former;
  const HostRun opened = RunScriptWithin(*folder, "former.qor", "open former.QorPart\nexpect-message none\n", 60);
  EXPECT_EQ(opened.code, 0) << opened.out << opened.err;
  EXPECT_EQ(opened.out.find("OpenWarning"), std::string::npos) << opened.out;
}

// A cut-out whose unmerged folded view keeps no pieces apart (a plain wall before it) is saved with the mark that its
// side result is none: opened again, nothing is built again and no warning shows.
TEST(ShmSideResultMark, ACutOutKeepingNoPiecesApartIsSavedWithTheMarkOfNoneAndOpensAsSaved)
{
  TempDir folder;
  const HostRun made = RunScript(folder, "make.qor",
                                 "open part\nworkbench SheWorkshop\nstart ShePart\nok PartPanel\n"
                                 "sketch xy rect 0,0 100,50\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n"
                                 "sketch xy rect 50,10 56,16\nstart ShePocket\npick PartBody/Sketch.2\nok PocketPanel\n"
                                 "expect-volume PartBody 9928\nsave-as cut.QorPart\n");
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  std::string type, value;
  ASSERT_TRUE(QorTestDocument::HeldBinary(ReadFile(folder.File("cut.QorPart")), "ShePocket.1", "ResultOUT_ShmUMFD",
                                          "_MfSideResult", type, value));
  EXPECT_EQ(type, "QorBodyRefs");
  EXPECT_EQ(value, std::string("\1\0\0\0", 4));
  const HostRun opened =
      RunScript(folder, "open.qor", "open cut.QorPart\nexpect-message none\nexpect-volume PartBody 9928\n");
  EXPECT_EQ(opened.code, 0) << opened.out << opened.err;
  EXPECT_EQ(opened.out.find("OpenWarning"), std::string::npos) << opened.out;
}

namespace {
const char* const FlangeTo15 = "workbench SheWorkshop\nedit PartBody/Flange.1\nset FlangePanel LengthFrameSpinner 15\n"
                               "ok FlangePanel\nexpect-volume PartBody 12538.1231399\n";

// Runs iScript in a new process in iFolder: it exits 0 and shows no open warning.
HostRun RunsWithNoWarning(const TempDir& iFolder, const std::string& iScript)
{
  const HostRun r = RunScriptWithin(iFolder, "run.qor", iScript, 60);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("OpenWarning"), std::string::npos) << r.out;
  return r;
}

// The first "PartBody volume ..." line a run printed.
std::string Measured(const HostRun& iRun)
{
  const size_t at = iRun.out.find("PartBody volume");
  return at == std::string::npos ? std::string() : iRun.out.substr(at, iRun.out.find('\n', at) - at);
}
}  // namespace

// The part read from a file of format 2.0 whose holders keep no side result (they keep their pieces in their views):
// saved at once, each holder given one is written with the mark of none, so that the file opens in a new process with
// no message and as the same part; an edit then builds the flange and the cut-outs again, the pattern's view keeping
// its pieces in a side result, as the part made afresh with the edited value, and that file opens with no message.
TEST_F(ShmDamagedSideResult, APartOfFormat20SavedAtOnceOpensAsItWasWithNoMessage)
{
  std::string former = patterned;
  ASSERT_GE(QorTestDocument::SetEveryValue(former, "_MfSideResult", std::string(1, '\0')), 3);
  QorTestDocument::SetFormatVersion(former, 2, 0);
  std::ofstream(folder->File("former20.QorPart"), std::ios::binary | std::ios::trunc) << former;
  // The crafted file reads as the part its stored results show (the views' pieces kept in them).
  const std::string read =
      Measured(RunsWithNoWarning(*folder, "open former20.QorPart\nexpect-message none\nmeasure PartBody\n"
                                          "save-as once.QorPart\n"));
  ASSERT_FALSE(read.empty());
  const std::string once = ReadFile(folder->File("once.QorPart"));
  EXPECT_EQ(once.substr(8, 4), std::string("\2\0\1\0", 4));
  for (const char* owner : {"Flange_FP.1", "ShePocket.1", "SheRectPatt.1"}) {
    std::string type, value;
    EXPECT_TRUE(QorTestDocument::HeldBinary(once, owner, "ResultOUT_ShmUMFD", "_MfSideResult", type, value)) << owner;
    EXPECT_EQ(value, std::string("\1\0\0\0", 4)) << owner;
  }
  const HostRun reopened = RunsWithNoWarning(*folder, std::string("open once.QorPart\nexpect-message none\n"
                                                                   "measure PartBody\n") +
                                                           FlangeTo15 + "expect-message none\nsave-as edited.QorPart\n");
  EXPECT_EQ(Measured(reopened), read);
  std::string type, side;
  ASSERT_TRUE(QorTestDocument::HeldBinary(ReadFile(folder->File("edited.QorPart")), "SheRectPatt.1",
                                          "ResultOUT_ShmUMFD", "_MfSideResult", type, side));
  EXPECT_EQ(side.substr(0, 3), std::string("\1\2\1"));  // one body of the edit's table
  RunsWithNoWarning(*folder, "open edited.QorPart\nexpect-message none\nexpect-volume PartBody 12538.1231399\n");
}

// Stored side results that cannot be the part's: a copy of the flange's given to the stamp or to the wall, whose
// builds keep none (their pieces are in themselves), and the pattern's side result damaged in a part whose names a
// former rule spelled (built again whole as it opens). Each is said in the open warning, with the part's rebuild, and built
// again: the part measures as made, an edit of the flange gives the part made afresh with it, and saved, the part
// opens with no message.
TEST_F(ShmDamagedSideResult, ASideResultNotOfItsBuildsIsSaidAndBuiltAgainAsThePartOpens)
{
  std::string type, side;
  ASSERT_TRUE(
      QorTestDocument::HeldBinary(patterned, "SheRectPatt.1", "ResultOUT_ShmUMFD", "_MfSideResult", type, side));
  const std::string damagedSide = Refs(1, {9999}, uint8_t(side[4]));
  const auto copiedTo = [](const char* iHolder) {
    return [iHolder](std::string& ioBytes) {
      return QorTestDocument::CopyHeldAttribute(ioBytes, "Flange_FP.1", "ResultOUT_ShmUMFD", "_MfSideResult", iHolder);
    };
  };
  const auto copied = copiedTo("Stamp_FP.1");
  const auto formerNames = [](std::string& ioBytes) {
    return QorTestDocument::SetEveryValue(ioBytes, "_MfNaming", char(1) + QorTestDocument::Var(2 * 3)) > 0;
  };
  const auto sideDamaged = [&](std::string& ioBytes) {
    return QorTestDocument::SetHeldValue(ioBytes, "SheRectPatt.1", "ResultOUT_ShmUMFD", "_MfSideResult", damagedSide,
                                         30);
  };
  const std::string copyText = "Stamp.1, the side result stored by Stamp_FP.1: its builds keep none";
  const std::string damageText = "SheRectPatt.1, the side result stored by MfSolidGeom.23: it names body 9999";
  const std::string formerText = "was saved by an earlier version, whose builds of Stamp.1 differ";
  struct Case {
    const char* what;
    std::vector<std::function<bool(std::string&)>> changes;
    std::vector<std::string> said;
  } cases[] = {
      {"a copy of the flange's on the stamp", {copied}, {copyText, "[SpmFileBuiltAgain]"}},
      {"a copy on the wall's flat-pattern build, which stores no result",
       {copiedTo("Wall_FP.1")},
       {"Wall.1, the side result stored by Wall_FP.1: its builds keep none", "[SpmFileBuiltAgain]"}},
      {"former names, the pattern's damaged", {formerNames, sideDamaged}, {damageText, formerText, "[SpmFileOpenWarnings]"}},
      {"former names, a copy on the stamp", {formerNames, copied}, {copyText, formerText, "[SpmFileOpenWarnings]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = patterned;
    for (const auto& change : c.changes) ASSERT_TRUE(change(bytes));
    std::ofstream(folder->File("strayed.QorPart"), std::ios::binary | std::ios::trunc) << bytes;
    const HostRun r = RunScriptWithin(*folder, "strayed.qor",
                                      std::string("open strayed.QorPart\nmeasure PartBody\nexpect-refused undo\n") +
                                          FlangeTo15 + "save-as again.QorPart\n",
                                      60);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const size_t warning = r.out.find("message OpenWarning");
    EXPECT_NE(warning, std::string::npos) << r.out;
    const std::string line =
        warning == std::string::npos ? std::string() : r.out.substr(warning, r.out.find('\n', warning) - warning);
    for (const std::string& text : c.said) EXPECT_NE(line.find(text), std::string::npos) << text << "\n" << line;
    EXPECT_NE(r.out.find(PatternedMeasure), std::string::npos) << r.out;
    RunsWithNoWarning(*folder, "open again.QorPart\nexpect-message none\nexpect-volume PartBody 12538.1231399\n");
    // The copy went: neither holds one.
    const std::string again = ReadFile(folder->File("again.QorPart"));
    QorTestDocument::Objects objects;
    EXPECT_TRUE(objects.Read(again));
    for (const char* holder : {"Stamp_FP.1", "Wall_FP.1"}) {
      const auto* stored = QorTestDocument::Objects::Find(objects.Named(holder), "_MfSideResult");
      EXPECT_TRUE(!stored || again.compare(stored->begin, stored->end - stored->begin, std::string(2, '\0')) == 0)
          << holder;
    }
  }
}
