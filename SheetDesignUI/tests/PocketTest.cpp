// The cut-out's extensions around the part's views: edited, listing its profile as component and as
// tree child in the view it was defined in, and none of it in the other view.
#include "SheetDesignUI/QorSheTools.h"

#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

#include "SheSessionTest.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {
class ShePocketTest : public SheSessionTest {
protected:
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(FirstWall());
    ASSERT_NO_FATAL_FAILURE(SketchXY({{"rect", {10, 10, 20, 20}}}));
    ASSERT_EQ(session->StartHeader("ShePocket"), "");
    ASSERT_EQ(session->Pick("PartBody/Sketch.2"), "");
    ASSERT_EQ(session->Dialog("PocketPanel").OK(), "");
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    pocket = prt->GetCurrentFeature();
    ASSERT_TRUE(pocket && pocket->IsSubTypeOf("ShePocket"));
  }

  // The names of the objects the extensions list.
  static std::string Names(QorListValQorBaseUnknown_var* iList)
  {
    std::unique_ptr<QorListValQorBaseUnknown_var> owned(iList);
    std::string names;
    for (int i = 1; owned && i <= owned->Size(); ++i) {
      QorISpecObject_var o((*owned)[i].Ptr());
      names += (names.empty() ? "" : ",") + (o ? o->GetName().ToUtf8() : std::string("?"));
    }
    return names;
  }
  std::string Components() const
  {
    QorIEditComponent_var comp(static_cast<QorBaseUnknown*>(pocket));
    return comp ? Names(comp->GetComponents()) : "no extension";
  }
  std::string Children() const
  {
    QorINavigateObject_var nav(static_cast<QorBaseUnknown*>(pocket));
    return nav ? Names(nav->GetChildren()) : "no extension";
  }
  bool Editable() const
  {
    QorIEdit_var edit(static_cast<QorBaseUnknown*>(pocket));
    QorCommand* command = edit ? edit->Activate(nullptr) : nullptr;
    if (command) command->Release();
    return command != nullptr;
  }

  QorISpecObject_var pocket;
};
}  // namespace

TEST_F(ShePocketTest, TheProfileIsShownAndEditedInTheDefinitionViewOnly)
{
  EXPECT_EQ(Components(), "Sketch.2");
  EXPECT_EQ(Children(), "Sketch.2");
  EXPECT_TRUE(Editable());

  ASSERT_EQ(session->StartHeader("Unfold"), "");
  EXPECT_EQ(Components(), "");
  EXPECT_EQ(Children(), "");
  EXPECT_FALSE(Editable());

  ASSERT_EQ(session->StartHeader("Unfold"), "");
  EXPECT_EQ(Children(), "Sketch.2");
  EXPECT_TRUE(Editable());
}

namespace {
class SheCutOutThicknessTest : public SheSessionTest {
protected:
  // A 100 x 50 wall of the thickness and a 10 x 10 cut-out through it, in a new part.
  void WallWithCutOut(const std::string& iThickness)
  {
    ASSERT_TRUE(session->NewDocument("QorPart"));
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").Set("_ThicknessFrameSpinner", iThickness), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
    ASSERT_NO_FATAL_FAILURE(SketchXY());
    ASSERT_NO_FATAL_FAILURE(WallOn());
    ASSERT_NO_FATAL_FAILURE(SketchXY({{"rect", {10, 10, 20, 20}}}));
    ASSERT_EQ(session->StartHeader("ShePocket"), "");
    ASSERT_EQ(session->Pick("PartBody/Sketch.2"), "");
    ASSERT_EQ(session->Dialog("PocketPanel").OK(), "");
  }
};

// The cells of the part as qorhost's "cells" lists them, one line each.
std::string CellLines(QorUISession& iSession)
{
  std::vector<QorUICell> cells;
  const std::string why = iSession.Cells("PartBody", cells);
  std::string lines = why;
  char point[96];
  for (const QorUICell& c : cells) {
    std::snprintf(point, sizeof point, " %.6g %.6g,%.6g,%.6g", c.size, c.point[0], c.point[1], c.point[2]);
    lines += c.name + " " + c.kind + point;
    for (const std::string& f : c.faces) lines += " " + f;
    lines += "\n";
  }
  return lines;
}
}  // namespace

// A cut-out made through a 2 mm sheet goes through it when the sheet is made thicker or thinner in the
// parameters' panel: its length is the new thickness, and the part is the one made at that thickness, cells
// and names alike; undone, it is 2 long again.
TEST_F(SheCutOutThicknessTest, ACutOutThroughTheSheetFollowsTheThickness)
{
  for (const char* thickness : {"3", "1.5"}) {
    SCOPED_TRACE(thickness);
    ASSERT_NO_FATAL_FAILURE(WallWithCutOut("2"));
    QorIPrtPart_var edited(static_cast<QorBaseUnknown*>(session->GetDocument()->GetRoots()[1].Ptr()));
    ASSERT_TRUE(edited);
    QorIPrism_var prism(static_cast<QorBaseUnknown*>(edited->GetCurrentFeature()));
    ASSERT_TRUE(prism);
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").Set("_ThicknessFrameSpinner", thickness), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
    const double t = std::stod(thickness);
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), t);
    EXPECT_NEAR(SheVolume(*session), (5000 - 100) * t, 1e-6);
    const std::string cells = CellLines(*session);
    ASSERT_EQ(session->Undo(), "");
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), 2.0);
    EXPECT_NEAR(SheVolume(*session), 4900 * 2, 1e-6);

    ASSERT_NO_FATAL_FAILURE(WallWithCutOut(thickness));
    EXPECT_EQ(cells, CellLines(*session));
  }
}
