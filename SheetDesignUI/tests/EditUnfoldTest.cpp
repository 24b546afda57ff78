// An edit, then Unfold, gives the flat pattern of the part made at once with the edited values: for each
// feature kind and each value its panel edits, one qorhost run makes the part with the former values,
// edits the value in the feature's panel and unfolds it, then makes the part afresh with the new value and
// unfolds it. Both flat patterns have the same volume, box and number of solids, and nothing is refused.
#include "QorHostTestSupport.h"
#include "SheHostScripts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {
using Values = std::map<std::string, std::string>;

// A 100 x 60 base wall on xy; the L adds a 60 x 40 wall on yz, the bent L a bend between them.
using she_scripts::BentL;
using she_scripts::Bend;
using she_scripts::SideWall;
const std::string& Base = she_scripts::BaseWall;

std::string Set(const std::string& iDialog, const std::string& iControl, const std::string& iValue)
{
  return "set " + iDialog + " " + iControl + " " + iValue + "\n";
}

// A panel's value as a line: spinners set, icon boxes selected, check buttons checked, push buttons pushed
// (value 1) or left (0).
std::string Control(const std::string& iDialog, const std::string& iControl, const std::string& iValue)
{
  if (iControl.find("PushButton") != std::string::npos)
    return iValue == "1" ? "push " + iDialog + " " + iControl + "\n" : "";
  if (iControl.find("Icon") != std::string::npos) return "select " + iDialog + " " + iControl + " " + iValue + "\n";
  if (iControl.find("Check") != std::string::npos || iControl.find("Symetric") != std::string::npos)
    return "check " + iDialog + " " + iControl + " " + iValue + "\n";
  return Set(iDialog, iControl, iValue);
}

std::string Controls(const std::string& iDialog, const Values& iValues)
{
  std::string s;
  for (const auto& [control, value] : iValues) s += Control(iDialog, control, value);
  return s;
}

// A feature kind: the values it is made with, how the part is made with given values, and how one value
// is edited in the feature's panel.
struct Kind {
  Values values;
  std::function<std::string(const Values&)> make;
  std::function<std::string(const std::string&, const std::string&)> edit;
};

// A feature edited by a double click on it and OK in its panel.
std::function<std::string(const std::string&, const std::string&)> EditIn(const std::string& iPath,
                                                                           const std::string& iDialog,
                                                                           const std::string& iBefore = "")
{
  return [=](const std::string& iControl, const std::string& iValue) {
    return "edit " + iPath + "\n" + iBefore + Control(iDialog, iControl, iValue) + "ok " + iDialog + "\n";
  };
}

Kind Flange(const std::string& iHeader, Values iValues)
{
  return {iValues,
          [=](const Values& v) {
            return BentL + "start " + iHeader + "\npick PartBody/Bend.1/Edge.8\n" + Controls("FlangePanel", v) +
                   "ok FlangePanel\n";
          },
          EditIn("PartBody/Flange.1", "FlangePanel")};
}

const std::map<std::string, Kind>& Kinds()
{
  static const std::map<std::string, Kind> kinds = {
      {"WallOnEdge",
       {{{"_HeightFrameSpinner", "20"}, {"_Length1FrameSpinner", "0"}, {"_Length2FrameSpinner", "0"},
         {"_AngleFrameSpinner", "90"}, {"_CotationIconBox", "0"}, {"_ReferenceIconBox", "0"},
         {"_SketchDirectionPushButton", "0"}, {"_MatterSidePushButton", "0"}},
        [](const Values& v) {
          return Base + "start-class SheetDesignUI QorSheCreateWallOnEdgeCom\npick PartBody/Wall.1/Edge.5\n" +
                 "check QorSheCreateWallOnEdgePanel _WithBendCheckButton on\n" +
                 Controls("QorSheCreateWallOnEdgePanel", v) + "ok QorSheCreateWallOnEdgePanel\n";
        },
        EditIn("PartBody/WallOnEdge.1", "QorSheCreateWallOnEdgePanel")}},
      {"Wall",
       {{{"_InvertPushButton", "0"}},
        [](const Values& v) {
          return Base + "sketch yz rect 0,0 60,40\nstart Wall\npick PartBody/Sketch.2\n" +
                 Controls("WallPanel", v) + "ok WallPanel\n" + Bend;
        },
        EditIn("PartBody/Wall.2", "WallPanel")}},
      {"Extrude",
       {{{"_Length1FrameSpinner", "25"}, {"_Length2FrameSpinner", "0"}, {"_SymetricButton", "off"},
         {"_InvertPushButton", "0"}},
        [](const Values& v) {
          return "open part\nworkbench SheWorkshop\nstart ShePart\nset PartPanel _ThicknessFrameSpinner 1\n"
                 "set PartPanel _BendRadiusFrameSpinner 3\nok PartPanel\n"
                 "sketch xy line 0,30 0,0 line 0,0 50,0 line 50,0 50,30\nstart Extrude\npick PartBody/Sketch.1\n" +
                 Controls("ExtrudePanel", v) + "ok ExtrudePanel\nstart AutoB\n";
        },
        EditIn("PartBody/EvolutiveExtrude.1", "ExtrudePanel")}},
      {"Bend",
       {{{"_RadiusFrameSpinner", "4"}, {"_ExtremityIcons", "1"}},
        [](const Values& v) {
          return Base + SideWall + "start Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\n" +
                 "push BendPanel _MoreLessButton\n" + Controls("BendPanel", v) + "ok BendPanel\n";
        },
        EditIn("PartBody/Bend.1", "BendPanel", "push BendPanel _MoreLessButton\n")}},
      {"Flange", Flange("NumFlange", {{"RadiusFrameSpinner", "5"}, {"LengthFrameSpinner", "10"}, {"AngleFrameSpinner", "90"}})},
      {"Hem", Flange("Hem", {{"RadiusFrameSpinner", "5"}, {"LengthFrameSpinner", "10"}})},
      {"TearDrop", Flange("TearDrop", {{"RadiusFrameSpinner", "5"}, {"LengthFrameSpinner", "10"}})},
      {"Stamp",
       {{{"_Height_FrameSpinner", "8"}, {"_Radius1_FrameSpinner", "2"}},
        [](const Values& v) {
          return BentL + "start PointStamp\npick PartBody/Face.5 @30,20,2\n" + Controls("StampPanel", v) +
                 "ok StampPanel\n";
        },
        EditIn("PartBody/Stamp.1", "StampPanel")}},
      {"CutOut",
       {{{"_FirstLengthFrameSpinner", "2"}},
        [](const Values& v) {
          return BentL + "sketch xy rect 60,5 70,15\nstart ShePocket\npick PartBody/Sketch.3\n" +
                 Controls("PocketPanel", v) + "ok PocketPanel\n";
        },
        EditIn("PartBody/ShePocket.1", "PocketPanel")}},
      {"Pattern",
       {{{"_Nb1FrameSpinner", "2"}, {"_Step1FrameSpinner", "20"}},
        [](const Values& v) {
          return BentL + "sketch xy rect 60,5 70,15\nstart ShePocket\npick PartBody/Sketch.3\nok PocketPanel\n" +
                 "start SheRectangularPattern\npick PartBody/ShePocket.1\n" + Controls("RectPatternPanel", v) +
                 "ok RectPatternPanel\n";
        },
        EditIn("PartBody/SheRectPatt.1", "RectPatternPanel")}},
      {"Parameters",
       {{{"_ThicknessFrameSpinner", "2"}, {"_BendRadiusFrameSpinner", "4"}, {"_KFactorFrameSpinner", "0.4"}},
        [](const Values& v) {
          std::string part = BentL;
          const std::string plain = "start ShePart\nok PartPanel\n";
          part.replace(part.find(plain), plain.size(), "start ShePart\n" + Controls("PartPanel", v) + "ok PartPanel\n");
          return part;
        },
        [](const std::string& iControl, const std::string& iValue) {
          return "start ShePart\n" + Set("PartPanel", iControl, iValue) + "ok PartPanel\n";
        }}},
  };
  return kinds;
}

struct Edit {
  const char* kind;
  const char* control;
  const char* value;
};

// Every value each kind's panel edits, some twice (an angle up and down, icons on either side).
const Edit Edits[] = {
    {"WallOnEdge", "_HeightFrameSpinner", "30"},     {"WallOnEdge", "_Length1FrameSpinner", "10"},
    {"WallOnEdge", "_Length2FrameSpinner", "15"},    {"WallOnEdge", "_AngleFrameSpinner", "120"},
    {"WallOnEdge", "_AngleFrameSpinner", "60"},      {"WallOnEdge", "_CotationIconBox", "1"},
    {"WallOnEdge", "_ReferenceIconBox", "2"},        {"WallOnEdge", "_SketchDirectionPushButton", "1"},
    {"WallOnEdge", "_MatterSidePushButton", "1"},    {"Wall", "_InvertPushButton", "1"},
    {"Extrude", "_Length1FrameSpinner", "30"},       {"Extrude", "_Length2FrameSpinner", "5"},
    {"Bend", "_RadiusFrameSpinner", "6"},            {"Bend", "_ExtremityIcons", "0"},
    {"Bend", "_ExtremityIcons", "5"},                {"Flange", "RadiusFrameSpinner", "3"},
    {"Flange", "LengthFrameSpinner", "20"},          {"Flange", "AngleFrameSpinner", "120"},
    {"Hem", "RadiusFrameSpinner", "3"},              {"Hem", "LengthFrameSpinner", "15"},
    {"TearDrop", "RadiusFrameSpinner", "4"},         {"TearDrop", "LengthFrameSpinner", "15"},
    {"Stamp", "_Height_FrameSpinner", "6"},          {"Stamp", "_Radius1_FrameSpinner", "3"},
    {"CutOut", "_FirstLengthFrameSpinner", "1"},     {"Pattern", "_Nb1FrameSpinner", "3"},
    {"Pattern", "_Step1FrameSpinner", "15"},         {"Parameters", "_ThicknessFrameSpinner", "3"},
    {"Parameters", "_BendRadiusFrameSpinner", "5"},  {"Parameters", "_KFactorFrameSpinner", "0.3"},
    {"Extrude", "_SymetricButton", "on"},            {"Extrude", "_InvertPushButton", "1"},
};

struct Flat {
  double volume = -1, dx = -1, dy = -1, dz = -1;
};

std::vector<Flat> Measured(const std::string& iOut)
{
  std::vector<Flat> flats;
  static const std::regex line(R"(PartBody volume (\S+) box (\S+) (\S+) (\S+))");
  for (std::sregex_iterator m(iOut.begin(), iOut.end(), line), end; m != end; ++m)
    flats.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), std::stod((*m)[4])});
  return flats;
}

// One case: the part edited and unfolded, then made afresh with the value and unfolded.
void CheckEdit(const Edit& e)
{
  const Kind& kind = Kinds().at(e.kind);
  Values edited = kind.values;
  ASSERT_TRUE(edited.count(e.control)) << e.control;
  edited[e.control] = e.value;
  const std::string script = kind.make(kind.values) + kind.edit(e.control, e.value) +
                             "start Unfold\nmeasure PartBody\nexport-step edited.step PartBody\n" + kind.make(edited) +
                             "start Unfold\nmeasure PartBody\nexport-step fresh.step PartBody\n";
  TempDir folder;
  const HostRun run = RunScript(folder, "edit.qor", script);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("\n  message "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("update error"), std::string::npos) << run.out;
  const std::vector<Flat> flats = Measured(run.out);
  ASSERT_EQ(flats.size(), 2u) << run.out;
  const Flat &a = flats[0], &b = flats[1];
  EXPECT_NEAR(a.volume, b.volume, 1e-6 * b.volume);
  EXPECT_NEAR(a.dx, b.dx, 1e-6);
  EXPECT_NEAR(a.dy, b.dy, 1e-6);
  EXPECT_NEAR(a.dz, b.dz, 1e-6);
  EXPECT_EQ(StepSolidVolumes(folder.File("edited.step")).size(), StepSolidVolumes(folder.File("fresh.step")).size());
}

// Each case its own test (SheEditUnfold.<kind>_<control>_<value>), run apart by ctest.
std::string CaseName(const Edit& iEdit)
{
  std::string name = std::string(iEdit.kind) + "_" + iEdit.control + "_" + iEdit.value;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class SheEditUnfold : public ::testing::Test {
public:
  explicit SheEditUnfold(const Edit& iEdit) : _edit(iEdit) {}
  void TestBody() override { CheckEdit(_edit); }

private:
  Edit _edit;
};

const bool Registered = [] {
  for (const Edit& e : Edits)
    ::testing::RegisterTest("SheEditUnfold", CaseName(e).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [e]() -> ::testing::Test* { return new SheEditUnfold(e); });
  return true;
}();
}  // namespace

namespace {
// The listings a script printed between "echo CELLS" and "echo END", in order.
std::vector<std::string> Listings(const std::string& iOut)
{
  std::vector<std::string> listings;
  for (size_t at = iOut.find("> echo CELLS\n"); at != std::string::npos; at = iOut.find("> echo CELLS\n", at + 1)) {
    const size_t end = iOut.find("> echo END", at);
    if (end == std::string::npos) break;
    listings.push_back(iOut.substr(at, end - at));
  }
  return listings;
}

// The part's faces and edges listed folded, then flat; the document closed.
const std::string Listed =
    "echo CELLS\ncells PartBody\necho END\nstart Unfold\necho CELLS\ncells PartBody\necho END\nstart FileClose\n";

// Runs a script that lists an edited part (Listed), then the part built afresh with its values (Listed): the four
// listings hold iCell in the listing iAt, and the edited part's are the fresh part's, folded and flat. With
// iQuiet, no message was shown.
void ExpectListedAsAfresh(const std::string& iScript, const char* iCell, size_t iAt, bool iQuiet)
{
  TempDir folder;
  const HostRun run = RunScript(folder, "edited.qor", iScript);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  if (iQuiet) {
    EXPECT_EQ(run.out.find("\n  message "), std::string::npos) << run.out;
  }
  const std::vector<std::string> listings = Listings(run.out);
  ASSERT_EQ(listings.size(), 4u) << run.out;
  EXPECT_NE(listings[iAt].find(iCell), std::string::npos) << listings[iAt];
  EXPECT_EQ(listings[0], listings[2]) << "folded";
  EXPECT_EQ(listings[1], listings[3]) << "flat";
}

// A 150 x 100 base with six flaps bent to it (four along y = 0, two along x = 0) and a point stamp on its top
// face, Bend.3 of the radius given (the part's, 4, when 0).
std::string StampedTray(int iRadius)
{
  std::string s = "open part\nworkbench SheWorkshop\nstart ShePart\nok PartPanel\nsketch xy rect 0,0 150,100\n"
                  "start Wall\npick PartBody/Sketch.1\nok WallPanel\n";
  for (int i = 0; i < 6; ++i) {
    const int a = 30 * (i % 4) + (i < 4 ? 5 : 35);
    s += i < 4 ? "sketch zx rect 0," + std::to_string(a) + " 30," + std::to_string(a + 20) + "\n"
               : "sketch yz rect " + std::to_string(a) + ",0 " + std::to_string(a + 20) + ",30\n";
    s += "start Wall\npick PartBody/Sketch." + std::to_string(i + 2) + "\nok WallPanel\nstart Bend\n" +
         "pick PartBody/Wall.1\npick PartBody/Wall." + std::to_string(i + 2) + "\n";
    if (i == 2 && iRadius > 0)
      s += "push BendPanel _MoreLessButton\nset BendPanel _RadiusFrameSpinner " + std::to_string(iRadius) + "\n";
    s += "ok BendPanel\n";
  }
  return s + "start PointStamp\npick PartBody/Face.45 @60,50,2\nok StampPanel\n";
}
}  // namespace

// A wall with a flange, a stamp made on it and undone, the flange's length edited, then Unfold: the flat
// pattern lists its faces as the same part made afresh with that length does (positions, kinds, areas and the
// points inside them), though its view was put together from the assembly kept before the stamp.
TEST(SheEditUnfoldCells, AnEditAfterAnUndoneStampListsTheFreshPartsFaces)
{
  const std::string flanged = "open part\nworkbench SheWorkshop\nstart ShePart\nok PartPanel\n"
                              "sketch xy rect 0,0 100,50\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n"
                              "start NumFlange\npick PartBody/Wall.1/Edge.6\n";
  const std::string listed = "start Unfold\necho CELLS\ncells PartBody faces\necho END\nstart FileClose\n";
  const std::string script =
      flanged + "ok FlangePanel\nstart PointStamp\npick PartBody/Face.5 @30,25,2\nok StampPanel\nundo\n" +
      "edit PartBody/Flange.1\nset FlangePanel LengthFrameSpinner 5\nok FlangePanel\n" + listed + flanged +
      "set FlangePanel LengthFrameSpinner 5\nok FlangePanel\n" + listed;
  TempDir folder;
  const HostRun run = RunScript(folder, "cells.qor", script);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  const std::vector<std::string> listings = Listings(run.out);
  ASSERT_EQ(listings.size(), 2u) << run.out;
  EXPECT_NE(listings[0].find("Face.6 "), std::string::npos) << listings[0];
  EXPECT_EQ(listings[0], listings[1]);
}

// A bend's radius edited on a stamped tray, whose views are put together again from the assemblies kept before
// the edit: folded and flat, the part lists its faces and edges as the same part made afresh does (positions,
// kinds, sizes, the points inside the faces, the edges' directions), and so once the edit is undone.
TEST(SheEditUnfoldCells, ABendEditedOnAStampedTrayListsTheFreshPartsCells)
{
  const std::string edit = "edit PartBody/Bend.3\npush BendPanel _MoreLessButton\n"
                           "set BendPanel _RadiusFrameSpinner 6\nok BendPanel\n";
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"edited", StampedTray(0) + edit + Listed + StampedTray(6) + Listed},
      {"edited, then undone", StampedTray(0) + edit + "undo\n" + Listed + StampedTray(0) + Listed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectListedAsAfresh(c.script, "Edge.130 ", 1, false);
  }
}

namespace {
// A base wall, a wall on edge leaning at 100 degrees on its edge (set back by its lengths from the edge's ends)
// and a side wall on yz bent to the base.
struct LeaningPart {
  const char* thickness;
  const char* radius;
  const char* width;
  const char* depth;
  const char* edge;
  const char* height;
  const char* sideHeight;
  const char* bendRadius;
};

std::string WallOnEdgePart(const LeaningPart& iPart, const std::string& iLength1, const std::string& iLength2)
{
  const std::string panel = "QorSheCreateWallOnEdgePanel";
  return std::string("open part\nworkbench SheWorkshop\nstart ShePart\n") +
         Set("PartPanel", "_ThicknessFrameSpinner", iPart.thickness) +
         Set("PartPanel", "_BendRadiusFrameSpinner", iPart.radius) + "ok PartPanel\nsketch xy rect 0,0 " +
         iPart.width + "," + iPart.depth + "\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n" +
         "start-class SheetDesignUI QorSheCreateWallOnEdgeCom\npick PartBody/Wall.1/" + iPart.edge + "\n" +
         Set(panel, "_HeightFrameSpinner", iPart.height) + Set(panel, "_AngleFrameSpinner", "100") +
         Set(panel, "_Length1FrameSpinner", iLength1) + Set(panel, "_Length2FrameSpinner", iLength2) + "ok " + panel +
         "\nsketch yz rect 0,0 " + iPart.depth + "," + iPart.sideHeight +
         "\nstart Wall\npick PartBody/Sketch.3\nok WallPanel\nstart Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\n" +
         Set("BendPanel", "_RadiusFrameSpinner", iPart.bendRadius) + "ok BendPanel\n";
}
}  // namespace

// A wall on edge's lengths edited next to a bend: folded and flat, the part lists its faces and edges as the same
// part made afresh with those lengths does (each end face of the leaning wall and its bend one face, or two, alike),
// and so once the edit is undone.
TEST(SheEditUnfoldCells, AWallOnEdgesLengthsEditedListTheFreshPartsCells)
{
  const struct {
    LeaningPart part;
    const char *length1, *length2, *control, *value;
  } cases[] = {
      {{"1.2", "2", "110", "80", "Edge.7", "20", "40", "4"}, "10", "25", "_Length1FrameSpinner", "25"},
      {{"1.5", "4", "110", "90", "Edge.5", "20", "30", "3"}, "25", "15", "_Length1FrameSpinner", "15"},
      {{"1.2", "3", "130", "90", "Edge.5", "20", "40", "3"}, "15", "10", "_Length1FrameSpinner", "10"},
      {{"1.2", "2", "110", "80", "Edge.7", "20", "40", "4"}, "25", "25", "_Length2FrameSpinner", "10"},
  };
  for (const auto& c : cases) {
    const bool first = std::string(c.control) == "_Length1FrameSpinner";
    const std::string made = WallOnEdgePart(c.part, c.length1, c.length2);
    const std::string edit = "edit PartBody/WallOnEdge.1\n" + Set("QorSheCreateWallOnEdgePanel", c.control, c.value) +
                             "ok QorSheCreateWallOnEdgePanel\n";
    const std::string fresh = WallOnEdgePart(c.part, first ? c.value : c.length1, first ? c.length2 : c.value);
    const struct {
      const char* what;
      std::string script;
    } runs[] = {
        {"edited", made + edit + Listed + fresh + Listed},
        {"edited, then undone", made + edit + "undo\n" + Listed + made + Listed},
    };
    for (const auto& r : runs) {
      SCOPED_TRACE(std::string(c.part.edge) + " " + c.length1 + "/" + c.length2 + ", " + c.control + " " + c.value +
                   ", " + r.what);
      ExpectListedAsAfresh(r.script, "Face.20 ", 0, true);
    }
  }
}

namespace {
// A 130 x 90 base (t 1.5, R 2) with a 90 x 30 wall on yz bent to it (R 4), a wall on edge on its far edge (30 high,
// 10 from each end) leaning at the angle given and a flange on its near edge, then a point stamp at 40,40 repeated by
// a pattern of one instance; or a 8 x 8 cut-out at 31,64 (3 deep) repeated so.
std::string PatternOfOnePart(const std::string& iAngle, bool iStamp)
{
  const std::string panel = "QorSheCreateWallOnEdgePanel";
  std::string s = "open part\nworkbench SheWorkshop\nstart ShePart\n" + Set("PartPanel", "_ThicknessFrameSpinner", "1.5") +
                  Set("PartPanel", "_BendRadiusFrameSpinner", "2") +
                  "ok PartPanel\nsketch xy rect 0,0 130,90\nstart Wall\npick PartBody/Sketch.1\nok WallPanel\n" +
                  "sketch yz rect 0,0 90,30\nstart Wall\npick PartBody/Sketch.2\nok WallPanel\n" +
                  "start Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\n" + Set("BendPanel", "_RadiusFrameSpinner", "4") +
                  "ok BendPanel\nstart-class SheetDesignUI QorSheCreateWallOnEdgeCom\npick PartBody/Wall.1/Edge.7\n" +
                  Set(panel, "_HeightFrameSpinner", "30") + Set(panel, "_AngleFrameSpinner", iAngle) +
                  Set(panel, "_Length1FrameSpinner", "10") + Set(panel, "_Length2FrameSpinner", "10") + "ok " + panel +
                  "\nstart NumFlange\npick PartBody/Wall.1/Edge.6\n" + Set("FlangePanel", "RadiusFrameSpinner", "3") +
                  Set("FlangePanel", "LengthFrameSpinner", "10") + "ok FlangePanel\n";
  s += iStamp ? "start PointStamp\npick PartBody/Wall.1/Face.2 @40,40,1.5\nok StampPanel\n"
                "start SheRectangularPattern\npick PartBody/Stamp.1\n"
              : "sketch xy rect 31,64 39,72\nstart ShePocket\npick PartBody/Sketch.5\n" +
                    Set("PocketPanel", "_FirstLengthFrameSpinner", "3") +
                    "ok PocketPanel\nstart SheRectangularPattern\npick PartBody/ShePocket.1\n";
  return s + Set("RectPatternPanel", "_Nb1FrameSpinner", "1") + "ok RectPatternPanel\n";
}
}  // namespace

// A pattern of one instance passes the part before it on: after an edit of a feature before it (a wall on edge's
// angle, 90 to 100 degrees), folded and flat, the part lists its faces and edges in the order the same part made
// afresh does, though the part before the pattern was put together from the assembly kept before the edit.
TEST(SheEditUnfoldCells, APatternOfOneListsTheFreshPartsCellsAfterAnEditBeforeIt)
{
  const std::string edit = "edit PartBody/WallOnEdge.1\n" + Set("QorSheCreateWallOnEdgePanel", "_AngleFrameSpinner", "100") +
                           "ok QorSheCreateWallOnEdgePanel\n";
  for (const bool stamp : {true, false}) {
    SCOPED_TRACE(stamp ? "a pattern of a stamp" : "a pattern of a cut-out");
    ExpectListedAsAfresh(PatternOfOnePart("90", stamp) + edit + Listed + PatternOfOnePart("100", stamp) + Listed,
                         "Face.20 ", 0, true);
  }
}
