// Walls on an edge of a real wall: the profile standing on the edge with its set-back constraints and
// height, the generated wall, and the bend to the support wall as asked.
#include "ShfTestFixture.h"

#include "QorIBend.h"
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
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPrtTestSketches.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>

namespace {
class ShfWallOnEdgeTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  QorISpecObject_var Wall(double w, double h)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, w, h, 0.0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  static QorBody* Output(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, 0), 0);
    return out && QorMfGetResultBodies(out).Size() == 1 ? QorMfGetResultBody(out) : nullptr;
  }
  // The edge feature of the body's edge along x at (y, z).
  QorISpecObject_var EdgeAlongX(QorBody* iBody, double y, double z)
  {
    QorListPtrQorCell edges;
    if (iBody) iBody->GetAllCells(edges, 1);
    for (QorCell* e : edges) {
      QorMathBox box;
      e->GetBoundingBox(box);
      if (box.GetDx() > 1 && std::fabs(box.GetLow().GetY() - y) < 1e-6 && std::fabs(box.GetHigh().GetY() - y) < 1e-6 &&
          std::fabs(box.GetLow().GetZ() - z) < 1e-6 && std::fabs(box.GetHigh().GetZ() - z) < 1e-6) {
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
    EXPECT_EQ(Update(), "");
    QorISpecObject_var edge = EdgeAlongX(Output(oSupport), 0, 2);
    EXPECT_TRUE(edge);
    EXPECT_EQ(factory->CreateWallOnEdge(part, oFeature), 1);
    QorIWallOnEdge_var data(static_cast<QorBaseUnknown*>(oFeature));
    QorListValQorISpecObject_var edges;
    edges.Append(edge);
    data->SetListOfSpecEdge(edges);
    SetStored(oFeature, "Height", 20);
    SetStored(oFeature, "Length1", 10);
    SetStored(oFeature, "Length2", 15);
    EXPECT_EQ(data->CheckEdgeSelection(), 1);
    return data;
  }
  static QorISpecObject_var Generated(const QorISpecObject_var& iFeature, const char* iInterface)
  {
    QorListValQorISpecObject_var found;
    QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(iFeature))->ListGeneratedFeatures(iInterface, found);
    return found.Size() ? found[1] : QorISpecObject_var();
  }
  QorISpecObject_var shePart;
};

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

TEST_F(ShfWallOnEdgeTest, WallStandsOnTheEdgeBetweenItsSetBacks)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  double first = 0, second = 0;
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
  EXPECT_FALSE(Generated(feature, "QorIBend"));
  // The prism of the generated wall: 75 along the edge, 18 high over the support's top, 2 thick.
  QorBody* prism = QorMfGetResultBody(Component(wall, 0));
  ASSERT_TRUE(prism);
  EXPECT_NEAR(prism->GetVolume(), 2700, 1e-6);
  QorMathBox box;
  prism->GetBoundingBox(box);
  EXPECT_NEAR(box.GetLow().GetX(), 10, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetX(), 85, 1e-6);
  EXPECT_NEAR(box.GetLow().GetZ(), 2, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetZ(), 20, 1e-6);
  EXPECT_NEAR(box.GetDy(), 2, 1e-6);
  // Set-backs changed: the same wall, moved.
  SetStored(feature, "Length1", 20);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(Generated(feature, "QorIWall"), wall);
  QorMfGetResultBody(Component(wall, 0))->GetBoundingBox(box);
  EXPECT_NEAR(box.GetLow().GetX(), 20, 1e-6);
}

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
TEST_F(ShfWallOnEdgeTest, IsolationLeavesTheWallThenTheBendAfterThePredecessor)
{
  QorISpecObject_var support, feature;
  QorIWallOnEdge_var data = OnEdge(support, feature);
  ASSERT_TRUE(data);
  QorListValQorISpecObject_var favourite = QorIMechanicalCCP_var(static_cast<QorBaseUnknown*>(feature))->GiveMeYourFavoriteSpecifications();
  ASSERT_EQ(favourite.Size(), 1);
  data->SetUserBend(1);
  Update();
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
}  // namespace
