// The tolerancing viewer on a legacy model: the set block drawn in a window of the document, scrolled to the
// selected tolerance; the viewer command ends with its last viewer and the browser context with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorTestSupport.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorViewpoint.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "TpsLegacyFeatures/QorTPS2DReps.h"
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

TEST(TpsViewer, EachSetBlockStartsBelowThePreviousOne)
{
  Lgv::Session::Get().CloseAll();
  // A folder of this process: a fixed name in the shared temporary folder is written and removed by every
  // other run of this test at the same time (the memory check, other checkouts).
  TempDir dir;
  const std::string path = dir.File("tps_two_sets.model");
  std::vector<int32_t> sets;
  {
    LgvFixture f(path);
    for (int s = 0; s < 2; ++s) {
      int32_t solid = f.solid();
      sets.push_back(f.tolSet(solid));
      f.item(f.ttrs(sets.back(), 1, {f.surface({f.face()}, solid)}), 1201).ints({2}).reals({0.05});
    }
    ASSERT_EQ(f.save(path), 0);
  }
  Lgv::Session::Get().CloseAll();
  {
    QorUISession session;
    std::string error;
    ASSERT_NE(session.OpenDocument(path, &error), nullptr) << error;
    ASSERT_EQ(session.StartCommand("TpsBrowserUI", "QorTPSCmdVisu2D"), "");
    ASSERT_EQ(Viewers().size(), 1u);
    Viewers()[0]->Redraw();
    std::vector<QorTPS2DBagRep*> blocks;
    for (int32_t set : sets) {
      QorBaseUnknown_var object(QorIABindInterface(set, "QorBaseUnknown", 1), QorAdopt);
      QorITPS2DGeoVisu_var visu(object.Ptr());
      ASSERT_TRUE(!!visu);
      blocks.push_back(dynamic_cast<QorTPS2DBagRep*>(visu->GiveRep()));
      ASSERT_NE(blocks.back(), nullptr);
    }
    // A block whose rows have no height keeps the margin box (-5, 5, -8, 0); the next one starts 12 below it.
    EXPECT_DOUBLE_EQ(blocks[0]->minY, -8.0);
    EXPECT_FALSE(blocks[0]->HasMatrix());
    ASSERT_TRUE(blocks[1]->HasMatrix());
    EXPECT_FLOAT_EQ(blocks[1]->GetMatrix().Get(1, 2), -20.0f);
    EXPECT_DOUBLE_EQ(blocks[1]->maxY, -20.0);
    EXPECT_DOUBLE_EQ(blocks[1]->minY, -28.0);
    EXPECT_EQ(session.EndCommand("QorTPSCmdVisu2D"), "");
  }
  Lgv::Session::Get().CloseAll();
}

TEST(TpsViewer, ClosingTheLastOrdinaryWindowClosesTheDocumentAndItsViewers)
{
  Lgv::Session::Get().CloseAll();
  {
    QorUISession session;
    std::string error;
    ASSERT_NE(session.OpenDocument(QOR_TPS_QORHOST_DIR "/annotated.model", &error), nullptr) << error;
    ASSERT_EQ(session.StartCommand("TpsBrowserUI", "QorTPSCmdVisu2D"), "");
    ASSERT_EQ(Viewers().size(), 1u);
    QorFrmWindow* ordinary = nullptr;
    for (QorFrmWindow* w : QorFrmLayout::GetCurrentLayout()->GetWindowList())
      if (w->IsAKindOf("QorFrmNavigGraphicWindow")) ordinary = w;
    ASSERT_NE(ordinary, nullptr);
    ordinary->DeleteWindow();
    EndTransaction();
    EXPECT_TRUE(Viewers().empty());
    EXPECT_EQ(session.GetEditor(), nullptr);
    EXPECT_EQ(QorTPSBrowserCommand::GetActiveCount(), 0);
  }
  Lgv::Session::Get().CloseAll();
}
