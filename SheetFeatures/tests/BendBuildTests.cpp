// Bends on real parts: the folded bend between two walls (bend zone, negative shapes, the part's solid),
// its flat pattern through the unfolding, the failures and what they leave, the automatic bends.
#include "ShfTestFixture.h"

#include "QorShfBendData.h"

#include "QorIBend.h"
#include "QorIBendExtremity.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmMapListTransfo.h"
#include "QorShmTraces.h"
#include "QorTestSupport.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <string>

namespace {
class ShfBendBuildTest : public ShfPartTest {
public:
  using ShfPartTest::Parm;
  using ShfPartTest::cont;

protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  // A wall on a w x h rectangle of the plane (origin, h, v), its thickness along h x v, in the part.
  QorISpecObject_var Wall(const QorMathPoint& iOrigin, const QorMathDirection& iH, const QorMathDirection& iV, double iW,
                          double iHeight)
  {
    QorISpecObject_var sketch = ShfRectangleSketch(cont, iOrigin, iH, iV, iW, iHeight);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // The L-bracket's walls: a base 100 x 50 on z = 0 (thickness up), a side wall 50 wide and 40 high at
  // x = 100 (thickness towards -x): the outer legs meet at the virtual sharp (100, 0).
  void Bracket(double iHeight = 40)
  {
    base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
    side = Wall(QorMathPoint(100, 0, 0), QorMathK, QorMathJ, iHeight, 50);
  }
  QorISpecObject_var Bend(const QorISpecObject_var& iFirst, const QorISpecObject_var& iSecond)
  {
    QorISpecObject_var bend;
    EXPECT_EQ(factory->CreateBend(part, bend, 0), 1);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    if (iFirst) data->SetWall1(iFirst);
    if (iSecond) data->SetWall2(iSecond);
    data->ComputeOrientations();
    return bend;
  }
  static QorISpecObject_var Component(const QorISpecObject_var& iFeature, QorShmViewKind iView)
  {
    QorISpecObject_var component;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))->GetComponent(iView, component);
    return component;
  }
  // An output of the feature: the folded part after it (view 0) or one of its flat-pattern results.
  static QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView)
  {
    QorISpecObject_var out;
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(Component(iFeature, iView == 0 ? 0 : 1)))->GetResultOUT(iView, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }

  QorISpecObject_var shePart, base, side;
};
}  // namespace

// Default parameters: t 2, R 4, K 0.400515 (DIN). Legs of 94 and 34 and a quarter ring of radii 4 and 6.
TEST_F(ShfBendBuildTest, LBracketFoldsAndUnfolds)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(bend), "");
  QorBody* folded = Output(bend, 0);
  ASSERT_TRUE(folded);
  EXPECT_NEAR(folded->GetVolume(), 13585.398, 1e-3);
  EXPECT_EQ(folded->GetNumberOfDomains(), 1);
  QorBody* zone = QorMfGetResultBody(Component(bend, 0));
  ASSERT_TRUE(zone);
  EXPECT_NEAR(zone->GetVolume(), QorPI / 4 * (36 - 16) * 50, 1e-3);
  QorBody_var left, right;
  QorIBend_var onFolded(static_cast<QorBaseUnknown*>(Component(bend, 0)));
  onFolded->GetNegativeShape(1, left);
  onFolded->GetNegativeShape(2, right);
  ASSERT_TRUE(left);
  ASSERT_TRUE(right);
  EXPECT_NEAR(left->GetVolume(), 6 * 2 * 50, 1e-3);  // (R + t) t W each
  EXPECT_NEAR(right->GetVolume(), 6 * 2 * 50, 1e-3);

  QorBody* flat = Output(bend, 1);
  ASSERT_TRUE(flat);
  const QorMathBox box = flat->GetBoundingBox();
  const double bendZone = (4 + 0.400515 * 2) * QorPI / 2;
  EXPECT_NEAR(bendZone, 7.5414, 1e-4);
  EXPECT_NEAR(std::max({box.GetDx(), box.GetDy(), box.GetDz()}), 128 + bendZone, 1e-3);
  EXPECT_NEAR(flat->GetVolume(), (128 + bendZone) * 50 * 2, 1e-2);
  EXPECT_NEAR(flat->GetVolume(), 13554.144, 1e-2);

  // A second update rebuilds the same; the bend's list keeps one set of transformations.
  const int bodies = BodyCount();
  ASSERT_EQ(Update(), "");
  EXPECT_NEAR(Output(bend, 0)->GetVolume(), 13585.398, 1e-3);
  EXPECT_EQ(BodyCount(), bodies);
}

TEST_F(ShfBendBuildTest, RadiusZeroBuilds)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  QorIParmAsStored_var radius(static_cast<QorBaseUnknown*>(Parm(bend, "BendRadius")));
  QorListValQorIRweRelation_var relations = Parm(bend, "BendRadius")->ListRelations(QorRweRelationsOutput);
  for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
  radius->SetStoredValue(0);
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(Output(bend, 0));
  // Legs of 98 and 38 and a quarter disc of radius t.
  EXPECT_NEAR(Output(bend, 0)->GetVolume(), 13600 + QorPI / 4 * 4 * 50, 0.1);
}

// Each bad input: the bend carries its diagnostic, the part keeps the walls' solid, no body of the run
// stays in the factory.
TEST_F(ShfBendBuildTest, BadInputFailsWithItsDiagnosticAndLeavesNothing)
{
  struct Case {
    const char* what;
    std::function<void(ShfBendBuildTest&, QorISpecObject_var&)> spoil;
    const char* diagnostic;
  } cases[] = {
      {"thickness 0",
       [](ShfBendBuildTest& t, QorISpecObject_var& b) {
         QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(t.cont));
         QorIRweParm_var zero = parms->CreateLength("Thickness", 0);
         QorShmAttr(b, "Thickness")->SetSpecObject(zero, 0, 0, 0);
       },
       "Build of Folded Bend : Thickness <= 0."},
      {"negative radius",
       [](ShfBendBuildTest& t, QorISpecObject_var& b) {
         QorIRweParm_var radius = t.Parm(b, "BendRadius");
         QorListValQorIRweRelation_var relations = radius->ListRelations(QorRweRelationsOutput);
         for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
         QorIParmAsStored_var(static_cast<QorBaseUnknown*>(radius))->SetStoredValue(-1);
       },
       "Build of Folded Bend : BendRadius < 0."},
      {"no second wall",
       [](ShfBendBuildTest&, QorISpecObject_var& b) {
         QorIShmFeature_var(static_cast<QorBaseUnknown*>(b))->SetBaseFeature("Wall2", QorISpecObject_var());
       },
       "Build of Folded Bend : Cannot find Second Wall."},
      {"no first orientation",
       [](ShfBendBuildTest&, QorISpecObject_var& b) { QorIBend_var(static_cast<QorBaseUnknown*>(b))->SetOrientation1(0); },
       "Build of Folded Bend : Cannot find the first orientation of the Bend."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Bracket();
    ASSERT_EQ(Update(), "");
    QorBody* walls = Output(side, 0);
    ASSERT_TRUE(walls);
    const double volume = walls->GetVolume();
    QorISpecObject_var bend = Bend(base, side);
    c.spoil(*this, bend);
    const int bodies = BodyCount();
    EXPECT_NE(Update(), "");
    EXPECT_EQ(ErrorOf(bend), c.diagnostic);
    QorBody* kept = Output(bend, 0);
    if (kept) {
      EXPECT_NEAR(kept->GetVolume(), volume, 1e-6);
    }
    EXPECT_EQ(BodyCount(), bodies);
    TearDown();
  }
}

// Failures after the run has made bodies: coplanar walls give no bend zone; nothing of the run stays and
// the part keeps the walls' solid.
TEST_F(ShfBendBuildTest, CoplanarWallsFailAndLeaveNoBodyOfTheRun)
{
  base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
  side = Wall(QorMathPoint(100, 0, 0), QorMathI, QorMathJ, 50, 50);
  ASSERT_EQ(Update(), "");
  const double volume = Output(side, 0)->GetVolume();
  QorISpecObject_var bend = Bend(base, side);
  const int bodies = BodyCount();
  EXPECT_NE(Update(), "");
  EXPECT_EQ(ErrorOf(bend), "Build of Folded Bend : Topological Problem.");
  EXPECT_EQ(BodyCount(), bodies);
  ASSERT_TRUE(Output(bend, 0));
  EXPECT_NEAR(Output(bend, 0)->GetVolume(), volume, 1e-6);
  // Again: the same failure, still nothing left.
  EXPECT_NE(Update(), "");
  EXPECT_EQ(BodyCount(), bodies);
}

namespace {
// The bends an automatic-bend feature generated, in result order.
QorListValQorISpecObject_var Generated(const QorISpecObject_var& iCreator)
{
  QorListValQorISpecObject_var bends;
  QorISpecObject_var generator;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(iCreator))->GetComponent(0, generator);
  QorIShmGenerativeFeature_var generative(static_cast<QorBaseUnknown*>(generator));
  if (generative) generative->ListResults("QorIBend", bends);
  return bends;
}

bool Joins(const QorISpecObject_var& iBend, const QorISpecObject_var& iA, const QorISpecObject_var& iB)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  QorISpecObject_var w1, w2;
  bend->GetWall1(w1);
  bend->GetWall2(w2);
  return (w1 == iA && w2 == iB) || (w1 == iB && w2 == iA);
}
}  // namespace

// One bend per pair of touching walls meeting at an angle; kept across updates.
TEST_F(ShfBendBuildTest, AutomaticBendsFollowTheTouchingWalls)
{
  struct Case {
    const char* what;
    int walls;  // 2 the bracket, 3 a U, 1 the bracket's base and a coplanar neighbour
    int bends;
  } cases[] = {{"perpendicular", 2, 1}, {"U of three walls", 3, 2}, {"coplanar", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.walls == 1) {
      base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
      side = Wall(QorMathPoint(100, 0, 0), QorMathI, QorMathJ, 50, 50);
    } else {
      Bracket();
    }
    QorISpecObject_var third;
    if (c.walls == 3) third = Wall(QorMathPoint(0, 0, 0), QorMathK, QorMathJ, 40, 50);  // at x = 0, thickness +x
    QorISpecObject_var creator;
    ASSERT_EQ(factory->CreateBendCreator(part, creator), 1);
    ASSERT_EQ(Update(), "");
    QorListValQorISpecObject_var bends = Generated(creator);
    ASSERT_EQ(bends.Size(), c.bends);
    if (c.bends >= 1) {
      EXPECT_TRUE(Joins(bends[1], base, side) || Joins(bends[1], base, third));
      int o1 = 0, o2 = 0;
      QorIBend_var(static_cast<QorBaseUnknown*>(bends[1]))->GetOrientation1(o1);
      QorIBend_var(static_cast<QorBaseUnknown*>(bends[1]))->GetOrientation2(o2);
      EXPECT_EQ(std::abs(o1), 1);
      EXPECT_EQ(std::abs(o2), 1);
    }
    // Another update keeps the same bends and makes none.
    ASSERT_EQ(Update(), "");
    QorListValQorISpecObject_var again = Generated(creator);
    ASSERT_EQ(again.Size(), bends.Size());
    for (int i = 1; i <= again.Size(); ++i) EXPECT_TRUE(again[i] == bends[i]);
    TearDown();
  }
}

// A ring of four walls is no tree: the update fails and the generator neither creates nor removes.
TEST_F(ShfBendBuildTest, AutomaticBendsRefuseARingOfWalls)
{
  // The base, the side wall, a wall across at y = 50 and one at x = 0 touch as a ring.
  Bracket();
  Wall(QorMathPoint(0, 50, 0), QorMathI, QorMathK, 100, 40);
  Wall(QorMathPoint(0, 0, 0), QorMathK, QorMathJ, 40, 50);
  QorISpecObject_var creator;
  ASSERT_EQ(factory->CreateBendCreator(part, creator), 1);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Update(), "Build of Feature Autobend : the input is not a tree");
    EXPECT_EQ(ErrorOf(creator), "Build of Feature Autobend : the input is not a tree");
    EXPECT_EQ(Generated(creator).Size(), 0);
  }
}

// A bend generated for two walls that later lie in one plane is removed.
TEST_F(ShfBendBuildTest, AutomaticBendOfWallsMadeCoplanarIsRemoved)
{
  Bracket();
  QorISpecObject_var creator;
  ASSERT_EQ(factory->CreateBendCreator(part, creator), 1);
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(Generated(creator).Size(), 1);
  QorISpecObject_var flat = ShfRectangleSketch(cont, QorMathPoint(100, 0, 0), QorMathI, QorMathJ, 40, 50);
  QorIShfPrism_var(static_cast<QorBaseUnknown*>(side))->SetSketch(flat);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(Generated(creator).Size(), 0);
}
