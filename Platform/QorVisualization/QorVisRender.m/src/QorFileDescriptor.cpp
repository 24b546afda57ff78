// Document file descriptors and the previews of documents that are not loaded.
#include "QorVisualization/QorFileDescriptor.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorVisRender.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <strings.h>

// Turns a path into a typed descriptor and draws a preview of the document behind it. The factory
// accepts existing regular files whose extension is in the table, and the type it stores is the
// table's spelling. GetImage opens the document through the session, renders it, and closes it
// again unless it was loaded before.
QOR_IMPLEMENT_INTERFACE(QorIDocumentPreview, QorBaseUnknown, "{3E9A7C15-62D8-4B0F-A1E4-97C2B5D8F306}",
                        "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(QorFileDescriptor, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")
QOR_TIE(QorIDocumentPreview, QorFileDescriptor)

namespace
{
const char* const kDocumentTypes[] = {"QorPart", "QorProduct", "QorDrawing", "model", "catalog", "cgr", "QorAnalysis",
                                      "QorMaterial"};
} // namespace

QorFileDescriptor::QorFileDescriptor(const QorUnicodeString& iPath, const QorUnicodeString& iType)
    : _path(iPath), _type(iType)
{
}

QorFileDescriptor::~QorFileDescriptor() {}

QorFileDescriptor* QorFileDescriptor::CreateFileDescriptor(const QorUnicodeString& iPath)
{
  if (iPath.IsEmpty()) return nullptr;
  std::error_code ec;
  std::filesystem::path p(iPath.ToUtf8());
  if (!std::filesystem::is_regular_file(p, ec)) return nullptr;
  std::string ext = p.extension().string();
  // An extension includes its dot, so a size below 2 means no extension or a lone dot.
  if (ext.size() < 2) return nullptr;
  ext.erase(0, 1);
  const char* type = nullptr;
  // The comparison ignores case but the table's spelling is kept: "a.QORPART" gets the type
  // "QorPart".
  for (const char* t : kDocumentTypes)
    if (!strcasecmp(t, ext.c_str())) type = t;
  if (!type) return nullptr;
  // An absolute path stays valid if the working directory changes; if it can't be computed, the
  // path is kept as given.
  std::filesystem::path full = std::filesystem::absolute(p, ec);
  return new QorFileDescriptor(QorUnicodeString((ec ? p : full).string()), QorUnicodeString(type));
}

QorPixelImage* QorFileDescriptor::GetImage(double iWidth, double iHeight)
{
  // Written as negated comparisons so that NaN is refused too. The upper limit keeps the rounding
  // to int in range.
  if (!(iWidth >= 1.0) || !(iHeight >= 1.0) || iWidth > 1e5 || iHeight > 1e5) return nullptr;
  int w = int(std::lround(iWidth)), h = int(std::lround(iHeight));
  // Documents loaded before: the session answers them on Open, and they must stay loaded.
  QorListPtr<QorDocument> before = QorSession::GetPtrSession()->ListDocuments();
  QorDocument* doc = nullptr;
  if (FAILED(QorDocumentServices::Open(_path, doc, nullptr)) || !doc) return nullptr;
  bool loadedBefore = false;
  for (int i = 1; i <= before.Size(); ++i)
    if (before[i] == doc) loadedBefore = true;
  bool wasReadOnly = doc->IsReadOnly();
  if (!loadedBefore) doc->SetReadOnly(true);
  // Runs on all three ways out: after a drawing, after a QorError and before any other exception
  // is passed on.
  auto restore = [&]() {
    if (!loadedBefore) QorDocumentServices::Close(doc);
    else doc->SetReadOnly(wasReadOnly);
  };
  QorPixelImage* img = nullptr;
  try {
    img = QorRenderDocumentPreview(doc, w, h);
  } catch (QorError* e) {
    // An error raised while building the representations: no preview.
    restore();
    e->Flush();
    return nullptr;
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return img;
}
