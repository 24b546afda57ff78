// The update manager follows the model events of the document's root and the viewer of the current window:
// a modification rebuilds its lists and tells the dialogs; products removed while Feature or View filters
// exist empty both chains with a warning; an import or removal is caught up at the next viewer update. On a
// legacy model's own document it follows the model's master, which every object of the model reaches.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorTestSupport.h"

#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorViewer.h"
#include "TpsBrowserUI/QorTPSBrowser.h"
#include "TpsBrowserUI/QorTPSFilter.h"

namespace {

// The update manager of a product document (no tolerancing set: made directly, without a browser command).
struct UpdateManager : ::testing::Test {
  QorUISession* session = nullptr;
  QorEventSubscriber* spy = nullptr;
  QorTPSUpdateManager* manager = nullptr;
  int updates = 0;

  void SetUp() override
  {
    session = new QorUISession;
    std::string error;
    ASSERT_NE(session->NewDocument("QorProduct", &error), nullptr) << error;
    QorTPSFilter::LISTE_DE_FILTRES_COURANT = new QorRawCollPV;
    QorTPSServices::_LISTEDEFILTRES = new QorRawCollPV;
    manager = QorTPSUpdateManager::CreateUpdateManager();
    spy = new QorEventSubscriber;
    QorAddCallback(spy, QorFrmLayout::GetCurrentLayout()->GetCallbackManager(), QorTPSTolUpdate::ClassName(),
                   [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++updates; }, nullptr);
  }
  void TearDown() override
  {
    QorRemoveSubscriberCallbacks(spy, nullptr);
    spy->Release();
    QorTPSUpdateManager::RemoveUpdateManager();
    QorTPSFilter::DeleteAllFilters();
    delete QorTPSServices::_LISTEDEFILTRES;
    QorTPSServices::_LISTEDEFILTRES = nullptr;
    delete session;
  }
  void RootEvent(QorNotification* iNotification)
  {
    QorIProduct_var root(PrdGiveDocRootProduct(session->GetDocument()), QorAdopt);
    QorIModelEvents_var events(root.Ptr());
    ASSERT_TRUE(!!events);
    events->Dispatch(iNotification);
  }
  static void AddToChain(QorRawCollPV* ioChain, QorTPSFilterChoice iChoice)
  {
    ioChain->Append(new QorTPSFilter(iChoice, QorUnicodeString("Flatness"), 0, QorListValQorBaseUnknown_var()));
  }
  int Warnings(const char* iKey) const
  {
    int n = 0;
    for (const QorMessageEntry& m : session->Messages()) n += m.text.find(iKey) != std::string::npos;
    return n;
  }
};

}  // namespace

TEST_F(UpdateManager, AModificationOfTheRootTellsTheDialogs)
{
  QorIProduct_var root(PrdGiveDocRootProduct(session->GetDocument()), QorAdopt);
  ASSERT_TRUE(!!root);
  RootEvent(new QorModify(root->GetImpl(), QorModify::ClassId(), 1));
  EXPECT_EQ(updates, 1);
  QorTPSUpdateManager::RemoveUpdateManager();
  RootEvent(new QorModify(root->GetImpl(), QorModify::ClassId(), 1));
  EXPECT_EQ(updates, 1);  // no longer followed
}

TEST_F(UpdateManager, RemovedProductsDeleteOnlyFiltersThatMayHoldThemAndTheNextViewerUpdateCatchesUp)
{
  ASSERT_NE(manager->GetFollowedViewer(), nullptr);
  AddToChain(QorTPSFilter::LISTE_DE_FILTRES_COURANT, QorTPSFilterChoiceType);
  RootEvent(new QorPrdProductRemovedNotification);
  EXPECT_EQ(QorTPSFilter::LISTE_DE_FILTRES_COURANT->Size(), 1);
  EXPECT_EQ(Warnings("RemoveFilter.Text"), 0);
  EXPECT_EQ(manager->IsPending(), 1);
  manager->GetFollowedViewer()->Draw();
  EXPECT_EQ(manager->IsPending(), 0);
  EXPECT_EQ(updates, 1);
  manager->GetFollowedViewer()->Draw();
  EXPECT_EQ(updates, 1);

  // A Feature filter in the saved chain is enough: both chains are emptied.
  AddToChain(QorTPSServices::_LISTEDEFILTRES, QorTPSFilterChoiceFeature);
  RootEvent(new QorPrdMultiDeleteNotif);
  EXPECT_EQ(QorTPSFilter::LISTE_DE_FILTRES_COURANT->Size(), 0);
  EXPECT_EQ(QorTPSServices::_LISTEDEFILTRES->Size(), 0);
  EXPECT_EQ(Warnings("RemoveFilter.Text"), 1);

  // An import waits for the next viewer update too.
  RootEvent(new QorPrdMultiImportNotif);
  EXPECT_EQ(manager->IsPending(), 1);
  manager->GetFollowedViewer()->Draw();
  EXPECT_EQ(updates, 2);
}

TEST(UpdateManagerOfLegacyModel, ChangesMadeOnTheModelRebuildTheLists)
{
  Lgv::Session::Get().CloseAll();
  // A folder of this process: a fixed name in the shared temporary folder is written and removed by every
  // other run of this test at the same time (the memory check, other checkouts).
  TempDir dir;
  const std::string path = dir.File("tps_update_manager.model");
  int32_t solid = 0, set = 0, ttrs = 0, tolerance = 0;
  {
    LgvFixture f(path);
    solid = f.solid();
    set = f.tolSet(solid);
    ttrs = f.ttrs(set, 1, {f.surface({f.face()}, solid)});
    tolerance = f.item(ttrs, 1201).ints({2}).reals({0.05}).sat();
    ASSERT_EQ(f.save(path), 0);
  }
  Lgv::Session::Get().CloseAll();
  {
    QorUISession session;
    std::string error;
    ASSERT_NE(session.OpenDocument(path, &error), nullptr) << error;
    ASSERT_EQ(session.StartCommand("TpsBrowserUI", "QorTPSCmdVisu3D"), "");
    QorTPSUpdateManager* manager = QorTPSUpdateManager::GetUpdateManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetTolSetList().Size(), 1);
    ASSERT_EQ(manager->GetTPSList().Size(), 1);
    int updates = 0;
    auto* spy = new QorEventSubscriber;
    QorAddCallback(spy, QorFrmLayout::GetCurrentLayout()->GetCallbackManager(), QorTPSTolUpdate::ClassName(),
                   [&updates](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++updates; }, nullptr);
    auto modify = [](int32_t iElement) {
      QorIModelEvents_var events(QorIABindInterface(iElement, "QorIModelEvents", 1), QorAdopt);
      ASSERT_TRUE(!!events);
      events->Dispatch(new QorModify(events->GetImpl(), QorModify::ClassId(), 1));
    };

    // A tolerance of the model changes: the dialogs are told.
    modify(ttrs);
    EXPECT_EQ(updates, 1);
    // A second set is added to the model (as the builder adds one) and announced: it is listed.
    Lgv::Model* model = Lgv::Session::Get().Current();
    ASSERT_NE(model, nullptr);
    Lgv::Element* added = model->AddElement(1003, 1);
    added->appWord = "TOLP";
    model->AddLink(added->number, 1, solid);
    model->workspaces.front().sets.push_back(added->number);
    modify(added->number);
    EXPECT_EQ(manager->GetTolSetList().Size(), 2);
    EXPECT_EQ(manager->GetTPSList().Size(), 1);
    EXPECT_EQ(updates, 2);

    // A tolerance drawn in its set's display is connected to the set; the browser context closed, the
    // tolerance is detached and nothing follows the model any more.
    QorIModelEvents_var setEvents(QorIABindInterface(set, "QorIModelEvents", 1), QorAdopt);
    QorBaseUnknown_var drawn(QorIABindInterface(tolerance, "QorBaseUnknown", 1), QorAdopt);
    ASSERT_TRUE(!!setEvents && !!drawn);
    ASSERT_EQ(setEvents->ConnectTo(drawn), S_OK);
    QorIModelFather_var fathers(drawn);
    ASSERT_TRUE(!!fathers);
    std::unique_ptr<QorListValQorBaseUnknown_var> list(fathers->ListFathers());
    EXPECT_EQ(list->Size(), 1);
    EXPECT_EQ(session.EndCommand("QorTPSCmdVisu3D"), "");
    list.reset(fathers->ListFathers());
    EXPECT_EQ(list->Size(), 0);
    EXPECT_EQ(QorTPSUpdateManager::GetUpdateManager(), nullptr);
    modify(ttrs);
    EXPECT_EQ(updates, 2);
    QorRemoveSubscriberCallbacks(spy, nullptr);
    spy->Release();
  }
  Lgv::Session::Get().CloseAll();
}
