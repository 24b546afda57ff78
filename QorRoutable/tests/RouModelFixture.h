#pragma once
// Fixture of the routable model tests: a product document with the routable catalogue, a string reference
// "Pipe" and one instance of it under the root.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouStringTopology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

inline void RouExpectPoint(const QorMathPoint& p, double x, double y, double z, double tolerance = 1e-6)
{
  EXPECT_NEAR(p.GetX(), x, tolerance);
  EXPECT_NEAR(p.GetY(), y, tolerance);
  EXPECT_NEAR(p.GetZ(), z, tolerance);
}

class RouModelFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    Reset();
    doc = QorDocumentServices::New("QorProduct");
    ASSERT_TRUE(doc);
    QorIContainer_var prod = QorIContainer_var(doc->GetContainer("QorProdCont"), QorAdopt);
    QorBaseUnknown* cat =
        QorICatalogManager_var(static_cast<QorBaseUnknown*>(prod))->OpenCatalog("QorRoutable.feat", "QorIContainer");
    ASSERT_TRUE(cat);
    cat->Release();
    QorIProduct* made = nullptr;
    ASSERT_EQ(QorIAsmPiecesFactory_var(static_cast<QorBaseUnknown*>(prod))
                  ->CreateReference("Pipe", FindClass("RoutableSegmentsString", prod), 1, made),
              S_OK);
    reference = QorIProduct_var(made, QorAdopt);
    root = QorIProduct_var(PrdGiveDocRootProduct(doc), QorAdopt);
    instance = QorIProduct_var(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
    ASSERT_TRUE(instance);
  }
  void TearDown() override
  {
    reference = root = instance = QorIProduct_var();
    Reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // Saves the document under that file name in a folder of the test (removed with the fixture), closes
  // the session and opens the file again; root is the opened document's root, reference and instance
  // are cleared. The caller drops its own handles first.
  QorDocument* SaveAndOpen(const std::string& iFile)
  {
    if (folder.empty()) {
      folder = (std::filesystem::temp_directory_path() / ("qorroumodel-" + std::to_string(::getpid()))).string();
      std::filesystem::create_directories(folder);
    }
    std::string path = folder + "/" + iFile;
    QorUnicodeString message;
    EXPECT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path.c_str()), &message), S_OK) << message.ToUtf8();
    reference = root = instance = QorIProduct_var();
    Reset();
    doc = nullptr;
    EXPECT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), doc, &message), S_OK) << message.ToUtf8();
    if (doc) root = QorIProduct_var(PrdGiveDocRootProduct(doc), QorAdopt);
    return doc;
  }
  static void Reset()
  {
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  QorDocument* doc = nullptr;
  QorIProduct_var reference, root, instance;
  std::string folder;  // of the saved documents
};
