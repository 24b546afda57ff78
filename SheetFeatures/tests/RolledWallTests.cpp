// The rolled wall's data: radii by thickness side and K-factor, sweep angle, axis at the circle's centre, the
// transformation list and type, and the thickness side kept in its parameter.
#include "ShfTestFixture.h"

#include "QorIExtrude.h"
#include "QorIRolledWall.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorShmTraces.h"

#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;
}

class ShfRolledWallTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  // A rolled wall on a circle (or an arc from a1 to a2) of radius 100 centred at (u, v) of a sketch at iOrigin.
  QorISpecObject_var Rolled(const QorMathPoint& iOrigin = QorMathPoint(), double u = 0, double v = 0, double a1 = 0,
                            double a2 = 0)
  {
    QorISpecObject_var sketch = DrawSketch(iOrigin, QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                           [&](QorISketch* s) {
                                             if (a2 > a1) s->CreateArc(u, v, 100, a1, a2);
                                             else s->CreateCircle(u, v, 100);
                                           });
    QorISpecObject_var rolled;
    EXPECT_EQ(factory->CreateRolledWall(part, sketch, rolled, 1), 1);
    return rolled;
  }
  void SetKFactor(double iK)
  {
    QorIRweParm_var k = Parm(shePart, "KFactor");
    k->ListRelations(QorRweRelationsOutput)[1]->Deactivate();
    k->Valuate(iK);
  }
  QorISpecObject_var shePart;
};

TEST_F(ShfRolledWallTest, RadiiFollowTheThicknessSideAndTheKFactor)
{
  SetKFactor(0.5);
  QorISpecObject_var wall = Rolled();
  QorIRolledWall_var rolled(static_cast<QorBaseUnknown*>(wall));
  QorIExtrude_var extrude(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(rolled && extrude);
  int type = 0;
  extrude->GetExtrudeType(type);
  EXPECT_EQ(type, 2);  // the factory's parameter
  const struct {
    int type;
    double inner, neutral;
  } cases[] = {{2, 98, 99}, {1, 99, 100}, {3, 100, 101}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(extrude->SetExtrudeType(c.type), 1);
    double inner = 0, neutral = 0, extent = 0, fibre = 0;
    rolled->GetInnerRadius(inner);
    rolled->GetNeutralFibreRadius(neutral);
    rolled->GetExtrusionExtent(extent);  // the names the mapping reads
    rolled->GetThickness(fibre);
    EXPECT_NEAR(inner, c.inner, 1e-9);
    EXPECT_NEAR(neutral, c.neutral, 1e-9);
    EXPECT_DOUBLE_EQ(extent, inner);
    EXPECT_DOUBLE_EQ(fibre, neutral);
  }
  // The side outside 1-3 is refused: the wall keeps a side its builds can make.
  EXPECT_EQ(extrude->SetExtrudeType(5), 0);
  EXPECT_EQ(extrude->SetExtrudeType(0), 0);
  extrude->GetExtrudeType(type);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(Parm(wall, "ExtrudeType")->GetIntegerValue(), 3);

  // Without a K-factor parameter the neutral fibre is the inner radius.
  QorShmAttr(shePart, "KFactor")->Unset();
  extrude->SetExtrudeType(2);
  double inner = 0, neutral = 0;
  rolled->GetInnerRadius(inner);
  rolled->GetNeutralFibreRadius(neutral);
  EXPECT_NEAR(inner, 98, 1e-9);
  EXPECT_DOUBLE_EQ(neutral, inner);

  // Without a holder the side reads 2 and nothing is written.
  QorShmAttr(wall, "ExtrudeType")->Unset();
  EXPECT_EQ(extrude->SetExtrudeType(1), 1);
  extrude->GetExtrudeType(type);
  EXPECT_EQ(type, 2);
}

TEST_F(ShfRolledWallTest, QuarterArcGivesItsSweepAndAnAxisAtTheCentre)
{
  // Sketch plane z = 5 with its origin at (10, 20, 5); circle centre (3, 4) in the sketch; arc from pi/2 to pi.
  QorISpecObject_var wall = Rolled(QorMathPoint(10, 20, 5), 3, 4, Pi / 2, Pi);
  QorIRolledWall_var rolled(static_cast<QorBaseUnknown*>(wall));
  QorIShmMapRequirements_var map(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(rolled && map);
  double sweep = 0;
  EXPECT_EQ(rolled->GetLimitsDistance(sweep), 1);
  EXPECT_NEAR(sweep, Pi / 2, 1e-12);
  QorMathAxis axis;
  EXPECT_EQ(map->GetAxis(axis), 1);
  const QorMathPoint o = axis.GetOrigin();
  EXPECT_NEAR(o.GetX(), 13, 1e-9);
  EXPECT_NEAR(o.GetY(), 24, 1e-9);
  EXPECT_NEAR(o.GetZ(), 5, 1e-9);
  // First direction radial through the arc's start (+v), third the extrusion (the sketch normal), second d3 x d1.
  const QorMathDirection& d1 = axis.GetFirstDirection();
  const QorMathDirection& d2 = axis.GetSecondDirection();
  const QorMathDirection& d3 = axis.GetThirdDirection();
  EXPECT_NEAR(d1.GetY(), 1, 1e-9);
  EXPECT_NEAR(std::fabs(d3.GetZ()), 1, 1e-9);
  EXPECT_NEAR(d2.GetX(), -d3.GetZ(), 1e-9);
  double thickness = 0;
  map->GetThickness(thickness);
  EXPECT_DOUBLE_EQ(thickness, 2.0);
  // Bend questions have no answer on a rolled wall.
  QorISpecObject_var none;
  double angle = 1;
  int orientation = 1;
  EXPECT_EQ(map->GetWall1(none), 0);
  EXPECT_EQ(map->GetBendAngle(angle), 0);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(map->GetFirstOrientation(orientation), 0);
  EXPECT_EQ(orientation, 0);
}

TEST_F(ShfRolledWallTest, OneTransformationListAndTheReferenceType)
{
  QorISpecObject_var first = Rolled(), second = Rolled();
  QorIRolledWall_var rolled(static_cast<QorBaseUnknown*>(first));
  QorIShmMapListTransfo_var a, b;
  rolled->GetListTransfo(a);
  rolled->GetListTransfo(b);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a == b);
  QorIShmMapRequirements_var map(static_cast<QorBaseUnknown*>(first));
  QorIShmMapListTransfo_var own;
  map->GetListTransfo(own);
  EXPECT_TRUE(own == a);

  // The first wall of the part is its reference feature.
  int type = 0;
  map->GetTransfoType(type);
  EXPECT_EQ(type, 1);
  QorIShmMapRequirements_var(static_cast<QorBaseUnknown*>(second))->GetTransfoType(type);
  EXPECT_EQ(type, 2);
  QorISheetMetalParameters_var(static_cast<QorBaseUnknown*>(shePart))->SetReferenceFeature(second);
  map->GetTransfoType(type);
  EXPECT_EQ(type, 2);
}

TEST_F(ShfRolledWallTest, WithLimitsTheRolledWallSharesTheExtrudedWallsLengthsAndSide)
{
  QorISpecObject_var sketch = DrawSketch(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                         [](QorISketch* s) { s->CreateArc(0, 0, 100, 0, Pi / 2); });
  QorISpecObject_var extruded;
  factory->CreateExtrude(part, sketch, 1, extruded);
  QorIExtrude_var source(static_cast<QorBaseUnknown*>(extruded));
  ASSERT_TRUE(source);
  source->SetExtrudeType(3);
  source->SetExtrudeLength1(50);
  QorISpecObject_var l1, l2;
  QorISpecAttribute_var side;
  source->GetExtrudeLength1Parm(l1);
  source->GetExtrudeLength2Parm(l2);
  source->GetExtrudeTypeAttribute(side);
  // The integer side of the extruded wall used to be linked to the rolled wall's reference, which the
  // platform refuses (different kinds): the creation failed.
  QorISpecObject_var wall;
  EXPECT_EQ(RaisedKey([&] { factory->CreateRolledWallWithLimits(part, sketch, l1, l2, side, wall, 1); }), "");
  ASSERT_TRUE(wall);
  QorIExtrude_var rolled(static_cast<QorBaseUnknown*>(wall));
  int type = 0;
  rolled->GetExtrudeType(type);
  EXPECT_EQ(type, 3);
  double length = 0;
  rolled->GetExtrudeLength1(length);
  EXPECT_NEAR(length, 50, 1e-9);
  EXPECT_EQ(rolled->SetExtrudeType(1), 1);
  source->GetExtrudeType(type);
  EXPECT_EQ(type, 1);
  double inner = 0;
  QorIRolledWall_var(static_cast<QorBaseUnknown*>(wall))->GetInnerRadius(inner);
  EXPECT_NEAR(inner, 99, 1e-9);
}
