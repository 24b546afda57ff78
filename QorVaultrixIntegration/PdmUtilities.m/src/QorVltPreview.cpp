// Document previews: rendered off screen and written as JPEG beside the document.
#include "QorVaultrixIntegration/QorVltPreview.h"

#include "QorVaultrixIntegration/QorVltTrace.h"

#include "Kernbase/QorPathElement.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorVisualization/QorFileDescriptor.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorPrintRepImage.h"
#include "QorVisualization/QorViewpoint.h"
#include "QorVisualization/QorVisManager.h"

namespace {
constexpr int kWidth = 756, kHeight = 506;

// A 3D representation drawn with the preview's size; `what` ends its trace line.
QorPixelImage* Print3D(QorI3DGeoVisu* visu, const char* what)
{
  QorRep* rep = visu->GetRep();
  if (!rep) {
    QorVltTrace((std::string("NOTHING TO VISUALIZE") + what).c_str());
    return nullptr;
  }
  QorVltTrace((std::string("Got the Qor3DRep") + what).c_str());
  auto* print = new QorPrint3DRepImage(rep, kWidth, kHeight);
  QorPixelImage* image = print->Rasterize();
  print->Release();
  return image;
}

// A root drawn through its 3D visualisation: a path on it attached to a viewpoint for the time of the
// drawing, so that its representations exist; detached whatever the building raises.
QorPixelImage* Root3D(QorBaseUnknown* root, QorI3DGeoVisu* visu)
{
  struct Attached {
    QorListValIID only;
    Qor3DViewpoint* viewpoint = new Qor3DViewpoint;
    QorPathElement* path;
    explicit Attached(QorBaseUnknown* object) : path(new QorPathElement(object))
    {
      only.Append(IID_QorI3DGeoVisu);
      (void)QorVisManager::GetVisManager()->AttachTo(path, viewpoint, only, nullptr, 0, 0, 0);
    }
    ~Attached()
    {
      (void)QorVisManager::GetVisManager()->DetachFrom(path, viewpoint, only);
      path->Release();
      viewpoint->Release();
    }
  } attached(root);
  return Print3D(visu, "");
}

QorPixelImage* Root2D(QorI2DGeoVisu* visu)
{
  QorRep* rep = visu->GetRep();
  if (!rep) {
    QorVltTrace("NOTHING TO VISUALIZE");
    return nullptr;
  }
  QorVltTrace("Got the Qor2DRep");
  auto* print = new QorPrint2DRepImage(rep);
  print->SetDrawingSupport(1.0f, 1.0f, 1.0f);
  QorPixelImage* image = print->Rasterize(kWidth);
  print->Release();
  return image;
}

// The first root through its 3D, else its 2D visualisation; then the document's own 3D representation (a
// "cgr" document has no roots).
QorPixelImage* DocumentImage(QorDocument* document)
{
  QorPixelImage* image = nullptr;
  QorListValQorBaseUnknown_var roots = document->GetRoots();
  if (roots.Size() >= 1 && roots[1]) {
    QorBaseUnknown* root = roots[1].Ptr();
    if (QorI3DGeoVisu_var visu3D = QorI3DGeoVisu_var(root)) image = Root3D(root, visu3D);
    else if (QorI2DGeoVisu_var visu2D = QorI2DGeoVisu_var(root)) image = Root2D(visu2D);
  }
  if (!image) {
    QorI3DGeoVisu_var own(document);
    if (own) image = Print3D(own, " - cgr");
    else QorVltTrace("NOTHING TO VISUALIZE - cgr");
  }
  return image;
}

void WriteBeside(QorPixelImage* image, const QorUnicodeString& path)
{
  QorUnicodeString file(path);
  file.Append(".jpg");
  (void)image->Write("JPEG", file);
  image->Release();
}
} // namespace

void QorCreateDocumentPreview(const QorDocument* document)
{
  if (!document) {
    QorVltTrace("--> QorCreateDocumentPreview. No document");
    return;
  }
  QorVltTrace("--> QorCreateDocumentPreview");
  if (QorPixelImage* image = DocumentImage(const_cast<QorDocument*>(document))) {
    QorVltTrace("Preview OK. Generating the JPEG file");
    WriteBeside(image, document->GetStorageName());
  }
  QorVltTrace("<--- QorCreateDocumentPreview");
}

void QorCreateDocumentPreview(const QorUnicodeString& path)
{
  QorVltTrace("--> QorCreateDocumentPreview");
  if (QorFileDescriptor* descriptor = QorFileDescriptor::CreateFileDescriptor(path)) {
    QorIDocumentPreview_var preview(static_cast<QorBaseUnknown*>(descriptor));
    descriptor->Release();
    if (QorPixelImage* image = preview ? preview->GetImage(kWidth, kHeight) : nullptr) WriteBeside(image, path);
  }
  QorVltTrace("<--- QorCreateDocumentPreview");
}
