// qorhost as a user runs it: scripts written to a folder and run by the program, what it prints and the
// files it writes read back (the STEP file's solids and volumes, the PNG image).
#include "QorHostTestSupport.h"
#include "QorVisualization/QorPixelImage.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>

namespace {

// The number printed after a prefix at the start of a line ("  volume 11933.3333333").
double PrintedNumber(const std::string& iOut, const std::string& iPrefix)
{
  size_t at = iOut.find("\n" + iPrefix);
  if (at == std::string::npos) return NAN;
  return std::strtod(iOut.c_str() + at + 1 + iPrefix.size(), nullptr);
}
}  // namespace

// A part of several features (a padded block with a pocket) built, saved, then opened by another run and
// exported at once: the STEP file holds the part's one solid with the volume the first run printed.
TEST(Host, APartSavedThenOpenedExportsItsResultAndRenders)
{
  TempDir dir;
  HostRun build = RunScript(dir, "build.qor",
                            "open part\n"
                            "workbench PrtUIFixtureWorkshop\n"
                            "start PrtFixtureBlock\n"
                            "start PrtPocket\n"
                            "pick PartBody/Sketch.1\n"
                            "set PocketPanel _FirstLengthFrameSpinner 3.3333333333\n"
                            "ok PocketPanel\n"
                            "expect-volume PartBody 11933.333333334 1e-6\n"
                            "save-as bracket.QorPart\n"
                            "save\n");
  ASSERT_EQ(build.code, 0) << build.out << build.err;
  const std::string saved = "\n  saved bracket.QorPart to " + dir.File("bracket.QorPart") + "\n";
  EXPECT_NE(build.out.find("> save-as bracket.QorPart" + saved), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("> save" + saved), std::string::npos) << build.out;
  const double printed = PrintedNumber(build.out, "  volume ");

  HostRun open = RunScript(dir, "export.qor",
                           "open bracket.QorPart\n"
                           "export-step bracket.step\n"
                           "view bottom\n"
                           "render bracket.png 160 120\n");
  ASSERT_EQ(open.code, 0) << open.out << open.err;
  EXPECT_NE(open.out.find("\n  document bracket.QorPart\n"), std::string::npos) << open.out;
  EXPECT_NE(open.out.find("\n  exported PartBody to bracket.step\n"), std::string::npos) << open.out;
  // Nothing but the script's report: no banner of the kernel's translator.
  EXPECT_EQ(open.out.find("*****"), std::string::npos) << open.out;
  EXPECT_EQ(open.out.find('\x1b'), std::string::npos) << open.out;

  std::vector<double> volumes = StepSolidVolumes(dir.File("bracket.step"));
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NEAR(volumes[0], 12000 - 20 * 3.3333333333, 1e-6);
  // The printed volume compares at 1e-9 relative.
  EXPECT_LT(std::abs(printed - volumes[0]) / volumes[0], 1e-9) << build.out;

  QorPixelImage* image = QorPixelImage::Read(dir.File("bracket.png").c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 160);
  EXPECT_EQ(image->GetHeight(), 120);
  int drawn = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      int r = 0, g = 0, b = 0;
      image->GetPixel(x, y, r, g, b);
      drawn += r != 255 || g != 255 || b != 255;
    }
  EXPECT_GT(drawn, 2000);
  image->Release();
}

// One solid measured and exported by its path: the block's volume and extents printed, its STEP file
// holding that solid alone.
TEST(Host, ASolidIsMeasuredAndExportedByItsPath)
{
  TempDir dir;
  HostRun r = RunScript(dir, "one.qor",
                        "open part\n"
                        "workbench PrtUIFixtureWorkshop\n"
                        "start PrtFixtureBlock\n"
                        "measure PartBody\n"
                        "export-step block.step PartBody\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n  PartBody volume 12000 box 40 30 10\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  exported PartBody to block.step\n"), std::string::npos) << r.out;
  std::vector<double> volumes = StepSolidVolumes(dir.File("block.step"));
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NEAR(volumes[0], 12000, 1e-6);
}

// Scripts and lines a run cannot carry out end with a message and a non-zero exit, never OK (a line's
// refusal exits 1, a line or script that cannot be read 2).
TEST(Host, WhatCannotRunIsReportedAndFails)
{
  TempDir dir;
  ::mkdir(dir.File("folder.qor").c_str(), 0755);
  struct Case {
    std::string script;  // a file name, or the line run after a fixture setup
    int code;
    std::string said;  // on the output or the error stream
  };
  const std::string setup = "open part\nworkbench UIFixtureWorkshop\nstart FixtureSetup\n";
  for (const Case& c : {Case{"folder.qor", 2, "folder.qor is a folder, not a script"},
                        Case{"missing.qor", 2, "cannot read missing.qor"},
                        Case{"render big.png 100000 100000", 1, "100000 x 100000 is no image size"},
                        Case{"render long.png 2000000000 2", 1, "2000000000 x 2 is no image size"},
                        Case{"render long.png 99999999999 2", 1, "is no image size"},
                        Case{"render flat.png 0 5", 2, "render sizes must be positive"},
                        Case{"render flat.png 12x 5", 2, "render sizes are integers"},
                        Case{"menu-start Target.1 Properties", 1, "Target.1 has no properties"},
                        Case{"menu-start Target.1 Delete", 1, "menu item Delete is not available"},
                        Case{"sketch xy rect 0,0 10", 2, "rect takes 2 point(s) u,v"},
                        Case{"sketch xy circle 0,0 -2", 2, "a circle's radius is positive"},
                        Case{"sketch xy spline 0,0 1,1", 2, "unknown sketch element spline"},
                        Case{"sketch xy line 0,0 nan,1", 2, "sketch coordinates are finite numbers"},
                        Case{"sketch xy", 2, "sketch <xy|yz|zx|face path> <element>"},
                        Case{"sketch xy point 1,1 point", 2, "point takes 1 point(s) u,v"},
                        Case{"expect-box Target.1 1 2", 2, "expect-box <path> <dx> <dy> <dz>"},
                        Case{"expect-box Target.1 1 2 x", 2, "the box extents are numbers"},
                        Case{"expect-box Target.1 1 2 3", 1, "Target.1 has no solid"},
                        Case{"measure Target.1 Target.2", 2, "measure <path>"},
                        Case{"measure Target.1", 1, "Target.1 has no solid"},
                        Case{"measure Nothing.9", 1, "Nothing.9"},
                        Case{"export-step one.step Target.1 more", 2, "export-step <file> [path]"},
                        Case{"export-step one.step Target.1", 1, "export-step: Target.1 has no solid"},
                        Case{"expect-error Target.1", 2, "usage: expect-error <feature>[,<feature>...] <line"},
                        Case{"expect-error Target.1 nothing", 2, "unknown command nothing"},
                        Case{"expect-error Target.1, measure Target.1", 2, "features separated by commas"},
                        Case{"expect-error Target.1 expect-refused measure Target.1", 2, "not expect-refused"},
                        Case{"expect-error Target.1 echo sound", 1, "Target.1 is not in error after the line"}}) {
    SCOPED_TRACE(c.script);
    HostRun r = c.script.find(' ') == std::string::npos ? RunHost(dir, c.script)
                                                         : RunScript(dir, "case.qor", setup + c.script + "\n");
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("\nOK\n"), std::string::npos) << r.out;
  }
  EXPECT_EQ(access(dir.File("big.png").c_str(), F_OK), -1);
}

namespace {
// A sheet-metal part of one 100 x 50 wall, 2 thick, on xy.
const std::string Wall = "open part\nworkbench SheWorkshop\nstart ShePart\nok PartPanel\n"
                         "sketch xy rect 0,0 100,50\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n";
}  // namespace

// A line whose update leaves a feature in error fails the script as a refused line does (exit 1, the
// feature and its diagnostic printed, nothing after it run), unless the line names that feature in
// expect-error: then the script goes on, and the error, which stays, fails no later line. Naming another
// feature, or a feature the line leaves sound, fails.
TEST(Host, ALineThatLeavesAFeatureInErrorFailsUnlessItExpectsIt)
{
  struct Case {
    const char* what;
    std::string before;  // the lines up to the failing one
    std::string line;
    std::string feature;
    std::string diagnostic;
  };
  const Case cases[] = {
      {"a cut-out off the part", Wall + "sketch xy rect 200,200 210,210\nstart ShePocket\npick PartBody/Sketch.2\n",
       "ok PocketPanel", "ShePocket.1", "The profile does not cut the part."},
      {"a bend of walls apart",
       Wall + "sketch yz rect 100,0 150,40\nstart Wall\npick PartBody/Sketch.2\nok WallPanel\n"
              "start Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\n",
       "ok BendPanel", "Bend.1", "the walls do not meet"},
      {"a stamp off its face", Wall + "start PointStamp\npick PartBody/Face.2 @150,30,2\n", "ok StampPanel",
       "Stamp.1", "its form would reach past the edge of the sheet"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun failed = RunScript(dir, "failed.qor", c.before + c.line + "\necho after\n");
    EXPECT_EQ(failed.code, 1) << failed.out << failed.err;
    EXPECT_NE(failed.out.find("\nFAILED: the line left " + c.feature + " in error"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("\n  update error " + c.feature + ": "), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find(c.diagnostic), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("\nafter\n"), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("\nOK\n"), std::string::npos) << failed.out;

    const HostRun expected = RunScript(dir, "expected.qor",
                                       c.before + "expect-error " + c.feature + " " + c.line +
                                           "\nmeasure PartBody\nexpect-command none\necho after\n");
    EXPECT_EQ(expected.code, 0) << expected.out << expected.err;
    EXPECT_NE(expected.out.find("\n  expected update error " + c.feature + ": "), std::string::npos) << expected.out;
    EXPECT_NE(expected.out.find("\nafter\nOK\n"), std::string::npos) << expected.out;

    // The window the update showed is no refusal: expect-refused fails without calling it one.
    const HostRun refused = RunScript(dir, "refused.qor", c.before + "expect-refused " + c.line + "\necho after\n");
    EXPECT_EQ(refused.code, 1) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("\nFAILED: the action was not refused: ok (its update left a feature in error"),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("\n  update error " + c.feature + ": "), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("\n  refused: "), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("\nafter\n"), std::string::npos) << refused.out;

    const HostRun other = RunScript(dir, "other.qor", c.before + "expect-error Wall.1 " + c.line + "\n");
    EXPECT_EQ(other.code, 1) << other.out << other.err;
    EXPECT_NE(other.out.find("\nFAILED: Wall.1 is not in error after the line"), std::string::npos) << other.out;
  }
  const HostRun sound = RunScript(dir, "sound.qor", Wall + "expect-error Wall.1 measure PartBody\n");
  EXPECT_EQ(sound.code, 1) << sound.out << sound.err;
  EXPECT_NE(sound.out.find("\nFAILED: Wall.1 is not in error after the line\n  (no feature is in error)\n"),
            std::string::npos)
      << sound.out;
}

// A line its command refuses (an error notice: values that do not fit, a command started where it cannot work,
// a save while a command holds changes) fails the script as a line qorhost refuses does (exit 1, the notice
// printed, nothing after it run), unless the line says so with expect-refused: then the reason is printed, the
// message is there for expect-message and the script goes on. expect-refused of a line its command takes fails.
TEST(Host, ALineItsCommandRefusesFailsUnlessItExpectsTheRefusal)
{
  struct Case {
    const char* what;
    std::string before;  // the lines up to the refused one
    std::string line;
    std::string key;
  };
  const std::string stamp = Wall + "start PointStamp\npick PartBody/Face.2 @30,20,2\n";
  const Case cases[] = {
      {"a stamp's values that do not fit",
       stamp + "set StampPanel _Height_FrameSpinner 500\nset StampPanel _Radius1_FrameSpinner 50\n", "ok StampPanel",
       "SheInp7"},
      {"a command before the sheet-metal parameters", "open part\nworkbench SheWorkshop\n", "start NumFlange",
       "SheInp1"},
      {"a save while a command holds changes", stamp, "start FileSave", "FrmSaveCommandRunning"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HostRun failed = RunScript(dir, "failed.qor", c.before + c.line + "\necho after\n");
    EXPECT_EQ(failed.code, 1) << failed.out << failed.err;
    EXPECT_NE(failed.out.find("\nFAILED: the line was refused (expect-refused <line> expects it)\n  refused: "),
              std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("[" + c.key + "]\n"), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("\nafter\n"), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("\nOK\n"), std::string::npos) << failed.out;

    const HostRun expected =
        RunScript(dir, "expected.qor", c.before + "expect-refused " + c.line + "\nexpect-message " + c.key + "\necho after\n");
    EXPECT_EQ(expected.code, 0) << expected.out << expected.err;
    EXPECT_NE(expected.out.find("\n  refused: "), std::string::npos) << expected.out;
    EXPECT_NE(expected.out.find("[" + c.key + "]\n"), std::string::npos) << expected.out;
    EXPECT_NE(expected.out.find("\nafter\nOK\n"), std::string::npos) << expected.out;
  }
  const HostRun taken = RunScript(dir, "taken.qor", stamp + "expect-refused ok StampPanel\n");
  EXPECT_EQ(taken.code, 1) << taken.out << taken.err;
  EXPECT_NE(taken.out.find("\nFAILED: the action was not refused: ok\n"), std::string::npos) << taken.out;
}

// What a user reads while drawing and changing a sheet-metal part: where each sketch lies (a standard
// plane, a wall's bottom face, its side), what undo and redo changed, the names a refused path lists (what
// a user picks first), the tree's text taken as a path, the reasons an edit and an Unfold are refused.
TEST(Host, WhatAUserReadsOfSketchesUndoNamesAndRefusals)
{
  TempDir dir;
  const HostRun r = RunScript(dir, "read.qor",
                              "open part\nworkbench SheWorkshop\nstart ShePart\nok PartPanel\n"
                              "sketch xy rect 0,0 100,60\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n"
                              "sketch PartBody/Wall.1/Face.1 rect 0,0 1,1\n"
                              "sketch PartBody/Wall.1/Face.4 rect 0,0 1,1\n"
                              "sketch yz rect 0,0 60,40\nstart Wall\npick PartBody/Sketch.4\nok WallPanel\n"
                              "start Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\nok BendPanel\n"
                              "start NumFlange\npick PartBody/Bend.1/Edge.5\nok FlangePanel\n"
                              "undo\nredo\n"
                              "edit \"PartBody/Swept Flange.1\"\nset FlangePanel LengthFrameSpinner 20\nok FlangePanel\n"
                              "undo\n"
                              "expect-refused pick PartBody/Nothing.1\n"
                              "expect-refused pick PartBody/Bend.1/Edge.999\n"
                              "start Unfold\nexpect-refused edit PartBody/Flange.1\n"
                              "open part\nexpect-refused start Unfold\nexpect-message SheInp1\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* said : {
           "\n  sketched Sketch.1 at 0,0,0, axes 1,0,0 and 0,1,0\n",
           "\n  sketched Sketch.2 at 0,0,0, axes 1,0,0 and 0,-1,0\n",
           "\n  sketched Sketch.3 at 100,30,1, axes 0,0,1 and 0,-1,0\n",
           "\n> undo\n  undid: PartBody/Flange.1 (gone)\n> redo\n  redid: PartBody/Flange.1 (back)\n",
           "\n  undid: PartBody/Flange.1 (changed)\n",
           ", Sketch.1, Wall.1, Sketch.2, Sketch.3, Sketch.4, Wall.2, Bend.1, Flange.1\n",
           "\n  refused: PartBody/Flange.1 cannot be edited now: This command works on the folded part only: fold the "
           "part (Unfold)",
           "This command needs a sheet-metal part: create the part's sheet-metal parameters first (ShePart)",
       })
    EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("refused: no object Nothing.1 under PartBody; names there: Face.1 to "
                                                  "Face.[0-9]+, Edge.1 to Edge.[0-9]+, Sketch.1,")))
      << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("refused: no object Edge.999 under Bend.1; names there: Face.1 to "
                                                  "Face.[0-9]+, Edge.1 to Edge.[0-9]+; other names: Bend_FD.1,")))
      << r.out;
}

// The part script the demo plays makes its files: the part, its one solid in STEP, two images.
TEST(Host, TheDemoPartScriptMakesItsFiles)
{
  TempDir dir;
  HostRun r = RunHost(dir, QOR_DEMO_SCRIPT);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::vector<double> volumes = StepSolidVolumes(dir.File("demo-part.step"));
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_NEAR(volumes[0], 11940, 1e-6);
  for (const char* png : {"demo-part.png", "demo-part-bottom.png"}) {
    QorPixelImage* image = QorPixelImage::Read(dir.File(png).c_str());
    ASSERT_NE(image, nullptr) << png;
    EXPECT_EQ(image->GetWidth(), 800);
    image->Release();
  }
  EXPECT_EQ(access(dir.File("demo-part.QorPart").c_str(), R_OK), 0);
}
