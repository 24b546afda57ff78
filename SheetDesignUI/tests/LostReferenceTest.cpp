// A saved part whose B-rep references name cells the part does not have (their identities changed in the file, as
// a part saved by another build holds them): the part opens with each feature reading such a reference in error,
// naming it, and shows the solid it was saved with; an edit of the thickness, a save and a reopen keep the errors,
// and the part never loses a feature's solid to them. One case per kind of reference: a sketch's support face, a
// stamp's face, a flange's guide edge, a wall on edge's support edge.
#include "DocumentBytes.h"
#include "QorHostTestSupport.h"
#include "SheHostScripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {
struct LostCase {
  const char* name;
  std::string make;                    // after the base wall 100 x 60 x 2
  std::vector<std::string> inError;    // the features reading the lost reference
};

void PrintTo(const LostCase& iCase, std::ostream* oStream) { *oStream << iCase.name; }

const LostCase Cases[] = {
    {"SketchSupport", "sketch PartBody/Face.2 rect 20,20 30,30\nstart ShePocket\npick PartBody/Sketch.2\nok PocketPanel\n",
     {"ShePocket.1", "Sketch.2"}},
    {"StampFace", "start PointStamp\npick PartBody/Face.2 @50,30,2\nok StampPanel\n", {"Stamp.1"}},
    {"FlangeGuide",
     "start NumFlange\npick PartBody/Wall.1/Edge.5\nset FlangePanel RadiusFrameSpinner 2\n"
     "set FlangePanel LengthFrameSpinner 10\nok FlangePanel\n",
     {"Flange.1"}},
    {"WallOnEdgeSupport",
     "start-class SheetDesignUI QorSheCreateWallOnEdgeCom\npick PartBody/Wall.1/Edge.5\n"
     "set QorSheCreateWallOnEdgePanel _HeightFrameSpinner 20\nok QorSheCreateWallOnEdgePanel\n",
     {"WallOnEdge.1"}},
};

// The volume "measure PartBody" printed last; -1 when none.
double LastVolume(const std::string& iOut)
{
  const std::string key = "  PartBody volume ";
  const size_t at = iOut.rfind(key);
  return at == std::string::npos ? -1.0 : std::strtod(iOut.c_str() + at + key.size(), nullptr);
}

class ShmLostReference : public ::testing::TestWithParam<LostCase> {};
}  // namespace

TEST_P(ShmLostReference, EachFeatureReadingItIsInErrorAndKeepsTheSolidItShowed)
{
  const LostCase& c = GetParam();
  TempDir folder;
  const HostRun made = RunScript(folder, "make.qor", she_scripts::BaseWall + c.make + "measure PartBody\nsave-as part.QorPart\n");
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  const double shown = LastVolume(made.out);
  std::string bytes = ReadFile(folder.File("part.QorPart"));
  ASSERT_GT(QorTestDocument::SetFirstCharacterOfTexts(bytes, "_Ids", 'X'), 0);
  std::ofstream(folder.File("lost.QorPart"), std::ios::binary | std::ios::trunc) << bytes;

  auto expectErrors = [&](const HostRun& r) {
    for (const std::string& f : c.inError)
      EXPECT_NE(r.out.find("\n  update error " + f + ": " + f + " references "), std::string::npos) << f << "\n" << r.out;
    EXPECT_NE(r.out.find("which the part as built now does not have: edit "), std::string::npos) << r.out;
  };
  // Opened: in error, the solid as saved.
  const HostRun opened = RunScript(folder, "open.qor", "open lost.QorPart\nmeasure PartBody\n");
  ASSERT_EQ(opened.code, 0) << opened.out << opened.err;
  expectErrors(opened);
  EXPECT_NEAR(LastVolume(opened.out), shown, 1e-6 * shown) << opened.out;

  // Edited (thicker), saved and opened again: still in error, never a part without its features' solids.
  const HostRun edited = RunScript(folder, "edit.qor",
                                   "open lost.QorPart\nworkbench SheWorkshop\nstart ShePart\n"
                                   "set PartPanel _ThicknessFrameSpinner 3\nok PartPanel\nmeasure PartBody\n"
                                   "save-as again.QorPart\n");
  ASSERT_EQ(edited.code, 0) << edited.out << edited.err;
  expectErrors(edited);
  const double thicker = LastVolume(edited.out);
  EXPECT_GT(thicker, 0.9 * shown) << edited.out;
  const HostRun reopened = RunScript(folder, "reopen.qor", "open again.QorPart\nmeasure PartBody\n");
  ASSERT_EQ(reopened.code, 0) << reopened.out << reopened.err;
  expectErrors(reopened);
  EXPECT_NEAR(LastVolume(reopened.out), thicker, 1e-6 * thicker) << reopened.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShmLostReference, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<LostCase>& i) { return std::string(i.param.name); });
