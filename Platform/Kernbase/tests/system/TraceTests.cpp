/*
 * Checks trace channels: which ones print at which level, how lines are put together and which
 * stream receives them. The activation list is shared by the whole process, so each test sets it
 * first and the fixture puts the former list back afterwards. Output is captured around the trace
 * calls and compared exactly, including the title and the line end. Channels look at the switches
 * when used, which lets a test change the list after a channel has been built.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorTrace.h"

#include <gtest/gtest.h>
#include <string>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{
// Restores the switches the test run started with.
class Trace : public testing::Test
{
protected:
  void SetUp() override { _saved = QorTrace::GetActivation(); }
  // Runs after a failed test as well, so one test's switches do not leak into the next.
  void TearDown() override { QorTrace::SetActivation(_saved.c_str()); }

private:
  std::string _saved;
};
} // namespace

TEST_F(Trace, InactiveChannelPrintsNothing)
{
  QorTrace::SetActivation("");
  QorTrace t("ShmStack", "[QorShmUnification] ", 0, "STDERR", 1024);
  EXPECT_EQ(t.IsActive(), 0);
  EXPECT_EQ(t.TraIsActive(), 0);
  CaptureStderr();
  t.TraPrint(1, "--> QorShmPart::Update");
  t.TraPutLong(7).TraPutDouble(0.5);
  t.TraEndLine();
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(Trace, SwitchesByNamePatternAndLevel)
{
  // Switches apply in order and the last match decides. RoutableModelDmp matches Routable*:2
  // first, then -RoutableModelDmp turns it off. A number after the colon is the highest level
  // printed, and a leading minus switches off.
  QorTrace::SetActivation("ShmMap, Routable*:2, -RoutableModelDmp, Hix?kbCfg1:0");
  struct Case
  {
    const char* channel;
    int level;
    bool prints;
  } cases[] = {
    {"ShmMap", 1, true},           {"ShmMap", 99, true},           // name, all levels
    {"ShmMapX", 1, false},         {"RoutableModel1", 2, true},    // pattern
    {"RoutableModel3", 3, false},                                  // above the maximum
    {"RoutableModelDmp", 1, false},                                // switched off by a later switch
    {"HixWkbCfg1", 0, true},       {"HixWkbCfg1", 1, false},       // '?' and level 0
    {"LayoutArea1", 1, false},
  };
  for (const Case& c : cases)
  {
    QorTrace t(c.channel, "T ", 0, "STDERR", 1024);
    EXPECT_EQ(t.IsActive(c.level), c.prints ? 1 : 0) << c.channel << " " << c.level;
    CaptureStderr();
    t.TraPrint(c.level, "x");
    EXPECT_EQ(GetCapturedStderr(), c.prints ? "T x\n" : "") << c.channel << " " << c.level;
  }

  // A switch added later decides; a channel already built follows the change.
  QorTrace layout("LayoutArea1", "", 0, "STDERR", 1024);
  EXPECT_EQ(layout.IsActive(), 0);
  QorTrace::SetActivation("Layout*", 1);
  EXPECT_EQ(layout.IsActive(1), 1);
  EXPECT_EQ(layout.IsActive(2), 0);
  QorTrace::SetActivation("LayoutArea1", -1);
  EXPECT_EQ(layout.IsActive(), 0);
  // The list comes back in a uniform form: blanks after commas are gone, and the two later calls
  // appear at the end, level 1 as ":1" and level -1 as a leading minus.
  EXPECT_EQ(QorTrace::GetActivation(), "ShmMap,Routable*:2,-RoutableModelDmp,Hix?kbCfg1:0,Layout*:1,-LayoutArea1");
}

TEST_F(Trace, SwitchesAreReadFromTheVariable)
{
  // The variable must be set before the next call, which reads it at that moment.
  ScopedEnv env("QOR_TRACE", "QorVlt,QorVlt_Dia:1");
  QorTrace::SetActivation(nullptr); // reads QOR_TRACE again
  QorTrace vlt("QorVlt", "Vaultrix Integration", 0, "STDERR", 1024);
  QorTrace dia("QorVlt_Dia", "Vaultrix (dialog traces)", 0, "STDERR", 1024);
  QorTrace other("QorVltX", "", 0, "STDERR", 1024);
  EXPECT_EQ(vlt.IsActive(3), 1);
  EXPECT_EQ(dia.IsActive(1), 1);
  EXPECT_EQ(dia.IsActive(2), 0);
  // A switch without a wildcard matches the whole name only, so QorVlt does not turn on QorVltX.
  EXPECT_EQ(other.IsActive(), 0);
}

TEST_F(Trace, TitleStartsEveryLineAndOutputsGoToTheirStream)
{
  QorTrace::SetActivation("HixWkbCfg*");
  QorTrace err("HixWkbCfg1", "HixWkbCfg1 Trace ", 0, "STDERR", 1024);
  QorTrace out("HixWkbCfgON1", "HixWkbCfgON1 Trace ", 1, "STDOUT", 1024);

  // Both streams are captured at the same time, so a line sent to the wrong one would show up in
  // the other comparison.
  CaptureStdout();
  CaptureStderr();
  // Each line inside the text gets the title. The newline at the end closes the second line and
  // does not start an empty third one.
  err.TraPrint(1, "--> Create\n    line two\n");
  out.TraPrint(1, "<-> Build");
  std::string e = GetCapturedStderr();
  std::string o = GetCapturedStdout();
  EXPECT_EQ(e, "HixWkbCfg1 Trace --> Create\nHixWkbCfg1 Trace     line two\n");
  EXPECT_EQ(o, "HixWkbCfgON1 Trace <-> Build\n");
}

TEST_F(Trace, FragmentsMakeOneLine)
{
  QorTrace::SetActivation("ShDumpTopo:2");
  // The last argument, 16, is shorter than the lines printed below, which must still come out
  // whole.
  QorTrace t("ShDumpTopo", "[dump] ", 0, "STDERR", 16);
  CaptureStderr();
  t.TraPutText("edge ").TraPutLong(-42).TraPutText(" len ").TraPutDouble(0.25).TraPutText(" @");
  t.TraPutHex(0xdeadbeefUL);
  t.TraPutLong(5, 3); // above the maximum: dropped
  t.TraEndLine();
  t.TraPutLong(1);
  // The title was already written with the pending 1, so the text joins it without a second title
  // and ends the line.
  t.TraPrint(1, " then text"); // completes the current line
  t.TraEndLine(3);             // nothing pending, level dropped: nothing
  t.TraEndLine();              // an empty line
  EXPECT_EQ(GetCapturedStderr(), "[dump] edge -42 len 0.25 @deadbeef\n[dump] 1 then text\n[dump] \n");

  // A 64-bit value in hexadecimal, and a long text (the size is a hint only).
  CaptureStderr();
  t.TraPutHex(0x123456789abcdef0UL).TraEndLine();
  std::string longText(5000, 'x');
  // The 5000 characters go far beyond the hint of 16 and must arrive in one line, uncut.
  t.TraPrint(1, longText.c_str());
  EXPECT_EQ(GetCapturedStderr(), "[dump] 123456789abcdef0\n[dump] " + longText + "\n");
}

TEST_F(Trace, DoublesIgnoreTheProcessLocale)
{
  // The locale stays switched until the end of the test, so the number is formatted while a comma
  // is the process's decimal sign.
  ScopedCommaLocale comma;
  if (!comma.Active())
    GTEST_SKIP() << "localedef cannot build a test locale";
  QorTrace::SetActivation("ShPerfoTrace");
  QorTrace t("ShPerfoTrace", "", 0, "STDERR", 1024);
  CaptureStderr();
  t.TraPutDouble(0.25).TraEndLine();
  EXPECT_EQ(GetCapturedStderr(), "0.25\n");
}

TEST_F(Trace, KernbaseChannelsLiveForTheProcess)
{
  QorTrace& a = QorKernbaseTrace("QorDictionary");
  // The same name must return the same object, not an equal copy, so callers may keep the
  // reference.
  EXPECT_EQ(&a, &QorKernbaseTrace("QorDictionary"));
  EXPECT_NE(&a, &QorKernbaseTrace("QorAssert"));
  // The title is made from the channel name in brackets, followed by a blank.
  EXPECT_STREQ(a.GetTitle(), "[QorDictionary] ");
  QorTrace::SetActivation("QorDictionary");
  CaptureStderr();
  a.TraPrint(1, "warning");
  QorKernbaseTrace("QorAssert").TraPrint(1, "hidden");
  EXPECT_EQ(GetCapturedStderr(), "[QorDictionary] warning\n");
}
