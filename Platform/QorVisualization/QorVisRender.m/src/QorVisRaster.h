#pragma once
// Software rasteriser: a camera (parallel or conic) and a z-buffered RGB frame into which the primitives
// of a collector are drawn.
#include "QorVisCollector.h"

class QorPixelImage;

struct QorVisView {
  int w = 1, h = 1;
  bool ortho = true;
  double eye[3] = {0, 0, 0};
  double right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, dir[3] = {0, 0, -1};
  double scale = 1.0; // parallel: pixels per model length
  double focal = 1.0; // conic: pixels at unit depth
  double targetDistance = 1.0;

  // Screen position (pixels, y down) and depth key (smaller is nearer); false behind a conic camera.
  bool Project(const double p[3], double& oX, double& oY, double& oKey) const;
  // Model length of one pixel at the target.
  double ModelPerPixel() const;
  // Orthonormal frame from a sight and an up direction (another up is chosen when they are parallel).
  void SetFrame(const double iSight[3], const double iUp[3]);
  // Frames a box along the current frame: its bounding sphere with a 5 % margin (iSphere), else its
  // extents as seen by the camera with an 8 % margin.
  void Fit(const double iMin[3], const double iMax[3], bool iHasBounds, double iViewAngleDeg, bool iSphere = true);
};

class QorVisRaster {
public:
  QorVisRaster(int iWidth, int iHeight, const float iBackground[3], bool iGraduated);
  void Draw(const QorVisCollector& iScene, const QorVisView& iView);
  // New image of the frame (one reference).
  QorPixelImage* MakeImage() const;

private:
  void Put(int x, int y, const QorVisRGBA& c);
  void FillTri(const QorVisCollector::Tri& t, const QorVisView& v, bool iBlend);
  void Line(double x0, double y0, double k0, double x1, double y1, double k1, const QorVisRGBA& c, int width,
            int lineType, bool iDepthTest);
  void Dot(int x, int y, double k, const QorVisRGBA& c, int width, bool iDepthTest);
  void MarkAt(double x, double y, double k, int symbol, const QorVisRGBA& c);
  void TextAt(const QorVisCollector::TextItem& t, const QorVisView& v);
  void ArrowAt(const QorVisCollector::ArrowItem& a, const QorVisView& v);

  int _w, _h;
  std::vector<float> _rgb;
  std::vector<double> _z;
  double _bias = 1e-9;
};
