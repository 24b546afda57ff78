// Previews of document files that are not loaded.
#include "VisTestSupport.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorVisualization/QorFileDescriptor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
bool gFailBuild = false;

// The root product of the test documents shows a bag holding a red box (or raises an error when asked to).
class QorEVisTestProductVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorEVisTestProductVisu)
public:
  QorRep* BuildRep() override
  {
    if (gFailBuild) QOR_THROW(new QorError(1, "VisTestBuildFailed", "QorVisualizationTests"));
    QorSurfacicRep* box = VisTestBoxRep(40, 20, 10);
    box->SetColorRGBA(220, 30, 30, 255);
    auto* bag = new Qor3DBagRep;
    bag->AddChild(box);
    return bag;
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

// A product's colour and show state (QorIAsmGraphicProperties) are drawn: the colour goes over what its
// representation holds, with the opacity given; show state 0 hides it, any other value is kept and shows it.
TEST(ProductLook, ColourAndShowStateOfAProductAreDrawn)
{
  QorDocument* doc = QorDocumentServices::New("QorProduct");
  ASSERT_NE(doc, nullptr);
  QorListValQorBaseUnknown_var roots = doc->GetRoots();
  ASSERT_GE(roots.Size(), 1);
  QorBaseUnknown* product = roots[1].Ptr();
  QorI3DGeoVisu_var visu(product);
  ASSERT_TRUE(visu);
  auto* viewer = new Qor3DViewer(nullptr, QorString("ProductLook"), 0, 120, 80);
  viewer->SetGraduatedBackground(0);
  QorListValIID only3D;
  only3D.Append(IID_QorI3DGeoVisu);
  ASSERT_EQ(QorVisManager::GetVisManager()->AttachTo(product, viewer->GetMainViewpoint(), only3D), S_OK);
  auto hues = [viewer](char iHue) {
    QorPixelImage* img = viewer->Render();
    int n = img ? VisTestCountHue(*img, iHue) : -1;
    if (img) img->Release();
    return n;
  };
  // No colour set: the representation keeps its own.
  QorRep* rep = visu->GetRep();
  ASSERT_NE(rep, nullptr);
  int r, g, b, a;
  EXPECT_EQ(rep->GetGraphicAttributeSet().GetColorRGBA(r, g, b, a), 0);
  EXPECT_GT(hues('r'), 100);
  EXPECT_EQ(hues('b'), 0);

  QorIAsmGraphicProperties_var props(product);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->SetColor(-4, 20, 300, -1), S_OK);
  EXPECT_EQ(visu->GiveRep(), nullptr) << "the change unreferences the representation";
  EXPECT_EQ(hues('r'), 0);
  EXPECT_GT(hues('b'), 100);
  rep = visu->GetRep();
  ASSERT_NE(rep, nullptr);
  ASSERT_TRUE(rep->GetGraphicAttributeSet().GetColorRGBA(r, g, b, a));
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 20, 255}));
  EXPECT_FALSE(rep->GetGraphicAttributeSet().IsTransparent());

  props->SetColor(0, 20, 255, 128);
  rep = visu->GetRep();
  EXPECT_TRUE(rep->GetGraphicAttributeSet().IsTransparent());
  EXPECT_EQ(rep->GetGraphicAttributeSet().GetOpacity(), 128);
  props->SetColor(0, 0, 255, -1);  // keeps the opacity
  EXPECT_EQ(visu->GetRep()->GetGraphicAttributeSet().GetOpacity(), 128);

  props->SetShowState(0);
  EXPECT_TRUE(visu->GetRep()->IsHidden());
  EXPECT_EQ(hues('b'), 0);
  props->SetShowState(7);
  int state = 0;
  EXPECT_EQ(props->GetShowState(state), S_OK);
  EXPECT_EQ(state, 7);
  EXPECT_FALSE(visu->GetRep()->IsHidden());
  EXPECT_GT(hues('b'), 100);

  // The object's own graphic properties hide it too.
  QorIGraphicProperties_var own(product);
  ASSERT_TRUE(own);
  own->SetShowState(0);
  EXPECT_TRUE(visu->GetRep()->IsHidden());
  own->SetShowState(1);

  viewer->Release();
  QorDocumentServices::Close(doc);
}

// The 3D view base of products: an empty bag, shown or hidden and coloured after the product's properties.
class QorEVisTestSubProductView : public QorAsmPart3DView {
  QOR_DECLARE_CLASS(QorEVisTestSubProductView)
public:
  QorRep* BuildRep() override
  {
    QorRep* bag = QorAsmPart3DView::BuildRep();
    static_cast<Qor3DBagRep*>(bag)->AddChild(VisTestBoxRep(10, 10, 10));
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorEVisTestSubProductView, QorAsmPart3DView, QorKindDataExtension, "VisTestSubProduct",
                    "QorVisualizationTests")
QOR_TIE(QorI3DGeoVisu, QorEVisTestSubProductView)

TEST(ProductLook, PartViewOfAProductTypeTakesItsProperties)
{
  QorDocument* doc = QorDocumentServices::New("QorProduct");
  ASSERT_NE(doc, nullptr);
  QorIContainer* raw = doc->GetSpecContainer();
  ASSERT_NE(raw, nullptr);
  QorIContainer_var c(raw);
  raw->Release();
  QorISpecObject* rawSu = CreateStartUp(QorUnicodeString("VisTestSubProduct"), QorUnicodeString("VisTestSubProduct"),
                                        "QorISpecObject", c, QorUnicodeString("ASMPRODUCT"), QorISpecObject_var());
  ASSERT_NE(rawSu, nullptr);
  QorISpecObject_var su(rawSu);
  rawSu->Release();
  QorISpecObject* rawProduct = su->Instanciate("Sub.1", c, 0);
  ASSERT_NE(rawProduct, nullptr);
  QorISpecObject_var product(rawProduct);
  rawProduct->Release();

  QorI3DGeoVisu_var visu(product);
  ASSERT_TRUE(visu);
  QorRep* rep = visu->GetRep();
  ASSERT_NE(rep, nullptr);
  EXPECT_STREQ(rep->IsA(), "Qor3DBagRep");
  EXPECT_EQ(rep->GetChildCount(), 1);
  EXPECT_FALSE(rep->IsHidden());
  int r, g, b, a;
  EXPECT_FALSE(rep->GetGraphicAttributeSet().GetColorRGBA(r, g, b, a));

  QorIAsmGraphicProperties_var props(product);
  ASSERT_TRUE(props);
  props->SetColor(10, 200, 30, -1);
  props->SetShowState(0);
  rep = visu->GetRep();
  EXPECT_TRUE(rep->IsHidden());
  ASSERT_TRUE(rep->GetGraphicAttributeSet().GetColorRGBA(r, g, b, a));
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({10, 200, 30}));
  EXPECT_EQ(rep->GetGraphicAttributeSet().GetInheritanceMode(), QorGraphicAttributeSet::InheritColor);
  props->SetShowState(2);
  EXPECT_FALSE(visu->GetRep()->IsHidden());
  QorDocumentServices::Close(doc);
}

// The picture of a product: one bag per instance that has a view, placed by the instance's position, around
// the instance's own representation; an object that is no product has none.
TEST(ProductLook, ProductPictureHoldsItsInstancesPlaced)
{
  QorDocument* doc = QorDocumentServices::New("QorProduct");
  ASSERT_NE(doc, nullptr);
  QorIContainer_var c(doc->GetContainer("QorProdCont"), QorAdopt);
  QorISpecObject_var base(FindStartUp("QorISpecObject", "ASMPRODUCT", "ASMPRODUCT", c), QorAdopt);
  QorISpecObject_var su(CreateStartUp("VisTestSubProduct", "VisTestSubProduct", "QorISpecObject", c, "ASMPRODUCT", base),
                        QorAdopt);
  QorIProduct* made = nullptr;
  ASSERT_EQ(QorIAsmPiecesFactory_var(static_cast<QorBaseUnknown*>(c))->CreateReference("Box", su, 1, made), S_OK);
  QorIProduct_var reference(made, QorAdopt), root(PrdGiveDocRootProduct(doc), QorAdopt);
  QorIProduct_var first(root->AddProduct(reference, QorIContainer_var()), QorAdopt),
      second(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(QorIMovable_var(static_cast<QorBaseUnknown*>(second))
                ->SetPosition(QorMathTransformation(QorMathVector(10, 20, 30)), QorIMovable_var(), nullptr, 0),
            S_OK);

  QorRep* picture = QorAsmBuildProductRep(root);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->GetChildCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    auto* placed = dynamic_cast<Qor3DBagRep*>(picture->GetChild(i));
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->GetChildCount(), 1);
    EXPECT_EQ(placed->GetChild(1)->GetChildCount(), 1) << "the instance's own box";
    const Qor4x4Matrix* m = placed->GetMatrix();
    const std::vector<float> shift = m ? std::vector<float>{m->Get(0, 3), m->Get(1, 3), m->Get(2, 3)}
                                       : std::vector<float>{0, 0, 0};
    EXPECT_EQ(shift, i == 1 ? std::vector<float>({0, 0, 0}) : std::vector<float>({10, 20, 30}));
  }
  picture->Destroy();
  EXPECT_EQ(QorAsmBuildProductRep(static_cast<QorBaseUnknown*>(c)), nullptr);
  EXPECT_EQ(QorAsmBuildProductRep(nullptr), nullptr);
  QorDocumentServices::Close(doc);
}
