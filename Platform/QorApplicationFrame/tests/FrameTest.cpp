// The frame: workshop entry through the dictionary, headers, starters, contextual menus, editors.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::string> gFixtureLog;
std::vector<std::string> FixtureLog() { return gFixtureLog; }

class FrameTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    gFixtureLog.clear();
    QorAddCallback(nullptr, QorApplicationFrame::GetFrame(), "UIFixtureLog",
                   [](QorCallbackEvent, void* text, QorNotification*, void*, QorCallback) {
                     gFixtureLog.push_back(static_cast<const char*>(text));
                   },
                   nullptr);
    ASSERT_TRUE(session->NewDocument("QorPart"));
  }
  void TearDown() override
  {
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  QorUISession* session = nullptr;
};
}  // namespace

TEST_F(FrameTest, AWorkshopIsFoundThroughTheDictionaryAndItsStarterStartsAnUnlinkedCommand)
{
  ASSERT_FALSE(QorIsLibraryLoaded("QorUITestFixture"));
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  EXPECT_TRUE(QorIsLibraryLoaded("QorUITestFixture"));
  std::vector<std::string> log = FixtureLog();
  std::vector<std::string> expected = {"Support UIFixtureWorkshop", "Create", "CreateCommands", "CreateWorkbench",
                                       "GetAddinInterface", "GetCustomInterfaces", "addin CreateCommands",
                                       "addin CreateToolbars", "DoTransition  -> UIFixtureWorkshop", "Init"};
  EXPECT_EQ(log, expected);
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  EXPECT_EQ(frame->GetCustomInterfaces(2).size(), 1u);
  EXPECT_EQ(frame->GetAddinInterface(), "QorIUIFixtureAddin");
  EXPECT_TRUE(frame->GetHeader("FixtureAddinHeader"));

  // Entering again builds the workbench again but creates the commands once.
  gFixtureLog.clear();
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  log = FixtureLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "CreateCommands"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "CreateWorkbench"), 1);
  EXPECT_NE(std::find(log.begin(), log.end(), "DoTransition UIFixtureWorkshop -> UIFixtureWorkshop"), log.end());

  std::string dump = session->WorkbenchDump();
  EXPECT_EQ(dump,
            "Workbench UIFixtureWorkshop priority=50 title=\"Fixture Workshop\"\n"
            "  Container FixtureBar view(1,3)\n"
            "    Starter FixtureCreate -> FixtureCreate [QorUITestFixture:QorUIFixtureCreateCom]\n"
            "    Separator FixtureSeparator title=\" \"\n"
            "    Container FixtureBox customer=PrtFixture\n"
            "      Starter Setup -> FixtureSetup [QorUITestFixture:QorUIFixtureSetupCom]\n"
            "      Starter Missing -> FixtureMissing [QorNoSuchLibrary:QorNoSuchCommand]\n"
            "  MenuBar\n"
            "    Container FixtureMenu\n"
            "      Container INSERT anchor=TOOLS\n"
            "        Starter FixtureCreate -> FixtureCreate [QorUITestFixture:QorUIFixtureCreateCom]\n");

  // The starter starts the command by class name.
  QorCmdStarter* starter = QorFindStarter(frame->GetWorkbench("UIFixtureWorkshop"), "FixtureCreate");
  ASSERT_TRUE(starter);
  QorCommand* cmd = nullptr;
  {
    QorDiaTransaction t;
    cmd = starter->Start();
  }
  ASSERT_TRUE(cmd);
  EXPECT_STREQ(cmd->IsA(), "QorUIFixtureCreateCom");
  EXPECT_TRUE(cmd->IsRunning());
  EXPECT_EQ(session->Commands(), "QorUIFixtureCreateCom QorUIFixtureCreateCom state=PickState\n");
}

TEST_F(FrameTest, HeadersLastOneWinsAndMissingLibrariesStartNothing)
{
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  EXPECT_EQ(frame->GetHeaderCount("FixtureDup"), 2);
  EXPECT_EQ(frame->GetHeader("FixtureDup")->GetCommandClass(), "QorUIFixtureSetupCom");
  EXPECT_EQ(session->StartHeader("FixtureMissing"),
            "header FixtureMissing started nothing (QorNoSuchLibrary:QorNoSuchCommand)");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(session->StartHeader("NoSuchHeader"), "no header NoSuchHeader");
  // A platform header: a stub that ends at once; a check header toggles.
  EXPECT_EQ(session->StartHeader("SketchHeader"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  auto* check = dynamic_cast<QorCheckHeader*>(frame->GetHeader("QorVltBatchModeGlobal"));
  ASSERT_TRUE(check);
  EXPECT_EQ(session->StartHeader("QorVltBatchModeGlobal"), "");
  EXPECT_EQ(check->GetCheck(), 1);
  check->SetCheck(0, 0);
  EXPECT_EQ(check->GetCheck(), 0);
}

TEST_F(FrameTest, ContextualMenusFollowThePlatformItemsUnlessThePreconditionRefuses)
{
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  ASSERT_EQ(session->StartHeader("FixtureSetup"), "");
  std::string err;
  std::vector<std::string> m1 = session->ContextMenu("Target.1", &err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(m1, (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "Properties", "PrtEditParm", "-",
                                          "FixtureCreate"}));
  std::vector<std::string> m2 = session->ContextMenu("Target.2", &err);
  EXPECT_EQ(m2, (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "Properties"}));
  // The edit item runs the object's edit extension on the current set.
  gFixtureLog.clear();
  EXPECT_EQ(session->StartMenuItem("Target.1", "PrtEditParm"), "");
  EXPECT_EQ(FixtureLog(), std::vector<std::string>{"edit activated"});
  EXPECT_EQ(session->CSO(), session->GetEditor()->GetUIActivePath().GetText() + "/Target.1");
  EXPECT_EQ(session->StartMenuItem("Target.2", "FixtureCreate"), "no item FixtureCreate in the menu of Target.2");
}

TEST_F(FrameTest, SwitchingEditorsDispatchesDeactivatedThenActivated)
{
  QorFrmEditor* first = session->GetEditor();
  std::string part = first->GetUIActivePath().GetText();
  std::vector<std::string> events;
  QorCallbackManager* cm = QorFrmLayout::GetCurrentLayout()->GetCallbackManager();
  std::vector<QorCallback> ids;
  for (const char* name : {QorFrmEditor::EDITOR_ACTIVATED, QorFrmEditor::EDITOR_DEACTIVATED,
                           QorFrmEditor::EDITOR_CLOSE_ENDED}) {
    std::string n = name;
    ids.push_back(QorAddCallback(nullptr, cm, name,
                   [&events, n](QorCallbackEvent, void*, QorNotification*, void* data, QorCallback) {
                     events.push_back(n.substr(n.find("::") + 2));
                   },
                   nullptr));
  }
  QorFrmEditor* second = session->NewDocument("QorProduct");
  ASSERT_TRUE(second);
  EXPECT_EQ(events, (std::vector<std::string>{"EDITOR_DEACTIVATED", "EDITOR_ACTIVATED"}));
  EXPECT_EQ(QorFrmEditor::GetCurrentEditor(), second);
  EXPECT_EQ(second->GetUIActivePath().GetText().rfind("Product", 0), 0u);
  events.clear();
  session->CloseEditor(second);
  EXPECT_EQ(events, (std::vector<std::string>{"EDITOR_ACTIVATED", "EDITOR_CLOSE_ENDED"}));
  EXPECT_EQ(QorFrmEditor::GetCurrentEditor(), first);
  EXPECT_EQ(part.rfind("Part", 0), 0u);
  // The editor's header manager records the refreshes asked for a part.
  QorIMMUICmdHeaderManager_var manager(static_cast<QorBaseUnknown*>(first));
  ASSERT_TRUE(manager);
  QorBaseUnknown* root = first->GetUIActivePath().GetLeaf();
  EXPECT_EQ(manager->UpdateHeaders(root), S_OK);
  EXPECT_EQ(first->GetHeaderRefreshCount(), 1);
  EXPECT_EQ(first->GetLastHeaderRefreshPart(), root->GetImpl());
  for (QorCallback id : ids) QorRemoveCallback(cm, id);
}
