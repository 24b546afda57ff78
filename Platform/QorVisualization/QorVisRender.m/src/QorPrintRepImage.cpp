// Print images and the rendering entry points of hosts.
#include "QorVisualization/QorPrintRepImage.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisRenderCore.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/QorSurfacicRep.h"
#include "QorVisualization/QorVisBody.h"
#include "QorVisualization/QorVisRender.h"

#include <algorithm>
#include <cmath>

// Gathers representations, size, background and viewpoint into a render request and passes it to
// the common renderer. The two image classes hold a reference on one representation and rasterize
// it in 3D or in the drawing plane. The host functions take plain arrays and options, and their
// file variants wrap them by rendering, writing and releasing the image. Images returned from here
// belong to the caller, who releases them.
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrint3DRepImage, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrint2DRepImage, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")

QorPrint3DRepImage::QorPrint3DRepImage(QorRep* iRep, int iWidth, int iHeight) : _rep(iRep), _w(iWidth), _h(iHeight)
{
  if (_rep) _rep->AddRef();
}

QorPrint3DRepImage::~QorPrint3DRepImage()
{
  if (_rep) _rep->Release();
}

void QorPrint3DRepImage::SetViewpoint(const Qor3DViewpoint* iViewpoint) { _vp = iViewpoint; }

void QorPrint3DRepImage::SetBackgroundColor(float iRed, float iGreen, float iBlue)
{
  _bg[0] = std::clamp(iRed, 0.0f, 1.0f);
  _bg[1] = std::clamp(iGreen, 0.0f, 1.0f);
  _bg[2] = std::clamp(iBlue, 0.0f, 1.0f);
}

// The size goes into the request unchecked, so callers validate it first, as the document preview
// does.
QorPixelImage* QorPrint3DRepImage::Rasterize()
{
  if (!_rep) return nullptr;
  QorVisRenderRequest req;
  req.reps.push_back(_rep);
  req.width = _w;
  req.height = _h;
  std::copy(_bg, _bg + 3, req.background);
  req.viewpoint3D = _vp;
  return QorVisRenderImage(req);
}

QorPrint2DRepImage::QorPrint2DRepImage(QorRep* iRep) : _rep(iRep)
{
  if (_rep) _rep->AddRef();
}

QorPrint2DRepImage::~QorPrint2DRepImage()
{
  if (_rep) _rep->Release();
}

void QorPrint2DRepImage::SetDrawingSupport(float iRed, float iGreen, float iBlue)
{
  _bg[0] = std::clamp(iRed, 0.0f, 1.0f);
  _bg[1] = std::clamp(iGreen, 0.0f, 1.0f);
  _bg[2] = std::clamp(iBlue, 0.0f, 1.0f);
}

QorPixelImage* QorPrint2DRepImage::Rasterize(int iWidth)
{
  if (!_rep || iWidth < 1) return nullptr;
  // The height follows the drawing's proportions (within 1:8 and 8:1).
  QorVisCollector bounds;
  // This walk serves only to measure the drawing; the renderer gets the representation itself.
  bounds.Add(_rep);
  int height = iWidth;
  if (bounds.hasBounds) {
    double w = bounds.bmax[0] - bounds.bmin[0], h = bounds.bmax[1] - bounds.bmin[1];
    // An A4 landscape box of 297 x 210 at width 800 gives 800 * 0.707, so 566 rows. A box of 10 x
    // 1000 is held at ratio 8, so 6400 rows. Without bounds, or with a flat box, the image stays
    // square.
    if (w > 1e-9 && h > 1e-9) height = int(std::lround(iWidth * std::clamp(h / w, 0.125, 8.0)));
  }
  QorVisRenderRequest req;
  req.reps.push_back(_rep);
  req.width = iWidth;
  // Narrow images can round down to nothing: width 3 at ratio 0.125 gives 0.375, thus 0.
  req.height = std::max(1, height);
  std::copy(_bg, _bg + 3, req.background);
  req.plane2D = true;
  return QorVisRenderImage(req);
}

// Host entry points.
QorPixelImage* QorRenderReps(QorRep* const* iReps, int iCount, const QorRenderOptions& iOptions)
{
  if (!iReps || iCount < 1 || !QorRenderSizeIsValid(iOptions.width, iOptions.height)) return nullptr;
  QorVisRenderRequest req;
  for (int i = 0; i < iCount; ++i)
    if (iReps[i]) req.reps.push_back(iReps[i]);
  if (req.reps.empty()) return nullptr;
  req.width = iOptions.width;
  req.height = iOptions.height;
  std::copy(iOptions.background, iOptions.background + 3, req.background);
  req.graduated = iOptions.graduatedBackground != 0;
  req.drawEdges = iOptions.drawEdges != 0;
  req.viewpoint3D = iOptions.viewpoint;
  // Only 2D representations: drawn in their plane.
  bool all2D = std::all_of(req.reps.begin(), req.reps.end(), [](const QorRep* r) { return r->Is2D(); });
  // A viewpoint from the caller forces the 3D path, even when all representations are 2D.
  req.plane2D = all2D && !iOptions.viewpoint;
  return QorVisRenderImage(req);
}

// A null image gives E_INVALIDARG whether the arguments were refused or the renderer produced
// nothing. An unknown format shows up only after the rendering, as E_FAIL from Write.
HRESULT QorRenderRepsToFile(QorRep* const* iReps, int iCount, const QorRenderOptions& iOptions, const char* iPath,
                            const char* iFormat)
{
  if (!iPath || !*iPath) return E_INVALIDARG;
  QorPixelImage* img = QorRenderReps(iReps, iCount, iOptions);
  if (!img) return E_INVALIDARG;
  HRESULT hr = img->Write(iFormat, iPath);
  img->Release();
  return hr;
}

// A null representation is passed on as a count of 0, which ends as E_INVALIDARG.
HRESULT QorRenderRepToFile(QorRep* iRep, const Qor3DViewpoint* iViewpoint, int iWidth, int iHeight, const char* iPath,
                           const char* iFormat)
{
  QorRenderOptions o;
  o.width = iWidth;
  o.height = iHeight;
  o.viewpoint = iViewpoint;
  return QorRenderRepsToFile(&iRep, iRep ? 1 : 0, o, iPath, iFormat);
}

// Arguments are checked before the representation is built. That representation is temporary: it
// is destroyed here once the file is written or has failed, while the body is left to the caller.
HRESULT QorRenderBodyToFile(QorBody* iBody, const Qor3DViewpoint* iViewpoint, int iWidth, int iHeight,
                            const char* iPath, const char* iFormat, const int* iRGB)
{
  if (!iBody || !iPath || !*iPath || !QorRenderSizeIsValid(iWidth, iHeight)) return E_INVALIDARG;
  QorSurfacicRep* rep = QorBuildBodyRep(iBody);
  if (!rep) return E_FAIL;
  // The colour is optional and reads three integers; alpha 255 makes it opaque.
  if (iRGB) rep->SetColorRGBA(iRGB[0], iRGB[1], iRGB[2], 255);
  HRESULT hr = QorRenderRepToFile(rep, iViewpoint, iWidth, iHeight, iPath, iFormat);
  rep->Destroy();
  return hr;
}
