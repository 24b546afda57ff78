// The stamp: its punch, die and scar on the feature, what it answers the unfolding, and its folded
// build pressing a point punch into a real wall.
#include "ShfTestFixture.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapRequirements.h"
#include "QorIStamp.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorPrtTestSketches.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <string>

namespace {
class ShfStampTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  QorISpecObject_var Wall(double w, double h)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, w, h, 0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // A point punch positioned at (x, y) on the plane z.
  QorISpecObject_var PointPunch(double x, double y, double z)
  {
    QorISpecObject_var punch;
    factory->CreatePunch(part, punch);
    QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                    ->CreateSketch(QorMathPoint(0, 0, z), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    edit->CreatePoint(x, y);
    edit->CloseEdition(0);
    QorIPunch_var p(static_cast<QorBaseUnknown*>(punch));
    p->SetType(1);
    p->AttachSketch(sketch);
    return punch;
  }
  static QorBody* FoldedOutput(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var folded, out;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))->GetComponent(QorShmViewFolded, folded);
    QorIShmComponent_var(static_cast<QorBaseUnknown*>(folded))->GetResultOUT(QorShmViewFolded, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  QorISpecObject_var shePart;
};
}  // namespace

TEST_F(ShfStampTest, PunchDieAndScarOnTheStampAndItsAnswersToTheUnfolding)
{
  Wall(100, 100);
  QorISpecObject_var first = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, first, stampFeature), 1);
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(stamp);
  QorISpecObject_var held, scar;
  EXPECT_EQ(stamp->GetMatrix(held), 0);  // no die until one is set
  EXPECT_EQ(stamp->GetFoldedScar(scar), 1);
  EXPECT_TRUE(scar);
  QorISpecObject_var die(startUps->GetMatrixStartUp()->Instanciate("", cont, 0), QorAdopt);
  EXPECT_EQ(stamp->SetMatrix(die), 1);
  EXPECT_EQ(stamp->GetMatrix(held), 1);
  EXPECT_TRUE(held == die);
  // Setting the punch it holds keeps it; another one replaces and deletes it.
  EXPECT_EQ(stamp->SetPunch(first), 1);
  stamp->GetPunch(held);
  EXPECT_TRUE(held == first);
  const int members = MemberCount();
  QorISpecObject_var second = PointPunch(50, 50, 2);
  const int withSecond = MemberCount();
  EXPECT_GT(withSecond, members);
  EXPECT_EQ(stamp->SetPunch(second), 1);
  EXPECT_LT(MemberCount(), withSecond);
  QorIShmMapRequirements_var map(static_cast<QorBaseUnknown*>(stampFeature));
  ASSERT_TRUE(map);
  int type = -1;
  EXPECT_EQ(map->GetTransfoType(type), 1);
  EXPECT_EQ(type, 0);
  unsigned char linked = 1;
  EXPECT_EQ(map->IsALinkedFace(nullptr, stampFeature, linked), 0);
}

TEST_F(ShfStampTest, FoldedStampPressesThePunchIntoTheWallAndKeepsItsScar)
{
  QorISpecObject_var wall = Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorBody* plate = FoldedOutput(wall);
  ASSERT_TRUE(plate);
  QorMathBox plateBox;
  plate->GetBoundingBox(plateBox);
  const double top = plateBox.GetHigh().GetZ();
  QorISpecObject_var punch = PointPunch(30, 20, top), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  ASSERT_EQ(Update(), "");
  QorBody* stamped = FoldedOutput(stampFeature);
  ASSERT_TRUE(stamped);
  EXPECT_EQ(stamped->Check(), 0);
  QorMathBox box;
  stamped->GetBoundingBox(box);
  // Pressed down from the top face by the punch's height (4); the formed sheet's underside one thickness
  // (2) further.
  EXPECT_NEAR(box.GetLow().GetZ(), top - 4.0 - 2.0, 1e-6);
  EXPECT_NEAR(box.GetDx(), 100, 1e-6);
  QorISpecObject_var scar;
  QorIStamp_var(static_cast<QorBaseUnknown*>(stampFeature))->GetFoldedScar(scar);
  QorBody* scarBody = QorMfGetResultBody(scar);
  ASSERT_TRUE(scarBody);
  QorMathBox scarBox;
  scarBody->GetBoundingBox(scarBox);
  EXPECT_NEAR(scarBox.GetCenter().GetX(), 30, 1e-6);
  EXPECT_NEAR(scarBox.GetCenter().GetY(), 20, 1e-6);
}

TEST_F(ShfStampTest, FoldedStampErrors)
{
  Wall(100, 100);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var punch = PointPunch(30, 20, 2), stampFeature;
  ASSERT_EQ(factory->CreateStamp(part, punch, stampFeature), 1);
  QorIStamp_var(static_cast<QorBaseUnknown*>(stampFeature))->SetPunch(QorISpecObject_var());
  EXPECT_EQ(Update(), "Build of Folded Stamp : No Punch defined.");
}
