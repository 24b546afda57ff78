// Checks the renders of the browser's 3D script: the tolerance's annotation adds drawn pixels while the 3D
// command runs (in the left and right parts of the frame and around the centre, where its frame and text
// lie), and the image is the one before for every further render (the annotation filtered out, the command
// ended).
#include <cstdio>
#include <vector>

#include "QorVisualization/QorPixelImage.h"

namespace {

int Fail(const char* iWhy)
{
  std::fprintf(stderr, "FAILED: %s\n", iWhy);
  return 1;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 4) return Fail("usage: TpsRenderCheck <before.png> <shown.png> <after.png> ...");
  QorPixelImage* before = QorPixelImage::Read(argv[1]);
  QorPixelImage* shown = QorPixelImage::Read(argv[2]);
  std::vector<QorPixelImage*> after;
  for (int i = 3; i < argc; ++i) after.push_back(QorPixelImage::Read(argv[i]));
  if (!before || !shown) return Fail("an image cannot be read");
  const int w = before->GetWidth(), h = before->GetHeight();
  if (shown->GetWidth() != w || shown->GetHeight() != h) return Fail("the images differ in size");
  for (QorPixelImage* a : after)
    if (!a || a->GetWidth() != w || a->GetHeight() != h) return Fail("a later image cannot be read or differs in size");
  int changed = 0, left = 0, right = 0, centre = 0, restored = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r0, g0, b0, r1, g1, b1, r2, g2, b2;
      before->GetPixel(x, y, r0, g0, b0);
      shown->GetPixel(x, y, r1, g1, b1);
      for (QorPixelImage* a : after) {
        a->GetPixel(x, y, r2, g2, b2);
        if (r0 != r2 || g0 != g2 || b0 != b2) ++restored;
      }
      if (r0 == r1 && g0 == g1 && b0 == b1) continue;
      ++changed;
      if (x < w / 5) ++left;
      else if (x >= w - w / 5) ++right;
      else if (x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3) ++centre;
    }
  std::printf("changed %d (left %d, right %d, centre %d), not restored %d\n", changed, left, right, centre, restored);
  before->Release();
  shown->Release();
  for (QorPixelImage* a : after) a->Release();
  if (changed < 100) return Fail("the annotation is not drawn");
  if (!left || !right || !centre) return Fail("the annotation's frame or text is missing");
  if (restored) return Fail("the display did not come back once the annotation was filtered out or the command ended");
  return 0;
}
