// The PDM commands on a headless session: the connection object of the frame, commands that need the
// connection, and the save-first commands with the platform's save box.
#include "PdmTestSupport.h"

#include "QorVaultrixIntegration/QorVltDBObjects.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"

#include "PdmStandIn/QorPdmStandIn.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorDBInterfaces.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "Automation/QorOleTypes.h"
#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorDocLocators.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTestSupport.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorSettingRepository.h"
#include "WinCompat/QorWinRegistry.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class PdmCommands : public ::testing::Test {
protected:
  // Written once for the suite and not again in SetUp, so a test that edits the mapping changes
  // what the tests after it start from.
  static void SetUpTestSuite() { PdmUseMapping({{"QorProduct", "Orvex Product"}}); }
  void SetUp() override
  {
    QorRegistryParseText(PdmInProcessRegistry());
    ASSERT_TRUE(QorPdmStandInReset("app Orvex \"Orvex Product\"\n"));
    session = std::make_unique<QorUISession>();
  }
  // The session is destroyed while the PDM link is still up, then the link is ended, and last the
  // registry goes back from the text set in SetUp to its file.
  void TearDown() override
  {
    session.reset();
    VaultrixTerminate();
    QorRegistryUseFile();
  }
  // Asks the frame for its connection interface. The handles of two calls share the connection
  // state: a test may connect through one call and read IsConnected through another.
  QorIDBConnection_var Connection()
  {
    return QorIDBConnection_var(static_cast<QorBaseUnknown*>(QorApplicationFrame::GetFrame()));
  }
  // The PDM calls for save (m33) and check-in (m15) in the order they were logged, so that a test
  // can compare the sequence and the count in one expectation.
  std::vector<std::string> Saves()
  {
    std::vector<std::string> out;
    // "CAD# " is five characters long, so substr(5, 3) of "CAD# m33 (...)" gives "m33". The space
    // at the end of each prefix keeps out members with longer numbers.
    for (const std::string& line : PdmLog())
      if (line.rfind("CAD# m33 ", 0) == 0 || line.rfind("CAD# m15 ", 0) == 0) out.push_back(line.substr(5, 3));
    return out;
  }
  std::unique_ptr<QorUISession> session;
  TempDir dir;
};

// Takes one connection through its states: down, connected by the command, connected a second time
// without effect, and down again.
TEST_F(PdmCommands, TheFramesConnectionConnectsOnceAndCommandsNeedIt)
{
  QorIDBConnection_var connection = Connection();
  ASSERT_TRUE(connection) << "the connection object extends the frame";
  EXPECT_EQ(connection->IsConnected(), 0);
  // -1 stands for "not connected"; once connected, the same call gives the batch mode state, 0
  // further down.
  EXPECT_EQ(connection->GetBatchModeSaveStatus(), -1);
  EXPECT_STREQ(connection->Get_ConnectionStatusChangedEvent(), "QorVltDBConnectionVaultrix_ConnectionStatusChangedEvt");
  // Disconnected, a command calls nothing.
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltFindDocByQuery"), "");
  // The command before this returned "" like one that succeeded, so the empty log is what shows
  // that it did nothing.
  EXPECT_TRUE(PdmLog().empty());
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  EXPECT_EQ(connection->IsConnected(), 1);
  EXPECT_EQ(QorVltIsConnected(), 1);
  // Drops the calls made by connecting, so that the empty log expected next speaks for the second
  // Connect alone.
  QorPdmStandInClearLog();
  EXPECT_EQ(connection->Connect(), S_OK);
  EXPECT_TRUE(PdmLog().empty()) << "connecting when connected calls nothing";
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltFindDocByQuery"), "");
  // The same command that was silent while disconnected now sends one query.
  EXPECT_EQ(PdmLogLines("Query# m1610743813").size(), 1u);
  // The number passed in is not simply kept: after setting 2, the status reads 0.
  connection->SetBatchModeSaveStatus(2);
  EXPECT_EQ(connection->GetBatchModeSaveStatus(), 0);
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltDisconnect"), "");
  EXPECT_EQ(connection->IsConnected(), 0);
}

// Works on a connection object of its own, beside the frame's, so that the test can subscribe to
// that object's callback manager and count the notifications.
TEST_F(PdmCommands, WhileConnectedAnEditorBecomingCurrentIsToldAsAnActiveDocumentChange)
{
  QorDocument* first = QorDocumentServices::New("QorProduct");
  QorDocument* second = QorDocumentServices::New("QorProduct");
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  QorFrmEditor* e1 = frame->OpenEditor(first);
  auto* connection = new QorVltDBConnection;
  auto* listener = new QorCallbackManager;
  int told = 0;
  // The callback holds `told` by reference, so the subscription has to be removed before the test
  // function returns.
  QorAddCallback(listener, GetDefaultCallbackManager(connection), QorVltDBDocument::Vaultrix_ActiveDocumentChanged(),
                 [&told](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++told; }, nullptr);
  // Opening an editor makes it current, which would count as a change if the connection were up.
  QorFrmEditor* e2 = frame->OpenEditor(second);
  EXPECT_EQ(told, 0) << "not connected";
  ASSERT_EQ(connection->Connect(), S_OK);
  ASSERT_EQ(connection->IsConnected(), 1);
  // The second editor is current here, so going back to the first is a real change and brings the
  // count to 1.
  frame->SetCurrentEditor(e1);
  EXPECT_EQ(told, 1);
  frame->SetCurrentEditor(e2);
  EXPECT_EQ(told, 2);
  // The subscription stays in place after the disconnect; the connection itself stops telling, and
  // the count remains 2.
  connection->Disconnect();
  frame->SetCurrentEditor(e1);
  EXPECT_EQ(told, 2) << "disconnected";
  // The callbacks go first, while both the listener and the connection they join still exist; then
  // the two references made with new are given back.
  QorRemoveSubscriberCallbacks(listener, nullptr);
  listener->Release();
  connection->Release();
  QorSession::GetPtrSession()->CloseAll();
}

// Connect gives S_OK even when the PDM could not be initialised. A caller has to ask IsConnected
// to learn whether there is a connection.
TEST_F(PdmCommands, ARefusedInitialisationLeavesTheConnectionDown)
{
  // Replaces the text from SetUp with an empty registry, in which the PDM's classes are not
  // registered.
  QorRegistryParseText("");
  QorIDBConnection_var connection = Connection();
  EXPECT_EQ(connection->Connect(), S_OK);
  EXPECT_EQ(connection->IsConnected(), 0);
}

// Follows one document through a cancelled save, a first save, a repeated save and a check-in. The
// log is cleared between the steps where the calls of one would otherwise count for the next.
TEST_F(PdmCommands, SaveSendsASavedDocumentAtOnceAndWaitsForThePlatformsSaveOtherwise)
{
  ASSERT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  // Never saved: "FileSave" shows its box; cancelling it ends the command without a PDM call.
  QorPdmStandInClearLog();
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  // An empty answer cancels the box.
  EXPECT_EQ(session->AnswerSaveBox(""), "");
  EXPECT_TRUE(Saves().empty());
  // Saved through the box: the PDM save follows.
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  EXPECT_EQ(session->AnswerSaveBox(dir.File("P.QorProduct")), "");
  // A single m33: the platform's save and the PDM save that follows it send the document once.
  EXPECT_EQ(Saves(), std::vector<std::string>{"m33"});
  EXPECT_EQ(QorPdmStandInDocumentState(dir.File("P.QorProduct")), 0);
  // Saved and unmodified: sent at once.
  QorPdmStandInClearLog();
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  EXPECT_EQ(Saves(), std::vector<std::string>{"m33"});
  // Check-in of the unmodified document: no save box, the PDM step at once.
  QorPdmStandInClearLog();
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltLifeCycleCheckIn"), "");
  EXPECT_EQ(Saves(), std::vector<std::string>{"m15"});
  // State 0 after the save becomes 2 after the check-in.
  EXPECT_EQ(QorPdmStandInDocumentState(dir.File("P.QorProduct")), 2);
  // Its state changed: its window closed; opened again, the editor tells the PDM state.
  EXPECT_EQ(QorFrmEditor::GetCurrentEditor(), nullptr);
  ASSERT_TRUE(session->OpenDocument(dir.File("P.QorProduct")));
  // The PDM state is read through an interface of the editor, not of the document, so the document
  // has to be open in a window for this check.
  QorIDBDocument_var state(static_cast<QorBaseUnknown*>(session->GetEditor()));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->GetDocumentState(nullptr), 2);
}

// The register and approve headers recompute their state, in that order, once a save or save-as reached the PDM;
// a cancelled save and the other life-cycle steps leave them.
TEST_F(PdmCommands, SaveAndSaveAsRefreshTheRegisterAndApproveHeaders)
{
  std::vector<std::string> refreshed;
  // The cast gives null both when the header is not in the list and when it is of another class;
  // the assertion below covers the two cases.
  auto* registerHeader = dynamic_cast<QorVaultrixHeader*>(QorCommandHeader::GetHeaderFromList("QorVltLifeCycleRegister"));
  auto* approveHeader = dynamic_cast<QorVaultrixHeader*>(QorCommandHeader::GetHeaderFromList("QorVltLifeCycleApprove"));
  ASSERT_TRUE(registerHeader && approveHeader);
  // The counts are compared with these starting values, since the headers may have been updated
  // before this test.
  int registerUpdates = registerHeader->GetUpdateCount(), approveUpdates = approveHeader->GetUpdateCount();
  // The comma expression notes the header's name and then returns the availability: 1 for
  // register, 0 for approve. The two differ so that the result can be told from a fixed value.
  // Both lambdas refer to the local `refreshed`, so they must be taken out before the test ends.
  registerHeader->SetAvailabilityTest([&] { return refreshed.push_back("register"), 1; });
  approveHeader->SetAvailabilityTest([&] { return refreshed.push_back("approve"), 0; });
  ASSERT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  EXPECT_EQ(session->AnswerSaveBox(""), "");
  EXPECT_TRUE(refreshed.empty()) << "a cancelled save";
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  EXPECT_EQ(session->AnswerSaveBox(dir.File("P.QorProduct")), "");
  // One entry for each header, register first. The order is part of what is checked, as both tests
  // write to the same list.
  EXPECT_EQ(refreshed, (std::vector<std::string>{"register", "approve"}));
  EXPECT_EQ(approveHeader->IsAvailable(), 0) << "the state found is the header's";
  // The expected line of the header dump. The single save so far adds one update, so a header that
  // started at 3 shows updates=4.
  std::string shown = "QorVltLifeCycleApprove QorVaultrixHeader flags=0 updates=" + std::to_string(approveUpdates + 1);
  EXPECT_NE(session->HeadersDump().find(shown + " unavailable\n"), std::string::npos) << session->HeadersDump();
  // Save-as shows the box even though the document has just been saved and is unmodified.
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSaveAs"), "");
  EXPECT_EQ(session->AnswerSaveBox(dir.File("Q.QorProduct")), "");
  EXPECT_EQ(refreshed, (std::vector<std::string>{"register", "approve", "register", "approve"}));
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltLifeCycleCheckIn"), "");
  EXPECT_EQ(refreshed.size(), 4u) << "a check-in";
  // Two updates in total, one from the save and one from the save-as; the cancelled save and the
  // check-in add none.
  EXPECT_EQ(registerHeader->GetUpdateCount(), registerUpdates + 2);
  // Takes out the lambdas that point at this function's locals. The approve header was left
  // unavailable by its test, so it is also set back to available for whoever uses it next.
  registerHeader->SetAvailabilityTest(nullptr);
  approveHeader->SetAvailabilityTest(nullptr);
  approveHeader->SetAvailable(1);
  QorSession::GetPtrSession()->CloseAll();
}

// Runs the command twice with the same PDM selection, first without and then with a product
// selected in the session, to show that the target comes from the session's selection.
TEST_F(PdmCommands, InsertComponentAddsTheSelectedDocumentsToTheSelectedProduct)
{
  // Files the PDM holds: a product and a drawing, both usable where they are.
  QorUnicodeString message;
  QorDocument* a = QorDocumentServices::New("QorProduct");
  ASSERT_EQ(QorDocumentServices::SaveAs(a, QorUnicodeString(dir.File("A.QorProduct")), &message), S_OK);
  QorDocument* c = QorDocumentServices::New("QorDrawing");
  ASSERT_EQ(QorDocumentServices::SaveAs(c, QorUnicodeString(dir.File("C.QorDrawing")), &message), S_OK);
  // Both files are closed so that the command has to bring the product in from its path and does
  // not find it already open.
  QorDocumentServices::Close(a);
  QorDocumentServices::Close(c);
  // A second reset after the one in SetUp, because the file paths are known only now. Both
  // documents are in state 2, so the drawing is not left out on account of its state. The select
  // line makes them the PDM's current selection.
  ASSERT_TRUE(QorPdmStandInReset("app Orvex \"Orvex Product\"\ndocument \"" + dir.File("A.QorProduct") +
                                 "\" 101 2\ndocument \"" + dir.File("C.QorDrawing") + "\" 108 2\nselect \"" +
                                 dir.File("A.QorProduct") + "\" \"" + dir.File("C.QorDrawing") + "\"\n"));
  ASSERT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  // Nothing selected in the session: the message window, nothing inserted.
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltInsertComponent"), "");
  EXPECT_NE(session->Dialog("MessageWnd").Get(), nullptr);
  QorDocument* p = session->GetDocument();
  QorIProduct_var root(PrdGiveDocRootProduct(p), QorAdopt);
  // Puts the root product into the editor's selection set, where the command looks for the product
  // to insert into.
  session->GetEditor()->GetCSO()->AddElement(static_cast<QorBaseUnknown*>(root));
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltInsertComponent"), "");
  QorListValQorBaseUnknown_var* children = root->ListChildren("QorIProduct");
  ASSERT_NE(children, nullptr);
  // Two documents are selected in the PDM and one child arrives, the product.
  EXPECT_EQ(children->Size(), 1) << "the drawing is skipped";
  // ListChildren hands over a list that the caller must delete.
  delete children;
}

// Starts from the one row of the suite's mapping, QorProduct, appends a QorPart row, removes the
// first one and reads back what closing the dialog stored.
TEST_F(PdmCommands, TheFileTypeDialogEditsAndStoresTheMapping)
{
  ASSERT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  ASSERT_EQ(session->StartCommand("PdmCommands", "QorVltFileTypeManagement"), "");
  QorUIDialog dialog = session->Dialog("File_Type_Management");
  ASSERT_NE(dialog.Get(), nullptr) << "the dialog shows";
  EXPECT_EQ(dialog.IsSensitive("acceptbouton"), 0) << "both combos on their empty entry";
  EXPECT_EQ(dialog.IsSensitive("Removebouton"), 0);
  // A new document type is appended.
  EXPECT_EQ(dialog.Select("CuvComboType", "QorPart"), "");
  EXPECT_EQ(dialog.Select("VQXComboType", "Orvex Product"), "");
  // Accept becomes usable once both combos hold a type.
  EXPECT_EQ(dialog.IsSensitive("acceptbouton"), 1);
  EXPECT_EQ(dialog.Push("acceptbouton"), "");
  // Selecting the first row puts its types into the combos; accepting another PDM type replaces it.
  EXPECT_EQ(dialog.Select("frmMultiList", "0"), "");
  // The value is searched for the entry with a star in front, since the type's name alone would
  // not show that it is the one chosen.
  EXPECT_NE(dialog.GetValue("CuvComboType").find("*QorProduct"), std::string::npos) << dialog.GetValue("CuvComboType");
  EXPECT_EQ(dialog.IsSensitive("Removebouton"), 1);
  EXPECT_EQ(dialog.Push("Removebouton"), "");
  EXPECT_EQ(dialog.Close(), "") << "closing stores the list like OK";
  QorSettingRepository* r = QorSettingRepository::GetRepository("Vaultrix");
  // Starts at a value that no stored count has, so a read that leaves it alone is noticed.
  int n = -1;
  EXPECT_EQ(r->ReadSetting("nbtype", &n), S_OK);
  // One row at the start, one appended and one removed leave 1.
  EXPECT_EQ(n, 1);
  QorUnicodeString type;
  EXPECT_EQ(r->ReadSetting("CuvType0", &type), S_OK);
  // The stored keys count from 0 without gaps: QorPart moved up from the second place to CuvType0
  // when the first row went.
  EXPECT_EQ(type.ToUtf8(), "QorPart");
}

// The document locator registered for the late type "File_VQX" (one reference), null when none.
QorIADocLocator* Locator()
{
  QorIADocLocator* locator = nullptr;
  if (QorBaseUnknown* o = QorCreateLateTypedObject("File_VQX")) {
    // QueryInterface gives a reference of its own, so the created object can be released at once.
    // If the interface is missing, `locator` stays null.
    o->QueryInterface(IID_QorIADocLocator, reinterpret_cast<void**>(&locator));
    o->Release();
  }
  return locator;
}

// A link recorded as A.QorProduct from P, whose file the PDM moved into its vault.
TEST_F(PdmCommands, TheDocumentLocatorFindsAPointedFileInTheVaultThroughThePdm)
{
  std::string a = dir.File("A.QorProduct"), p = dir.File("P.QorProduct"), vault = dir.File("vault");
  QorUnicodeString message;
  QorDocument* child = QorDocumentServices::New("QorProduct");
  ASSERT_EQ(QorDocumentServices::SaveAs(child, QorUnicodeString(a), &message), S_OK) << message.ToUtf8();
  QorDocument* top = QorDocumentServices::New("QorProduct");
  QorIProduct_var root(PrdGiveDocRootProduct(top), QorAdopt);
  // The returned instance is not needed; the temporary handle takes it over and releases it at the
  // end of the statement.
  QorIProduct_var(root->AddProduct(QorIProduct_var(PrdGiveDocRootProduct(child), QorAdopt), QorIContainer_var()), QorAdopt);
  ASSERT_EQ(QorDocumentServices::SaveAs(top, QorUnicodeString(p), &message), S_OK) << message.ToUtf8();
  std::filesystem::create_directories(vault);
  // Moved after both saves, so the file of P still records the old path of A.
  std::filesystem::rename(a, vault + "/A.QorProduct");
  // P has the vault's A as its child in the PDM, and both are in state 2, which counts as usable.
  ASSERT_TRUE(QorPdmStandInReset("app Orvex \"Orvex Product\"\ndocument \"" + p + "\" 101 2 tree \"" + vault +
                                 "/A.QorProduct\"\ndocument \"" + vault + "/A.QorProduct\" 101 2\n"));
  QorDocEnvironment* file = QorDocEnvManager::GetEnvironment("File");
  ASSERT_TRUE(file);
  EXPECT_EQ(QorDocEnvManager::GetEnvironment("Database"), nullptr);
  // Builds a link from `top` to the recorded path and hands it to the locator. `found` is written
  // only when a descriptor comes back, so after a failure it still holds the earlier answer. The
  // lambda refers to the variable `top` itself and therefore follows its later change to the
  // reopened document.
  auto ask = [&](QorDocEnvironment* pointedIn, const std::string& recorded, QorUnicodeString& found) {
    QorIADocLocator* locator = Locator();
    if (!locator) return E_FAIL;
    QorIADocDescriptor* from = QorDocNewDescriptor(file, top->GetStorageName());
    QorIADocDescriptor* to = QorDocNewDescriptor(pointedIn, QorUnicodeString(recorded));
    QorIADocLink* link = QorDocNewLink(from, to);
    QorIADocDescriptor* result = nullptr;
    HRESULT rc = locator->RetrieveDocDescriptor(link, result);
    // The descriptor is a reference the caller owns, and it is null when nothing was found.
    if (result) {
      result->GetIdentifier(found);
      result->Release();
    }
    link->Release();
    to->Release();
    from->Release();
    locator->Release();
    return rc;
  };
  // The locator's name, and nothing asked of the PDM while disconnected.
  QorIADocLocator* locator = Locator();
  ASSERT_TRUE(locator);
  BSTR name = nullptr;
  EXPECT_EQ(locator->get_Name(name), S_OK);
  EXPECT_EQ(QorBstrToString(name).ToUtf8(), "Vaultrix database");
  SysFreeString(name);
  locator->Release();
  // From here the log must stay empty until the connection is made, although the locator is asked
  // twice.
  QorPdmStandInClearLog();
  QorUnicodeString found;
  EXPECT_EQ(ask(file, a, found), E_FAIL);
  EXPECT_EQ(QorDocLocatePointed(top, QorUnicodeString(a), found), E_FAIL);
  EXPECT_TRUE(PdmLog().empty());

  ASSERT_EQ(Connection()->Connect(), S_OK);
  ASSERT_EQ(Connection()->IsConnected(), 1);
  EXPECT_EQ(ask(file, a, found), S_OK);
  EXPECT_EQ(found.ToUtf8(), vault + "/A.QorProduct");
  // Through the platform's search of the registered locators.
  found = QorUnicodeString();
  // `found` was emptied just before, so the path cannot be left over from the direct call.
  EXPECT_EQ(QorDocLocatePointed(top, QorUnicodeString(a), found), S_OK);
  EXPECT_EQ(found.ToUtf8(), vault + "/A.QorProduct");
  // Opening P: the loader asks the locators for A, missing at its recorded path, and links P's instance to it.
  QorUndoLog::Clear();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
  QorDocument* reopened = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(p), reopened, &message), S_OK) << message.ToUtf8();
  // CloseAll ended the document `top` pointed to; the later questions to the locator need the
  // reopened one.
  top = reopened;
  // The test did not open A itself: finding it in the session under its vault path shows that the
  // loader followed the locator's answer.
  ASSERT_TRUE(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(vault + "/A.QorProduct")));
  QorIProduct_var reroot(PrdGiveDocRootProduct(reopened), QorAdopt);
  std::unique_ptr<QorListValQorBaseUnknown_var> children(reroot->ListChildren("QorIProduct"));
  ASSERT_TRUE(children && children->Size() == 1);
  // These lists count from 1.
  QorIProduct_var instance((*children)[1].Ptr());
  ASSERT_TRUE(!!instance);
  QorIProduct_var reference(instance->GetReferenceProduct(), QorAdopt);
  ASSERT_TRUE(!!reference) << "the instance's reference is A's root, found in the vault";
  QorIProduct_var aRoot(PrdGiveDocRootProduct(QorSession::GetPtrSession()->FindDocument(
                            QorUnicodeString(vault + "/A.QorProduct"))), QorAdopt);
  ASSERT_TRUE(!!aRoot);
  // Compares the implementation objects, since two interface handles on one object need not be the
  // same pointer.
  EXPECT_EQ(static_cast<QorBaseUnknown*>(reference)->GetImpl(), static_cast<QorBaseUnknown*>(aRoot)->GetImpl());
  // A pointed document outside the file environment is asked for by an empty name: nothing matches.
  QorDocEnvironment* other = new QorDocEnvironment("Database");
  EXPECT_EQ(ask(other, a, found), E_FAIL);
  other->Release();
  // The PDM names a file that is gone from the disk.
  std::filesystem::remove(vault + "/A.QorProduct");
  // The PDM still lists the file as a child of P, so the failure comes from the look at the disk.
  EXPECT_EQ(ask(file, a, found), E_FAIL);
  EXPECT_EQ(QorDocLocatePointed(top, QorUnicodeString(a), found), E_FAIL);
  file->Release();
  QorUndoLog::Clear();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
}

} // namespace
