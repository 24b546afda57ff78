// The information box and the message window: texts from their resources, OK and closing hide and destroy.
#include "QorVaultrixIntegration/QorVltWindows.h"

#include "QorDialogEngine/QorDiaNoEngine.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"

#include <gtest/gtest.h>

namespace {

TEST(PdmWindows, TheInformationBoxTakesItsTextsInInsertModeOnly)
{
  QorMsgCatalog::ReloadCatalogs();
  struct Case {
    QorInfoBox::TypeMode mode;
    const char* title;
    bool closeBox;
  } cases[] = {{QorInfoBox::Insert, "Insert", false}, {QorInfoBox::Plain, "", true}};
  for (const Case& c : cases) {
    auto* box = new QorInfoBox(nullptr, "InfoBox", c.mode);
    EXPECT_EQ(box->GetTitle().ToUtf8(), c.title);
    EXPECT_EQ(box->GetText().IsEmpty() ? 1 : 0, c.mode == QorInfoBox::Insert ? 0 : 1);
    box->SetVisibility(QorDlgShown);
    box->AddRef(); // kept to read it back after its delayed destruction took the creation reference
    EXPECT_EQ(c.closeBox ? box->UserClose() : box->UserOK(), "");
    EXPECT_EQ(box->GetVisibility(), QorDlgHidden);
    EXPECT_TRUE(box->IsDestructionRequested());
    box->Release();
  }
  QorDiaEngineServices::Reset();
}

TEST(PdmWindows, TheMessageWindowShowsItselfAndIsCreatedByName)
{
  auto* window = dynamic_cast<QorVQXWndMessage*>(QorCreateObjectByName("PdmUtilities", "QorVQXWndMessage"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetName(), QorString("MessageWnd"));
  EXPECT_EQ(window->GetVisibility(), QorDlgShown);
  window->AddRef();
  EXPECT_EQ(window->UserOK(), "");
  EXPECT_EQ(window->GetVisibility(), QorDlgHidden);
  EXPECT_TRUE(window->IsDestructionRequested());
  window->Release();
  QorDiaEngineServices::Reset();
}

} // namespace
