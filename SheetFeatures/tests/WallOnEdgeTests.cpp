// Walls on an edge of a real wall: the profile standing on the edge with its set-back constraints and
// height, the generated wall, and the bend to the support wall as asked.
#include "ShfTestFixture.h"

#include "QorIBend.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShfPrism.h"
#include "QorIShmAutoFeature.h"
#include "QorIWall.h"
#include "QorIWallOnEdge.h"
#include "QorShfWallOnEdgeData.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPrtTestSketches.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include "QorTestSupport.h"

#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <cmath>
#include <map>

namespace {
// Fixture that builds real geometry for each test. Wall makes a support, EdgeAlongX finds one of
// its edges by position, OnEdge or OnEdgeFeature puts the feature under test on that edge, and
// Generated fetches what the feature made. Creating features builds nothing yet: bodies can be
// read after Update, so a test updates the support, picks the edge, creates the feature and
// updates again.
class ShfWallOnEdgeTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  // The rectangle has a corner at the origin and lies at z = 0. With the sheet 2 thick the wall's
  // top is at z = 2, which is where the callers look for its upper edges. Failures are reported
  // with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  QorISpecObject_var Wall(double w, double h)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, w, h, 0.0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // Gives the body of the part as it stands after the feature, from component 0. A missing result,
  // or one made of several bodies, gives null, so a test that dereferences the answer checks it
  // first.
  static QorBody* Output(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, 0), 0);
    return out && QorMfGetResultBodies(out).Size() == 1 ? QorMfGetResultBody(out) : nullptr;
  }
  // The edge feature of the body's edge along x at (y, z).
  QorISpecObject_var EdgeAlongX(QorBody* iBody, double y, double z)
  {
    QorListPtrQorCell edges;
    // Dimension 1 selects the edges. A null body leaves the list empty and the method falls
    // through to the null return, which OnEdge and the other callers then report.
    if (iBody) iBody->GetAllCells(edges, 1);
    for (QorCell* e : edges) {
      QorMathBox box;
      e->GetBoundingBox(box);
      // An edge matches when its box has no extent in y and z and sits at the wanted position. For
      // (0, 2) on a 100 x 60 x 2 wall that is the front top edge; the bottom one fails on z = 0.
      // The Dx test drops edges across x, whose boxes have next to no length there.
      if (box.GetDx() > 1 && std::fabs(box.GetLow().GetY() - y) < 1e-6 && std::fabs(box.GetHigh().GetY() - y) < 1e-6 &&
          std::fabs(box.GetLow().GetZ() - z) < 1e-6 && std::fabs(box.GetHigh().GetZ() - z) < 1e-6) {
        // The cell is turned into a feature, because the wall on edge takes its support as a
        // specification and not as a cell of one particular body.
        QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, e, iBody)));
        return access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
      }
    }
    return QorISpecObject_var();
  }
  void SetStored(const QorISpecObject_var& iFeature, const char* iName, double iValue)
  {
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(Parm(iFeature, iName)))->SetStoredValue(iValue);
  }
  // A wall on the front top edge of a 100 x 60 wall: height 20, set-backs 10 and 15.
  QorIWallOnEdge_var OnEdge(QorISpecObject_var& oSupport, QorISpecObject_var& oFeature)
  {
    oSupport = Wall(100, 60);
    // The support has to be built before its edge can be picked, as EdgeAlongX searches the
    // resulting body.
    EXPECT_EQ(Update(), "");
    QorISpecObject_var edge = EdgeAlongX(Output(oSupport), 0, 2);
    EXPECT_TRUE(edge);
    EXPECT_EQ(factory->CreateWallOnEdge(part, oFeature), 1);
    QorIWallOnEdge_var data(static_cast<QorBaseUnknown*>(oFeature));
    QorListValQorISpecObject_var edges;
    edges.Append(edge);
    // The edge list is set before CheckEdgeSelection, which returns 0 for a feature without an
    // edge.
    data->SetListOfSpecEdge(edges);
    SetStored(oFeature, "Height", 20);
    SetStored(oFeature, "Length1", 10);
    SetStored(oFeature, "Length2", 15);
    EXPECT_EQ(data->CheckEdgeSelection(), 1);
    return data;
  }
  // Returns the first generated feature that answers to the interface, or null when there is none.
  // Tests use the null to prove that no bend or wall exists, and compare the handle between
  // updates to prove that a wall was kept and not made anew.
  static QorISpecObject_var Generated(const QorISpecObject_var& iFeature, const char* iInterface)
  {
    QorListValQorISpecObject_var found;
    QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(iFeature))->ListGeneratedFeatures(iInterface, found);
    // These lists count from 1, so found[1] is the first element.
    return found.Size() ? found[1] : QorISpecObject_var();
  }
  // A wall on a w x h rectangle of the plane (origin, h, v), its thickness along h x v.
  QorISpecObject_var WallIn(const QorMathPoint& iOrigin, const QorMathDirection& iH, const QorMathDirection& iV, double iW,
                            double iHeight)
  {
    QorISpecObject_var sketch = ShfRectangleSketch(cont, iOrigin, iH, iV, iW, iHeight);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // Both walls are given before the orientations are computed from them. The bend gets its
  // geometry at the next Update.
  QorISpecObject_var BendBetween(const QorISpecObject_var& iFirst, const QorISpecObject_var& iSecond)
  {
    QorISpecObject_var bend;
    EXPECT_EQ(factory->CreateBend(part, bend, 0), 1);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    data->SetWall1(iFirst);
    data->SetWall2(iSecond);
    data->ComputeOrientations();
    return bend;
  }
  // A sheet-metal parameter (mm), its formula off.
  void SetParameter(const char* iName, double iValue)
  {
    QorIRweParm_var parm = Parm(shePart, iName);
    // The formulas are switched off before the value is stored, since an active one could compute
    // the parameter again and replace it.
    for (auto& relation : parm->ListRelations(QorRweRelationsOutput)) relation->Deactivate();
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parm))->SetStoredValue(iValue);
  }
  // A wall on edge of the edge, height 20, set-backs 10 and 15.
  QorIWallOnEdge_var OnEdgeFeature(const QorISpecObject_var& iEdge, QorISpecObject_var& oFeature)
  {
    EXPECT_EQ(factory->CreateWallOnEdge(part, oFeature), 1);
    QorIWallOnEdge_var data(static_cast<QorBaseUnknown*>(oFeature));
    QorListValQorISpecObject_var edges;
    edges.Append(iEdge);
    data->SetListOfSpecEdge(edges);
    SetStored(oFeature, "Height", 20);
    SetStored(oFeature, "Length1", 10);
    SetStored(oFeature, "Length2", 15);
    // The result is not asserted here, unlike in OnEdge, because the curved rim test passes an
    // edge that the build is expected to refuse.
    data->CheckEdgeSelection();
    return data;
  }
  // Counterpart of Output for the unfolded part: component 1 and the flat view, again null unless
  // there is exactly one body.
  static QorBody* FlatOf(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, 1), QorShmViewFlat);
    return out && QorMfGetResultBodies(out).Size() == 1 ? QorMfGetResultBody(out) : nullptr;
  }
  // Holds the sheet parameters that SetParameter changes. The handle belongs to the open document,
  // so the save test clears it before closing.
  QorISpecObject_var shePart;
};

// Checks the height rule on its own, without a part. For a height of 20 and a thickness of 2 the
// profile is 18, 20, 20 or 22 long: setting the first flag adds one thickness, and so does setting
// the second.
TEST(WallOnEdgeProfile, HeightFollowsTheOuterLineAndTheSketchDirection)
{
  const struct {
    int oml, direction;
    double height;
  } cases[] = {{0, 0, 18}, {0, 1, 20}, {1, 0, 20}, {1, 1, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oml << " " << c.direction);
    EXPECT_DOUBLE_EQ(QorShfProfileHeight(20, 2, c.oml, c.direction), c.height);
  }
}

// The set-backs 10 and 15 on a 100 long edge leave a wall from x = 10 to x = 85. The sketch
// constraints hold what remains as seen from the opposite end, so they read 100 - 10 = 90 and 100
// - 15 = 85, not the set-backs themselves.
TEST_F(ShfWallOnEdgeTest, WallStandsOnTheEdgeBetweenItsSetBacks)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  double first = 0, second = 0;
  // The lengths are available before the first build of the feature; the constraints read after
  // Update must agree with them.
  EXPECT_EQ(data->ComputeRemainingLengths(0, 10, 15, first, second), 1);
  EXPECT_NEAR(first, 90, 1e-9);
  EXPECT_NEAR(second, 85, 1e-9);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(feature), "");
  data->GetFirstConstraintValue(first);
  data->GetSecondConstraintValue(second);
  EXPECT_NEAR(first, 90, 1e-9);
  EXPECT_NEAR(second, 85, 1e-9);
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  // SetUserBend has not been called, so the wall stands on the support without a bend.
  EXPECT_FALSE(Generated(feature, "QorIBend"));
  // The prism of the generated wall: 75 along the edge, 18 high over the support's top, 2 thick.
  QorBody* prism = QorMfGetResultBody(Component(wall, 0));
  ASSERT_TRUE(prism);
  // 75 x 18 x 2 = 2700. The height of 20 counts from the support's underside, so the profile that
  // starts on the top at z = 2 is 18 long.
  EXPECT_NEAR(prism->GetVolume(), 2700, 1e-6);
  QorMathBox box;
  prism->GetBoundingBox(box);
  EXPECT_NEAR(box.GetLow().GetX(), 10, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetX(), 85, 1e-6);
  EXPECT_NEAR(box.GetLow().GetZ(), 2, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetZ(), 20, 1e-6);
  EXPECT_NEAR(box.GetDy(), 2, 1e-6);
  // The part after it: the support's piece and the generated wall's put together when read.
  const QorISpecObject_var partOut = ResultOut(Component(wall, 0), QorShmViewFolded);
  EXPECT_TRUE(QorMfIsMadeWhenRead(partOut));
  QorBody* supportPrism = QorMfGetResultBody(Component(support, 0));
  QorBody* part = QorMfGetResultBody(partOut);
  ASSERT_TRUE(supportPrism && part);
  // The volumes simply add up, 12000 + 2700, because the new wall begins at the support's top and
  // the two pieces share no material.
  EXPECT_NEAR(part->GetVolume(), supportPrism->GetVolume() + 2700, 1e-6);
  // Set-backs changed: the same wall, moved.
  SetStored(feature, "Length1", 20);
  ASSERT_EQ(Update(), "");
  // Comparing handles matters here: features that refer to the wall would lose it if a changed
  // set-back deleted the wall and made another.
  EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  QorMfGetResultBody(Component(wall, 0))->GetBoundingBox(box);
  EXPECT_NEAR(box.GetLow().GetX(), 20, 1e-6);
}

// The edge list is left empty here; curved edges are covered by the tests with the loose arc and
// the bend's rim. Without an edge both the profile and the selection check answer 0, Update
// returns an error text, and the support keeps its 100 x 60 x 2 volume.
TEST_F(ShfWallOnEdgeTest, ACurvedOrMissingEdgeIsAnUpdateErrorAndMakesNoWall)
{
  QorISpecObject_var support = Wall(100, 60);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var feature;
  ASSERT_EQ(factory->CreateWallOnEdge(part, feature), 1);
  QorIWallOnEdge_var data(static_cast<QorBaseUnknown*>(feature));
  EXPECT_EQ(data->UpdateProfileSketch(), 0);  // no wall, no profile
  EXPECT_EQ(data->CheckEdgeSelection(), 0);
  EXPECT_NE(Update(), "");
  EXPECT_FALSE(Generated(feature, "QorIWall"));
  ASSERT_TRUE(Output(support));
  EXPECT_NEAR(Output(support)->GetVolume(), 100 * 60 * 2, 1e-6);
}
// Takes the bend through on, off and on again. The wall must survive the switch off as the same
// feature while its bend disappears.
TEST_F(ShfWallOnEdgeTest, UserBendMakesRemovesAndMakesAgainTheBendToTheSupport)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  data->SetUserBend(1);
  Update();
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  QorIBend_var bend(static_cast<QorBaseUnknown*>(Generated(feature, "QorIBend")));
  ASSERT_TRUE(bend);
  QorISpecObject_var first, second;
  bend->GetWall1(first);
  bend->GetWall2(second);
  // The support is the bend's first wall and the generated wall its second.
  EXPECT_EQ(first, support);
  EXPECT_EQ(second, wall);
  data->SetUserBend(0);
  Update();
  EXPECT_FALSE(Generated(feature, "QorIBend"));
  EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  data->SetUserBend(1);
  Update();
  EXPECT_TRUE(Generated(feature, "QorIBend"));
}
// Isolation must leave wall and bend as ordinary features of the part, chained support, wall,
// bend, with the bend as the current one. What is built afterwards then starts from the complete
// result.
TEST_F(ShfWallOnEdgeTest, IsolationLeavesTheWallThenTheBendAfterThePredecessor)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  QorListValQorISpecObject_var favourite = QorIMechanicalCCP_var(static_cast<QorBaseUnknown*>(feature))->GiveMeYourFavoriteSpecifications();
  // With the edge set there is one specification to offer even before the first Update; a feature
  // without an edge offers none, as the next test shows.
  ASSERT_EQ(favourite.Size(), 1);
  data->SetUserBend(1);
  Update();
  // Both handles are taken before Isolate, since they are needed afterwards to check the order.
  QorISpecObject_var wall = Generated(feature, "QorIWall"), bend = Generated(feature, "QorIBend");
  ASSERT_TRUE(wall && bend);
  QorIIsolate_var isolate(static_cast<QorBaseUnknown*>(feature));
  ASSERT_TRUE(isolate);
  EXPECT_EQ(isolate->Isolate(), 0);
  EXPECT_EQ(QorIMechanicalFeature_var(static_cast<QorBaseUnknown*>(wall))->GetPreviousFeature(), support);
  EXPECT_EQ(QorIMechanicalFeature_var(static_cast<QorBaseUnknown*>(bend))->GetPreviousFeature(), wall);
  EXPECT_EQ(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetCurrentFeature(), bend);
  EXPECT_TRUE(QorIWall_var(static_cast<QorBaseUnknown*>(wall)));
}

// Covers the calls on a feature that has neither an edge nor results: nothing is offered, removal
// and isolation both return 0, and the support is left whole.
TEST_F(ShfWallOnEdgeTest, ANeverBuiltWallOnEdgeGivesBackAndIsolatesNothing)
{
  QorISpecObject_var support = Wall(100, 60);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var feature;
  ASSERT_EQ(factory->CreateWallOnEdge(part, feature), 1);
  EXPECT_EQ(QorIMechanicalCCP_var(static_cast<QorBaseUnknown*>(feature))->GiveMeYourFavoriteSpecifications().Size(), 0);
  EXPECT_EQ(QorIMfCCP_var(static_cast<QorBaseUnknown*>(feature))->RemoveGeneratedResults(), 0);
  EXPECT_EQ(QorIIsolate_var(static_cast<QorBaseUnknown*>(feature))->Isolate(), 0);
  ASSERT_TRUE(Output(support));
  EXPECT_NEAR(Output(support)->GetVolume(), 100 * 60 * 2, 1e-6);
}

// Tests the geometry helpers without a model. The folded edge runs from x = 3 to x = 97, and the
// bend points lie just outside it at 0 and 100.
TEST(WallOnEdgeSetBacks, BendPointsGoToTheEndTheyLieBeyond)
{
  QorWallOnEdgeEnds ends;
  ends.e1 = QorMathPoint(3, 0, 0);
  ends.e2 = QorMathPoint(97, 0, 0);
  const QorMathPoint behind(0, 0, 0), ahead(100, 0, 0);
  // The flags first and second say which of x1 and x2 count; a point that is not given is left at
  // its default. The expected start and end mean something only where atStart or atEnd is true,
  // which is why the loop reads them conditionally.
  const struct {
    const char* name;
    bool first, second;
    QorMathPoint x1, x2;
    bool atStart, atEnd;
    double start, end;
  } cases[] = {
      {"none", false, false, behind, ahead, false, false, 0, 0},
      {"one behind the start", true, false, behind, QorMathPoint(), true, false, 0, 0},
      {"one ahead of the start", true, false, ahead, QorMathPoint(), false, true, 0, 100},
      {"second only, behind the end", false, true, QorMathPoint(), behind, true, false, 0, 0},
      {"second only, beyond the end", false, true, QorMathPoint(), ahead, false, true, 0, 100},
      {"two in order", true, true, behind, ahead, true, true, 0, 100},
      {"two the other way", true, true, ahead, behind, true, true, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Position decides the end, not the order of the points. In "two the other way" x1 = 100 lies
    // beyond e2 and becomes the end, while x2 = 0 lies before e1 and becomes the start.
    const QorWallOnEdgeBendCode code = QorShfAssignBendPoints(ends, c.first, c.x1, c.second, c.x2);
    EXPECT_EQ(code.atStart, c.atStart);
    EXPECT_EQ(code.atEnd, c.atEnd);
    if (code.atStart) {
      EXPECT_NEAR(code.start.GetX(), c.start, 1e-12);
    }
    if (code.atEnd) {
      EXPECT_NEAR(code.end.GetX(), c.end, 1e-12);
    }
  }
  // Offsets: towards the inside of the edge positive, outside it negative, also when the folded end is
  // the picked one.
  const QorMathPoint p(0, 0, 0), other(100, 0, 0);
  // In these four calls the result is the distance from the first point to the third, positive
  // when the third lies towards the last point. So 3 gives 3 and -2 gives -2, also where the
  // second point coincides with the first.
  EXPECT_NEAR(QorShfSignedOffset(p, QorMathPoint(3, 0, 0), QorMathPoint(3, 0, 0), other), 3, 1e-12);
  EXPECT_NEAR(QorShfSignedOffset(p, QorMathPoint(3, 0, 0), QorMathPoint(-2, 0, 0), other), -2, 1e-12);
  EXPECT_NEAR(QorShfSignedOffset(p, p, QorMathPoint(-2, 0, 0), other), -2, 1e-12);
  EXPECT_NEAR(QorShfSignedOffset(p, p, QorMathPoint(2, 0, 0), other), 2, 1e-12);
}

// A 100 x 60 base (R 1, t 2) with side walls bent up at x = 0 and, when asked, at x = 100: the base's
// front top edge picked on the base alone is 100 long, in the part before the wall on edge it runs from 3
// (and to 97).
class ShfWallOnEdgeBendsTest : public ShfWallOnEdgeTest {
protected:
  void Part(bool iBothEnds)
  {
    // With radius 1 and thickness 2 a bend takes R + t = 3 off the edge at its end, which gives
    // the 3 and 97 in the expected values.
    SetParameter("BendRadius", 1.0);
    base = Wall(100, 60);
    // The base is built and its edge picked before the side walls exist, so the picked edge is the
    // full 100 long one and not the one shortened by the bends.
    ASSERT_EQ(Update(), "");
    edge = EdgeAlongX(Output(base), 0, 2);
    ASSERT_TRUE(edge);
    // The thickness follows h x v, here y x z = +x, so this wall fills x = 0 to 2 and its outer
    // skin is flush with the base's end.
    QorISpecObject_var start = WallIn(QorMathPoint(0, 0, 0), QorMathJ, QorMathK, 60, 40);
    BendBetween(base, start);
    if (iBothEnds) {
      // The axes are swapped, and the sizes with them, so that z x y = -x turns the thickness
      // inwards: the wall fills x = 98 to 100 and mirrors the one at the start.
      QorISpecObject_var end = WallIn(QorMathPoint(100, 0, 0), QorMathK, QorMathJ, 40, 60);
      BendBetween(base, end);
    }
    ASSERT_EQ(Update(), "");
  }
  // The generated wall's extent along the edge, to the micrometre.
  static std::pair<double, double> Corners(const QorISpecObject_var& iWall)
  {
    QorMathBox box;
    if (QorBody* prism = QorMfGetResultBody(Component(iWall, 0))) prism->GetBoundingBox(box);
    // Rounding to three decimals lets the tests compare the pairs with EXPECT_EQ; a corner
    // computed as 12.9999999 becomes 13.
    return {std::round(box.GetLow().GetX() * 1000) / 1000, std::round(box.GetHigh().GetX() * 1000) / 1000};
  }
  // Set by Part, or by the test itself where it needs another layout. The edge is the one picked
  // on the base alone.
  QorISpecObject_var base, edge;
};

TEST_F(ShfWallOnEdgeBendsTest, SetBacksFromTheFoldedEdgeEndsOrTheWallsAcrossTheBends)
{
  Part(false);
  QorISpecObject_var feature;
  QorIWallOnEdge_var data = OnEdgeFeature(edge, feature);
  // From the edge's ends as they stand: 3 cut off at the start, so the first constraint (from the end
  // vertex to A) is 87.
  double first = 0, second = 0;
  EXPECT_EQ(data->ComputeRemainingLengths(0, 10, 15, first, second), 1);
  // The folded edge runs from 3 to 100, so the corner set back by 10 is at x = 13, and 100 - 13 =
  // 87 remains to the far vertex.
  EXPECT_NEAR(first, 87, 1e-6);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  // 3 + 10 = 13 at the bent start, 100 - 15 = 85 at the free end.
  EXPECT_EQ(Corners(wall), (std::pair<double, double>{13, 85}));
  // From the wall across the bend at the start, its outer skin (x = 0) or its inner one (x = 2); the end
  // has no bend and keeps its own; a reference other than 0, 1 and 2 finds no plane.
  std::map<int, std::pair<double, double>> corners;
  // One feature is rebuilt for each reference in turn. The value 7 comes last, so its return to 13
  // and 85 also shows that no plane from the earlier references is left in use.
  for (int reference : {1, 2, 7}) {
    data->SetRefCotation(reference);
    ASSERT_EQ(Update(), "");
    corners[reference] = Corners(wall);
  }
  // Taking the smaller and the larger corner keeps the test independent of which reference value
  // means which skin. The outer skin at 0 gives 0 + 10 = 10, the inner one at 2 gives 2 + 10 = 12.
  EXPECT_EQ(std::min(corners[1].first, corners[2].first), 10);
  EXPECT_EQ(std::max(corners[1].first, corners[2].first), 12);
  EXPECT_EQ(corners[1].second, 85);
  EXPECT_EQ(corners[2].second, 85);
  EXPECT_EQ(corners[7], (std::pair<double, double>{13, 85}));
}

// Both ends are shortened here, so without a reference plane the wall runs from 3 + 10 = 13 to 97
// - 15 = 82.
TEST_F(ShfWallOnEdgeBendsTest, BendsAtBothEndsGiveBothEndsTheirPlanes)
{
  Part(true);
  QorISpecObject_var feature;
  QorIWallOnEdge_var data = OnEdgeFeature(edge, feature);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  EXPECT_EQ(Corners(wall), (std::pair<double, double>{13, 82}));
  std::map<int, std::pair<double, double>> corners;
  for (int reference : {1, 2}) {
    data->SetRefCotation(reference);
    ASSERT_EQ(Update(), "");
    corners[reference] = Corners(wall);
  }
  // The same skin at both ends: outer 10 and 85, inner 12 and 83.
  const int outer = corners[1].first < corners[2].first ? 1 : 2;
  // The outer skins are at 0 and 100, giving 10 and 85; the inner ones at 2 and 98, giving 12 and
  // 83. The pair is checked as a whole, so a mix of an outer skin at one end and an inner one at
  // the other would fail.
  EXPECT_EQ(corners[outer], (std::pair<double, double>{10, 85}));
  // 3 - outer is the other one of the two references 1 and 2.
  EXPECT_EQ(corners[3 - outer], (std::pair<double, double>{12, 83}));
}

// Follows one bend through the folded part, the flat part and the bend zone, with radius R = 4 and
// thickness t = 2.
TEST_F(ShfWallOnEdgeTest, TheBendAcrossTheEdgeUnfoldsToTheLegsAndItsZone)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  int side = -1, oml = -1;
  data->GetMatterSide(side);
  data->GetOML(oml);
  // The expected height of 20 to the support's outer skin depends on this default of 0.
  EXPECT_EQ(oml, 0);
  data->SetUserBend(1);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall"), bend = Generated(feature, "QorIBend");
  ASSERT_TRUE(wall && bend);
  EXPECT_EQ(ErrorOf(bend), "");
  // Folded: the new wall's outer skin flush with the support's front face, its top at 20.
  QorBody* folded = Output(bend);
  ASSERT_TRUE(folded);
  QorMathBox box;
  folded->GetBoundingBox(box);
  EXPECT_NEAR(box.GetLow().GetY(), 0, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetZ(), 20, 1e-6);
  // Flat: legs of 54 and 14 (60 and 20 less R + t) and the bend zone (R + K t) pi / 2.
  const double zone = (4 + 0.400515 * 2) * QorPI / 2;
  // (4 + 0.400515 x 2) x pi / 2 = 4.80103 x 1.5708 = 7.5414, the length of the quarter turn
  // measured at the neutral fibre.
  EXPECT_NEAR(zone, 7.5414, 1e-4);
  QorBody* flat = FlatOf(bend);
  ASSERT_TRUE(flat);
  flat->GetBoundingBox(box);
  // The 12 is R + t = 6 taken off both legs, leaving 60 - 6 = 54 and 20 - 6 = 14. With the zone,
  // 68 + 7.5414 = 75.5414.
  EXPECT_NEAR(60 + 20 - 12 + zone, 75.5414, 1e-4);
  // The larger extent is used, so the check holds whether the part is unfolded into the support's
  // plane or into the upright wall's.
  EXPECT_NEAR(std::max(box.GetDy(), box.GetDz()), 75.5414, 1e-3);
  // Along the edge the flat part is as wide as the support, 100, since the new wall covers just 75
  // of it.
  EXPECT_NEAR(box.GetDx(), 100, 1e-6);
  // The bend zone: its developed length, and the quarter ring it is folded into along the 75 long wall.
  double developed = 0;
  QorIBend_var(static_cast<QorBaseUnknown*>(bend))->GetBendLength(developed);
  EXPECT_NEAR(developed, 7.5414, 1e-4);
  // This reads the bend's own piece, where Output reads the whole part after it.
  QorBody* ring = QorMfGetResultBody(Component(bend, 0));
  ASSERT_TRUE(ring);
  // A quarter of the ring between radius 4 and radius 4 + 2 = 6, over the wall's 75: pi / 4 x 20 x
  // 75, about 1178.1.
  EXPECT_NEAR(ring->GetVolume(), QorPI / 4 * (36 - 16) * 75, 1e-3);
}

TEST_F(ShfWallOnEdgeTest, SavedWallOnEdgeLoadsAndUpdatesToTheSameWallAndBend)
{
  TempDir dir;
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  data->SetUserBend(1);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var bend = Generated(feature, "QorIBend");
  ASSERT_TRUE(bend && Output(bend) && FlatOf(bend));
  // The volumes are read before the document closes and serve as the reference for the reloaded
  // part.
  const double folded = Output(bend)->GetVolume(), flat = FlatOf(bend)->GetVolume();
  // Copied into a string because the feature's handle is given up before closing; the name is what
  // finds the feature again in the reopened document.
  const std::string name = feature->GetName().ToUtf8();
  const std::string path = dir.File("WallOnEdge.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  // Handles to objects of the document are cleared before CloseAll, so that none of them outlives
  // it.
  data = QorIWallOnEdge_var();
  support = feature = bend = shePart = QorISpecObject_var();
  QorSession::GetPtrSession()->CloseAll();

  // Points the fixture at the reopened document; the search in cont on the next line depends on
  // it.
  Bind(QorDocumentServices::Open(path.c_str()));
  feature = QorISpecObject_var(cont->FindMemberByName(name.c_str()), QorAdopt);
  ASSERT_TRUE(feature);
  data = QorIWallOnEdge_var(static_cast<QorBaseUnknown*>(feature));
  ASSERT_TRUE(data);
  double first = 0, second = 0;
  // Read before any Update, so these values come from the file and not from a rebuild.
  data->GetFirstConstraintValue(first);
  data->GetSecondConstraintValue(second);
  EXPECT_NEAR(first, 90, 1e-9);
  EXPECT_NEAR(second, 85, 1e-9);
  int userBend = 0;
  data->GetUserBend(userBend);
  EXPECT_EQ(userBend, 1);
  // The first round checks the part as loaded, the second as rebuilt by the forced update at the
  // end of the first. Both must match the volumes from before saving.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    QorISpecObject_var wall = Generated(feature, "QorIWall");
    bend = Generated(feature, "QorIBend");
    ASSERT_TRUE(wall && bend);
    ASSERT_TRUE(Output(bend) && FlatOf(bend));
    EXPECT_NEAR(Output(bend)->GetVolume(), folded, 1e-6);
    EXPECT_NEAR(FlatOf(bend)->GetVolume(), flat, 1e-6);
    // The wall's own prism keeps its full 75 x 18 x 2 with the bend in place.
    EXPECT_NEAR(QorMfGetResultBody(Component(wall, 0))->GetVolume(), 2700, 1e-6);
    // No input has changed since loading, so the component has to be marked out of date for Update
    // to build it again.
    Component(feature, 0)->SetUpToDate(0);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  }
}

TEST_F(ShfWallOnEdgeTest, AnEdgeMadeCurvedOnARebuildIsAnUpdateErrorAndKeepsTheWall)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  QorMathBox before;
  // The box is copied before the edge is replaced, to show later that the failed rebuild did not
  // move the wall.
  QorMfGetResultBody(Component(wall, 0))->GetBoundingBox(before);
  // The edge replaced by one that is no edge of the part.
  QorISpecObject_var loose = DrawSketch(QorMathPoint(0, 0, 50), QorMathI, QorMathJ,
                                        [](QorISketch* s) { s->CreateArc(0, 0, 10, 0, QorPI / 2); });
  QorListValQorBaseUnknown_var looseBodies = QorMfGetResultBodies(loose);
  // The list counts from 1 as well; an empty one gives null and stops the test at the next check.
  QorBody* looseBody = looseBodies.Size() ? dynamic_cast<QorBody*>(looseBodies[1].Ptr()) : nullptr;
  ASSERT_TRUE(looseBody);
  QorListPtrQorCell looseEdges;
  looseBody->GetAllCells(looseEdges, 1);
  ASSERT_GT(looseEdges.Size(), 0);
  QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, looseEdges[1], looseBody)));
  QorListValQorISpecObject_var edges;
  edges.Append(access->Featurize(MfPermanentBody));
  data->SetListOfSpecEdge(edges);
  // The feature was up to date, so it is marked for rebuilding along with the change of edge.
  Component(feature, 0)->SetUpToDate(0);
  EXPECT_NE(Update(), "");
  // A failure on a rebuild keeps the wall made earlier, with its place and height. A failure on
  // the first build, as in the rim test, makes none.
  EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  QorMathBox after;
  QorMfGetResultBody(Component(wall, 0))->GetBoundingBox(after);
  EXPECT_NEAR(after.GetLow().GetX(), before.GetLow().GetX(), 1e-6);
  EXPECT_NEAR(after.GetHigh().GetZ(), before.GetHigh().GetZ(), 1e-6);
}

TEST_F(ShfWallOnEdgeBendsTest, ACurvedSupportEdgeIsAnUpdateErrorAndLeavesThePartAsItWas)
{
  Part(false);
  // The outer rim of the bend at y = 0: a quarter circle of radius 3.
  QorISpecObject_var last = QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetCurrentFeature();
  // After Part the current feature is the bend, so this is the folded part that holds the rim.
  QorBody* before = Output(last);
  ASSERT_TRUE(before);
  const double volume = before->GetVolume();
  QorListPtrQorCell edges;
  before->GetAllCells(edges, 1);
  QorISpecObject_var rim;
  for (QorCell* e : edges) {
    QorMathBox box;
    e->GetBoundingBox(box);
    // A quarter circle of radius R + t = 3 fills a 3 x 3 box in x and z and is flat in y. The
    // inner rim of radius 1 gives 1 x 1 and is passed over, and the condition on y rejects the rim
    // at the far side.
    if (std::fabs(box.GetDx() - 3) < 1e-6 && std::fabs(box.GetDz() - 3) < 1e-6 && box.GetDy() < 1e-6 &&
        std::fabs(box.GetLow().GetY()) < 1e-6) {
      QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, e, before)));
      rim = access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
    }
  }
  ASSERT_TRUE(rim);
  // The rim is updated by itself before the bodies are counted, so whatever its own build adds is
  // already in the baseline.
  rim->Update(QorIDomain_var());
  const int bodies = BodyCount();
  QorISpecObject_var feature;
  OnEdgeFeature(rim, feature);
  EXPECT_EQ(Update(), "Build of WallOnEdge : the support edge is not a straight edge of a wall.");
  // The same text has to stand on the feature's component as well as in the result of the update.
  EXPECT_EQ(ErrorOf(Component(feature, 0)), "Build of WallOnEdge : the support edge is not a straight edge of a wall.");
  EXPECT_FALSE(Generated(feature, "QorIWall"));
  ASSERT_TRUE(Output(last));
  EXPECT_NEAR(Output(last)->GetVolume(), volume, 1e-6);
  // An upper bound is enough: the failed build must not leave extra bodies behind, while a lower
  // count does no harm.
  EXPECT_LE(BodyCount(), bodies);
}

TEST_F(ShfWallOnEdgeTest, ANewSupportEdgeMovesTheSameWallOntoIt)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  QorISpecObject_var sketch;
  QorIShfPrism_var(static_cast<QorBaseUnknown*>(wall))->GetSketch(sketch);
  QorListValQorISpecObject_var formerVertices;
  // The vertices of the first edge are kept so that the test can prove they are dropped after the
  // change, not merely joined by the new ones.
  data->GetListVertex(formerVertices);
  ASSERT_EQ(formerVertices.Size(), 2);
  // The right top edge of the support: 60 long, along y at x = 100.
  QorBody* body = Output(support);
  ASSERT_TRUE(body);
  QorListPtrQorCell cells;
  body->GetAllCells(cells, 1);
  QorISpecObject_var right;
  for (QorCell* e : cells) {
    QorMathBox box;
    e->GetBoundingBox(box);
    // Length 60 in y, x = 100 and z = 2 leave a single edge of the plate: the left one fails on x
    // and the lower right one on z.
    if (std::fabs(box.GetDy() - 60) < 1e-6 && box.GetDx() < 1e-6 && std::fabs(box.GetLow().GetX() - 100) < 1e-6 &&
        box.GetDz() < 1e-6 && std::fabs(box.GetLow().GetZ() - 2) < 1e-6) {
      QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, e, body)));
      right = access->Featurize(MfPermanentBody);
    }
  }
  ASSERT_TRUE(right);
  right->Update(QorIDomain_var());
  QorListValQorISpecObject_var edges;
  edges.Append(right);
  data->SetListOfSpecEdge(edges);
  Component(feature, 0)->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(Component(feature, 0)), "");
  // The same wall and sketch, standing on the new edge between its set-backs (10 and 15 of 60).
  EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  QorISpecObject_var after;
  QorIShfPrism_var(static_cast<QorBaseUnknown*>(wall))->GetSketch(after);
  EXPECT_EQ(after, sketch);
  QorListValQorISpecObject_var vertices;
  data->GetListVertex(vertices);
  ASSERT_EQ(vertices.Size(), 2);
  // Locate gives 0 for an element that is not in the list, so this requires both former vertices
  // to be gone.
  EXPECT_FALSE(vertices.Locate(formerVertices[1]) || vertices.Locate(formerVertices[2]));
  // The profile's edge ends project the new edge.
  QorListValQorBaseUnknown_var projections = QorShfWallOnEdgeProjections(sketch);
  // A single projection serves both ends of the profile, and its input must be the new edge.
  ASSERT_EQ(projections.Size(), 1);
  EXPECT_EQ(QorI2DOperator_var(projections[1])->GetInput(), right);
  double first = 0, second = 0;
  data->GetFirstConstraintValue(first);
  data->GetSecondConstraintValue(second);
  // The same set-backs on a 60 long edge: 60 - 10 = 50 and 60 - 15 = 45.
  EXPECT_NEAR(first, 50, 1e-9);
  EXPECT_NEAR(second, 45, 1e-9);
  QorBody* prism = QorMfGetResultBody(Component(wall, 0));
  ASSERT_TRUE(prism);
  // 60 - 10 - 15 = 35 along the edge, still 18 high and 2 thick.
  EXPECT_NEAR(prism->GetVolume(), 35 * 18 * 2, 1e-6);
  QorMathBox box;
  prism->GetBoundingBox(box);
  // Which end of the edge counts as the first is left open, so the two gaps are compared as the
  // smaller and the larger: 10 and 15.
  EXPECT_NEAR(std::min(box.GetLow().GetY(), 60 - box.GetHigh().GetY()), 10, 1e-6);
  EXPECT_NEAR(std::max(box.GetLow().GetY(), 60 - box.GetHigh().GetY()), 15, 1e-6);
  EXPECT_NEAR(box.GetDx(), 2, 1e-6);
  EXPECT_NEAR(box.GetLow().GetZ(), 2, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetZ(), 20, 1e-6);
}

TEST_F(ShfWallOnEdgeTest, ProfileHeightAndSideFollowTheOuterLineAndTheSketchDirection)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  // The edge at z = 2: direction 0 draws the profile up from it, 1 down across the sheet.
  const struct {
    int oml, direction;
    double low, high;
  } cases[] = {{0, 0, 2, 20}, {0, 1, -18, 2}, {1, 0, 2, 22}, {1, 1, -20, 2}, {0, 0, 2, 20}};
  // The profile starts at z = 2 and its length follows the height rule: 2 + 18 = 20, 2 - 20 = -18,
  // 2 + 20 = 22 and 2 - 22 = -20. The last case repeats the first, to show that the wall returns
  // to its former shape after the others.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "OML " << c.oml << ", direction " << c.direction);
    data->SetOML(c.oml);
    data->SetSketchDirection(c.direction);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(Generated(feature, "QorIWall"), wall);
    QorBody* prism = QorMfGetResultBody(Component(wall, 0));
    ASSERT_TRUE(prism);
    QorMathBox box;
    prism->GetBoundingBox(box);
    EXPECT_NEAR(box.GetLow().GetZ(), c.low, 1e-6);
    EXPECT_NEAR(box.GetHigh().GetZ(), c.high, 1e-6);
    // The extent along the edge and the thickness must not react to either setting.
    EXPECT_NEAR(box.GetLow().GetX(), 10, 1e-6);
    EXPECT_NEAR(box.GetHigh().GetX(), 85, 1e-6);
    EXPECT_NEAR(box.GetDy(), 2, 1e-6);
  }
}

TEST_F(ShfWallOnEdgeTest, TheAngleTurnsTheSketchAboutTheEdgeAtTheNextBuild)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  // The skin's normal +z, the side's -y: the second axis leaves the skin at the angle, over the support
  // below 90; the mirror direction measures the same angle on the other side.
  const struct {
    double angle;
    int direction;
    double y, z;
  } cases[] = {{90, 0, 0, 1}, {60, 0, 0.5, std::sqrt(0.75)}, {120, 0, -0.5, std::sqrt(0.75)},
               {60, 1, -0.5, std::sqrt(0.75)}, {180, 0, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.direction);
    SetStored(feature, "Angle", c.angle);
    data->SetSketchDirection(c.direction);
    double length = 0, o[3], x[3], y[3];
    // Computed from the feature's inputs, before its first build. The origin is the middle of the
    // edge, hence x = 50; the first axis may run either way along the edge, so its sign is
    // ignored.
    ASSERT_EQ(data->ComputeSketchAxis(length, o, x, y), 1);
    EXPECT_NEAR(length, 100, 1e-9);
    EXPECT_NEAR(o[0], 50, 1e-9);
    EXPECT_NEAR(std::fabs(x[0]), 1, 1e-9);
    EXPECT_NEAR(y[0], 0, 1e-9);
    // In direction 0 the second axis is (0, cos a, sin a): 60 degrees gives 0.5 and 0.866, 120
    // gives -0.5 and 0.866, and 180 lies flat, pointing away from the support. Direction 1 changes
    // the sign of y.
    EXPECT_NEAR(y[1], c.y, 1e-9);
    EXPECT_NEAR(y[2], c.z, 1e-9);
  }
  // Built at 90, then turned to 60: the same wall leans over the support, the profile as long and high.
  SetStored(feature, "Angle", 90);
  data->SetSketchDirection(0);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  // The wall's plane: through the edge, square to the support at 90.
  QorISpecObject_var plane;
  QorIWall_var(static_cast<QorBaseUnknown*>(wall))->GetPlane(plane);
  QorIWsmPlane_var planeData(static_cast<QorBaseUnknown*>(plane));
  ASSERT_TRUE(planeData);
  QorMathPlane math;
  planeData->GetPlane(math);
  EXPECT_NEAR(std::fabs(math.GetNormal().GetY()), 1, 1e-9);
  EXPECT_NEAR(math.GetOrigin().GetZ(), 2, 1e-9);
  // Counted before the turn, so that a rebuild which added a second plane or sketch beside the old
  // one would show up.
  const int members = MemberCount();
  SetStored(feature, "Angle", 60);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  // The same plane, turned with the sketch.
  QorISpecObject_var turned;
  QorIWall_var(static_cast<QorBaseUnknown*>(wall))->GetPlane(turned);
  EXPECT_EQ(turned, plane);
  planeData->GetPlane(math);
  // At 60 degrees the plane holds the direction (0, 0.5, 0.866), so its normal is (0, 0.866, -0.5)
  // up to sign.
  EXPECT_NEAR(std::fabs(math.GetNormal().GetY()), std::sqrt(0.75), 1e-9);
  EXPECT_NEAR(std::fabs(math.GetNormal().GetZ()), 0.5, 1e-9);
  EXPECT_EQ(MemberCount(), members);
  QorBody* prism = QorMfGetResultBody(Component(wall, 0));
  ASSERT_TRUE(prism);
  EXPECT_NEAR(prism->GetVolume(), 2700, 1e-6);
  QorMathBox box;
  prism->GetBoundingBox(box);
  // The 18 long profile now rises 18 x 0.866 = 15.59 above the edge, to z = 17.59.
  EXPECT_NEAR(box.GetHigh().GetZ(), 2 + 18 * std::sqrt(0.75), 1e-3);
  // The lean alone carries the top 18 x 0.5 = 9 over the support, so the limit of 8 is passed on
  // whichever side the thickness lies.
  EXPECT_GT(box.GetHigh().GetY(), 8);
}

TEST_F(ShfWallOnEdgeBendsTest, ABendAlongTheEdgeLeavesTheEdgeEndsAsTheReference)
{
  // A wall bent up along the back of the base: its planes run parallel to the front edge and meet it
  // nowhere.
  base = Wall(100, 60);
  ASSERT_EQ(Update(), "");
  edge = EdgeAlongX(Output(base), 0, 2);
  ASSERT_TRUE(edge);
  // Here h x v = x x z = -y, so the thickness turns inwards from y = 60. The bend shortens the
  // base at the back and leaves the front edge its full 100.
  QorISpecObject_var back = WallIn(QorMathPoint(0, 60, 0), QorMathI, QorMathK, 100, 40);
  BendBetween(base, back);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var feature;
  QorIWallOnEdge_var data = OnEdgeFeature(edge, feature);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var wall = Generated(feature, "QorIWall");
  ASSERT_TRUE(wall);
  // With no plane crossing the edge, references 1 and 2 give the same corners as 0: 0 + 10 = 10
  // and 100 - 15 = 85.
  for (int reference : {0, 1, 2}) {
    SCOPED_TRACE(reference);
    data->SetRefCotation(reference);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(Corners(wall), (std::pair<double, double>{10, 85}));
  }
}
}  // namespace
