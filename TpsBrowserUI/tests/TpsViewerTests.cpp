// The tolerancing viewer on a legacy model: the set block drawn in a window of the document, scrolled to the
// selected tolerance; the viewer command ends with its last viewer and the browser context with it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LegacyModel/LgvStore.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorViewpoint.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

std::vector<QorTPSFrmWindow*> Viewers()
{
  std::vector<QorTPSFrmWindow*> out;
  for (QorFrmWindow* w : QorFrmLayout::GetCurrentLayout()->GetWindowList())
    if (auto* v = dynamic_cast<QorTPSFrmWindow*>(w)) out.push_back(v);
  return out;
}

void EndTransaction() { QorDiaTransaction t; }

}  // namespace

TEST(TpsViewer, ScrollsToTheSelectedToleranceAndEndsWithItsLastViewer)
{
  Lgv::Session::Get().CloseAll();
  {
    QorUISession session;
    std::string error;
    ASSERT_NE(session.OpenDocument(QOR_TPS_QORHOST_DIR "/annotated.model", &error), nullptr) << error;
    EXPECT_EQ(session.StartCommand("TpsBrowserUI", "QorTPSCmdVisu2D"), "");
    ASSERT_EQ(QorTPSBrowserCommand::GetActiveCount(), 1);
    EXPECT_EQ(QorTPSVisuState, 0);
    ASSERT_EQ(Viewers().size(), 1u);
    QorTPSFrmWindow* viewer = Viewers()[0];
    viewer->Redraw();
    EXPECT_GT(viewer->Get2DViewer()->GetMainViewpoint()->GetRepCount(), 0);

    // The flatness of the first row: its 10 high text block is centred one height below the row's top (8).
    EXPECT_EQ(session.Preselect({"Element.11"}), "");
    QorMathPoint2D origin = viewer->Get2DViewer()->GetMain2DViewpoint()->GetOrigin();
    EXPECT_DOUBLE_EQ(origin.GetX(), 0.0);
    EXPECT_DOUBLE_EQ(origin.GetY(), -18.0);

    // A duplicate follows too; closing one viewer keeps the command, closing the last one ends it.
    QorFrmWindow* twin = viewer->Duplicate();
    ASSERT_EQ(Viewers().size(), 2u);
    viewer->DeleteWindow();
    EndTransaction();
    EXPECT_EQ(QorTPSBrowserCommand::GetActiveCount(), 1);
    twin->DeleteWindow();
    EndTransaction();
    EXPECT_EQ(QorTPSBrowserCommand::GetActiveCount(), 0);
    EXPECT_EQ(QorTPSVisuState, 1);
    EXPECT_TRUE(Viewers().empty());
  }
  Lgv::Session::Get().CloseAll();
}
