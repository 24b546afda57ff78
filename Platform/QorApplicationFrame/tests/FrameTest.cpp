// The frame: workshop entry through the dictionary, headers, starters, contextual menus, editors.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorFrmSaveCommands.h"
#include "QorApplicationFrame/QorIAApplication.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "Dlgpanel/QorDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorDictionary.h"
#include "Automation/QorOleTypes.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorIADocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorTestSupport.h"

#include <filesystem>
#include <unistd.h>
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
  // Edition, and select-and-move when the fixture has the visualisation.
  EXPECT_EQ(frame->GetCustomInterfaces(2).size(), 2u);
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
  // A header whose command is not there is refused with the reason, naming the command class.
  new QorCommandHeader("FixtureNoClass", "QorUITestFixture", "QorNoSuchCommand", nullptr, 0);
  new QorCommandHeader("FixtureNoCommand", "QorUITestFixture", "QorUIFixtureAddin", nullptr, 0);
  struct {
    const char* header;
    const char* refusal;
  } refused[] = {
      {"FixtureMissing", "header FixtureMissing started nothing: the library QorNoSuchLibrary of the command class "
                         "QorNoSuchCommand is not there"},
      {"FixtureNoClass", "header FixtureNoClass started nothing: no command class QorNoSuchCommand in the library "
                         "QorUITestFixture"},
      {"FixtureNoCommand", "header FixtureNoCommand started nothing: the class QorUIFixtureAddin of QorUITestFixture "
                           "is no command"},
  };
  for (auto& r : refused) {
    EXPECT_EQ(session->StartHeader(r.header), r.refusal);
    EXPECT_EQ(session->Commands(), "none\n") << r.header;
  }
  // A start that works clears the reason of an earlier refusal.
  ASSERT_EQ(session->StartHeader("FixtureDup"), "");
  EXPECT_EQ(frame->GetHeader("FixtureDup")->GetStartError(), "");
  // An unknown header is refused with the headers there are.
  const std::string noHeader = session->StartHeader("NoSuchHeader");
  EXPECT_EQ(noHeader.substr(0, noHeader.find(';')), "no header NoSuchHeader");
  EXPECT_NE(noHeader.find("; headers: "), std::string::npos) << noHeader;
  EXPECT_NE(noHeader.find(" FixtureDup,"), std::string::npos) << noHeader;
  // A platform header: a stub that ends at once; a check header toggles.
  EXPECT_EQ(session->StartHeader("SketchHeader"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  auto* check = dynamic_cast<QorCheckHeader*>(frame->GetHeader("QorVltBatchModeGlobal"));
  ASSERT_TRUE(check);
  EXPECT_EQ(session->StartHeader("QorVltBatchModeGlobal"), "");
  EXPECT_EQ(check->GetCheck(), 1);
  // The check state is reached through any header pointer (a plain header has none).
  QorCommandHeader::GetHeaderFromList("QorVltBatchModeGlobal")->SetCheck(0, 0);
  EXPECT_EQ(check->GetCheck(), 0);
  QorCommandHeader::GetHeaderFromList("SketchHeader")->SetCheck(1, 0);
  EXPECT_EQ(QorCommandHeader::GetHeaderFromList("SketchHeader")->GetCheck(), 0);
  // The part editor's update and current-feature headers name part-design commands, created through
  // the dictionary (the frame does not link the mechanical modeler).
  struct {
    const char* header;
    const char* command;
  } named[] = {{"UpdateHeader", "QorPrtUpdateHeaderCom"}, {"SetCurrentFeature", "QorPrtSetCurrentFeatureCom"}};
  for (auto& n : named) {
    QorCommandHeader* h = frame->GetHeader(n.header);
    ASSERT_TRUE(h) << n.header;
    EXPECT_EQ(h->GetLibrary(), "QorPartDesignUI") << n.header;
    EXPECT_EQ(h->GetCommandClass(), n.command) << n.header;
  }
}

TEST_F(FrameTest, ContextualMenusFollowThePlatformItemsUnlessThePreconditionRefuses)
{
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  ASSERT_EQ(session->StartHeader("FixtureSetup"), "");
  std::string err;
  std::vector<std::string> m1 = session->ContextMenu("Target.1", &err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(m1, (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "Properties", "PrtEditParm", "PrtIsolate",
                                          "-", "FixtureCreate"}));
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

TEST_F(FrameTest, TheSpecificationTreeFollowsNavigationAndTheNodesOfTheMostSpecificType)
{
  ASSERT_EQ(session->StartCommand("QorUITestFixture", "QorUIFixtureTreeCom"), "");
  std::string part = session->GetEditor()->GetUIActivePath().GetText();
  // Group.1 has specification children; Nav.1 lists its own (the target, then itself: shown, not
  // followed); Sub.1 has no node type of its own and takes its parent type's; Special.1 has its own;
  // the legacy node writes its look through QorIGraphNode.
  EXPECT_EQ(session->TreeDump(), part + " icon=MechanicalPart mask=- mark=-1\n"
                                        "  Group.1 icon=UIFixtureGroup mask=- mark=-1\n"
                                        "    Target.A icon=I_FixtureTarget mask=- mark=1\n"
                                        "    Sub.1 icon=I_FixtureTarget mask=I_MaskUnresolved mark=0\n"
                                        "    Special.1 icon=I_Special mask=- mark=-1\n"
                                        "  Nav.1 icon=UIFixtureNav mask=- mark=-1\n"
                                        "    Target.A icon=I_FixtureTarget mask=- mark=1\n"
                                        "    Nav.1 icon=UIFixtureNav mask=- mark=-1\n"
                                        "  Legacy element icon=I_Legacy mask=- mark=-1\n");

  // Built on demand; a refresh recomputes the looks of the nodes built.
  std::vector<QorRef<QorNavigInstance>> roots = QorFrmBuildSpecTree(session->GetDocument());
  ASSERT_EQ(roots.size(), 1u);
  QorNavigInstance* group = roots[0]->GetChildren().at(0);
  QorNavigInstance* target = group->GetChildren().at(0);
  EXPECT_STREQ(target->IsA(), "UIFixtureTarget_node");
  EXPECT_EQ(target->GetChildren().size(), 0u);
  target->Select(1);
  EXPECT_EQ(target->IsSelected(), 1);
  QorISpecObject_var spec(target->GetObject());
  ASSERT_TRUE(spec);
  spec->SetName("Target.B");
  EXPECT_EQ(target->GetCurrentMark(), 1);
  roots[0]->Refresh();
  EXPECT_EQ(std::string(target->GetText().CastToCharPtr()), "Target.B");
  EXPECT_EQ(target->GetCurrentMark(), 0);
  // A node without node extension keeps the default look.
  EXPECT_EQ(std::string(group->GetIcon().CastToCharPtr()), "UIFixtureGroup");
  // The roots are released with their handles, and the nodes under them with the roots.
  QorRef<QorNavigInstance> root = roots[0];
  roots.clear();
  EXPECT_EQ(root->GetRefCount(), 1u);
}

namespace {
// The callback events of a save command, as they come.
struct SaveEvents {
  std::vector<std::string> events;
  void Watch(QorCommand* iCommand)
  {
    for (const char* name : {QorFrmSaveCommand::SaveBoxSaveCancelled, QorFrmSaveCommand::SaveBoxHasBeenDeleted,
                             QorFrmSaveCommand::SavAsBoxSaveCancelled, QorFrmSaveCommand::SavAsBoxHasBeenDeleted}) {
      std::string n = name;
      QorAddCallback(nullptr, iCommand, name,
                     [this, n](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { events.push_back(n); },
                     nullptr);
    }
  }
  // Starts a save header as a waiting command does: the running command comes back first.
  QorCommand* Start(const char* iHeader)
  {
    events.clear();
    QorDiaTransaction t;
    QorCommand* c = QorCommandHeader::GetHeaderFromList(iHeader)->StartCommand();
    if (c) Watch(c);
    EXPECT_TRUE(events.empty());
    return c;
  }
};
}  // namespace

TEST_F(FrameTest, SaveHeadersAreSharedAndTellTheirEndOnTheRunningCommand)
{
  TempDir dir;
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  ASSERT_EQ(session->StartHeader("FixtureCreate"), "");
  const std::string waiting = "QorUIFixtureCreateCom QorUIFixtureCreateCom state=PickState\n";
  QorDocument* doc = session->GetDocument();
  SaveEvents save;

  // Save as, cancelled: the creation command still waits.
  ASSERT_TRUE(save.Start("FileSaveAs"));
  ASSERT_TRUE(QorFrmSaveCommand::GetWaiting());
  EXPECT_TRUE(QorDialog::FindWindow("SavAsBox"));
  EXPECT_NE(session->Commands().find(waiting), std::string::npos);
  EXPECT_EQ(session->AnswerSaveBox(""), "");
  EXPECT_EQ(save.events, (std::vector<std::string>{"SavAsBox::SaveCancelled", "SavAsBox::HasBeenDeleted"}));
  EXPECT_FALSE(doc->IsSaved());
  EXPECT_EQ(session->Commands(), waiting);

  // Save of a document never saved: its box, then the file.
  ASSERT_TRUE(save.Start("FileSave"));
  EXPECT_TRUE(QorDialog::FindWindow("SaveBox"));
  std::string file = dir.File("saved.QorPart");
  EXPECT_EQ(session->AnswerSaveBox(file), "");
  EXPECT_EQ(save.events, std::vector<std::string>{"SaveBox::HasBeenDeleted"});
  EXPECT_TRUE(doc->IsSaved());
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(session->AnswerSaveBox(file), "no save box is waiting");

  // Save of a saved document: no box, done at the end of the starting transaction.
  std::filesystem::remove(file);
  ASSERT_TRUE(save.Start("FileSave"));
  EXPECT_FALSE(QorFrmSaveCommand::GetWaiting());
  EXPECT_EQ(save.events, std::vector<std::string>{"SaveBox::HasBeenDeleted"});
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(session->Commands(), waiting);

  // A file that cannot be written: the user is told and the save counts as cancelled.
  size_t messages = session->Messages().size();
  ASSERT_TRUE(save.Start("FileSaveAs"));
  EXPECT_EQ(session->AnswerSaveBox(dir.File("missing/x.QorPart")), "");
  EXPECT_EQ(save.events, (std::vector<std::string>{"SavAsBox::SaveCancelled", "SavAsBox::HasBeenDeleted"}));
  EXPECT_EQ(session->Messages().size(), messages + 1);
  EXPECT_EQ(std::string(doc->GetStorageName().CastToCharPtr()), file);

  // A box still open when its editor closes: the waiters are told the save was cancelled.
  ASSERT_TRUE(save.Start("FileSaveAs"));
  QorFrmEditor* editor = session->GetEditor();
  ASSERT_EQ(session->StartHeader("FileClose"), "");
  EXPECT_EQ(save.events, (std::vector<std::string>{"SavAsBox::SaveCancelled", "SavAsBox::HasBeenDeleted"}));
  EXPECT_FALSE(QorFrmSaveCommand::GetWaiting());
  // The document is closed with its editor and windows.
  EXPECT_EQ(session->GetEditor(), nullptr);
  EXPECT_TRUE(QorApplicationFrame::GetFrame()->GetEditors().empty());
  for (QorFrmWindow* w : QorFrmLayout::GetCurrentLayout()->GetWindowList()) EXPECT_NE(w->GetEditor(), editor);
  EXPECT_EQ(session->Commands(), "none\n");
}

TEST_F(FrameTest, IsolationIsOfferedToEveryObjectAndIsolatesSheetMetalMembersOnly)
{
  ASSERT_EQ(session->StartCommand("QorUITestFixture", "QorUIFixtureTreeCom"), "");
  std::string err;
  EXPECT_EQ(session->ContextMenu("Group.1/Special.1", &err),
            (std::vector<std::string>{"Cut", "Copy", "Paste", "Delete", "Properties", "PrtEditParm", "PrtIsolate", "-",
                                      "FixtureCreate"}));
  EXPECT_EQ(err, "");
  // Its command's library is not part of this build: nothing starts.
  EXPECT_EQ(session->StartMenuItem("Group.1/Special.1", "PrtIsolate"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(session->StartMenuItem("Group.1/Target.A", "PrtIsolate"),
            "no item PrtIsolate in the menu of Group.1/Target.A");
  // An object that is no sheet-metal member: the item is there and starts nothing.
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  ASSERT_EQ(session->StartHeader("FixtureSetup"), "");
  EXPECT_EQ(session->StartMenuItem("Target.1", "PrtIsolate"), "");
  EXPECT_EQ(session->Commands(), "none\n");
}

TEST_F(FrameTest, APartEditedInItsAssemblySitsAtTheInstancesAbsolutePosition)
{
  ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
  ASSERT_EQ(session->StartHeader("FixtureSetup"), "");  // Target.1 in the part document
  std::string part = session->GetEditor()->GetUIActivePath().GetText();
  QorFrmEditor* product = session->NewDocument("QorProduct");
  ASSERT_TRUE(product);
  ASSERT_EQ(session->StartCommand("QorUITestFixture", "QorUIFixtureAssemblyCom"), "");
  std::string root = product->GetUIActivePath().GetText();

  ASSERT_EQ(session->EditInContext("Inst.1/Sub.1"), "");
  QorPathElement ui = product->GetUIActivePath();
  EXPECT_EQ(ui.GetText(), root + "/Inst.1/Sub.1/QorInPlace3DSite/" + part);
  // Sub.1's origin: (10, 0, 0) turned a quarter about z, then moved by (100, 0, 0).
  QorMathPoint origin = product->GetTransformation() * QorMathPoint(0, 0, 0);
  EXPECT_NEAR(origin.GetX(), 100.0, 1e-9);
  EXPECT_NEAR(origin.GetY(), 10.0, 1e-9);
  EXPECT_NEAR(origin.GetZ(), 0.0, 1e-9);
  QorBaseUnknown* found = ui.SearchObject("QorInPlace3DSite");
  auto* site = dynamic_cast<QorInPlace3DSite*>(found);
  ASSERT_TRUE(site);
  EXPECT_NEAR((site->GetTransformation() * QorMathPoint(0, 0, 0)).GetX(), 100.0, 1e-9);
  found->Release();
  // Names below the part are those of the part's document.
  std::string err;
  QorPathElement* target = session->PathTo("Target.1", &err);
  ASSERT_TRUE(target) << err;
  EXPECT_EQ(target->GetText(), ui.GetText() + "/Target.1");
  target->Release();

  // Refusals leave the editor as it was; "" returns to the root product.
  EXPECT_EQ(session->EditInContext("Plain.1"), "Plain.1 is no product");
  const std::string nope = session->EditInContext("Nope");
  EXPECT_EQ(nope.substr(0, nope.find(';')), "no object Nope under " + root);
  EXPECT_NE(nope.find("; names there: "), std::string::npos) << nope;
  EXPECT_EQ(product->GetUIActivePath().GetText(), ui.GetText());
  EXPECT_EQ(session->EditInContext(""), "");
  EXPECT_EQ(product->GetUIActivePath().GetText(), root);
  EXPECT_NEAR((product->GetTransformation() * QorMathPoint(0, 0, 0)).GetX(), 0.0, 1e-9);
}

// The application's documents collection opens a file into a window, finds the document again by its file
// name, its path or its position, and the document's own face clears its read-only state and closes it.
TEST_F(FrameTest, TheDocumentsCollectionOpensFindsAndClosesDocumentsByPath)
{
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qorfrmdocs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  QorUnicodeString path((dir / "Gear.QorProduct").string().c_str()), message;
  QorDocument* made = QorDocumentServices::New("QorProduct");
  ASSERT_EQ(QorDocumentServices::SaveAs(made, path, &message), S_OK) << message.ToUtf8();
  ASSERT_EQ(QorDocumentServices::Close(made), S_OK);

  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  QorIAApplication_var application(static_cast<QorBaseUnknown*>(frame));
  ASSERT_TRUE(application);
  QorIADocuments* documents = nullptr;
  ASSERT_EQ(application->get_Documents(documents), S_OK);
  ASSERT_TRUE(documents);
  long before = 0, count = 0;
  ASSERT_EQ(documents->get_Count(&before), S_OK);

  BSTR text = QorSysAllocString(path);
  QorIADocument* opened = nullptr;
  ASSERT_EQ(documents->Open(text, opened), S_OK);
  ASSERT_TRUE(opened);
  QorDocument* document = dynamic_cast<QorDocument*>(opened->GetImpl());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->GetStorageName().ToUtf8(), path.ToUtf8());
  QorFrmEditor* editor = frame->FindEditor(document);
  EXPECT_TRUE(editor);
  // Opening the loaded path again gives the same document and no second window.
  QorIADocument* again = nullptr;
  ASSERT_EQ(documents->Open(text, again), S_OK);
  EXPECT_EQ(again->GetImpl(), document);
  again->Release();
  EXPECT_EQ(frame->FindEditor(document), editor);
  ASSERT_EQ(documents->get_Count(&count), S_OK);
  EXPECT_EQ(count, before + 1);

  VARIANT keys[] = {BuildVariant(QorUnicodeString("Gear.QorProduct")), BuildVariant(path), BuildVariant(int32_t(count))};
  for (VARIANT& key : keys) {
    QorIADocument* found = nullptr;
    EXPECT_EQ(documents->Item(key, found), S_OK);
    EXPECT_TRUE(found && found->GetImpl() == document);
    if (found) found->Release();
    VariantClear(&key);
  }
  VARIANT other = BuildVariant(QorUnicodeString("Other.QorProduct")), zero = BuildVariant(int32_t(0));
  QorIADocument* none = nullptr;
  EXPECT_EQ(documents->Item(other, none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(documents->Item(zero, none), DISP_E_BADINDEX);
  VariantClear(&other);

  document->SetReadOnly(true);
  EXPECT_EQ(opened->put_ReadOnly(0), S_OK);
  EXPECT_FALSE(document->IsReadOnly());

  // Closing the document closes its window.
  EXPECT_EQ(opened->Close(), S_OK);
  EXPECT_EQ(frame->FindEditor(document), nullptr);
  opened->Release();
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(path), nullptr);
  VARIANT name = BuildVariant(QorUnicodeString("Gear.QorProduct"));
  EXPECT_EQ(documents->Item(name, none), E_FAIL);
  VariantClear(&name);
  ASSERT_EQ(documents->get_Count(&count), S_OK);
  EXPECT_EQ(count, before);

  // A file that is not there opens nothing.
  SysFreeString(text);
  text = QorSysAllocString(QorUnicodeString((dir / "Missing.QorProduct").string().c_str()));
  EXPECT_TRUE(FAILED(documents->Open(text, none)));
  EXPECT_EQ(none, nullptr);
  SysFreeString(text);
  documents->Release();
  std::filesystem::remove_all(dir);
}
