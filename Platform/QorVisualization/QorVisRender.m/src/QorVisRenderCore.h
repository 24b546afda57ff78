#pragma once
// One off-screen drawing: representations, a camera source and the frame settings.
#include "QorVisCollector.h"

#include <vector>

class QorRep;
class QorPixelImage;
class Qor3DViewpoint;
class Qor2DViewpoint;

struct QorVisRenderRequest {
  std::vector<const QorRep*> reps;
  int width = 800, height = 600;
  float background[3] = {1.0f, 1.0f, 1.0f};
  bool graduated = false;
  bool drawEdges = true;
  // Camera: a 3D viewpoint, else a 2D viewpoint, else the isometric view framing everything (or, with
  // plane2D, the plane z = 0 seen from above, framed).
  const Qor3DViewpoint* viewpoint3D = nullptr;
  const Qor2DViewpoint* viewpoint2D = nullptr;
  bool plane2D = false;
  // Colour of what gives none (null: grey in 3D, near black in 2D).
  const QorVisRGBA* defaultColour = nullptr;
};

// New image (one reference); null when the size is below 1.
QorPixelImage* QorVisRenderImage(const QorVisRenderRequest& iRequest);
