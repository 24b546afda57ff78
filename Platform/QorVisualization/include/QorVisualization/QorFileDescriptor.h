#pragma once
// Descriptors of document files that need not be loaded, and their previews.
//   QorFileDescriptor::CreateFileDescriptor(path): a descriptor of an existing document file (its extension
//   names a document type: "QorPart", "QorProduct", "QorDrawing", "model", "catalog", "cgr", "QorAnalysis",
//   "QorMaterial", case ignored); null for a missing file, a folder or an unknown type. New reference.
//   QorIDocumentPreview::GetImage(width, height): the document loaded read-only, its first root drawn as
//   the previews of loaded documents are (QorRenderDocumentPreview: isometric view fitted to the bounding
//   sphere, white background), then unloaded. A document the session had loaded already is drawn as it is
//   and stays loaded. New reference; null when the file cannot be loaded or has nothing to draw.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"

class QorPixelImage;

#define QorIDocumentPreview_OPS(X) \
  X(QorPixelImage*, GetImage, (double iWidth, double iHeight), (iWidth, iHeight), )
QOR_DECLARE_INTERFACE(QorIDocumentPreview, QorBaseUnknown, QorIDocumentPreview_OPS)

class QorFileDescriptor : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorFileDescriptor)
public:
  static QorFileDescriptor* CreateFileDescriptor(const QorUnicodeString& iPath);
  ~QorFileDescriptor() override;

  // Absolute path of the file.
  const QorUnicodeString& GetPath() const { return _path; }
  // The document type its extension names ("QorPart" ...).
  const QorUnicodeString& GetDocumentType() const { return _type; }

  // QorIDocumentPreview (sizes rounded to pixels; below 1: null).
  QorPixelImage* GetImage(double iWidth, double iHeight);

private:
  QorFileDescriptor(const QorUnicodeString& iPath, const QorUnicodeString& iType);
  QorUnicodeString _path, _type;
};
#pragma GCC visibility pop
