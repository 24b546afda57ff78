// The PDM commands on a headless session: the connection object of the frame, commands that need the
// connection, and the save-first commands with the platform's save box.
#include "PdmTestSupport.h"

#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"

#include "PdmStandIn/QorPdmStandIn.h"
#include "QorApplicationFrame/QorDBInterfaces.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTestSupport.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorSettingRepository.h"
#include "WinCompat/QorWinRegistry.h"

#include <gtest/gtest.h>

namespace {

class PdmCommands : public ::testing::Test {
protected:
  static void SetUpTestSuite() { PdmUseMapping({{"QorProduct", "Orvex Product"}}); }
  void SetUp() override
  {
    QorRegistryParseText(PdmInProcessRegistry());
    ASSERT_TRUE(QorPdmStandInReset("app Orvex \"Orvex Product\"\n"));
    session = std::make_unique<QorUISession>();
  }
  void TearDown() override
  {
    session.reset();
    VaultrixTerminate();
    QorRegistryUseFile();
  }
  QorIDBConnection_var Connection()
  {
    return QorIDBConnection_var(static_cast<QorBaseUnknown*>(QorApplicationFrame::GetFrame()));
  }
  std::vector<std::string> Saves()
  {
    std::vector<std::string> out;
    for (const std::string& line : PdmLog())
      if (line.rfind("CAD# m33 ", 0) == 0 || line.rfind("CAD# m15 ", 0) == 0) out.push_back(line.substr(5, 3));
    return out;
  }
  std::unique_ptr<QorUISession> session;
  TempDir dir;
};

TEST_F(PdmCommands, TheFramesConnectionConnectsOnceAndCommandsNeedIt)
{
  QorIDBConnection_var connection = Connection();
  ASSERT_TRUE(connection) << "the connection object extends the frame";
  EXPECT_EQ(connection->IsConnected(), 0);
  EXPECT_EQ(connection->GetBatchModeSaveStatus(), -1);
  EXPECT_STREQ(connection->Get_ConnectionStatusChangedEvent(), "QorVltDBConnectionVaultrix_ConnectionStatusChangedEvt");
  // Disconnected, a command calls nothing.
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltFindDocByQuery"), "");
  EXPECT_TRUE(PdmLog().empty());
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  EXPECT_EQ(connection->IsConnected(), 1);
  EXPECT_EQ(QorVltIsConnected(), 1);
  QorPdmStandInClearLog();
  EXPECT_EQ(connection->Connect(), S_OK);
  EXPECT_TRUE(PdmLog().empty()) << "connecting when connected calls nothing";
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltFindDocByQuery"), "");
  EXPECT_EQ(PdmLogLines("Query# m1610743813").size(), 1u);
  connection->SetBatchModeSaveStatus(2);
  EXPECT_EQ(connection->GetBatchModeSaveStatus(), 0);
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltDisconnect"), "");
  EXPECT_EQ(connection->IsConnected(), 0);
}

TEST_F(PdmCommands, ARefusedInitialisationLeavesTheConnectionDown)
{
  QorRegistryParseText("");
  QorIDBConnection_var connection = Connection();
  EXPECT_EQ(connection->Connect(), S_OK);
  EXPECT_EQ(connection->IsConnected(), 0);
}

TEST_F(PdmCommands, SaveSendsASavedDocumentAtOnceAndWaitsForThePlatformsSaveOtherwise)
{
  ASSERT_EQ(session->StartCommand("PdmCommands", "QorVltConnect"), "");
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  // Never saved: "FileSave" shows its box; cancelling it ends the command without a PDM call.
  QorPdmStandInClearLog();
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  EXPECT_EQ(session->AnswerSaveBox(""), "");
  EXPECT_TRUE(Saves().empty());
  // Saved through the box: the PDM save follows.
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltSave"), "");
  EXPECT_EQ(session->AnswerSaveBox(dir.File("P.QorProduct")), "");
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
  EXPECT_EQ(QorPdmStandInDocumentState(dir.File("P.QorProduct")), 2);
  // Its state changed: its window closed; opened again, the editor tells the PDM state.
  EXPECT_EQ(QorFrmEditor::GetCurrentEditor(), nullptr);
  ASSERT_TRUE(session->OpenDocument(dir.File("P.QorProduct")));
  QorIDBDocument_var state(static_cast<QorBaseUnknown*>(session->GetEditor()));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->GetDocumentState(nullptr), 2);
}

TEST_F(PdmCommands, InsertComponentAddsTheSelectedDocumentsToTheSelectedProduct)
{
  // Files the PDM holds: a product and a drawing, both usable where they are.
  QorUnicodeString message;
  QorDocument* a = QorDocumentServices::New("QorProduct");
  ASSERT_EQ(QorDocumentServices::SaveAs(a, QorUnicodeString(dir.File("A.QorProduct")), &message), S_OK);
  QorDocument* c = QorDocumentServices::New("QorDrawing");
  ASSERT_EQ(QorDocumentServices::SaveAs(c, QorUnicodeString(dir.File("C.QorDrawing")), &message), S_OK);
  QorDocumentServices::Close(a);
  QorDocumentServices::Close(c);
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
  session->GetEditor()->GetCSO()->AddElement(static_cast<QorBaseUnknown*>(root));
  EXPECT_EQ(session->StartCommand("PdmCommands", "QorVltInsertComponent"), "");
  QorListValQorBaseUnknown_var* children = root->ListChildren("QorIProduct");
  ASSERT_NE(children, nullptr);
  EXPECT_EQ(children->Size(), 1) << "the drawing is skipped";
  delete children;
}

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
  EXPECT_EQ(dialog.IsSensitive("acceptbouton"), 1);
  EXPECT_EQ(dialog.Push("acceptbouton"), "");
  // Selecting the first row puts its types into the combos; accepting another PDM type replaces it.
  EXPECT_EQ(dialog.Select("frmMultiList", "0"), "");
  EXPECT_NE(dialog.GetValue("CuvComboType").find("*QorProduct"), std::string::npos) << dialog.GetValue("CuvComboType");
  EXPECT_EQ(dialog.IsSensitive("Removebouton"), 1);
  EXPECT_EQ(dialog.Push("Removebouton"), "");
  EXPECT_EQ(dialog.Close(), "") << "closing stores the list like OK";
  QorSettingRepository* r = QorSettingRepository::GetRepository("Vaultrix");
  int n = -1;
  EXPECT_EQ(r->ReadSetting("nbtype", &n), S_OK);
  EXPECT_EQ(n, 1);
  QorUnicodeString type;
  EXPECT_EQ(r->ReadSetting("CuvType0", &type), S_OK);
  EXPECT_EQ(type.ToUtf8(), "QorPart");
}

} // namespace
