// Previews of document files that are not loaded.
#include "VisTestSupport.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorVisualization/QorFileDescriptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
bool gFailBuild = false;

// The root product of the test documents shows a red box (or raises an error when asked to).
class QorEVisTestProductVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorEVisTestProductVisu)
public:
  QorRep* BuildRep() override
  {
    if (gFailBuild) QOR_THROW(new QorError(1, "VisTestBuildFailed", "QorVisualizationTests"));
    QorSurfacicRep* box = VisTestBoxRep(40, 20, 10);
    box->SetColorRGBA(220, 30, 30, 255);
    return box;
  }
};
QOR_IMPLEMENT_CLASS(QorEVisTestProductVisu, QorExtIVisu, QorKindDataExtension, "ASMPRODUCT", "QorVisualizationTests")
QOR_TIE(QorI3DGeoVisu, QorEVisTestProductVisu)

std::string SavedProduct(const char* iName)
{
  std::string path = VisTestPath(iName);
  QorDocument* doc = QorDocumentServices::New("QorProduct");
  EXPECT_NE(doc, nullptr);
  if (!doc) return path;
  EXPECT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(path), nullptr), S_OK);
  QorDocumentServices::Close(doc);
  return path;
}

int DocumentCount() { return QorSession::GetPtrSession()->GetDocumentCount(); }
} // namespace

// The preview loads the file, draws its root on white as a 756 x 506 image, and unloads it; the JPEG file
// written from it decodes to the same size and is not blank.
TEST(Preview, DocumentFileNotLoaded)
{
  std::string path = SavedProduct("Preview.QorProduct");
  int before = DocumentCount();
  QorFileDescriptor* d = QorFileDescriptor::CreateFileDescriptor(QorUnicodeString(path));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDocumentType(), QorUnicodeString("QorProduct"));
  QorIDocumentPreview_var preview(d);
  d->Release();
  ASSERT_TRUE(preview);
  QorPixelImage* img = preview->GetImage(756.0, 506.0);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(DocumentCount(), before);
  EXPECT_EQ(img->GetWidth(), 756);
  EXPECT_EQ(img->GetHeight(), 506);
  int r, g, b;
  img->GetPixel(0, 0, r, g, b);
  EXPECT_EQ(r + g + b, 3 * 255);
  EXPECT_GT(VisTestCountHue(*img, 'r'), 5000);
  std::string jpg = path + ".jpg";
  ASSERT_EQ(img->Write("JPEG", jpg.c_str()), S_OK);
  img->Release();
  EXPECT_GT(std::filesystem::file_size(jpg), 2000u);
  QorPixelImage* back = QorPixelImage::Read(jpg.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 756);
  EXPECT_EQ(back->GetHeight(), 506);
  int x0, y0, x1, y1;
  ASSERT_TRUE(VisTestInkBox(*back, x0, y0, x1, y1));
  // The box is framed: well inside the image, about centred.
  EXPECT_GT(x0, 100);
  EXPECT_LT(x1, 656);
  EXPECT_NEAR((x0 + x1) / 2.0, 378.0, 20.0);
  back->Release();
}

// A document the session had loaded is drawn as it is and stays loaded and writable.
TEST(Preview, DocumentAlreadyLoadedStaysLoaded)
{
  std::string path = SavedProduct("Loaded.QorProduct");
  QorDocument* doc = nullptr;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path), doc, nullptr), S_OK);
  int before = DocumentCount();
  QorFileDescriptor* d = QorFileDescriptor::CreateFileDescriptor(QorUnicodeString(path));
  ASSERT_NE(d, nullptr);
  QorPixelImage* img = d->GetImage(300.0, 200.0);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetWidth(), 300);
  EXPECT_GT(VisTestCountHue(*img, 'r'), 500);
  img->Release();
  EXPECT_EQ(DocumentCount(), before);
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(doc->GetStorageName()), doc);
  EXPECT_FALSE(doc->IsReadOnly());
  d->Release();
  QorDocumentServices::Close(doc);
}

// Descriptors exist for document files only; a damaged document gives no image and leaves nothing loaded.
TEST(Preview, FilesWithoutPreview)
{
  std::string folder = VisTestPath("Folder.QorPart");
  std::filesystem::create_directories(folder);
  std::string text = VisTestPath("notes.txt");
  std::ofstream(text) << "not a document";
  std::string damaged = VisTestPath("Damaged.QorPart");
  std::ofstream(damaged) << "not a document either";
  for (const std::string& p : {VisTestPath("Missing.QorPart"), folder, text, std::string()})
    EXPECT_EQ(QorFileDescriptor::CreateFileDescriptor(QorUnicodeString(p)), nullptr) << p;
  int before = DocumentCount();
  QorFileDescriptor* d = QorFileDescriptor::CreateFileDescriptor(QorUnicodeString(damaged));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetImage(756.0, 506.0), nullptr);
  EXPECT_EQ(d->GetImage(0.0, 506.0), nullptr);
  EXPECT_EQ(DocumentCount(), before);
  d->Release();
}

// An error raised while the root builds its representation gives no preview, and the document and its
// display attachment do not stay behind.
TEST(Preview, ErrorWhileBuildingGivesNoPreview)
{
  std::string path = SavedProduct("Failing.QorProduct");
  int before = DocumentCount();
  QorFileDescriptor* d = QorFileDescriptor::CreateFileDescriptor(QorUnicodeString(path));
  ASSERT_NE(d, nullptr);
  gFailBuild = true;
  QorPixelImage* img = d->GetImage(756.0, 506.0);
  gFailBuild = false;
  EXPECT_EQ(img, nullptr);
  EXPECT_EQ(DocumentCount(), before);
  EXPECT_EQ(QorVisManager::GetVisManager()->GetAttachmentCount(nullptr), 0);
  // The file still previews afterwards.
  img = d->GetImage(100.0, 80.0);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetHeight(), 80);
  img->Release();
  d->Release();
}
