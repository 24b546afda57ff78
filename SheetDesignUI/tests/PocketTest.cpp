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
