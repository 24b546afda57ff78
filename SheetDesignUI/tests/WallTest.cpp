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

#include "SheSessionTest.h"

#include <functional>
#include <string>
#include <vector>

namespace {
class SheWallTest : public SheSessionTest {
protected:
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartSheetMetal());
    ASSERT_NO_FATAL_FAILURE(SketchXY());
  }
  QorISpecObject_var Wall() const
  {
    QorIShmPart_var shm(static_cast<QorBaseUnknown*>(part));
    return shm ? shm->GetReferenceFeature() : QorISpecObject_var();
  }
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

// The reference wall decides what may follow: after a planar wall no second reference may be made
// ("ShmRoot"), and a rolled reference wall refuses the wall command, which ends at once.
TEST_F(SheWallTest, TheReferenceWallTypeGuardsTheWallCommand)
{
  const QorISpecObject_var rolled = SheRolledWall(*session, part);
  ASSERT_TRUE(rolled);
  ASSERT_TRUE(Wall() == rolled);
  QorSheConditionCheck check;
  EXPECT_EQ(SheRaisedKey([&] { check.CheckReferenceWallType("RolledWall"); }), "SheInp23");
  EXPECT_EQ(SheRaisedKey([&] { check.CheckReferenceWallType("ShmRoot"); }), "SheInp23");
  EXPECT_EQ(SheRaisedKey([&] { check.CheckReferenceWallType("Wall"); }), "");
  ExpectRefused("Wall", "SheInp23");
}

// New parameters refresh the workshop's headers of the part; editing existing ones does not.
TEST(SheParameters, NewParametersRefreshTheHeaders)
{
  QorUndoLog::Clear();
  QorUISession session;
  QorFrmEditor* editor = session.NewDocument("QorPart");
  ASSERT_TRUE(editor);
  ASSERT_EQ(session.EnterWorkbench("SheWorkshop"), "");
  const int start = editor->GetHeaderRefreshCount();
  ASSERT_EQ(session.StartHeader("ShePart"), "");
  EXPECT_GT(editor->GetHeaderRefreshCount(), start);
  ASSERT_EQ(session.Dialog("PartPanel").OK(), "");
  const int made = editor->GetHeaderRefreshCount();
  ASSERT_EQ(session.StartHeader("ShePart"), "");
  ASSERT_EQ(session.Dialog("PartPanel").Cancel(), "");
  EXPECT_EQ(editor->GetHeaderRefreshCount(), made);
}

// The selection commands of the user stamps wait in their state for an object of their type and
// hand the picked path back when they end.
TEST_F(SheWallTest, SelectionCommandsWaitForTheirType)
{
  struct Case {
    const char* command;
    const char* state;
    const char* right;  // a pick of its type (none: the command is ended)
  } cases[] = {{"QorSheSelBodyMultiDocCom", "SelectBodyState", "PartBody"},
               {"QorSheSelMatrixMultiDocCom", "SelectMatrixState", "PartBody/Sketch.1"},
               {"QorSheSelCuttingFacesMultiDocCom", "SelectCuttingFacesState", nullptr},
               {"QorSheSelOpenedFacesMultiDocCom", "SelectOpenedFacesState", nullptr}};
  // The part itself is no body and no face.
  const std::string wrong = part->GetName().ToUtf8();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(session->StartCommand("SheetDesignUI", c.command), "");
    EXPECT_NE(session->Commands().find(std::string(c.command) + " state=" + c.state), std::string::npos)
        << session->Commands();
    session->Pick(wrong);
    EXPECT_NE(session->Commands().find(c.state), std::string::npos);
    if (c.right) {
      ASSERT_EQ(session->Pick(c.right), "");
      EXPECT_EQ(session->Commands(), "none\n");
    } else {
      ASSERT_EQ(session->EndCommand(c.command), "");
    }
  }
}
