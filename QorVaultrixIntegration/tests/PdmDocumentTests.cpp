// Documents into the PDM against the in-process stand-in: the save of a product tree with its link
// comparison, life-cycle steps and the session refresh, check-out from the vault, default links.
#include "PdmTestSupport.h"

#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltSettings.h"

#include "PdmStandIn/QorPdmStandIn.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "Automation/QorOleTypes.h"
#include "QorProductStructure/QorIAProduct.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "Kernbase/QorSettingRepository.h"
#include "QorTestSupport.h"
#include "WinCompat/QorWinRegistry.h"
#include "WinCompat/QorWinServices.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class PdmDocuments : public ::testing::Test {
protected:
  static void SetUpTestSuite() { PdmUseMapping({{"QorProduct", "Orvex Product"}, {"QorPart", "Orvex Part"}}); }
  void SetUp() override { Connect(""); }
  // The PDM link ends first, then the frame with its editors goes, and after that the documents
  // are closed. The frame is reset only if a test made one, as asking for it would create it.
  void TearDown() override
  {
    VaultrixTerminate();
    if (QorApplicationFrame::Exists()) QorApplicationFrame::Reset();
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
    QorRegistryUseFile();
    QorClearMessageBoxLog();
  }
  void Connect(const std::string& fixture)
  {
    VaultrixTerminate();
    QorRegistryParseText(PdmInProcessRegistry());
    std::string error;
    ASSERT_TRUE(QorPdmStandInReset("app Orvex \"Orvex Product\" \"Orvex Part\"\n" + fixture, &error)) << error;
    ASSERT_EQ(VaultrixInitialize(), 1);
    QorPdmStandInClearLog();
  }
  std::string Path(const std::string& name) const { return dir.File(name); }
  // A product document saved as `name`, with instances of the given documents' root products.
  QorDocument* Product(const std::string& name, std::vector<QorDocument*> children)
  {
    QorDocument* d = QorDocumentServices::New("QorProduct");
    QorIProduct_var root(PrdGiveDocRootProduct(d), QorAdopt);
    // A document may appear more than once and then gets several instances.
    for (QorDocument* c : children) {
      QorIProduct_var ref(PrdGiveDocRootProduct(c), QorAdopt);
      QorIProduct_var instance(root->AddProduct(ref, QorIContainer_var()), QorAdopt);
      EXPECT_TRUE(ref && instance) << "instance of " << c->GetStorageName().ToUtf8();
    }
    QorUnicodeString message;
    // Saved after the instances are added, so the links are in the file and the document is
    // returned unmodified.
    EXPECT_EQ(QorDocumentServices::SaveAs(d, QorUnicodeString(Path(name)), &message), S_OK) << message.ToUtf8();
    return d;
  }
  // Calls of the stand-in's CAD interface that describe documents, as "<member> <file names...>".
  std::vector<std::string> DocumentCalls()
  {
    std::vector<std::string> out;
    for (const std::string& line : PdmLog()) {
      // The space after each member keeps "m1" and "m10" apart. For "CAD# m8 (...)" the next space
      // is at index 7, so two characters from index 5 are kept, "m8".
      for (const char* m : {"CAD# m33 ", "CAD# m10 ", "CAD# m8 ", "CAD# m9 ", "CAD# m13 ", "CAD# m15 "})
        if (line.rfind(m, 0) == 0) out.push_back(line.substr(5, line.find(' ', 5) - 5));
    }
    return out;
  }
  TempDir dir;
};

// Three instances of two documents show that the save goes by document, not by instance.
TEST_F(PdmDocuments, AProductTreeIsSavedOnceEachAndItsLinksCompared)
{
  QorDocument* a = Product("A.QorProduct", {});
  QorDocument* b = Product("B.QorProduct", {});
  QorDocument* p = Product("P.QorProduct", {a, b, a});
  QorListPtrQorDocument children;
  QorListValQorUnicodeString paths, types;
  ASSERT_EQ(QorIAServices_GetChildren(p, children, paths, types), S_OK);
  ASSERT_EQ(paths.Size(), 2) << "A used twice is one link";
  QorPdmStandInClearLog();
  VaultrixSave(p, false);
  // P is sent with m33, its two components with m10, and m8 then compares the links of P.
  EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"m33", "m10", "m10", "m8"}));
  EXPECT_EQ(QorPdmStandInDocumentState(Path("P.QorProduct")), 0);
  EXPECT_EQ(QorPdmStandInDocumentState(Path("A.QorProduct")), 0);
  EXPECT_EQ(QorPdmStandInDocumentChildren(Path("P.QorProduct"), false),
            (std::vector<std::string>{Path("A.QorProduct"), Path("B.QorProduct")}));
  EXPECT_EQ(VaultrixGetObjectState(p), 0);
  // A null document gives -2, which differs from the states 0, 1 and 2 seen in these tests.
  EXPECT_EQ(VaultrixGetObjectState(nullptr), -2);
}

// Product attributes of a product document's root product, or of a part document's root feature.
void SetAttributes(QorBaseUnknown* product, const char* number, const char* definition, long source)
{
  QorIAProduct_var a(product);
  ASSERT_TRUE(a);
  // Pairs each setter with its text through member pointers. The first element spells out
  // std::pair, from which the type of the whole list follows.
  for (auto [put, text] : {std::pair{&QorIAProduct::put_PartNumber, number}, {&QorIAProduct::put_Definition, definition},
                           {&QorIAProduct::put_Nomenclature, "NOM"}, {&QorIAProduct::put_DescriptionRef, "DESC"}}) {
    // The caller owns the string: it is allocated for one call of a setter and freed right after
    // it.
    BSTR b = QorSysAllocString(QorUnicodeString(text));
    EXPECT_EQ((static_cast<QorIAProduct*>(a)->*put)(b), S_OK);
    SysFreeString(b);
  }
  EXPECT_EQ(a->put_Source(source), S_OK);
}

TEST_F(PdmDocuments, ASaveRecordCarriesTheProductAttributesOfProductsAndParts)
{
  QorDocument* a = Product("A.QorProduct", {});
  SetAttributes(QorIProduct_var(PrdGiveDocRootProduct(a), QorAdopt), "A-100", "Arm", 2);
  QorUnicodeString message;
  // Product saved the file before the attributes were set, so it is saved again to get them into
  // the file.
  ASSERT_EQ(QorDocumentServices::SaveAs(a, QorUnicodeString(Path("A.QorProduct")), &message), S_OK) << message.ToUtf8();
  QorDocument* part = QorDocumentServices::New("QorPart");
  ASSERT_GT(part->GetRoots().Size(), 0);
  // A part document has no root product, so the attributes are put on its first root; the list
  // counts from 1.
  SetAttributes(part->GetRoots()[1].Ptr(), "K-7", "Key", 1);
  ASSERT_EQ(QorDocumentServices::SaveAs(part, QorUnicodeString(Path("K.QorPart")), &message), S_OK) << message.ToUtf8();
  QorDocument* p = Product("P.QorProduct", {a});
  QorPdmStandInClearLog();
  VaultrixSave(p, false);
  VaultrixSave(part, false);
  // The first three calls belong to P with its component A. The part has no components and gives a
  // single m33.
  EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"m33", "m10", "m8", "m33"}));
  struct Case {
    const char* file;
    const char* number;
    const char* definition;
    const char* nomenclature;
    const char* description;
    const char* source;
  };
  // P was never given attributes: its name as part number, an unknown source.
  BSTR pName = nullptr;
  QorIAProduct_var(QorIProduct_var(PrdGiveDocRootProduct(p), QorAdopt))->get_Name(pName);
  // Copied into a std::string before the BSTR is freed; the cases below keep a pointer into that
  // copy.
  std::string pNumber = QorBstrToString(pName).ToUtf8();
  SysFreeString(pName);
  // Source 2 arrives as "bought", 1 as "made", and one that was not set as "unknown". A was sent
  // as a component of P, so its row checks that m10 carries the attributes too.
  for (const Case& c : {Case{"A.QorProduct", "A-100", "Arm", "NOM", "DESC", "bought"},
                        Case{"K.QorPart", "K-7", "Key", "NOM", "DESC", "made"},
                        Case{"P.QorProduct", pNumber.c_str(), "", "", "", "unknown"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(QorPdmStandInDocumentAttribute(Path(c.file), "CN_PART_NUMBER"), c.number);
    EXPECT_EQ(QorPdmStandInDocumentAttribute(Path(c.file), "CN_DEFINITION"), c.definition);
    EXPECT_EQ(QorPdmStandInDocumentAttribute(Path(c.file), "CN_NOMENCLATURE"), c.nomenclature);
    EXPECT_EQ(QorPdmStandInDocumentAttribute(Path(c.file), "CN_DESCRIPTIONREF"), c.description);
    EXPECT_EQ(QorPdmStandInDocumentAttribute(Path(c.file), "CN_SOURCE"), c.source);
  }
  // Without this, an empty name would match an empty part number and the row for P would prove
  // nothing.
  EXPECT_FALSE(pNumber.empty());
  // The attributes went with the file: reopened, the product gives them back.
  QorUndoLog::Clear();
  // Closes the documents so that the values read next come from the file and not from the objects
  // in memory.
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
  QorDocument* reopened = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(Path("A.QorProduct")), reopened, &message), S_OK) << message.ToUtf8();
  QorIAProduct_var back(QorIProduct_var(PrdGiveDocRootProduct(reopened), QorAdopt));
  ASSERT_TRUE(back);
  BSTR number = nullptr;
  ASSERT_EQ(back->get_PartNumber(number), S_OK);
  EXPECT_EQ(QorBstrToString(number).ToUtf8(), "A-100");
  SysFreeString(number);
  long source = 0;
  EXPECT_EQ(back->get_Source(source), S_OK);
  EXPECT_EQ(source, 2);
}

TEST_F(PdmDocuments, TheCurrentDocumentIsTheOneEditedInContextFlaggedAsOther)
{
  QorDocument* a = Product("A.QorProduct", {});
  QorDocument* p = Product("P.QorProduct", {a});
  QorDocument* current = nullptr;
  // Starts as true, so the false expected below must have been written by the call.
  bool other = true;
  EXPECT_EQ(QorIAServices_GetCurrentDoc(current, other), E_FAIL) << "no editor";
  EXPECT_EQ(current, nullptr);
  QorFrmEditor* editor = QorApplicationFrame::GetFrame()->OpenEditor(p);
  ASSERT_EQ(QorIAServices_GetCurrentDoc(current, other), 0);
  EXPECT_EQ(current, p);
  EXPECT_FALSE(other);
  // A's root product made UI-active inside P's editor: A is the document worked on.
  QorIProduct_var pRoot(PrdGiveDocRootProduct(p), QorAdopt), aRoot(PrdGiveDocRootProduct(a), QorAdopt);
  QorPathElement path;
  path.AddChildElement(pRoot);
  path.AddChildElement(aRoot);
  // The active path runs from P's root to A's root, and the document of its last element is the
  // current one. It differs from the editor's own document, hence the flag.
  editor->SetUIActiveObject(&path);
  ASSERT_EQ(QorIAServices_GetCurrentDoc(current, other), 0);
  EXPECT_EQ(current, a);
  EXPECT_TRUE(other);
  // Back on P's own root.
  QorPathElement own(pRoot);
  editor->SetUIActiveObject(&own);
  ASSERT_EQ(QorIAServices_GetCurrentDoc(current, other), 0);
  EXPECT_EQ(current, p);
  EXPECT_FALSE(other);
}

TEST_F(PdmDocuments, ARegisterWhoseComponentSaveFailsRegistersNothingAndRefreshesNothing)
{
  QorDocument* a = Product("A.QorProduct", {});
  QorDocument* p = Product("P.QorProduct", {a});
  Connect("answer 10 \"" + Path("A.QorProduct") + "\" 1\n");
  VaultrixRegister(p, false);
  // Both documents are still sent, but the link comparison (m8) and the register step (m13) are
  // left out.
  EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"m10", "m10"}));
  // P was saved, state 0, but did not reach the registered state 1.
  EXPECT_EQ(QorPdmStandInDocumentState(Path("P.QorProduct")), 0);
  // Without the failure the register runs.
  Connect("");
  VaultrixRegister(p, false);
  EXPECT_EQ(DocumentCalls(), (std::vector<std::string>{"m10", "m10", "m8", "m13"}));
  EXPECT_EQ(QorPdmStandInDocumentState(Path("P.QorProduct")), 1);
}

// The refresh reaches beyond the document that was checked in: windows of documents that use it
// are opened again, so that they load its new state.
TEST_F(PdmDocuments, ACheckInClosesTheChangedDocumentsWindowsAndReopensThoseOfDocumentsUsingIt)
{
  QorDocument* a = Product("A.QorProduct", {});
  QorDocument* p = Product("P.QorProduct", {a});
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  QorFrmEditor* ea = frame->OpenEditor(a);
  // Gives A a second window, so the check covers a document shown more than once: two windows of A
  // and one of P make 3.
  QorFrmLayout::GetCurrentLayout()->GetCurrentWindow()->Duplicate();
  frame->OpenEditor(p);
  ASSERT_EQ(QorFrmLayout::GetCurrentLayout()->GetWindowList().size(), 3u);
  (void)ea;
  VaultrixCheckIn(a, false);
  EXPECT_EQ(QorPdmStandInDocumentState(Path("A.QorProduct")), 2);
  // A's windows are gone and not reopened; P's editor was closed and opened again.
  const auto& editors = frame->GetEditors();
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(editors[0]->GetDocument()->GetStorageName().ToUtf8(), Path("P.QorProduct"));
  EXPECT_NE(editors[0]->GetDocument(), p) << "reopened";
  EXPECT_TRUE(QorMessageBoxLog().empty());
}

// Here P uses the document being checked in, so its window would be closed and reopened, but that
// would lose its unsaved edit.
TEST_F(PdmDocuments, AWindowWithUnsavedEditsStaysOpenAndTheUserIsTold)
{
  QorDocument* a = Product("A.QorProduct", {});
  QorDocument* p = Product("P.QorProduct", {a});
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  frame->OpenEditor(a);
  frame->OpenEditor(p);
  // An unsaved edit in P.
  QorIProduct_var root(PrdGiveDocRootProduct(p), QorAdopt);
  // A second instance of A changes P without saving it.
  QorIProduct_var(root->AddProduct(QorIProduct_var(PrdGiveDocRootProduct(a), QorAdopt), QorIContainer_var()), QorAdopt);
  ASSERT_TRUE(p->IsModified());
  VaultrixCheckIn(a, false);
  const auto& editors = frame->GetEditors();
  // A had no edits, so its window closes as usual; the remaining one is P's.
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(editors[0]->GetDocument(), p) << "P's editor stays, with its edits";
  EXPECT_TRUE(p->IsModified());
  // One message for the one window that was kept.
  ASSERT_EQ(QorMessageBoxLog().size(), 1u);
  EXPECT_NE(QorMessageBoxLog()[0].find("unsaved changes"), std::string::npos);
}

TEST_F(PdmDocuments, CheckOutReopensFromTheVaultPathThePdmGives)
{
  QorDocument* a = Product("A.QorProduct", {});
  std::filesystem::create_directories(Path("vault"));
  // Copied, not moved: the file exists in both places, so the path found in the session afterwards
  // shows which one was opened.
  std::filesystem::copy_file(Path("A.QorProduct"), Path("vault/A.QorProduct"));
  // A starts checked in, state 2; the check-out below takes it to 0.
  Connect("vault \"" + Path("vault") + "\"\ndocument \"" + Path("A.QorProduct") + "\" 101 2\n");
  VaultrixCheckOut(a, false);
  EXPECT_EQ(QorPdmStandInDocumentState(Path("A.QorProduct")), 0);
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(Path("A.QorProduct"))), nullptr);
  EXPECT_NE(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(Path("vault/A.QorProduct"))), nullptr);
}

TEST_F(PdmDocuments, ALinkWhoseFileMovedIntoTheVaultIsResolvedThroughThePdm)
{
  QorDocument* a = Product("A.QorProduct", {});
  Product("P.QorProduct", {a});
  QorUndoLog::Clear();
  // Closes the documents so that opening P has to resolve its link again from the recorded path.
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
  std::filesystem::create_directories(Path("vault"));
  // The moved file also has a new name, so the recorded path fits neither its folder nor its full
  // name.
  std::filesystem::rename(Path("A.QorProduct"), Path("vault/A_v2.QorProduct"));
  std::filesystem::copy_file(Path("vault/A_v2.QorProduct"), Path("vault/AB.QorProduct"));
  // The PDM holds P's children: one named otherwise, one in a state that is not usable, the moved file.
  Connect("document \"" + Path("P.QorProduct") + "\" 101 2 tree \"" + Path("vault/AB.QorProduct") + "\" \"" +
          Path("vault/A_v2.QorProduct") + "\"\ndocument \"" + Path("vault/AB.QorProduct") + "\" 101 1\ndocument \"" +
          Path("vault/A_v2.QorProduct") + "\" 101 2\n");
  QorDocument* p = nullptr;
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(Path("P.QorProduct")), p, &message), S_OK) << message.ToUtf8();
  QorListPtrQorDocument children;
  QorListValQorUnicodeString paths, types;
  ASSERT_EQ(QorIAServices_GetChildren(p, children, paths, types), S_OK);
  ASSERT_EQ(paths.Size(), 1);
  // AB comes first in the PDM's list but is in state 1, so it is passed over for the moved file in
  // state 2.
  EXPECT_EQ(paths[1].ToUtf8(), Path("vault/A_v2.QorProduct"));
  // The path is known although the document is not loaded, so the two lists match by position and
  // the document entry may be null.
  EXPECT_EQ(children[1], nullptr);
  QorUnicodeString located;
  EXPECT_EQ(VaultrixLocatePointed(p, QorUnicodeString(Path("A_v2.QorProduct")), located), S_OK);
  EXPECT_EQ(located.ToUtf8(), Path("vault/A_v2.QorProduct"));
  EXPECT_EQ(VaultrixLocatePointed(p, QorUnicodeString(Path("a_v2.QorProduct")), located), E_FAIL) << "case counts";
  QorListValQorUnicodeString all;
  // With 1 as the last argument the list holds both children; with 0 further down, just the usable
  // one.
  EXPECT_EQ(VaultrixLinkResolution(Path("P.QorProduct"), "Orvex Product", &all, 1), 0);
  EXPECT_EQ(all.Size(), 2);
  QorListValQorUnicodeString usable;
  EXPECT_EQ(VaultrixLinkResolution(Path("P.QorProduct"), "Orvex Product", &usable, 0), 0);
  ASSERT_EQ(usable.Size(), 1) << "a child in state 1 is left out";
  EXPECT_EQ(usable[1].ToUtf8(), Path("vault/A_v2.QorProduct"));
  QorListValQorUnicodeString none;
  // No children still means success: the result is 0 and the list stays empty.
  EXPECT_EQ(VaultrixLinkResolution(Path("P.QorProduct"), "Orvex Model", &none, 1), 0);
  EXPECT_EQ(none.Size(), 0) << "a model has no children";
}

TEST_F(PdmDocuments, InsertionGivesThePathsOfTheSelectedDocumentsCopyingThoseInTheVault)
{
  // Not null at the start, so the delete[] below is valid only because the call overwrites the
  // pointer even for an empty selection.
  Infos* infos = reinterpret_cast<Infos*>(1);
  int count = -1;
  VaultrixInsertComponent(&infos, &count);
  EXPECT_EQ(count, 0) << "empty selection";
  delete[] infos;
  Product("A.QorProduct", {});
  Product("B.QorProduct", {});
  Product("C.QorProduct", {});
  std::filesystem::create_directories(Path("copies"));
  // The documents' folder is the PDM's work folder: the copy is taken from there.
  Connect("copies \"" + Path("copies") + "\"\nworkfolder \"" + dir.Path() + "\"\n" + "document \"" +
          Path("A.QorProduct") + "\" 101 2\n" +
          "document \"" + Path("B.QorProduct") + "\" 101 3\n" + "document \"" + Path("C.QorProduct") + "\" 101 5\n" +
          "select \"" + Path("A.QorProduct") + "\" \"" + Path("B.QorProduct") + "\" \"" + Path("C.QorProduct") + "\"\n");
  VaultrixInsertComponent(&infos, &count);
  // The count covers the selection, not the usable files: C has an entry with an empty path, so a
  // caller must test the path before using it.
  ASSERT_EQ(count, 3);
  ASSERT_NE(infos, nullptr);
  EXPECT_EQ(infos[0].path.ToUtf8(), dir.Path() + "\\A.QorProduct") << "usable where it is";
  // The folder and the name are joined with a backslash; the check on disk below uses the slash
  // form of the same file.
  EXPECT_EQ(infos[1].path.ToUtf8(), Path("copies") + "\\B.QorProduct") << "copied from the vault";
  EXPECT_TRUE(std::filesystem::exists(Path("copies/B.QorProduct")));
  EXPECT_TRUE(infos[2].path.IsEmpty()) << "a state that cannot be inserted";
  // The caller owns the array.
  delete[] infos;
}

// The file is looked for before the open document is closed, so a check-out that cannot be
// followed costs the user nothing.
TEST_F(PdmDocuments, ACheckOutToAFileThatIsNotThereKeepsTheOpenDocument)
{
  QorDocument* a = Product("A.QorProduct", {});
  // One folder that doesn't exist and one name of 5000 characters, longer than a usual path
  // buffer. Connect puts A back to state 2 for the second round.
  for (const std::string& vault : {Path("no-such-vault"), std::string(5000, 'v')}) {
    Connect("vault \"" + vault + "\"\ndocument \"" + Path("A.QorProduct") + "\" 101 2\n");
    VaultrixCheckOut(a, false);
    EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(Path("A.QorProduct"))), a) << vault.size();
  }
}

TEST_F(PdmDocuments, TheTitleBlockMovesValuesBetweenThePdmAndTheDocumentsProperties)
{
  QorDocument* p = Product("P.QorProduct", {});
  QorIRweParmFactory_var factory = QorKweServices::GetFactory(p);
  ASSERT_TRUE(factory);
  // The properties must exist before the title block is loaded; they start empty, so the values
  // read later come from the PDM.
  ASSERT_TRUE(factory->CreateString("Revision", ""));
  ASSERT_TRUE(factory->CreateString("Vendor", ""));
  std::string file = Path("P.QorProduct");
  // Revision is plain text with a maximum length of 1. Vendor refers to lookup class 201 with a
  // length of 4, and its attribute holds the object's id, 7, not its text.
  Connect("class 201 9 \"Vendors\"\nlookup 201 7 \"Acme Corporation\"\nlookup 201 8 \"Other\"\n"
          "titleblock \"QorProduct\" \"Revision\" \"CN_REVISION\" 0 1 1 1\n"
          "titleblock \"QorProduct\" \"Vendor\" \"VENDOR\" 201 4 1 1\n"
          "document \"" + file + "\" 101 2\nattribute \"" + file + "\" \"CN_REVISION\" \"BX\"\n"
          "attribute \"" + file + "\" \"VENDOR\" \"7\"\n");
  EXPECT_EQ(VaultrixLoadTitleBlock(p), 0);
  QorUnicodeString value;
  EXPECT_EQ(QorReadDocumentProperty(p, "Revision", value), 0);
  // "BX" with a maximum of 1 gives "B".
  EXPECT_EQ(value.ToUtf8(), "B") << "cut to the field's maximum length";
  EXPECT_EQ(QorReadDocumentProperty(p, "Vendor", value), 0);
  // Id 7 leads to "Acme Corporation", cut to its first 4 characters.
  EXPECT_EQ(value.ToUtf8(), "Acme") << "a lookup shows its object's text, cut";
  EXPECT_EQ(QorReadDocumentProperty(p, "Missing", value), E_FAIL);
  // Saving writes the text as it is and a lookup as the id of the object of that text.
  EXPECT_EQ(QorWriteDocumentProperty(p, "Revision", "C"), 0);
  EXPECT_EQ(QorWriteDocumentProperty(p, "Vendor", "Other"), 0);
  EXPECT_EQ(VaultrixSaveTitleBlock(p), 0);
  EXPECT_EQ(QorPdmStandInDocumentAttribute(file, "CN_REVISION"), "C");
  // "Other" is matched in full although the field's length is 4, and the id 8 of that object is
  // written.
  EXPECT_EQ(QorPdmStandInDocumentAttribute(file, "VENDOR"), "8");
  // A value matching no lookup object writes nothing for its field.
  EXPECT_EQ(QorWriteDocumentProperty(p, "Vendor", "Nobody"), 0);
  EXPECT_EQ(VaultrixSaveTitleBlock(p), 0);
  // Still the 8 of the save before; the unmatched text does not make the save fail either, it
  // returned 0.
  EXPECT_EQ(QorPdmStandInDocumentAttribute(file, "VENDOR"), "8");
  // A document class without a title block.
  Connect("document \"" + file + "\" 101 2\n");
  // 1 tells that there is no title block, apart from the 0 of a load or save that ran.
  EXPECT_EQ(VaultrixLoadTitleBlock(p), 1);
  EXPECT_EQ(VaultrixSaveTitleBlock(p), 1);
}

// The two settings are independent: a missing one is sent as the null identifier of its own type,
// whether or not the other is set.
TEST_F(PdmDocuments, DefaultLinksWithoutUserSettingsAreTheNullIdentifiers)
{
  VaultrixDefaultLinkSettings();
  // The prefix takes in both m25 and m26. It would also match the m2 of a disconnect, but Connect
  // clears the log after that call.
  std::vector<std::string> lines = PdmLogLines("CAD# m2");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "CAD# m25 (i4:-2147483647, i2:-32767) -> i2:0");
  EXPECT_EQ(lines[1], "CAD# m26 (i4:-2147483647, i2:-32767) -> i2:0");
  Connect("config \"$User\\\\Orvex\\\\ProjectObjId\" \"12\"\nconfig \"$User\\\\Orvex\\\\ParentClassId\" \"104\"\n");
  VaultrixDefaultLinkSettings();
  lines = PdmLogLines("CAD# m2");
  // The project id replaces the first argument of m25 and the class id the second argument of m26;
  // the other two arguments keep their null values.
  EXPECT_EQ(lines[0], "CAD# m25 (i4:12, i2:-32767) -> i2:0");
  EXPECT_EQ(lines[1], "CAD# m26 (i4:-2147483647, i2:104) -> i2:0");
}

TEST_F(PdmDocuments, NothingIsCalledWhileDisconnectedAndAFailedPdmIsNotDone)
{
  QorDocument* a = Product("A.QorProduct", {});
  VaultrixTerminate();
  // Disconnecting logs a call of its own, which must not be taken for one of the commands below.
  QorPdmStandInClearLog();
  VaultrixSave(a, false);
  VaultrixCheckIn(a, false);
  VaultrixFindObject();
  // The functions return nothing that is checked here, so the empty log stands for the three of
  // them.
  EXPECT_TRUE(PdmLog().empty());
}

} // namespace
