// Previews of loaded documents.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorPrintRepImage.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorViewpoint.h"
#include "QorVisualization/QorVisManager.h"
#include "QorVisualization/QorVisRender.h"

namespace
{
// The print object is needed only for the drawing; the image outlives it and passes to the caller.
QorPixelImage* Print3D(QorRep* iRep, int iWidth, int iHeight)
{
  auto* print = new QorPrint3DRepImage(iRep, iWidth, iHeight);
  QorPixelImage* img = print->Rasterize();
  print->Release();
  return img;
}
} // namespace

// Draws the first root of the document, preferring its 3D representation to its 2D one. The caller
// owns the image, and null means that nothing could be drawn.
QorPixelImage* QorRenderDocumentPreview(QorDocument* iDocument, int iWidth, int iHeight)
{
  if (!iDocument || !QorRenderSizeIsValid(iWidth, iHeight)) return nullptr;
  QorPixelImage* img = nullptr;
  QorListValQorBaseUnknown_var roots = iDocument->GetRoots();
  // The list counts from 1, so roots[1] is the first root.
  if (roots.Size() >= 1 && roots[1]) {
    QorBaseUnknown* root = roots[1].Ptr();
    QorI3DGeoVisu_var visu3D(root);
    QorI2DGeoVisu_var visu2D(root);
    if (visu3D) {
      // Attached for the time of the drawing, so that the whole tree is built; detached whatever the
      // building raises.
      struct Attached {
        QorBaseUnknown* root;
        Qor3DViewpoint* vp = new Qor3DViewpoint;
        QorListValIID only;
        explicit Attached(QorBaseUnknown* r) : root(r) { only.Append(IID_QorI3DGeoVisu); }
        ~Attached()
        {
          QorVisManager::GetVisManager()->DetachFrom(root, vp, only);
          vp->Release();
        }
      } attached(root);
      // The guard already exists here, so an exception from the attachment or the drawing still
      // detaches the root and releases the viewpoint.
      QorVisManager::GetVisManager()->AttachTo(root, attached.vp, attached.only);
      if (QorRep* rep = visu3D->GetRep()) img = Print3D(rep, iWidth, iHeight);
    } else if (visu2D) {
      if (QorRep* rep = visu2D->GetRep()) {
        auto* print = new QorPrint2DRepImage(rep);
        print->SetDrawingSupport(1.0f, 1.0f, 1.0f);
        // iHeight is not used for drawings: the height follows from their proportions.
        img = print->Rasterize(iWidth);
        print->Release();
      }
    }
  }
  // Reached without a usable root and also when drawing it gave no image. The document's own 3D
  // representation is then tried, with no attachment.
  if (!img) {
    QorI3DGeoVisu_var own(iDocument);
    if (QorRep* rep = own ? own->GetRep() : nullptr) img = Print3D(rep, iWidth, iHeight);
  }
  return img;
}
