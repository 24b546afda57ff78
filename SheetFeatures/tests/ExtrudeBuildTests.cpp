// Extruded walls on real parts: one wall per straight segment of the profile on its rectangle sketch, matched
// again at each update; the rolled profile; refused profiles and extents; the placeholder and the thin solid.
#include "ShfTestFixture.h"

#include "QorIExtrude.h"
#include "QorIShfPrism.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmPart.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
using Lines = std::vector<std::array<double, 4>>;

// Builds extruded walls on a real part and measures the outcome: volumes, boxes, sketch edges,
// line identifiers and error texts. Profile draws and inserts a sketch, Extrude makes the feature
// on it and sets side and lengths, and Update builds the part. The walls are then read from the
// folded component, which Generator fetches, and SketchOf and Prism lead from a wall to its sketch
// and body. A test that changes a built extrude or its profile marks the folded component out of
// date itself before the next Update.
class ShfExtrudeBuildTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
    // The parameter is in metres, so this is a thickness of 1 in model units, and a wall's volume
    // equals its length times its height.
    Parm(shePart, "Thickness")->Valuate(0.001);
  }
  // The profile sketch (its lines' element identifiers in oIds) inserted in the part.
  QorISpecObject_var Profile(const Lines& iLines, std::vector<int>* oIds = nullptr,
                             const std::function<void(QorISketch*)>& iMore = nullptr)
  {
    // The sketch lies in the XY plane at the origin, so the walls rise along Z.
    QorISpecObject_var sketch = DrawSketch(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                           [&](QorISketch* s) {
                                             for (const auto& l : iLines) {
                                               const int id = s->CreateLine(l[0], l[1], l[2], l[3]);
                                               // Identifiers are pushed in drawing order: entry i
                                               // belongs to line i of the profile, which lets a
                                               // test remove a chosen segment.
                                               if (oIds) oIds->push_back(id);
                                             }
                                             if (iMore) iMore(s);
                                           });
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
    return sketch;
  }
  QorISpecObject_var Extrude(const QorISpecObject_var& iProfile, int iKind, int iSide, double l1, double l2 = 0)
  {
    QorISpecObject_var extrude;
    factory->CreateExtrude(part, iProfile, iKind, extrude);
    QorIExtrude_var data(static_cast<QorBaseUnknown*>(extrude));
    data->SetExtrudeType(iSide);
    data->SetExtrudeLength1(l1);
    // Left at 0, the second length makes the walls start on the sketch plane: a first length of 30
    // spans Z from 0 to 30.
    data->SetExtrudeLength2(l2);
    return extrude;
  }
  static QorISpecObject_var Generator(const QorISpecObject_var& iExtrude)
  {
    QorISpecObject_var folded;
    QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(iExtrude))->GetFoldedComponent(folded);
    return folded;
  }
  static QorListValQorISpecObject_var Walls(const QorISpecObject_var& iExtrude)
  {
    QorListValQorISpecObject_var walls;
    // The list holds the results in order and is indexed from 1, as are the loops over it.
    QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(Generator(iExtrude)))->ListResults("QorIShmFeature", walls);
    return walls;
  }
  static QorISpecObject_var SketchOf(const QorISpecObject_var& iWall)
  {
    QorISpecObject_var sketch;
    QorIShfPrism_var(static_cast<QorBaseUnknown*>(iWall))->GetSketch(sketch);
    return sketch;
  }
  // The wall's own prism (its folded build's result).
  static QorBody* Prism(const QorISpecObject_var& iWall)
  {
    return QorMfGetResultBody(Component(iWall, QorShmViewFolded));
  }
  // Sorted edge lengths of a sketch's result.
  static std::vector<double> SketchSides(const QorISpecObject_var& iSketch)
  {
    std::vector<double> sides;
    QorListPtrQorCell edges;
    // Cells of dimension 1 are the edges; a sketch without a result gives an empty list.
    if (QorBody* body = QorMfGetResultBody(iSketch)) body->GetAllCells(edges, 1);
    // Rounding to six decimals lets the tests compare whole lists with plain equality.
    for (QorCell* e : edges) sides.push_back(std::round(static_cast<QorEdge*>(e)->GetLength() * 1e6) / 1e6);
    std::sort(sides.begin(), sides.end());
    return sides;
  }
  static std::vector<int> LineIds(const QorISpecObject_var& iSketch)
  {
    std::vector<int> ids;
    // The fixed order of the keys makes two results comparable line by line; -1 marks a missing
    // attribute, so it never passes for a valid identifier, which is above 0.
    for (const char* key : {"FirstLine", "SecondLine", "ThirdLine", "FourthLine"}) {
      QorISpecAttribute_var a = QorShmAttr(iSketch, key);
      ids.push_back(a ? a->GetInteger(0) : -1);
    }
    return ids;
  }
  static int ConstructionEdges(const QorISpecObject_var& iHolder)
  {
    QorISpecAttribute_var a = QorShmAttr(iHolder, "ConstructionEdges");
    // A missing attribute and an empty list both count as 0.
    return a ? a->Size() : 0;
  }
  QorISpecObject_var shePart;
};

// Counter-clockwise, in the order bottom, right, top, left; tests rely on this order when they
// pick a wall or a line by index. The perimeter is 300.
const Lines Rectangle = {{0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 0}};
}  // namespace

TEST_F(ShfExtrudeBuildTest, RectangleGivesFourWallsOnTheirOwnRectangles)
{
  QorISpecObject_var extrude = Extrude(Profile(Rectangle), 0, 2, 30);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var walls = Walls(extrude);
  ASSERT_EQ(walls.Size(), 4);
  double total = 0;
  std::vector<std::vector<double>> sides;
  for (int i = 1; i <= walls.Size(); ++i) {
    QorISpecObject_var sketch = SketchOf(walls[i]);
    ASSERT_TRUE(sketch);
    sides.push_back(SketchSides(sketch));
    for (int id : LineIds(sketch)) EXPECT_GT(id, 0);
    // The one construction edge stands for the single profile segment under the wall.
    EXPECT_EQ(ConstructionEdges(sketch), 1);
    // Joining both texts with a bar checks the wall and its folded component at once, and a
    // failure prints which side of the bar has the error.
    EXPECT_EQ(ErrorOf(walls[i]) + "|" + ErrorOf(Component(walls[i], QorShmViewFolded)), "|");
    ASSERT_TRUE(Prism(walls[i]));
    total += Prism(walls[i])->GetVolume();
  }
  // Perimeter 300 times height 30 times thickness 1.
  EXPECT_NEAR(total, 9000, 1e-6);
  // The walls come in profile order. Each sketch has four edges only: the height 30 twice and the
  // segment's length twice.
  const std::vector<std::vector<double>> expected = {
      {30, 30, 100, 100}, {30, 30, 50, 50}, {30, 30, 100, 100}, {30, 30, 50, 50}};
  EXPECT_EQ(sides, expected);
}

TEST_F(ShfExtrudeBuildTest, ThicknessSidePutsTheMaterialInsideOutsideOrAcross)
{
  // Counter-clockwise profile: side 2 keeps the material inside it, 3 outside, 1 across (sketches moved by 0.5).
  const struct {
    int side;
    // Bounds in X of the four walls together. With a thickness of 1, material outside reaches from
    // -1 to 101, and material across the profile reaches half as far, from -0.5 to 100.5.
    double low, high;
  } cases[] = {{2, 0.0, 100.0}, {3, -1.0, 101.0}, {1, -0.5, 100.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    QorISpecObject_var extrude = Extrude(Profile(Rectangle), 0, c.side, 30);
    ASSERT_EQ(Update(), "");
    QorListValQorISpecObject_var walls = Walls(extrude);
    ASSERT_EQ(walls.Size(), 4);
    QorMathBox box;
    double total = 0;
    for (int i = 1; i <= walls.Size(); ++i) {
      box.Add(Prism(walls[i])->GetBoundingBox());
      total += Prism(walls[i])->GetVolume();
    }
    EXPECT_NEAR(box.GetLow().GetX(), c.low, 1e-6);
    EXPECT_NEAR(box.GetHigh().GetX(), c.high, 1e-6);
    EXPECT_NEAR(box.GetLow().GetZ(), 0, 1e-6);
    EXPECT_NEAR(box.GetHigh().GetZ(), 30, 1e-6);
    // The sum is the same for each side because a wall keeps its segment's full length: nothing is
    // trimmed or added at the corners, and where walls overlap the volume counts twice.
    EXPECT_NEAR(total, 9000, 1e-6);
    if (c.side == 1) {
      // The bottom segment's sketch starts half a thickness below it.
      QorMathPoint origin;
      QorMathDirection h, v;
      QorISketch_var(static_cast<QorBaseUnknown*>(SketchOf(walls[1])))->GetAbsoluteAxis(origin, h, v);
      EXPECT_NEAR(std::fabs(origin.GetY()), 0.5, 1e-9);
    }
    // The next case draws the same rectangle in the same place, so this extrude leaves the part
    // first.
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(extrude))->Remove();
  }
}

TEST_F(ShfExtrudeBuildTest, WallsFollowTheProfileAndKeepTheirIdentity)
{
  std::vector<int> ids;
  QorISpecObject_var profile = Profile(Rectangle, &ids);
  QorISpecObject_var extrude = Extrude(profile, 0, 2, 30);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var before = Walls(extrude);
  ASSERT_EQ(before.Size(), 4);
  std::vector<std::vector<int>> lineIds;
  // Recorded before any change, since the same wall features are edited or kept by the later
  // builds.
  for (int i = 1; i <= 4; ++i) lineIds.push_back(LineIds(SketchOf(before[i])));

  // The left segment goes: its wall goes, the other three stay the same features with the same lines.
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(profile));
  sketch->OpenEdition();
  ASSERT_EQ(sketch->RemoveElement(ids[3]), S_OK);
  sketch->CloseEdition(0);
  // The sketch is brought up to date on its own first; the folded component is then marked so that
  // the part update matches the walls again with the new profile.
  profile->Update(QorIDomain_var());
  Generator(extrude)->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var after = Walls(extrude);
  ASSERT_EQ(after.Size(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(after[i] == before[i]);
    // The recorded identifiers are indexed from 0, the walls from 1.
    EXPECT_EQ(LineIds(SketchOf(after[i])), lineIds[i - 1]);
  }

  // The bottom segment's wall is the part's reference wall: removed, the first wall left takes its place.
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(shmPart->GetReferenceFeature() == before[1]);
  sketch->OpenEdition();
  ASSERT_EQ(sketch->RemoveElement(ids[0]), S_OK);
  sketch->CloseEdition(0);
  profile->Update(QorIDomain_var());
  Generator(extrude)->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var last = Walls(extrude);
  ASSERT_EQ(last.Size(), 2);
  // With left and bottom gone, the right and top walls remain, and the right one was second in the
  // first build.
  EXPECT_TRUE(last[1] == before[2]);
  EXPECT_TRUE(shmPart->GetReferenceFeature() == before[2]);
}

TEST_F(ShfExtrudeBuildTest, ArcsGetNoWallAndCollinearSegmentsOneWall)
{
  // A line, a half circle and a line: walls for the lines only.
  QorISpecObject_var arc = Profile({{0, 0, 100, 0}, {0, 50, 100, 50}}, nullptr,
                                   [](QorISketch* s) { s->CreateArc(100, 25, 25, -std::numbers::pi / 2, std::numbers::pi / 2); });
  // The half circle of radius 25 about (100, 25) runs from (100, 0) to (100, 50) and joins the
  // ends of both lines, so the profile is connected and the arc is passed over for its shape
  // alone.
  QorISpecObject_var first = Extrude(arc, 0, 2, 30);
  // Two collinear segments and two more: one wall stands on both collinear ones.
  QorISpecObject_var split = Profile({{0, 100, 40, 100}, {40, 100, 100, 100}, {100, 100, 100, 150}, {100, 150, 0, 100}});
  // The first two segments both lie on y = 100 and meet at x = 40; the other two have directions
  // of their own.
  QorISpecObject_var second = Extrude(split, 0, 2, 30);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(Walls(first).Size(), 2);
  QorListValQorISpecObject_var walls = Walls(second);
  ASSERT_EQ(walls.Size(), 3);
  std::vector<int> references;
  for (int i = 1; i <= 3; ++i) references.push_back(ConstructionEdges(SketchOf(walls[i])));
  std::sort(references.begin(), references.end());
  // Four segments are shared among three walls, and the merged wall refers to both of its
  // segments. Sorting makes the check independent of the walls' order.
  EXPECT_EQ(references, (std::vector<int>{1, 1, 2}));
}

TEST_F(ShfExtrudeBuildTest, RefusedProfilesAndExtentsKeepTheLastWalls)
{
  QorISpecObject_var extrude = Extrude(Profile(Rectangle), 0, 2, 30);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var walls = Walls(extrude);
  ASSERT_EQ(walls.Size(), 4);
  QorIExtrude_var data(static_cast<QorBaseUnknown*>(extrude));
  // The second length is 0 as well, so nothing is left to extrude.
  data->SetExtrudeLength1(0);
  Generator(extrude)->SetUpToDate(0);
  EXPECT_EQ(Update(), "Build of Extrude Folded : Zero Extent.");
  EXPECT_NE(ErrorOf(Generator(extrude)), "");
  QorListValQorISpecObject_var kept = Walls(extrude);
  ASSERT_EQ(kept.Size(), 4);
  // The failed build must leave the very same features in place, not equal ones made anew.
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(kept[i] == walls[i]);
  data->SetExtrudeLength1(30);
  Generator(extrude)->SetUpToDate(0);
  // Restoring the length is enough to recover: the error goes with the next build.
  EXPECT_EQ(Update(), "");

  // Arcs only: nothing to stand walls on; the placeholder keeps the part going and the error is shown.
  QorISpecObject_var circle = Profile({}, nullptr, [](QorISketch* s) { s->CreateCircle(0, 0, 20); });
  QorISpecObject_var round = Extrude(circle, 0, 2, 30);
  // The first extrude builds again by now, so the text comes from the arc profile alone.
  EXPECT_EQ(Update(), "Build of Extrude Folded : The Profile Has No Straight Segment.");
  QorListValQorISpecObject_var placeholder = Walls(round);
  ASSERT_EQ(placeholder.Size(), 1);
  // A wall without a sketch is how the tests recognise a placeholder.
  EXPECT_FALSE(SketchOf(placeholder[1]));
}

TEST_F(ShfExtrudeBuildTest, RolledProfileGivesOneRolledWallAndLeavesTheSketchAlone)
{
  QorISpecObject_var arc = Profile({}, nullptr, [](QorISketch* s) { s->CreateArc(0, 0, 100, 0, std::numbers::pi / 2); });
  QorListValQorBaseUnknown_var curves;
  QorISketch_var(static_cast<QorBaseUnknown*>(arc))->GetGeometry("QorI2DCurve", curves);
  // The number of curves before any extrude uses the sketch, compared after each build to show
  // that nothing was drawn into it.
  const int count = curves.Size();
  QorISpecObject_var extrude = Extrude(arc, 1, 2, 50);
  // The second round rebuilds what the first one made, so references or curves added again at each
  // build would show.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Generator(extrude)->SetUpToDate(0);
    ASSERT_EQ(Update(), "");
    QorListValQorISpecObject_var walls = Walls(extrude);
    ASSERT_EQ(walls.Size(), 1);
    // Unlike a wall on a straight segment, the rolled wall uses the profile itself and gets no
    // sketch of its own. Its reference to the arc is therefore kept on the wall, and the profile
    // carries none.
    EXPECT_TRUE(SketchOf(walls[1]) == arc);
    EXPECT_EQ(ConstructionEdges(walls[1]), 1);
    EXPECT_EQ(ConstructionEdges(arc), 0);
    QorListValQorBaseUnknown_var now;
    QorISketch_var(static_cast<QorBaseUnknown*>(arc))->GetGeometry("QorI2DCurve", now);
    EXPECT_EQ(now.Size(), count);
    // A quarter ring between radii 99 and 100, since side 2 puts the material inside, times the
    // length 50: about 7815.
    const double folded = std::numbers::pi / 4 * (100.0 * 100.0 - 99.0 * 99.0) * 50.0;
    EXPECT_EQ(ErrorOf(Component(walls[1], QorShmViewFolded)), "");
    EXPECT_NEAR(Prism(walls[1])->GetVolume(), folded, 1e-6 * folded);
  }
  // A rolled profile that is no arc is refused.
  QorISpecObject_var lines = Profile(Rectangle);
  Extrude(lines, 1, 2, 50);
  EXPECT_EQ(Update(), "Build of Extrude Folded : The Rolled Profile Is No Arc.");
}

TEST_F(ShfExtrudeBuildTest, PlaceholderThenThinSolidRecognisedIntoWalls)
{
  const struct {
    int side;
    // The thin solid counts each corner once, unlike the sum of separate walls. Inside, 100 x 50
    // less 98 x 48 is 296, times 30 is 8880; outside, 102 x 52 less 100 x 50 is 304, giving 9120;
    // across, 101 x 51 less 99 x 49 is 300, giving 9000.
    double volume;
  } cases[] = {{1, 9000}, {2, 8880}, {3, 9120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    // Kind 2 makes no wall: the placeholder stands, and the next build sweeps the whole profile.
    QorISpecObject_var extrude = Extrude(Profile(Rectangle), 2, c.side, 30);
    Update();  // the placeholder has nothing to build on: its own error is expected
    QorListValQorISpecObject_var walls = Walls(extrude);
    ASSERT_EQ(walls.Size(), 1);
    EXPECT_FALSE(SketchOf(walls[1]));
    // Kind 0 from the start gives walls on sketches. Set after a placeholder build, it gives one
    // solid for the whole profile instead.
    QorIExtrude_var(static_cast<QorBaseUnknown*>(extrude))->SetExtrudeSketchType(0);
    Generator(extrude)->SetUpToDate(0);
    Update();
    // The solid is the folded component's own result, so it is read there and not from a wall.
    QorBody* solid = QorMfGetResultBody(Generator(extrude));
    ASSERT_TRUE(solid);
    EXPECT_NEAR(solid->GetVolume(), c.volume, 1e-6 * c.volume);
    // The placeholder gave way to the walls recognised in the solid: one per side, on faces, not sketches.
    QorListValQorISpecObject_var recognised = Walls(extrude);
    EXPECT_EQ(recognised.Size(), 4);
    for (int i = 1; i <= recognised.Size(); ++i) {
      EXPECT_FALSE(SketchOf(recognised[i]));
      // The placeholder is replaced, not reused as one of the four.
      EXPECT_TRUE(recognised[i] != walls[1]);
    }
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(extrude))->Remove();
  }
}

TEST_F(ShfExtrudeBuildTest, SavedExtrudedWallLoadsAndUpdatesToTheSameWalls)
{
  TempDir dir;
  QorISpecObject_var extrude = Extrude(Profile(Rectangle), 0, 2, 30);
  ASSERT_EQ(Update(), "");
  std::vector<std::vector<int>> ids;
  for (const QorISpecObject_var& w : Walls(extrude)) ids.push_back(LineIds(SketchOf(w)));
  // No handle outlives the closed session, so the name is kept to find the feature in the reopened
  // document.
  const std::string name = extrude->GetName().ToUtf8();
  const std::string path = dir.File("Extruded.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  // Handles into the document are released before everything is closed.
  extrude = shePart = QorISpecObject_var();
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  extrude = QorISpecObject_var(cont->FindMemberByName(name.c_str()), QorAdopt);
  ASSERT_TRUE(extrude);
  // The first round checks the walls as loaded, before any update; the second checks them after a
  // forced rebuild. Identifiers and volumes must agree in both.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    QorListValQorISpecObject_var walls = Walls(extrude);
    ASSERT_EQ(walls.Size(), 4);
    double total = 0;
    for (int i = 1; i <= 4; ++i) {
      EXPECT_EQ(LineIds(SketchOf(walls[i])), ids[i - 1]);
      total += Prism(walls[i])->GetVolume();
    }
    EXPECT_NEAR(total, 9000, 1e-6);
    Generator(extrude)->SetUpToDate(0);
    EXPECT_EQ(Update(), "");
  }
}
