// The startups of the sheet-metal feature types: made once in a container without the catalogue, with
// the binding attribute layouts.
#include "ShfTestFixture.h"

#include "QorShfFeatDefinitions.h"

namespace {
const std::vector<std::string> kWallRows = {"Thickness",     "Sketch",          "Direction",    "Profile",
                                            "WallOnEdge",    "Angle",           "ListTransfo",  "OldBottomFace",
                                            "BottomFacesList", "TopFacesList",  "RShapeFD",     "Orientation"};
}  // namespace

using ShfStartUpTest = ShfPartTest;

TEST_F(ShfStartUpTest, WallStartUpsCarryTheirRowsInTableOrderAndAreMadeOnce)
{
  QorISpecObject_var wall = startUps->GetWallStartUp();
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->GetType().ToUtf8(), "Wall");
  EXPECT_EQ(AttributesAmong(wall, kWallRows), kWallRows);
  std::vector<std::string> folded = kWallRows;
  folded.erase(folded.begin() + 6);  // "ListTransfo" stays on the feature
  EXPECT_EQ(AttributesAmong(StartUp("Wall_FD"), kWallRows), folded);
  EXPECT_EQ(AttributesAmong(StartUp("Wall_FP"), kWallRows),
            (std::vector<std::string>{"OldBottomFace", "BottomFacesList", "TopFacesList", "RShapeFD", "Orientation"}));

  const int members = MemberCount();
  QorISpecObject_var again = startUps->GetWallStartUp();
  EXPECT_TRUE(again == wall);
  EXPECT_EQ(MemberCount(), members);
}

TEST_F(ShfStartUpTest, BendRowsPutTheNegativeShapesOnTheBuildsWithTheirQualities)
{
  ASSERT_TRUE(startUps->GetBendStartUp());
  auto quality = [&](const char* iStartUp, const char* iName) {
    QorISpecAttribute_var a(StartUp(iStartUp)->GetAttribute(iName), QorAdopt);
    return a ? a->GetQuality() : -1;
  };
  EXPECT_EQ(quality("Bend_FD", "NegShapeWall1"), 2);
  EXPECT_EQ(quality("Bend_FP", "NegShapeWall1"), 1);
  EXPECT_EQ(quality("Bend", "NegShapeWall1"), -1);
  EXPECT_EQ(quality("Bend", "ListTransfo"), 0);
  EXPECT_EQ(quality("Bend_FD", "ListTransfo"), -1);
}

TEST_F(ShfStartUpTest, DirectStartUpsAndGenerativeTypes)
{
  struct Case {
    const char* type;
    std::function<QorISpecObject_var()> get;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"ShePart", [&] { return startUps->GetShePartStartUp(); },
       {"Thickness", "BendRadius", "KFactor", "BendExtremityType", "ReliefRadialLength", "ReliefAxialLength",
        "WallPerLength"}},
      {"BendExtremity", [&] { return startUps->GetBendExtremityStartUp(); },
       {"BendExtremityType", "ReliefRadialLength", "ReliefAxialLength"}},
      {"Relief", [&] { return startUps->GetReliefStartUp(); }, {"ReliefType", "ReliefRadialLength", "ReliefAxialLength"}},
      {"Punch", [&] { return startUps->GetPunchStartUp(); }, {"Type", "LimitsOption", "Support", "OpenedFaces"}},
      {"SketchGenerator", [&] { return startUps->GetSketchGeneratorStartUp(); },
       {"SketchGeneratorAngle", "SketchGeneratorType", "ListGuideCurve", "Support"}},
      {"Matrix", [&] { return startUps->GetMatrixStartUp(); }, {"Support", "Angle2", "StampingDirection"}},
      {"EvolutiveExtrude", [&] { return startUps->GetExtrudeStartUp(); }, {"Thickness", "ExtrudeType"}},
      {"WallOnEdge", [&] { return startUps->GetWallOnEdgeStartUp(); }, {"ListOfSpecEdge", "BendRadius"}},
      {"BendCreator", [&] { return startUps->GetBendCreatorStartUp(); }, {"Thickness"}},
      {"Recognize", [&] { return startUps->GetRecognizeStartUp(); }, {"ReferenceFace", "Thickness"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    QorISpecObject_var startUp = c.get();
    ASSERT_TRUE(startUp);
    EXPECT_EQ(startUp->GetType().ToUtf8(), c.type);
    EXPECT_EQ(AttributesAmong(startUp, c.rows), c.rows);
    EXPECT_TRUE(c.get() == startUp);
  }
  EXPECT_FALSE(startUps->GetNullStartUp());
  // The generator of the extrusion carries the shape row the evolutive feature does not.
  QorISpecAttribute_var shape(StartUp("Extrude")->GetAttribute("ExtrudeShape"), QorAdopt);
  EXPECT_TRUE(shape);
}

TEST(ShfFeatDefinitions, RowsAreAppendedToWhatTheListHolds)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature, folded, flat;
  QorListValQorShmAttrMap maps;
  definitions.GetWallDefinition(feature, folded, flat, maps);
  EXPECT_EQ(maps.Size(), 12);
  definitions.GetWallDefinition(feature, folded, flat, maps);
  EXPECT_EQ(maps.Size(), 24);
  EXPECT_EQ(folded.startUpType.ToUtf8(), "Wall_FD");
  EXPECT_EQ(folded.parentType.ToUtf8(), "ShmSubRoot");
  QorShmObjDef pattern;
  definitions.GetRectangularPatternDefinition(pattern);
  EXPECT_EQ(pattern.startUpType.ToUtf8(), "SheRectPatt");
  EXPECT_EQ(pattern.parentType.ToUtf8(), "RectPattern");
}
