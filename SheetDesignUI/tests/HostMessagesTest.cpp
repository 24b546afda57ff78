// What qorhost tells a user of the sheet-metal workbench when a line is refused or a part opens with warnings: a
// face or edge picked by a name under the body while a command makes its next feature says where to pick it instead,
// and a combined open warning is found by the key of each warning it holds.
#include "QorHostTestSupport.h"
#include "SheHostScripts.h"

#include <gtest/gtest.h>

#include <string>

TEST(SheHostMessages, ACellNameUnderTheBodyInAFlangesPanelIsRefusedNamingTheFeatureToPickUnder)
{
  TempDir folder;
  // Outside a command, the body lists its faces and edges.
  const HostRun listed = RunScript(folder, "listed.qor", she_scripts::BentL + "pick PartBody/Edge.999\n");
  EXPECT_EQ(listed.code, 1) << listed.out;
  EXPECT_NE(listed.out.find("no object Edge.999 under PartBody; names there: Face.1 to Face."), std::string::npos)
      << listed.out;
  EXPECT_EQ(listed.out.find("no faces or edges under"), std::string::npos) << listed.out;
  // In the flange's panel the body's result is the flange being made: the name is refused with where to pick.
  const HostRun refused = RunScript(folder, "refused.qor", she_scripts::BentL + "start NumFlange\npick PartBody/Edge.4\n");
  EXPECT_EQ(refused.code, 1) << refused.out;
  EXPECT_NE(refused.out.find("no faces or edges under PartBody now"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("pick a face or an edge under the feature whose result holds it, as PartBody/Bend.1/Edge.1"),
            std::string::npos)
      << refused.out;
  // Picked so, the edge is taken.
  const HostRun taken =
      RunScript(folder, "taken.qor", she_scripts::BentL + "start NumFlange\npick PartBody/Bend.1/Edge.4\ncancel FlangePanel\n");
  EXPECT_EQ(taken.code, 0) << taken.out;
}

TEST(SheHostMessages, ACombinedOpenWarningIsFoundByEachKeyItHolds)
{
  // A former version's file that opens repaired and built again: one warning holding both.
  const std::string file = std::string(QOR_SHE_TEST_DATA "/formerundoredo.QorPart");
  const struct {
    const char* key;
    int code;
  } cases[] = {{"SpmFileOpenWarnings", 0}, {"SpmFileRepaired", 0}, {"MfPartBuiltAgain", 0}, {"SpmFileBuiltAgain", 1}};
  for (const auto& c : cases) {
    TempDir folder;
    folder.Write("part.QorPart", ReadFile(file));
    const HostRun run =
        RunScript(folder, "open.qor", std::string("open part.QorPart\nexpect-message ") + c.key + "\n");
    EXPECT_EQ(run.code, c.code) << c.key << "\n" << run.out;
  }
}
