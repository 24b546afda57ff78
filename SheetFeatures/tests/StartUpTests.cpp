// The startups of the sheet-metal feature types: made once in a container without the catalogue, with
// the binding attribute layouts.
#include "ShfTestFixture.h"

#include "QorShfFeatDefinitions.h"

namespace {
// The order matters as much as the names, because the tests compare whole vectors. Index 6 is
// "ListTransfo" and the last five names, from "OldBottomFace" on, are those expected on "Wall_FP",
// so inserting or moving a name here also affects the expectations below.
const std::vector<std::string> kWallRows = {"Thickness",     "Sketch",          "Direction",    "Profile",
                                            "WallOnEdge",    "Angle",           "ListTransfo",  "OldBottomFace",
                                            "BottomFacesList", "TopFacesList",  "RShapeFD",     "Orientation"};
}  // namespace

using ShfStartUpTest = ShfPartTest;

// Checks one wall request from three sides: the feature carries all twelve rows, "Wall_FD" all but
// one, and "Wall_FP" only the last five. It then asks again to show that the startup is reused.
TEST_F(ShfStartUpTest, WallStartUpsCarryTheirRowsInTableOrderAndAreMadeOnce)
{
  QorISpecObject_var wall = startUps->GetWallStartUp();
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->GetType().ToUtf8(), "Wall");
  EXPECT_EQ(AttributesAmong(wall, kWallRows), kWallRows);
  std::vector<std::string> folded = kWallRows;
  // Erases by position, so the index has to follow any change to kWallRows; eleven names remain,
  // still in table order.
  folded.erase(folded.begin() + 6);  // "ListTransfo" stays on the feature
  EXPECT_EQ(AttributesAmong(StartUp("Wall_FD"), kWallRows), folded);
  EXPECT_EQ(AttributesAmong(StartUp("Wall_FP"), kWallRows),
            (std::vector<std::string>{"OldBottomFace", "BottomFacesList", "TopFacesList", "RShapeFD", "Orientation"}));

  // Counted after the first request, so whatever that request added is already included and any
  // difference below comes from the second request alone.
  const int members = MemberCount();
  QorISpecObject_var again = startUps->GetWallStartUp();
  // Compares the handles, not the contents: an equal copy would not be enough.
  EXPECT_TRUE(again == wall);
  EXPECT_EQ(MemberCount(), members);
}

TEST_F(ShfStartUpTest, BendRowsPutTheNegativeShapesOnTheBuildsWithTheirQualities)
{
  ASSERT_TRUE(startUps->GetBendStartUp());
  // Returns -1 when the startup has no such attribute, which keeps absence distinct from a real
  // quality of 0, the value "ListTransfo" has on "Bend".
  auto quality = [&](const char* iStartUp, const char* iName) {
    QorISpecAttribute_var a(StartUp(iStartUp)->GetAttribute(iName), QorAdopt);
    return a ? a->GetQuality() : -1;
  };
  // The "NegShapeWall1" row is 23/23/1/2/2/1 in the layout table at the end of the file: its first
  // quality, 2, shows up on "Bend_FD" and its second, 1, on "Bend_FP". The feature itself must not
  // have the attribute.
  EXPECT_EQ(quality("Bend_FD", "NegShapeWall1"), 2);
  EXPECT_EQ(quality("Bend_FP", "NegShapeWall1"), 1);
  EXPECT_EQ(quality("Bend", "NegShapeWall1"), -1);
  EXPECT_EQ(quality("Bend", "ListTransfo"), 0);
  EXPECT_EQ(quality("Bend_FD", "ListTransfo"), -1);
}

TEST_F(ShfStartUpTest, DirectStartUpsAndGenerativeTypes)
{
  // One startup getter with the type name it must report and the attribute names to look for.
  struct Case {
    const char* type;
    std::function<QorISpecObject_var()> get;
    // Need not be the full layout: "WallOnEdge" names two attributes here, while its definition
    // appends fifteen rows. The names given must still be in the expected order.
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
  // A failed ASSERT_TRUE leaves the whole test, so the cases after it do not run; a failed EXPECT
  // only marks the case and goes on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    QorISpecObject_var startUp = c.get();
    ASSERT_TRUE(startUp);
    EXPECT_EQ(startUp->GetType().ToUtf8(), c.type);
    EXPECT_EQ(AttributesAmong(startUp, c.rows), c.rows);
    // Calls the getter a second time and expects the same object, the made-once rule applied to
    // each type in the table.
    EXPECT_TRUE(c.get() == startUp);
  }
  EXPECT_FALSE(startUps->GetNullStartUp());
  // The generator of the extrusion carries the shape row the evolutive feature does not.
  QorISpecAttribute_var shape(StartUp("Extrude")->GetAttribute("ExtrudeShape"), QorAdopt);
  EXPECT_TRUE(shape);
}

// Works on the definitions alone, without the fixture. A definition call does not clear the list
// it is given, so a caller that reuses a list gets the rows twice: 12 after the first call, 24
// after the second.
TEST(ShfFeatDefinitions, RowsAreAppendedToWhatTheListHolds)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature, folded, flat;
  QorListValQorShmAttrMap maps;
  definitions.GetWallDefinition(feature, folded, flat, maps);
  EXPECT_EQ(maps.Size(), 12);
  definitions.GetWallDefinition(feature, folded, flat, maps);
  EXPECT_EQ(maps.Size(), 24);
  // Read after two calls: unlike the list, the type names are replaced rather than accumulated.
  EXPECT_EQ(folded.startUpType.ToUtf8(), "Wall_FD");
  EXPECT_EQ(folded.parentType.ToUtf8(), "ShmSubRoot");
  QorShmObjDef pattern;
  definitions.GetRectangularPatternDefinition(pattern);
  EXPECT_EQ(pattern.startUpType.ToUtf8(), "SheRectPatt");
  EXPECT_EQ(pattern.parentType.ToUtf8(), "RectPattern");
}

// Each definition's rows, "name:kind/element/first place/first quality/second place/second quality", in the
// order they are appended: the layout every saved feature of these types is read back with.
TEST(ShfFeatDefinitions, EveryDefinitionAppendsItsRowsUnchanged)
{
  using Triple = void (QorShfFeatDefinitions::*)(QorShmObjDef&, QorShmObjDef&, QorShmObjDef&, QorListValQorShmAttrMap&);
  using Pair = void (QorShfFeatDefinitions::*)(QorShmObjDef&, QorShmObjDef&, QorListValQorShmAttrMap&);
  // Exactly one of the two member pointers is set in each case, the other being nullptr; which one
  // depends on whether the definition also fills a flat object.
  struct Case {
    Triple triple;
    Pair pair;
    // Compared character by character. Adjacent literals are joined by the language, so each piece
    // but the last needs its trailing space to keep two rows apart.
    const char* rows;
  };
  using D = QorShfFeatDefinitions;
  const Case cases[] = {
      {&D::GetWallDefinition, nullptr,
       "Thickness:23/23/0/1/1/1 Sketch:23/23/0/1/1/1 Direction:23/23/0/1/1/1 Profile:23/23/0/1/1/1 "
       "WallOnEdge:8/8/0/0/1/0 Angle:23/23/0/0/1/0 ListTransfo:26/26/0/0/4/0 OldBottomFace:23/23/0/0/3/0 "
       "BottomFacesList:25/23/0/0/3/0 TopFacesList:25/23/0/0/3/0 RShapeFD:23/23/0/1/3/1 "
       "Orientation:28/28/0/1/3/1"},
      {&D::GetRolledWallDefinition, nullptr,
       "Thickness:23/23/0/1/1/1 Sketch:23/23/0/1/1/1 Direction:23/23/0/1/1/1 Profile:23/23/0/1/1/1 "
       "ExtrudeLength1:23/23/0/1/1/1 ExtrudeLength2:23/23/0/1/1/1 ExtrudeType:23/23/0/1/1/1 "
       "ListTransfo:26/26/0/0/4/0 Orientation:28/28/0/1/3/1"},
      {&D::GetBendDefinition, nullptr,
       "Thickness:23/23/0/1/1/1 BendRadius:23/23/0/1/1/1 Angle:23/23/0/2/1/2 KFactor:23/23/0/1/1/1 "
       "Allowance:23/23/0/2/1/2 Wall1:23/23/0/1/1/1 Wall2:23/23/0/1/1/1 Orientation1:28/28/0/1/1/1 "
       "Orientation2:28/28/0/1/1/1 BendExtremity:25/23/0/1/1/1 NegShapeWall1:23/23/1/2/2/1 "
       "NegShapeWall2:23/23/1/2/2/1 ListTransfo:26/26/0/0/4/0"},
      {&D::GetStampDefinition, nullptr,
       "Thickness:23/23/0/1/1/1 Punch:23/23/0/1/1/1 Relief:23/23/0/1/1/1 FoldedScar:23/23/0/2/1/2 "
       "ListTransfo:26/26/0/0/4/0"},
      {&D::GetFlangeDefinition, nullptr,
       "Thickness:23/23/0/1/1/1 OrientThickFlange:28/28/0/2/1/2 Sketch_Profile:23/23/0/1/1/1 "
       "ListGuideCurve:25/23/0/1/1/1 ListTransfo:26/26/0/0/4/0 StrDirSweep:25/7/0/0/1/0"},
      {nullptr, &D::GetBendCreatorDefinition, "Thickness:23/23/0/1/1/1"},
      {nullptr, &D::GetExtrudeDefinition,
       "Thickness:23/23/0/1/1/1 Sketch:23/23/0/1/1/1 Direction:23/23/0/1/1/1 Profile:23/23/0/1/1/1 "
       "ExtrudeLength1:23/23/0/1/1/1 ExtrudeLength2:23/23/0/1/1/1 ExtrudeType:28/28/0/1/1/1 "
       "ExtrudeShape:23/23/1/0/4/0"},
      {nullptr, &D::GetRecognizeDefinition, "ReferenceFace:28/28/0/1/1/1 Thickness:23/23/0/1/1/1"},
      {nullptr, &D::GetWallOnEdgeDefinition,
       "ListOfSpecEdge:25/23/0/1/1/1 ListVertex:25/23/0/0/4/0 Height:23/23/0/1/1/1 Length1:23/23/0/1/1/1 "
       "Length2:23/23/0/1/1/1 FirstConstraint:23/23/0/0/4/0 SecondConstraint:23/23/0/0/4/0 "
       "Angle:23/23/0/1/1/1 OML:28/28/0/1/1/1 RefCotation:28/28/0/1/1/1 SketchDirection:28/28/0/1/1/1 "
       "MatterSide:28/28/0/1/1/1 UserBend:28/28/0/1/1/1 BendExtremity:25/23/0/0/4/0 "
       "BendRadius:23/23/0/0/4/0"},
  };
  for (const Case& k : cases) {
    // The cases have no name, so the expected rows serve to identify the failing one.
    SCOPED_TRACE(k.rows);
    // Everything is created anew for each case, since rows left in a shared list would precede
    // those of the next definition.
    QorShfFeatDefinitions definitions;
    QorShmObjDef feature, build, flat;
    QorListValQorShmAttrMap maps;
    if (k.triple)
      (definitions.*k.triple)(feature, build, flat, maps);
    else
      (definitions.*k.pair)(feature, build, maps);
    std::string rows;
    // The list is indexed from 1, so the last row is at Size() itself.
    for (int i = 1; i <= maps.Size(); ++i) {
      const QorShmAttrMap& r = maps[i];
      // The text built below holds only the first name, so a differing second name would go
      // unnoticed without this check.
      EXPECT_EQ(r.firstName, r.secondName);
      rows += (i > 1 ? " " : "") + r.firstName.ToUtf8() + ":";
      const int values[] = {r.kind, r.elementKind, r.firstPlace, r.firstQuality, r.secondPlace, r.secondQuality};
      // Puts a slash before every value but the first: 25, 23, 0, 0, 3, 0 for "BottomFacesList"
      // becomes "25/23/0/0/3/0".
      for (int v = 0; v < 6; ++v) rows += (v ? "/" : "") + std::to_string(values[v]);
    }
    // Comparing the joined text catches a missing, extra, reordered or altered row at once, and
    // the failure prints both layouts in full.
    EXPECT_EQ(rows, k.rows);
  }
}
