// The driver's property dialog in a process that links neither the property editors nor the test
// editors: both libraries are loaded through the dictionary when the dialog is asked for.
#include "Dlgpanel/QorDialog.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElement.h"
#include "QorUIDriver/QorUIProperties.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "Kernbase/QorDictionary.h"

#include <gtest/gtest.h>

TEST(PropertyDriver, TheDialogAndItsEditorsAreLoadedOnDemand)
{
  QorUISession session;
  EXPECT_EQ(QorIsLibraryLoaded("QorPropertyEditors"), 0);
  EXPECT_EQ(QorIsLibraryLoaded("QorPropertyTestEditors"), 0);
  // Alias chains are read from the current editor: without one, nothing can be named.
  EXPECT_EQ(EditProperties(session, std::vector<std::string>{"PartBody"}), "no editor");

  QorBaseUnknown* target = QorCreateLateTypedObject("PropTestTarget");
  auto* path = new QorPathElement(target);
  ASSERT_EQ(EditProperties(session, std::vector<QorPathElement*>{path}), "");
  EXPECT_EQ(QorIsLibraryLoaded("QorPropertyEditors"), 1);
  EXPECT_EQ(QorIsLibraryLoaded("QorPropertyTestEditors"), 1);
  QorUIDialog d = session.Dialog("QorPropertyDialog");
  EXPECT_EQ(d.Set("_ColorEditor", "10 20 30"), "");
  EXPECT_EQ(d.Set("_ShowCheck", "off"), "");
  EXPECT_EQ(d.OK(), "");
  int rgb[3] = {0, 0, 0};
  QorILineicGraphicProperties_var(target)->GetColor(rgb[0], rgb[1], rgb[2]);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(QorIGraphicProperties_var(target)->GetShowState(), 0);
  EXPECT_EQ(QorMessageLog::Get().GetCount(), 0);

  // The Properties item of the object's contextual menu opens the same dialog.
  ASSERT_TRUE(session.NewDocument("QorPart"));
  session.GetEditor()->SetUIActiveObject(path);
  EXPECT_EQ(session.StartMenuItem("", "Properties"), "");
  ASSERT_TRUE(d.Get());
  EXPECT_TRUE(d.Get()->IsShown());
  EXPECT_EQ(d.Set("_ColorEditor", "40 50 60"), "");
  EXPECT_EQ(d.OK(), "");
  QorILineicGraphicProperties_var(target)->GetColor(rgb[0], rgb[1], rgb[2]);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{40, 50, 60}));
  path->Release();
  target->Release();
}
