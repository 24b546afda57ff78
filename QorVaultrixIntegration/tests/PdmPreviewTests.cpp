// The JPEG preview written beside a document saved into the PDM: the representation it is drawn from (the
// first root's 3D, else its 2D, else the document's own 3D) and the trace lines that say which.
#include "QorVaultrixIntegration/QorVltPreview.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorTestSupport.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorVisManager.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
// Roots drawn in 3D or in 2D, and "cgr" documents drawn themselves: an empty 3D bag, a square.
class PdmTestVisu3D : public QorExtIVisu {
  QOR_DECLARE_CLASS(PdmTestVisu3D)
public:
  QorRep* BuildRep() override { return new Qor3DBagRep; }
};
QOR_IMPLEMENT_CLASS(PdmTestVisu3D, QorExtIVisu, QorKindDataExtension, "PdmTestRoot3D", "PdmLinkTests")
QOR_EXTENSION_OF(PdmTestVisu3D, "cgr")
QOR_TIE(QorI3DGeoVisu, PdmTestVisu3D)

class PdmTestVisu2D : public QorExtIVisu {
  QOR_DECLARE_CLASS(PdmTestVisu2D)
public:
  QorRep* BuildRep() override
  {
    const float square[] = {0, 0, 40, 0, 40, 40, 0, 40, 0, 0};
    return new Qor2DPolygonRep(square, 5);
  }
};
QOR_IMPLEMENT_CLASS(PdmTestVisu2D, QorExtIVisu, QorKindDataExtension, "PdmTestRoot2D", "PdmLinkTests")
QOR_TIE(QorI2DGeoVisu, PdmTestVisu2D)

class PdmPreview : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved = QorTrace::GetActivation();
    QorTrace::SetActivation("QorVlt");
  }
  void TearDown() override
  {
    QorTrace::SetActivation(saved.c_str());
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  // A document of that type saved as `name`, then given as first root (when asked) an object of that late type.
  QorDocument* Saved(const char* type, const std::string& name, const char* rootType)
  {
    QorDocument* d = QorDocumentServices::New(type);
    QorUnicodeString message;
    EXPECT_EQ(QorDocumentServices::SaveAs(d, QorUnicodeString(dir.File(name)), &message), S_OK) << message.ToUtf8();
    if (rootType) {
      auto* root = new QorImplementationAdapter(rootType);
      EXPECT_EQ(d->GetRoots().Size() > 0 ? d->ReplaceRoot(1, root) : d->AddRoot(root), S_OK);
      root->Release();
    }
    return d;
  }
  // The preview's trace lines, without the channel's title.
  std::vector<std::string> Preview(const QorDocument* document)
  {
    testing::internal::CaptureStderr();
    QorCreateDocumentPreview(document);
    std::vector<std::string> lines;
    std::string out = testing::internal::GetCapturedStderr();
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
      end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(at, end - at);
      if (line.rfind("Vaultrix Integration", 0) == 0) line.erase(0, std::strlen("Vaultrix Integration"));
      if (line.find("QorCreateDocumentPreview") != std::string::npos || line.find("Got the") != std::string::npos ||
          line.find("NOTHING") != std::string::npos || line.find("Preview OK") != std::string::npos)
        lines.push_back(line);
    }
    return lines;
  }
  std::string saved;
  TempDir dir;
};

TEST_F(PdmPreview, TheRepresentationDrawnIsTracedAndTheJpegWrittenBesideTheDocument)
{
  struct Case {
    const char* type;
    const char* name;
    const char* rootType;
    std::vector<std::string> lines;
    int width, height;  // 0: no file
  } cases[] = {
    {"QorPart", "K.QorPart", "PdmTestRoot3D",
     {"--> QorCreateDocumentPreview", "Got the Qor3DRep", "Preview OK. Generating the JPEG file",
      "<--- QorCreateDocumentPreview"},
     756, 506},
    {"QorDrawing", "D.QorDrawing", "PdmTestRoot2D",
     {"--> QorCreateDocumentPreview", "Got the Qor2DRep", "Preview OK. Generating the JPEG file",
      "<--- QorCreateDocumentPreview"},
     756, 0},
    // No roots: the document's own 3D representation.
    {"cgr", "G.cgr", nullptr,
     {"--> QorCreateDocumentPreview", "Got the Qor3DRep - cgr", "Preview OK. Generating the JPEG file",
      "<--- QorCreateDocumentPreview"},
     756, 506},
    // A root that draws nothing, in a document that draws nothing itself.
    {"QorAnalysis", "A.QorAnalysis", "PdmTestNoVisu",
     {"--> QorCreateDocumentPreview", "NOTHING TO VISUALIZE - cgr", "<--- QorCreateDocumentPreview"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorDocument* d = Saved(c.type, c.name, c.rootType);
    EXPECT_EQ(Preview(d), c.lines);
    // The document's own extension stays in the name.
    std::string jpg = dir.File(c.name) + ".jpg";
    ASSERT_EQ(std::filesystem::exists(jpg), c.width > 0);
    if (c.width > 0) {
      QorPixelImage* image = QorPixelImage::Read(jpg.c_str());
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetWidth(), c.width);
      if (c.height) {
        EXPECT_EQ(image->GetHeight(), c.height);
      }
      image->Release();
    }
  }
  // The 3D root was attached for the time of the drawing only.
  EXPECT_EQ(QorVisManager::GetVisManager()->GetAttachmentCount(nullptr), 0);
  EXPECT_EQ(Preview(nullptr), std::vector<std::string>{"--> QorCreateDocumentPreview. No document"});
}

} // namespace
