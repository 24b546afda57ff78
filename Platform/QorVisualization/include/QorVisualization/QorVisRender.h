#pragma once
// Off-screen rendering for hosts and tools: a set of representations (or a body) drawn from a viewpoint
// into an image or an image file.
//
// A null viewpoint gives the isometric view framing everything. Format "PNG" or "JPEG" (null: from the
// file's extension, PNG by default). Results: S_OK; E_INVALIDARG for no representation, a size out of
// bounds (below 1, or beyond the maximum below) or no path; E_FAIL when the file cannot be written (unknown format included) or (bodies) the body gives nothing
// to draw.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"

class QorRep;
class QorBody;
class QorPixelImage;
class Qor3DViewpoint;

// Largest image drawn: QorRenderMaxSide pixels per side and QorRenderMaxPixels pixels in all (64
// megapixels, about 0.5 GB with the depth buffer).
constexpr int QorRenderMaxSide = 16384;
constexpr long long QorRenderMaxPixels = 64LL * 1024 * 1024;
// 1 when an image of that size may be drawn.
inline int QorRenderSizeIsValid(int iWidth, int iHeight)
{
  return iWidth >= 1 && iHeight >= 1 && iWidth <= QorRenderMaxSide && iHeight <= QorRenderMaxSide &&
         (long long)iWidth * iHeight <= QorRenderMaxPixels;
}

struct QorRenderOptions {
  int width = 800;
  int height = 600;
  const Qor3DViewpoint* viewpoint = nullptr;
  float background[3] = {1.0f, 1.0f, 1.0f};
  int graduatedBackground = 0;
  int drawEdges = 1;
};

// New reference; null when nothing can be drawn (no representation, size out of bounds).
QorPixelImage* QorRenderReps(QorRep* const* iReps, int iCount, const QorRenderOptions& iOptions);
HRESULT QorRenderRepsToFile(QorRep* const* iReps, int iCount, const QorRenderOptions& iOptions, const char* iPath,
                            const char* iFormat = nullptr);
// Convenience for one representation.
HRESULT QorRenderRepToFile(QorRep* iRep, const Qor3DViewpoint* iViewpoint, int iWidth, int iHeight,
                           const char* iPath, const char* iFormat = nullptr);
// A body tessellated at the display accuracy (see QorVisBody.h), grey unless coloured (r, g, b 0-255).
HRESULT QorRenderBodyToFile(QorBody* iBody, const Qor3DViewpoint* iViewpoint, int iWidth, int iHeight,
                            const char* iPath, const char* iFormat = nullptr, const int* iRGB = nullptr);

class QorDocument;
// Preview of a loaded document: its first root drawn through its 3D visualisation (attached to a 3D
// viewpoint for the time of the drawing, iWidth x iHeight), else through its 2D visualisation on a white
// drawing support (iWidth wide), else the document's own 3D representation. New reference; null when
// there is nothing to draw or the size is out of bounds.
QorPixelImage* QorRenderDocumentPreview(QorDocument* iDocument, int iWidth = 756, int iHeight = 506);
#pragma GCC visibility pop
