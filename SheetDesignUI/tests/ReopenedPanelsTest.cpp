// Every kind of sheet-metal feature, in a few parts as a user makes them (values typed away from the defaults where
// a panel has them): each feature's panel, as editing it shows it, reads the same in the session that made and saved
// the part and in a new process that opens the file.
#include "QorHostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {
// One part to build and the panels to check on it. The script in make and the lines in panels
// belong together: each panel line names a feature that make has created, or the command for the
// part's parameters.
struct Part {
  // Names the part in the trace of a failed check.
  const char* name;
  // Each line must end with a newline, the last one too: the test counts newlines to know how many
  // played lines to pass over, and appends further lines directly after this text.
  std::string make;
  // The line that shows each feature's panel (an edit, or the command that edits the parameters) and the panel.
  std::vector<std::pair<std::string, std::string>> panels;
};

// Accepts the part parameters as the panel offers them. The "extruded" part writes these lines out
// itself because it has to set the thickness and K factor before the ok.
const char* const Start = "open part\nworkbench SheWorkshop\nstart ShePart\nok PartPanel\n";
// Must directly follow Start: it picks its sketch as Sketch.1, and the scripts that use it then
// pick edges of the resulting Wall.1, so a sketch or wall put before it would shift those names.
const char* const Plate = "sketch xy rect 0,0 100,50\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n";

// Features are picked by numbered names, so adding, removing or moving a step can break later
// picks and panel lines. The numbers are not a count of the script's own commands: in "stamped"
// the third sketch command is picked as Sketch.6, after three stamps placed by picking a face.
// Panels must stand in the order they are to be shown, which is also the order they are searched
// for.
const Part Parts[] = {
    {"bent",
     std::string(Start) + Plate +
         "sketch yz rect 0,0 50,40\nstart Wall\npick PartBody/Sketch.2\nok WallPanel\n"
         "preselect PartBody/Wall.1 PartBody/Wall.2\nstart Bend\nok BendPanel\n"
         // Cut-outs of Length 10 across the bend, 1 and 2 (the thickness) on the base.
         "sketch xy rect -5,35 20,45\nstart ShePocket\npick PartBody/Sketch.3\n"
         "set PocketPanel _FirstLengthFrameSpinner 10\nok PocketPanel\n"
         "sketch xy rect 60,5 70,15\nstart ShePocket\npick PartBody/Sketch.4\n"
         "set PocketPanel _FirstLengthFrameSpinner 1\nok PocketPanel\n"
         "sketch xy rect 80,30 86,36\nstart ShePocket\npick PartBody/Sketch.5\nok PocketPanel\n"
         "start-class SheetDesignUI QorSheCreateWallOnEdgeCom\npick PartBody/Wall.1/Edge.5\n"
         "set QorSheCreateWallOnEdgePanel _HeightFrameSpinner 20\nset QorSheCreateWallOnEdgePanel _Length1FrameSpinner 15\n"
         "set QorSheCreateWallOnEdgePanel _Length2FrameSpinner 10\nok QorSheCreateWallOnEdgePanel\n",
     {{"start ShePart", "PartPanel"},
      {"edit PartBody/Wall.1", "WallPanel"},
      {"edit PartBody/Wall.2", "WallPanel"},
      {"edit PartBody/Bend.1", "BendPanel"},
      {"edit PartBody/ShePocket.1", "PocketPanel"},
      {"edit PartBody/ShePocket.2", "PocketPanel"},
      {"edit PartBody/ShePocket.3", "PocketPanel"},
      {"edit PartBody/Wall.3", "QorSheCreateWallOnEdgePanel"}}},
    {"stamped",
     std::string(Start) +
         "sketch xy rect 0,0 200,100\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n"
         "sketch PartBody/Face.2 line 80,70 120,70\nstart CurveStamp\npick PartBody/Sketch.2\nok StampPanel\n"
         "start PointStamp\npick PartBody/Wall.1/Face.2 @40,30,2\nset StampPanel _Height_FrameSpinner 5\nok StampPanel\n"
         "start ExtrudedHole\npick PartBody/Wall.1/Face.2 @40,70,2\nok StampPanel\n"
         "start BridgeStamp\npick PartBody/Wall.1/Face.2 @100,30,2\npick PartBody/Wall.1/Edge.1\nok StampPanel\n"
         "sketch PartBody/Wall.1/Face.2 rect 140,15 170,40\nstart SurfaceStamp\npick PartBody/Sketch.6\nok StampPanel\n"
         "sketch PartBody/Wall.1/Face.2 rect 140,60 170,85\nstart LouverStamp\npick PartBody/Sketch.7\nok StampPanel\n"
         "start SheRectangularPattern\npick PartBody/Stamp.1\nset RectPatternPanel _Nb1FrameSpinner 2\n"
         "set RectPatternPanel _Step1FrameSpinner 15\nok RectPatternPanel\n"
         "sketch xy rect 185,5 189,9\nstart ShePocket\npick PartBody/Sketch.8\nok PocketPanel\n"
         "start SheRectangularPattern\npick PartBody/ShePocket.1\nset RectPatternPanel _Nb2FrameSpinner 3\n"
         "set RectPatternPanel _Step2FrameSpinner 10\nok RectPatternPanel\n"
         "sketch xy rect 60,90 64,94\nstart ShePocket\npick PartBody/Sketch.9\nok PocketPanel\n"
         "start SheCircularPattern\npick PartBody/ShePocket.2\nset CircPatternPanel _AngularNumberFrameSpinner 2\n"
         "set CircPatternPanel _AngularStepFrameSpinner 5\nok CircPatternPanel\n",
     {{"edit PartBody/Stamp.1", "StampPanel"},
      {"edit PartBody/Stamp.2", "StampPanel"},
      {"edit PartBody/Stamp.3", "StampPanel"},
      {"edit PartBody/Stamp.4", "StampPanel"},
      {"edit PartBody/Stamp.5", "StampPanel"},
      {"edit PartBody/Stamp.6", "StampPanel"},
      {"edit PartBody/SheRectPatt.1", "RectPatternPanel"},
      {"edit PartBody/ShePocket.1", "PocketPanel"},
      {"edit PartBody/SheRectPatt.2", "RectPatternPanel"},
      {"edit PartBody/SheCircPatt.1", "CircPatternPanel"}}},
    {"flanged",
     std::string(Start) + Plate +
         "start NumFlange\npick PartBody/Wall.1/Edge.6\nset FlangePanel LengthFrameSpinner 15\nok FlangePanel\n"
         "start Hem\npick PartBody/Wall.1/Edge.8\nset FlangePanel RadiusFrameSpinner 3\nok FlangePanel\n",
     {{"edit PartBody/Flange.1", "FlangePanel"}, {"edit PartBody/Hem.2", "FlangePanel"}}},
    {"profiled",
     std::string(Start) + Plate +
         "sketch zx line 2,100 2,110 arc 2,110 3.7573593,114.2426407 8,116 line 8,116 13,116 "
         "arc 13,116 17.2426407,117.7573593 19,122 line 19,122 19,132\nstart UpdateHeader\n"
         "start UsrFlange\npick PartBody/Sketch.2\npick PartBody/Wall.1/Edge.6\nok FlangePanel\n"
         "start TearDrop\npick PartBody/Wall.1/Edge.8\nset FlangePanel LengthFrameSpinner 5\nok FlangePanel\n",
     {{"edit PartBody/Flange.1", "FlangePanel"}, {"edit PartBody/Flange.2", "FlangePanel"}}},
    {"square",
     std::string(Start) + Plate +
         "start WallPer\npick PartBody/Wall.1/Edge.5\nset WallPanel _WallLengthFrameSpinner 30\nok WallPanel\n",
     {{"edit PartBody/Wall.2", "WallPanel"}}},
    {"extruded",
     "open part\nworkbench SheWorkshop\nstart ShePart\nset PartPanel _ThicknessFrameSpinner 1\n"
     "set PartPanel _KFactorFrameSpinner 0.35\nok PartPanel\n"
     "sketch xy line 0,50 0,0 line 0,0 100,0 line 100,0 100,50\nstart Extrude\npick PartBody/Sketch.1\n"
     "set ExtrudePanel _Length1FrameSpinner 30\nok ExtrudePanel\n",
     {{"start ShePart", "PartPanel"}, {"edit PartBody/EvolutiveExtrude.1", "ExtrudePanel"}}},
};

// Each panel's lines as the run printed them: what follows the line that showed it, up to the next line played; the
// first iSkipped lines played are passed over.
std::vector<std::string> PanelsShown(const std::string& iOut, const Part& iPart, size_t iSkipped)
{
  std::vector<std::string> r;
  size_t from = 0;
  // Moves to the start of the first line after the skipped ones. With "> a\n> b\n> c" and two to
  // skip, from goes 0, 4, 8 and stops at "> c". If the run printed fewer lines, from ends at the
  // end of the text and each panel is reported as not shown.
  for (size_t i = 0; i < iSkipped && from < iOut.size(); ++i) {
    const size_t next = iOut.find("\n> ", from);
    from = next == std::string::npos ? iOut.size() : next + 1;
  }
  for (const auto& [line, panel] : iPart.panels) {
    // The newline in the searched text makes the line match to its end, so Wall.1 would not be
    // found in Wall.10.
    const size_t at = iOut.find("> " + line + "\n", from);
    if (at == std::string::npos) {
      // Keeps one entry per panel, so that indexes still match iPart.panels; from stays put, and
      // the later panels can still be found.
      r.push_back("(not shown)");
      continue;
    }
    // The 3 stands for the "> " before the line and the newline after it.
    const size_t begin = at + line.size() + 3, end = iOut.find("\n> ", begin);
    r.push_back(iOut.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin));
    // The next search starts after this line, so a line listed twice would be found at its second
    // showing.
    from = begin;
  }
  return r;
}

// Closes each panel with cancel, not ok, before the next one is shown. Both runs append this same
// text, so their panels come in the same order.
std::string ShowEach(const Part& iPart)
{
  std::string s;
  for (const auto& [line, panel] : iPart.panels) s += line + "\ncancel " + panel + "\n";
  return s;
}
}  // namespace

// Plays two runs for each part in one folder, the first making, showing and saving, the second
// opening and showing, then compares the panel texts. A failed ASSERT ends the whole test, leaving
// the remaining parts unplayed, while a failed EXPECT goes on to the next panel.
TEST(ShmReopenedPanels, EachFeaturesPanelReadsTheSameInTheSessionThatSavedItAndInANewProcess)
{
  for (const Part& part : Parts) {
    SCOPED_TRACE(part.name);
    TempDir folder;
    // The panels are shown before the save, so the first reading comes from the session's own part
    // and not from a file.
    const HostRun made = RunScript(folder, "make.qor", part.make + ShowEach(part) + "save-as part.QorPart\n");
    ASSERT_EQ(made.code, 0) << made.out << made.err;
    const std::string open = "open part.QorPart\nexpect-message none\nworkbench SheWorkshop\n";
    const HostRun opened = RunScript(folder, "open.qor", open + ShowEach(part));
    ASSERT_EQ(opened.code, 0) << opened.out << opened.err;
    // Gives the number of script lines before the showings. Skipping them matters for "start
    // ShePart", which also occurs in make: without it the panel from the part's creation would be
    // taken instead of the later one.
    const auto lines = [](const std::string& iScript) { return size_t(std::count(iScript.begin(), iScript.end(), '\n')); };
    const std::vector<std::string> before = PanelsShown(made.out, part, lines(part.make)),
                                   after = PanelsShown(opened.out, part, lines(open));
    ASSERT_EQ(before.size(), part.panels.size());
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(part.panels[i].first);
      // Without this check, a panel missing from both runs would pass, as "(not shown)" equals
      // "(not shown)".
      EXPECT_NE(before[i].find("panel " + part.panels[i].second + ":"), std::string::npos) << before[i];
      // Compares the text exactly, with no tolerance for numbers: a value printed with other
      // digits fails too.
      EXPECT_EQ(after[i], before[i]);
    }
  }
}
