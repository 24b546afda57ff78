#pragma once
// Print images: off-screen rasterisation of a representation tree. Surfacic faces are flat-shaded, edges
// and lines drawn one pixel wide, on a white background (the 2D drawing support colour when given).
//   3D: an isometric camera framing the representation (or a given viewpoint's camera).
//   2D: the representation's bounding box framed with a margin; the height follows from the width.
// Rasterize gives a new pixel image (one reference, the caller's); the print image holds one reference
// on its representation.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"

class QorRep;
class QorPixelImage;
class Qor3DViewpoint;

class QorPrint3DRepImage : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorPrint3DRepImage)
public:
  QorPrint3DRepImage(QorRep* iRep, int iWidth, int iHeight);
  ~QorPrint3DRepImage() override;
  // Camera of a viewpoint (its placement when placed, else its view direction framed); null: isometric.
  void SetViewpoint(const Qor3DViewpoint* iViewpoint);
  // Components 0 to 1.
  void SetBackgroundColor(float iRed, float iGreen, float iBlue);
  // Null when there is no representation.
  QorPixelImage* Rasterize();

private:
  QorRep* _rep;
  int _w, _h;
  const Qor3DViewpoint* _vp = nullptr;
  float _bg[3] = {1.0f, 1.0f, 1.0f};
};

class QorPrint2DRepImage : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorPrint2DRepImage)
public:
  explicit QorPrint2DRepImage(QorRep* iRep);
  ~QorPrint2DRepImage() override;
  // Colour of the drawing support (components 0 to 1; white by default).
  void SetDrawingSupport(float iRed, float iGreen, float iBlue);
  // Image iWidth wide; null when there is no representation or the width is below 1.
  QorPixelImage* Rasterize(int iWidth);

private:
  QorRep* _rep;
  float _bg[3] = {1.0f, 1.0f, 1.0f};
};
#pragma GCC visibility pop
