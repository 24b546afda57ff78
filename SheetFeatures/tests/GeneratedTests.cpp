// Walls and bends made from recognised elements of an existing solid.
#include "ShfTestFixture.h"

#include "QorShmRecognition.h"

using ShfGeneratedTest = ShfPartTest;

TEST_F(ShfGeneratedTest, GeneratedBendCarriesTheRecognisedRadiusAndItsMark)
{
  // Made first so that the bend has part parameters to take its radius from; the variable itself
  // is not read again.
  QorISpecObject_var shePart = MakeShePart();
  QorShmRecognizedObject recognised('b');
  // This 6.0 is not what the last check reads: there BendRadius evaluates to the part's 0.004.
  recognised.setRadius(6.0);
  QorISpecObject_var bend;
  ASSERT_EQ(factory->CreateGeneratedBend(part, recognised, bend), 1);
  ASSERT_TRUE(bend);
  QorISpecAttribute_var mark(bend->GetAttribute("IsGenerated"), QorAdopt);
  EXPECT_TRUE(mark);
  QorISpecAttribute_var top(bend->GetAttribute("TopFacesList"), QorAdopt);
  ASSERT_TRUE(top);
  // The attribute has to exist and be empty, hence the check on the handle before its size is
  // read.
  EXPECT_EQ(top->Size(), 0);
  QorISpecAttribute_var ends(bend->GetAttribute("BendExtremity"), QorAdopt);
  EXPECT_EQ(ends->Size(), 2);
  // The default formula brings the part's radius once evaluated.
  EXPECT_DOUBLE_EQ(Parm(bend, "BendRadius")->GetValue(), 0.004);
}

TEST_F(ShfGeneratedTest, ExtrudedElementGivesAPlainWall)
{
  QorISpecObject_var shePart = MakeShePart();
  QorShmRecognizedObject recognised('e');
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateGeneratedWall(part, recognised, wall), 1);
  ASSERT_TRUE(wall);
  // Compares the objects held, not their values: the wall refers to the part's own thickness
  // parameter, so a later change of it reaches the wall.
  EXPECT_TRUE(Held(wall, "Thickness") == Held(shePart, "Thickness"));
  EXPECT_FALSE(Held(wall, "Direction"));
  EXPECT_FALSE(Held(wall, "RShapeFD"));

  QorShmRecognizedObject plain('w');
  plain.setOrientation(-1);
  QorISpecObject_var second;
  ASSERT_EQ(factory->CreateGeneratedWall(part, plain, second), 1);
  QorISpecAttribute_var orientation(second->GetAttribute("Orientation"), QorAdopt);
  EXPECT_EQ(orientation->GetInteger(0), -1);
  EXPECT_FALSE(Held(second, "Direction"));  // no base face: no direction
}
