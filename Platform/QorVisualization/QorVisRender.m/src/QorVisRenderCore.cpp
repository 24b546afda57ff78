// Off-screen drawing of representations.
#include "QorVisRenderCore.h"
#include "QorVisRaster.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorViewpoint.h"
#include "QorVisualization/QorVisRender.h"

#include <algorithm>
#include <cmath>

namespace
{
// Draws one request into a new image by collecting its representations twice. The first pass only
// supplies the bounds that may frame the view. The view is then set up from a 3D viewpoint, a 2D
// viewpoint or a default sight. The second pass needs that finished view, because its sag limit is
// the model size of a pixel, and its result goes to the rasteriser.
void ViewOf3D(const Qor3DViewpoint& vp, const QorVisCollector& bounds, QorVisView& v)
{
  QorMathDirection s = vp.GetSight();
  double sight[3] = {s.GetX(), s.GetY(), s.GetZ()};
  double up[3] = {vp.GetUp().GetX(), vp.GetUp().GetY(), vp.GetUp().GetZ()};
  v.ortho = vp.GetProjectionType() != 0;
  v.SetFrame(sight, up);
  if (vp.IsFraming()) {
    v.Fit(bounds.bmin, bounds.bmax, bounds.hasBounds, vp.GetViewAngle());
    return;
  }
  const QorMathPoint& e = vp.GetEye();
  v.eye[0] = e.GetX();
  v.eye[1] = e.GetY();
  v.eye[2] = e.GetZ();
  // An eye placed on its target would otherwise give a zero near distance and pixel size.
  v.targetDistance = std::max(1e-9, vp.GetEye().DistanceTo(vp.GetTarget()));
  if (v.ortho) {
    // The field spans the image height: 200 units over 600 rows give 3 pixels per unit.
    v.scale = double(v.h) / vp.GetField();
  } else {
    double half = 0.5 * std::clamp(vp.GetViewAngle(), 1.0, 170.0) * 3.14159265358979323846 / 180.0;
    v.focal = 0.5 * double(std::min(v.w, v.h)) / std::tan(half);
  }
}

void ViewOf2D(const Qor2DViewpoint* vp, const QorVisCollector& bounds, QorVisView& v)
{
  const double sight[3] = {0, 0, -1}, up[3] = {0, 1, 0};
  v.ortho = true;
  v.SetFrame(sight, up);
  if (!vp || vp->IsFraming()) {
    // Depth is flattened so that only x and y take part in the framing.
    double lo[3] = {bounds.bmin[0], bounds.bmin[1], 0.0}, hi[3] = {bounds.bmax[0], bounds.bmax[1], 0.0};
    v.Fit(lo, hi, bounds.hasBounds, 30.0, false);
    return;
  }
  QorMathPoint2D o = vp->GetOrigin();
  double fw, fh;
  vp->GetField(fw, fh);
  // The smaller ratio keeps the whole field in sight: 400 x 100 in 800 x 600 gives 2, not 6.
  v.scale = std::min(double(v.w) / fw, double(v.h) / fh);
  v.eye[0] = o.GetX();
  v.eye[1] = o.GetY();
  v.eye[2] = 1.0;
  v.targetDistance = 1.0;
}
} // namespace

QorPixelImage* QorVisRenderImage(const QorVisRenderRequest& iRequest)
{
  if (!QorRenderSizeIsValid(iRequest.width, iRequest.height)) return nullptr;
  // Any 2D setting takes precedence over a 3D viewpoint.
  bool is2D = iRequest.viewpoint2D || iRequest.plane2D;
  QorVisRGBA defaultColour;
  if (iRequest.defaultColour) defaultColour = *iRequest.defaultColour;
  else if (is2D) defaultColour = QorVisRGBA{0.1f, 0.1f, 0.1f, 1.0f};

  // Bounds of the exact representations frame the view.
  QorVisCollector bounds;
  for (const QorRep* r : iRequest.reps) bounds.Add(r);

  QorVisView view;
  view.w = iRequest.width;
  view.h = iRequest.height;
  if (iRequest.viewpoint3D && !is2D) {
    ViewOf3D(*iRequest.viewpoint3D, bounds, view);
  } else if (is2D) {
    ViewOf2D(iRequest.viewpoint2D, bounds, view);
  } else {
    const double sight[3] = {-1, -1, -1}, up[3] = {0, 0, 1};
    view.ortho = true;
    view.SetFrame(sight, up);
    view.Fit(bounds.bmin, bounds.bmax, bounds.hasBounds, 30.0);
  }

  // The drawing tolerates a sag of one pixel.
  QorVisCollector scene;
  scene.allowedSag = view.ModelPerPixel();
  scene.drawEdges = iRequest.drawEdges;
  scene.defaultColour = defaultColour;
  for (const QorRep* r : iRequest.reps) scene.Add(r);

  QorVisRaster raster(iRequest.width, iRequest.height, iRequest.background, iRequest.graduated);
  raster.Draw(scene, view);
  return raster.MakeImage();
}
