// Document previews: rendered off screen and written as JPEG beside the document.
#include "QorVaultrixIntegration/QorVltPreview.h"

#include "QorVaultrixIntegration/QorVltTrace.h"

#include "Kernbase/QorUnicodeString.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorVisualization/QorFileDescriptor.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorVisRender.h"

namespace {
constexpr int kWidth = 756, kHeight = 506;
}

void QorCreateDocumentPreview(const QorDocument* document)
{
  if (!document) {
    QorVltTrace("--> QorCreateDocumentPreview. No document");
    return;
  }
  QorVltTrace("--> QorCreateDocumentPreview");
  QorPixelImage* image = QorRenderDocumentPreview(const_cast<QorDocument*>(document), kWidth, kHeight);
  if (!image) {
    QorVltTrace("NOTHING TO VISUALIZE");
    QorVltTrace("<--- QorCreateDocumentPreview");
    return;
  }
  QorVltTrace("Preview OK. Generating the JPEG file");
  QorUnicodeString file = document->GetStorageName();
  file.Append(".jpg");
  (void)image->Write("JPEG", file);
  image->Release();
  QorVltTrace("<--- QorCreateDocumentPreview");
}

void QorCreateDocumentPreview(const QorUnicodeString& path)
{
  QorVltTrace("--> QorCreateDocumentPreview");
  if (QorFileDescriptor* descriptor = QorFileDescriptor::CreateFileDescriptor(path)) {
    QorIDocumentPreview_var preview(static_cast<QorBaseUnknown*>(descriptor));
    descriptor->Release();
    if (QorPixelImage* image = preview ? preview->GetImage(kWidth, kHeight) : nullptr) {
      QorUnicodeString file(path);
      file.Append(".jpg");
      (void)image->Write("JPEG", file);
      image->Release();
    }
  }
  QorVltTrace("<--- QorCreateDocumentPreview");
}
