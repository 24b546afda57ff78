// Writes the demo's documents into a folder: P.QorProduct with instances of A.QorProduct and B.QorProduct.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorVisualization/QorPixelImage.h"

#include <cstdio>
#include <string>

// A preview: a JPEG of 756 x 506 that decodes, drawn at its centre, white in its corners.
static int CheckPreview(const char* path)
{
  QorPixelImage* image = QorPixelImage::Read(path);
  if (!image) {
    std::fprintf(stderr, "%s: no image\n", path);
    return 1;
  }
  // Each channel must exceed 245 rather than equal 255, which leaves room for JPEG loss. A pixel
  // that cannot be read counts as not white.
  auto white = [&](int x, int y) {
    int r, g, b;
    return image->GetPixel(x, y, r, g, b) && r > 245 && g > 245 && b > 245;
  };
  int w = image->GetWidth(), h = image->GetHeight();
  // The size is compared first, so pixels are read only from an image of the expected dimensions.
  // The corners are sampled one pixel in: x is 1 or 754, y is 1 or 504.
  bool ok = w == 756 && h == 506 && !white(w / 2, h / 2) && white(1, 1) && white(w - 2, 1) && white(1, h - 2) &&
            white(w - 2, h - 2);
  std::printf("   %s: %d x %d, centre %s, corners white: %s\n", path, w, h, white(w / 2, h / 2) ? "white" : "drawn",
              ok ? "yes" : "no");
  // Released only after the last use of the lambda, which reads pixels through this pointer.
  image->Release();
  return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
  if (argc == 3 && std::string(argv[1]) == "--check-preview") return CheckPreview(argv[2]);
  // Exit codes: 2 for wrong usage, 1 for a failed save or check, 0 for success.
  if (argc != 2) {
    std::fprintf(stderr, "usage: PdmDemoFiles FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  QorUnicodeString message;
  QorDocument* p = QorDocumentServices::New("QorProduct");
  QorIProduct_var root(PrdGiveDocRootProduct(p), QorAdopt);
  for (const char* name : {"A", "B"}) {
    QorDocument* c = QorDocumentServices::New("QorProduct");
    std::string path = folder + "/" + name + ".QorProduct";
    // Each child is saved before it is instanced, and P is saved last, once it holds both
    // instances.
    if (QorDocumentServices::SaveAs(c, QorUnicodeString(path), &message) != S_OK) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), message.ToUtf8().c_str());
      return 1;
    }
    QorIProduct_var ref(PrdGiveDocRootProduct(c), QorAdopt);
    // The temporary adopts the returned instance and lets go of it at the end of the statement.
    QorIProduct_var(root->AddProduct(ref, QorIContainer_var()), QorAdopt);
  }
  std::string path = folder + "/P.QorProduct";
  if (QorDocumentServices::SaveAs(p, QorUnicodeString(path), &message) != S_OK) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), message.ToUtf8().c_str());
    return 1;
  }
  QorSession::GetPtrSession()->CloseAll();
  std::printf("wrote %s/P.QorProduct with A.QorProduct and B.QorProduct\n", folder.c_str());
  return 0;
}
