// The sketch and prism services: profiles of a sketch, the wall's profile and extrusion axis built from
// its sketch, the orientation of the axis against the sketch plane.
#include "ShfTestFixture.h"

#include "QorIShfPrism.h"
#include "QorIShfSketch.h"

#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathVector.h"

#include <cmath>
#include "QorMathematics/QorMathPoint.h"
#include "QorSketcherInterfaces/QorSketcher.h"

namespace {
// One closed loop, 10 along the sketch's first direction and 20 along its second. Drawn in the
// plane z = 5 its centre is (5, 10, 5), the point both tests below rely on.
void Rectangle(QorISketch* iSketch)
{
  iSketch->CreateLine(0, 0, 10, 0);
  iSketch->CreateLine(10, 0, 10, 20);
  iSketch->CreateLine(10, 20, 0, 20);
  iSketch->CreateLine(0, 20, 0, 0);
}
}  // namespace

class ShfSketchPrismTest : public ShfPartTest {
protected:
  // A sketch in the plane z = 5.
  QorISpecObject_var PlaneSketch(const std::function<void(QorISketch*)>& iDraw)
  {
    return DrawSketch(QorMathPoint(0, 0, 5), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), iDraw);
  }
};

TEST_F(ShfSketchPrismTest, SketchProfilesAndKinds)
{
  struct Case {
    const char* name;
    std::function<void(QorISketch*)> draw;
    // As the cases show, a lone circle is a kind of its own, and two concentric circles are
    // another for which HasCircle answers 0.
    int kind;
    unsigned char circle;
  } cases[] = {
      {"rectangle", Rectangle, 0, 0},
      {"circle", [](QorISketch* s) { s->CreateCircle(0, 0, 5); }, 1, 1},
      {"two circles", [](QorISketch* s) { s->CreateCircle(0, 0, 5); s->CreateCircle(0, 0, 8); }, 2, 0},
      {"points", [](QorISketch* s) { s->CreatePoint(1, 1); }, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorIShfSketch_var sketch(static_cast<QorBaseUnknown*>(PlaneSketch(c.draw)));
    ASSERT_TRUE(sketch);
    // Neither -1 here nor 9 below is an expected answer, so an output left unwritten fails the
    // case.
    int kind = -1;
    sketch->GetProfileType(kind);
    EXPECT_EQ(kind, c.kind);
    unsigned char found = 9;
    sketch->HasCircle(found);
    EXPECT_EQ(found, c.circle);
  }

  QorIShfSketch_var rectangle(static_cast<QorBaseUnknown*>(PlaneSketch(Rectangle)));
  int bodies = 0;
  ASSERT_EQ(rectangle->GetNbBodies(bodies), 1);
  EXPECT_EQ(bodies, 1);
  unsigned char single = 0;
  EXPECT_EQ(rectangle->IsSingleBody(single), 1);
  EXPECT_EQ(single, 1);
  double centre[3] = {0, 0, 0};
  // The three numbers are the middle of the box, not a corner: 10 / 2, 20 / 2 and the plane's
  // height 5.
  ASSERT_EQ(rectangle->GetBoundingBox(centre), 1);
  EXPECT_NEAR(centre[0], 5, 1e-9);
  EXPECT_NEAR(centre[1], 10, 1e-9);
  EXPECT_NEAR(centre[2], 5, 1e-9);

}

TEST_F(ShfSketchPrismTest, WallFromSketchHasProfileAndAxisAtTheCentre)
{
  MakeShePart();
  QorISpecObject_var sketch = PlaneSketch(Rectangle);
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(prism);
  EXPECT_EQ(prism->HasSketch(), 1);
  QorISpecObject_var found;
  prism->GetSketch(found);
  EXPECT_TRUE(found == sketch);
  double d[3], o[3];
  prism->GetDirection(d);
  // Only the line of the axis is checked here; which way it points is left to GetOrientedNormal
  // below.
  EXPECT_NEAR(std::fabs(d[2]), 1, 1e-9);
  prism->GetDirectionOrigin(o);
  EXPECT_NEAR(o[0], 5, 1e-9);
  EXPECT_NEAR(o[1], 10, 1e-9);
  int sign = 0;
  prism->GetOrientedNormal(sign);
  EXPECT_EQ(sign, 1);
  // Inverting twice has to come back to the start, so the sign goes 1, -1, 1.
  prism->InvertDirection();
  prism->GetOrientedNormal(sign);
  EXPECT_EQ(sign, -1);
  prism->InvertDirection();
  prism->GetOrientedNormal(sign);
  EXPECT_EQ(sign, 1);
  double thickness = 0;
  prism->GetThickness(thickness);
  // The test sets no thickness itself, so 2 is what the wall gets from the new sheet-metal part.
  EXPECT_DOUBLE_EQ(thickness, 2.0);
  // Starting at 1 shows that the call writes its result: x against an axis along z gives 0.
  double product = 1;
  const double along[3] = {1, 0, 0};
  EXPECT_EQ(prism->IsParallelToDirection(along, product), 0);
  EXPECT_DOUBLE_EQ(product, 0.0);
  // The axis runs along z, so the plane whose normal is x is refused and the one whose normal is z
  // is accepted.
  EXPECT_EQ(prism->IsPlaneNormalToDirection(QorMathPlane(QorMathPoint(), QorMathVector(1, 0, 0))), 0);
  EXPECT_EQ(prism->IsPlaneNormalToDirection(QorMathPlane(QorMathPoint(), QorMathVector(0, 0, 1))), 1);
}
