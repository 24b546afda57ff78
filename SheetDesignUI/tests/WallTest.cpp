// The wall command driven as a user drives it: the material side chosen with the panel's invert button
// or the direction arrow, OK and Cancel, and the part's state around the edition.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmPart.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUIManipulation.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorManipulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
class SheWallTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    part = QorISpecObject_var(session->GetDocument()->GetRoots()[1].Ptr());
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
    ASSERT_EQ(session->Sketch("xy", {{"rect", {0, 0, 100, 50}}}), "");
  }
  void TearDown() override { delete session; }
  QorISpecObject_var Current() const
  {
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    return prt ? prt->GetCurrentFeature() : QorISpecObject_var();
  }
  QorISpecObject_var Wall() const
  {
    QorIShmPart_var shm(static_cast<QorBaseUnknown*>(part));
    return shm ? shm->GetReferenceFeature() : QorISpecObject_var();
  }
  QorUISession* session = nullptr;
  QorISpecObject_var part;
};
}  // namespace

// Each push of the invert button or click of the arrow flips the side; OK applies an odd count only.
TEST_F(SheWallTest, InvertButtonAndArrowChooseTheMaterialSide)
{
  struct Case {
    int pushes, clicks;
    double z;  // of the wall's direction
  } cases[] = {{0, 0, 1}, {1, 0, -1}, {2, 0, 1}, {0, 1, -1}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pushes) + " pushes, " + std::to_string(c.clicks) + " clicks");
    ASSERT_EQ(session->StartHeader("Wall"), "");
    ASSERT_EQ(session->Pick("PartBody/Sketch.1"), "");
    ASSERT_TRUE(session->Dialog("WallPanel").Get());
    const QorISpecObject_var wall = Current();
    ASSERT_TRUE(wall && wall->IsSubTypeOf("Wall"));
    for (int i = 0; i < c.pushes; ++i) ASSERT_EQ(session->Dialog("WallPanel").Push("_InvertPushButton"), "");
    // The arrow is the handle of the direction agent's representation, once the display has built it.
    QorManipulator* arrow = QorManipulator::Find("Manip");
    ASSERT_TRUE(arrow);
    QorI3DGeoVisu_var display(static_cast<QorBaseUnknown*>(arrow->GetExplicitFather()));
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->GetRep());
    for (int i = 0; i < c.clicks; ++i) ASSERT_EQ(QorUIClickRep(*session, arrow->GetExplicitFather()), "");
    ASSERT_EQ(session->Dialog("WallPanel").OK(), "");
    EXPECT_EQ(session->Commands(), "none\n");
    double d[3] = {0, 0, 0};
    QorIShfPrism_var(static_cast<QorBaseUnknown*>(wall))->GetDirection(d);
    EXPECT_NEAR(d[2], c.z, 1e-9);
    // The edition leaves the selection sets empty and the wall current.
    EXPECT_EQ(session->HSO(), "empty");
    EXPECT_EQ(session->PSO(), "empty");
    EXPECT_TRUE(Current() == wall);
    ASSERT_EQ(session->Undo(), "");
    EXPECT_FALSE(Wall());
  }
}

// Cancel, the close box and an end of the command leave no wall and the current feature as it was.
TEST_F(SheWallTest, CancelledWallsLeaveThePartAsItWas)
{
  const QorISpecObject_var before = Current();
  for (const char* how : {"cancel", "close", "escape"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(session->StartHeader("Wall"), "");
    ASSERT_EQ(session->Pick("PartBody/Sketch.1"), "");
    ASSERT_TRUE(Wall());
    const std::string w = how;
    const std::string done = w == "cancel"  ? session->Dialog("WallPanel").Cancel()
                             : w == "close" ? session->Dialog("WallPanel").Close()
                                            : session->EndCommand("QorSheCreateWallCom");
    ASSERT_EQ(done, "");
    EXPECT_EQ(session->Commands(), "none\n");
    EXPECT_FALSE(Wall());
    EXPECT_TRUE(Current() == before);
    EXPECT_FALSE(session->Dialog("WallPanel").Get() && session->Dialog("WallPanel").Get()->IsShown());
  }
}
