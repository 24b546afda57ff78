// Rolled walls on real parts: the folded solid by thickness side, never united with what comes before; its
// development into the three flat-pattern views with one cylindrical transformation; refused inputs.
#include "ShfTestFixture.h"

#include "QorIExtrude.h"
#include "QorIRolledWall.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapTransfoCyl.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTestSupport.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <cmath>
#include <numbers>
#include <tuple>

namespace {
constexpr double Pi = std::numbers::pi;

class ShfRolledWallBuildTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
    QorIRweParm_var k = Parm(shePart, "KFactor");
    k->ListRelations(QorRweRelationsOutput)[1]->Deactivate();
    k->Valuate(0.5);
  }
  // A rolled wall on an arc of radius 100 from a1 to a2 (a circle when equal), side and lengths given, its
  // sketch in the plane z = iZ.
  QorISpecObject_var Rolled(double a1, double a2, int iSide, double l1, double l2 = 0.0, double iZ = 0.0)
  {
    QorISpecObject_var sketch = DrawSketch(QorMathPoint(0, 0, iZ), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                           [&](QorISketch* s) {
                                             if (a2 > a1) s->CreateArc(0, 0, 100, a1, a2);
                                             else s->CreateCircle(0, 0, 100);
                                           });
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateRolledWall(part, sketch, wall, 0), 1);
    QorIExtrude_var extrude(static_cast<QorBaseUnknown*>(wall));
    extrude->SetExtrudeType(iSide);
    extrude->SetExtrudeLength1(l1);
    extrude->SetExtrudeLength2(l2);
    return wall;
  }
  QorISpecObject_var shePart;
};
}  // namespace

TEST_F(ShfRolledWallBuildTest, QuarterArcFoldedAndDevelopedByItsNeutralFibre)
{
  QorISpecObject_var wall = Rolled(0, Pi / 2, 2, 50);
  ASSERT_EQ(Update(), "");
  const double folded = Pi / 4 * (100.0 * 100.0 - 98.0 * 98.0) * 50.0;  // 15,550.9
  QorBody* solid = QorMfGetResultBody(Component(wall, QorShmViewFolded));
  ASSERT_TRUE(solid);
  EXPECT_NEAR(solid->GetVolume(), folded, 1e-6 * folded);
  EXPECT_NEAR(folded, 15550.9, 0.05);
  // The solid lies inside the arc: between radii 98 and 100 in the first quadrant.
  QorMathBox box = solid->GetBoundingBox();
  EXPECT_NEAR(box.GetHigh().GetX(), 100, 1e-6);
  EXPECT_NEAR(box.GetLow().GetX(), 0, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetZ() - box.GetLow().GetZ(), 50, 1e-6);

  // Developed: a plate of the neutral fibre's length (99 x pi/2) and the same volume in each view.
  const double length = 99.0 * Pi / 2;  // 155.509
  EXPECT_NEAR(length, 155.509, 5e-4);
  for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    SCOPED_TRACE(view);
    QorBody* body = QorMfGetResultBody(ResultOut(Component(wall, QorShmViewFlat), view));
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->GetVolume(), view == QorShmViewUnmergedFolded ? folded : length * 2.0 * 50.0, 1e-5 * folded);
  }
  QorIShmMapListTransfo_var list;
  QorIRolledWall_var(static_cast<QorBaseUnknown*>(wall))->GetListTransfo(list);
  ASSERT_TRUE(list);
  QorIShmMapTransfo_var transfo;
  ASSERT_EQ(list->GetTransfo(wall, transfo), 1);
  QorIShmMapTransfoCyl_var cylinder(static_cast<QorBaseUnknown*>(transfo));
  ASSERT_TRUE(cylinder);
  double angle = 0, bend = 0;
  cylinder->GetBendAngle(angle);
  cylinder->GetBendLength(bend);
  EXPECT_NEAR(angle, Pi / 2, 1e-9);
  EXPECT_NEAR(bend, length, 1e-9);
  EXPECT_EQ(TransformationCount(list), 1);

  // Building again leaves one transformation and the same solids.
  Component(wall, QorShmViewFolded)->SetUpToDate(0);
  Component(wall, QorShmViewFlat)->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(TransformationCount(list), 1);
  EXPECT_NEAR(QorMfGetResultBody(Component(wall, QorShmViewFolded))->GetVolume(), folded, 1e-6 * folded);
}

TEST_F(ShfRolledWallBuildTest, ThicknessSideAndNoUnionWithTheWallsBefore)
{
  // Half and quarter circles of radius 100, thickness 2, height 10: inside (98-100), centred (99-101),
  // outside (100-102).
  const struct {
    int side;
    double inner, outer;
  } cases[] = {{2, 98, 100}, {1, 99, 101}, {3, 100, 102}};
  for (double sweep : {Pi, Pi / 2, 2 * Pi}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.side);
      SCOPED_TRACE(sweep);
      // A sweep of 2 pi is the whole circle.
      QorISpecObject_var wall = sweep < 2 * Pi ? Rolled(0, sweep, c.side, 10) : Rolled(0, 0, c.side, 10);
      ASSERT_EQ(Update(), "");
      QorBody* solid = QorMfGetResultBody(Component(wall, QorShmViewFolded));
      ASSERT_TRUE(solid);
      const double volume = sweep / 2 * (c.outer * c.outer - c.inner * c.inner) * 10.0;
      EXPECT_NEAR(solid->GetVolume(), volume, 1e-6 * volume);
      // The part's solid after the rolled wall is the rolled wall alone, whatever stood before it.
      QorBody* out = QorMfGetResultBody(ResultOut(Component(wall, QorShmViewFolded), QorShmViewFolded));
      ASSERT_TRUE(out);
      EXPECT_NEAR(out->GetVolume(), volume, 1e-6 * volume);
      // So is its unmerged folded view; the flattened views keep the sheets developed before it, domain for
      // domain alike.
      QorBody* pieces = QorMfGetResultBody(ResultOut(Component(wall, QorShmViewFlat), QorShmViewUnmergedFolded));
      ASSERT_TRUE(pieces);
      EXPECT_EQ(pieces->GetNumberOfDomains(), 1);
      EXPECT_NEAR(pieces->GetVolume(), volume, 1e-6 * volume);
      QorBody* flatPieces = QorMfGetResultBody(ResultOut(Component(wall, QorShmViewFlat), QorShmViewUnmergedFlat));
      QorBody* flat = QorMfGetResultBody(ResultOut(Component(wall, QorShmViewFlat), QorShmViewFlat));
      ASSERT_TRUE(flatPieces && flat);
      EXPECT_EQ(flatPieces->GetNumberOfDomains(), flat->GetNumberOfDomains());
      EXPECT_NEAR(flatPieces->GetVolume(), flat->GetVolume(), 1e-6 * flat->GetVolume());
    }
  }
}

// Two rolled walls one above the other: the second's unmerged folded view is its piece alone, as its folded
// output; its flattened views hold both sheets, apart, each a solid: put together, each view gives its merged
// view.
TEST_F(ShfRolledWallBuildTest, UnmergedViewsOfARolledWallAfterAnotherAssembleToItsOutputs)
{
  Rolled(0, Pi / 2, 2, 10);
  QorISpecObject_var second = Rolled(0, Pi / 2, 2, 10, 0, 50);
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var flat = Component(second, QorShmViewFlat);
  for (auto [merged, unmerged, solids] : {std::tuple{QorShmViewFolded, QorShmViewUnmergedFolded, 1},
                                          std::tuple{QorShmViewFlat, QorShmViewUnmergedFlat, 2}}) {
    SCOPED_TRACE(merged);
    QorBody* chain = QorMfGetResultBody(
        merged == QorShmViewFolded ? ResultOut(Component(second, QorShmViewFolded), QorShmViewFolded) : ResultOut(flat, merged));
    QorBody* pieces = QorMfGetResultBody(ResultOut(flat, unmerged));
    ASSERT_TRUE(chain && pieces);
    EXPECT_EQ(pieces->GetNumberOfDomains(), solids);
    QorDynCreateAssembly op(pieces->GetGeoFactory(), {pieces});
    ASSERT_EQ(op.Run(), 0);
    QorBody* assembled = op.GetResult();
    ASSERT_TRUE(assembled);
    EXPECT_NEAR(assembled->GetVolume(), chain->GetVolume(), 1e-6 * chain->GetVolume());
    for (int dim : {1, 2, 3}) EXPECT_EQ(assembled->GetNumberOfCells(dim), chain->GetNumberOfCells(dim)) << dim;
    EXPECT_EQ(chain->GetNumberOfCells(3), solids);
    assembled->GetGeoFactory()->Remove(assembled);
  }
}

TEST_F(ShfRolledWallBuildTest, RefusedInputsRaiseAnUpdateErrorAndKeepTheLastSolid)
{
  QorISpecObject_var wall = Rolled(0, Pi / 2, 2, 50);
  ASSERT_EQ(Update(), "");
  const double folded = QorMfGetResultBody(Component(wall, QorShmViewFolded))->GetVolume();
  QorIExtrude_var extrude(static_cast<QorBaseUnknown*>(wall));
  const struct {
    const char* name;
    std::function<void()> spoil, mend;
    const char* text;
  } cases[] = {
      // A side outside 1-3 used to end the build as a success with its report left open and a stale result.
      {"side 5", [&] { Parm(wall, "ExtrudeType")->ValuateInteger(5); },
       [&] { Parm(wall, "ExtrudeType")->ValuateInteger(2); }, "BuildShape of RolledWall Folded : Extrusion Type Unknown."},
      {"zero extent", [&] { extrude->SetExtrudeLength1(0); }, [&] { extrude->SetExtrudeLength1(50); },
       "BuildShape of RolledWall Folded : Zero Extent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int bodies = BodyCount();
    c.spoil();
    Component(wall, QorShmViewFolded)->SetUpToDate(0);
    EXPECT_EQ(Update(), c.text);
    EXPECT_EQ(ErrorOf(Component(wall, QorShmViewFolded)).empty() && ErrorOf(wall).empty(), false);
    QorBody* kept = QorMfGetResultBody(Component(wall, QorShmViewFolded));
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->GetVolume(), folded, 1e-6 * folded);
    EXPECT_LE(BodyCount(), bodies);
    c.mend();
    Component(wall, QorShmViewFolded)->SetUpToDate(0);
    EXPECT_EQ(Update(), "");
  }
}

TEST_F(ShfRolledWallBuildTest, ProfileThatIsNoArcIsRefusedAndLeavesNoSolid)
{
  QorISpecObject_var sketch = DrawSketch(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                         [](QorISketch* s) { s->CreateLine(0, 0, 100, 0); });
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateRolledWall(part, sketch, wall, 0), 1);
  QorIExtrude_var(static_cast<QorBaseUnknown*>(wall))->SetExtrudeLength1(10);
  const int bodies = BodyCount();
  EXPECT_EQ(Update(), "BuildShape of RolledWall Folded : The Profile Is No Arc.");
  EXPECT_NE(ErrorOf(Component(wall, QorShmViewFolded)) + ErrorOf(wall), "");
  EXPECT_FALSE(QorMfGetResultBody(Component(wall, QorShmViewFolded)));
  EXPECT_LE(BodyCount(), bodies);
}

TEST_F(ShfRolledWallBuildTest, SavedRolledWallLoadsAndUpdatesToTheSameResults)
{
  TempDir dir;
  QorISpecObject_var wall = Rolled(0, Pi / 2, 2, 50);
  ASSERT_EQ(Update(), "");
  const std::string name = wall->GetName().ToUtf8();
  const std::string path = dir.File("Rolled.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  wall = shePart = QorISpecObject_var();
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  wall = QorISpecObject_var(cont->FindMemberByName(name.c_str()), QorAdopt);
  ASSERT_TRUE(wall);
  const double folded = Pi / 4 * (100.0 * 100.0 - 98.0 * 98.0) * 50.0;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_NEAR(QorMfGetResultBody(Component(wall, QorShmViewFolded))->GetVolume(), folded, 1e-6 * folded);
    QorIShmMapListTransfo_var list;
    QorIRolledWall_var(static_cast<QorBaseUnknown*>(wall))->GetListTransfo(list);
    EXPECT_EQ(TransformationCount(list), 1);
    Component(wall, QorShmViewFolded)->SetUpToDate(0);
    Component(wall, QorShmViewFlat)->SetUpToDate(0);
    EXPECT_EQ(Update(), "");
  }
}
