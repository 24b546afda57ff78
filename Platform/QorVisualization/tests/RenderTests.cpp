// Off-screen rendering: bodies, colours, levels of detail, transparency, 2D drawings, PNG and JPEG files.
#include "VisTestSupport.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "QorGeometricObjects/QorOcct.h"
#include <BRepPrimAPI_MakeBox.hxx>

namespace
{
// The representation is passed as an array of one. The caller owns the image and must release it;
// the result is null when the size is refused. Without a viewpoint the renderer uses its own.
QorPixelImage* Render(QorRep* rep, int w, int h, const Qor3DViewpoint* vp = nullptr)
{
  QorRenderOptions o;
  o.width = w;
  o.height = h;
  o.viewpoint = vp;
  return QorRenderReps(&rep, 1, o);
}
// A missing or too short file needs no check of its own: get() then answers end of file, which is
// -1 and differs from every unsigned byte, so the result is false.
bool FileStartsWith(const std::string& path, std::initializer_list<unsigned char> bytes)
{
  std::ifstream f(path, std::ios::binary);
  for (unsigned char b : bytes)
    if (f.get() != b) return false;
  return true;
}
} // namespace

// A box rendered to PNG shows in the middle of the picture and leaves the margins white.
TEST(Render, BoxBodyToPngShowsTheBody)
{
  QorSurfacicRep* box = VisTestBoxRep(40, 40, 40);
  std::string path = VisTestPath("box.png");
  ASSERT_EQ(QorRenderRepToFile(box, nullptr, 320, 240, path.c_str()), S_OK);
  ASSERT_TRUE(FileStartsWith(path, {0x89, 'P', 'N', 'G'}));
  // Reading the file back checks that the whole picture can be decoded, which the four signature
  // bytes alone would not show.
  QorPixelImage* img = QorPixelImage::Read(path.c_str());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetWidth(), 320);
  EXPECT_EQ(img->GetHeight(), 240);
  // The isometric box covers most of the central region.
  int centre = VisTestCountNot(*img, 130, 90, 189, 149, 255, 255, 255);
  // The bounds are inclusive: 130 to 189 by 90 to 149 is 60 x 60, or 3600 pixels, of which more
  // than 3240 must differ from white.
  EXPECT_GT(centre, 60 * 60 * 9 / 10);
  // A frame of 8 pixels along the borders stays background.
  int border = VisTestCountNot(*img, 0, 0, 319, 7, 255, 255, 255) + VisTestCountNot(*img, 0, 232, 319, 239, 255, 255, 255);
  EXPECT_EQ(border, 0);
  img->Release();
  box->Destroy();
}

TEST(Render, GraphicAttributesColourTheBody)
{
  const struct {
    const char* name;
    int r, g, b;
    char hue;
  } cases[] = {{"red", 255, 0, 0, 'r'}, {"green", 0, 200, 0, 'g'}, {"blue", 0, 0, 255, 'b'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QorSurfacicRep* box = VisTestBoxRep(10, 10, 10);
    box->SetColorRGBA(c.r, c.g, c.b);
    QorPixelImage* img = Render(box, 120, 120);
    // The picture has 14400 pixels, so the body must fill more than about a fifth of it in its own
    // hue.
    EXPECT_GT(VisTestCountHue(*img, c.hue), 3000);
    // Shading may change how bright a face is, but no pixel may count as one of the other two
    // hues.
    for (char other : {'r', 'g', 'b'}) {
      if (other != c.hue) {
        EXPECT_EQ(VisTestCountHue(*img, other), 0);
      }
    }
    img->Release();
    box->Destroy();
  }
}

// Colour inheritance: a bag with mode 4 imposes its colour over the faces' own; without it the faces keep
// theirs. Hidden representations draw nothing.
TEST(Render, InheritanceAndShowMode)
{
  auto* bag = new Qor3DBagRep;
  QorSurfacicRep* box = VisTestBoxRep(10, 10, 10);
  for (int i = 0; i < box->GetGeomFaceCount(); ++i) {
    // Faces handed in with their own attributes.
    box->GetGeomFaceAttributes(i); // none: the tessellation gives none
  }
  box->SetColor(253); // blue from the table
  // From here the bag owns the box: destroying the bag at the end of the test is enough for both.
  bag->AddChild(box);
  bag->SetColorRGBA(255, 0, 0);
  QorPixelImage* img = Render(bag, 100, 100);
  EXPECT_GT(VisTestCountHue(*img, 'b'), 2000) << "without inheritance the child keeps its colour";
  img->Release();
  // The same bag is drawn again without being rebuilt, so the mode has to be taken into account at
  // drawing time.
  bag->SetInheritanceMode(4);
  img = Render(bag, 100, 100);
  EXPECT_EQ(VisTestCountHue(*img, 'b'), 0);
  EXPECT_GT(VisTestCountHue(*img, 'r'), 2000);
  img->Release();
  // Show mode 1 hides the box. The bag has nothing else to draw, so the whole picture must come
  // out white.
  box->SetShowMode(1, 0);
  img = Render(bag, 100, 100);
  EXPECT_EQ(VisTestCountNot(*img, 0, 0, 99, 99, 255, 255, 255), 0);
  img->Release();
  bag->Destroy();
}

// A surfacic representation whose exact faces are red and whose level of detail is blue: a large image
// shows the exact faces, a small one (a pixel covers more than the level's sag) the level of detail.
TEST(Render, LevelsOfDetailFollowTheImageScale)
{
  QorSurfacicRep* box = VisTestBoxRep(100, 100, 100);
  auto* rep = new QorSurfacicRep;
  auto* red = new QorGraphicAttributeSet;
  red->SetColorRGBA(255, 0, 0);
  // The face belongs to the box and only lends its geometry: its vertices and triangles are copied
  // into two new faces, one exact and one for the level of detail. The range of vertices is
  // measured in floats, not in points.
  Qor3DFaceGP* exact = box->GetGeomFace(0);
  rep->AddGeomFace(new Qor3DFaceGP(std::vector<float>(exact->GetVertices(), exact->GetVertices() + exact->GetVertexFloatCount()),
                                   {}, std::vector<int>(exact->GetTriangles())),
                   red);
  auto* blue = new QorGraphicAttributeSet;
  blue->SetColorRGBA(0, 0, 255);
  rep->AddLOD(new Qor3DFaceGP(std::vector<float>(exact->GetVertices(), exact->GetVertices() + exact->GetVertexFloatCount()),
                              {}, std::vector<int>(exact->GetTriangles())),
              blue, 2.0f);
  Qor3DViewpoint* vp = new Qor3DViewpoint;
  vp->SetStandardView(Qor3DViewpoint::Iso);
  // In an isometric view a square face of side 100 spans about 141 units. If it fills the picture,
  // a pixel covers about 0.35 units at 400 pixels and 3.5 at 40, on either side of the sag of 2
  // given to the level of detail.
  const struct {
    int size;
    char hue, absent;
  } cases[] = {{400, 'r', 'b'}, {40, 'b', 'r'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    QorPixelImage* img = Render(rep, c.size, c.size, vp);
    // The minimum grows with the picture, a tenth of its surface: 16000 pixels for the large one
    // and 160 for the small one.
    EXPECT_GT(VisTestCountHue(*img, c.hue), c.size * c.size / 10);
    EXPECT_EQ(VisTestCountHue(*img, c.absent), 0);
    img->Release();
  }
  vp->Release();
  rep->Destroy();
  box->Destroy();
}

TEST(Render, TransparentFacesBlendWithWhatIsBehind)
{
  // A red box under a blue square seen from above: opaque, the square hides the box; with the transparency
  // flag and opacity 179, the box shows through.
  auto* bag = new Qor3DBagRep;
  QorSurfacicRep* back = VisTestBoxRep(10, 10, 2, 0, 0, 0);
  back->SetColorRGBA(255, 0, 0);
  auto* plate = new QorSurfacicRep;
  // The triangle indices are offsets into the array of floats, not point numbers: 0, 3, 6 and 9
  // are the four corners, and the two triangles share the diagonal from 0 to 6. The square lies at
  // z = 5, above the box.
  plate->AddGeomFace(new Qor3DFaceGP({0, 0, 5, 10, 0, 5, 10, 10, 5, 0, 10, 5}, {}, {0, 3, 6, 0, 6, 9}), nullptr);
  plate->SetColorRGBA(0, 0, 255);
  bag->AddChild(back);
  bag->AddChild(plate);
  Qor3DViewpoint* vp = new Qor3DViewpoint;
  vp->SetStandardView(Qor3DViewpoint::Top);
  // Index 0 holds the opaque pass and index 1 the transparent one, so that the two can be compared
  // after the loop.
  int red[2], blue[2];
  for (int transparent = 0; transparent < 2; ++transparent) {
    plate->GetGraphicAttributeSet().SetTransparency(transparent);
    // An opacity of 179 out of 255 is about 0.7. Before shading, the blue square then gives about
    // 179 and the red box below about 76, which leaves room for the limits of 100 and 50 checked
    // after the loop.
    plate->GetGraphicAttributeSet().SetOpacity(transparent ? 179 : 255);
    QorPixelImage* img = Render(bag, 100, 100, vp);
    int g;
    img->GetPixel(50, 50, red[transparent], g, blue[transparent]);
    // White background showing through the square would raise the green too, so a low green shows
    // that only the blue and the red were mixed.
    EXPECT_LT(g, 40);
    img->Release();
  }
  EXPECT_LT(red[0], 10) << "opaque";
  EXPECT_GT(red[1], 50) << "the red box shows through";
  EXPECT_GT(blue[1], 100);
  vp->Release();
  bag->Destroy();
}

TEST(Render, LinesMarkersArrowsAndTexts)
{
  auto* bag = new Qor3DBagRep;
  const float p0[3] = {0, 0, 0}, p1[3] = {100, 0, 0};
  auto* line = new Qor3DLineRep(p0, p1);
  // The three table colours have different hues, 251 red, 253 blue and 247 green, so each group of
  // drawings can be counted on its own in one picture.
  line->SetColor(251);
  bag->AddChild(line);
  QorGraphicAttributeSet look;
  look.SetColor(253);
  const float dir[3] = {0, 1, 0};
  auto* custom = new Qor3DCustomRep(new Qor3DFixedArrowGP(p0, dir, 30, 3, 0), look);
  custom->AddGP(new Qor3DAnnotationTextGP(QorMathPointf(50, 0, 0), " 2", 3), look);
  custom->AddGP(new Qor3DMarkerGP(p1, 1, 3), look);
  bag->AddChild(custom);
  auto* arc = new Qor3DArcCircleRep(QorMathPointf(50, 0, 0), QorMathDirectionf(QorMathDirection(0, 0, 1)),
                                    QorMathDirectionf(QorMathDirection(1, 0, 0)), 20.0f, 0.0f, 3.14159265f);
  arc->SetColor(247);
  bag->AddChild(arc);
  Qor3DViewpoint* vp = new Qor3DViewpoint;
  // The drawings lie in the plane z = 0, which the top view shows face on.
  vp->SetStandardView(Qor3DViewpoint::Top);
  QorPixelImage* img = Render(bag, 200, 200, vp);
  EXPECT_GT(VisTestCountHue(*img, 'r'), 100) << "the line";
  EXPECT_GT(VisTestCountHue(*img, 'g'), 40) << "the arc";
  EXPECT_GT(VisTestCountHue(*img, 'b'), 40) << "arrow, text and marker";
  // The arc starts along x and turns about z. At a quarter turn its point is the centre (50, 0, 0)
  // plus the radius along y, so y is 20.
  QorMathPointf mid = arc->PointAt(1.5707963f);
  EXPECT_NEAR(mid.y, 20.0f, 1e-4);
  img->Release();
  vp->Release();
  bag->Destroy();
}

// The preview of a document: a 756 x 506 JPEG of a box, decodable and not all white.
TEST(Preview, PrintImageWrittenAsJpeg)
{
  QorSurfacicRep* box = VisTestBoxRep(30, 20, 10);
  auto* print = new QorPrint3DRepImage(box, 756, 506);
  QorPixelImage* img = print->Rasterize();
  // The image does not depend on the print object and is still used after this release.
  print->Release();
  ASSERT_NE(img, nullptr);
  std::string path = VisTestPath("part1.qpart.jpg");
  ASSERT_EQ(img->Write("JPEG", path.c_str()), S_OK);
  img->Release();
  EXPECT_TRUE(FileStartsWith(path, {0xFF, 0xD8, 0xFF}));
  QorPixelImage* back = QorPixelImage::Read(path.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 756);
  EXPECT_EQ(back->GetHeight(), 506);
  // The picture has 756 x 506 = 382536 pixels, so the box must cover a little over 5 percent of
  // it.
  EXPECT_GT(VisTestCountNot(*back, 0, 0, 755, 505, 255, 255, 255), 20000);
  back->Release();
  box->Destroy();
}

TEST(Preview, TwoDimensionalDrawing)
{
  auto* bag = new Qor2DBagRep;
  // Four points given as x, y pairs: (0, 0), (0, 40), (80, 40) and (80, 0), a frame of 80 by 40.
  const float frame[] = {0, 0, 0, 40, 80, 40, 80, 0};
  auto* polygon = new Qor2DPolygonRep(frame, 4, 0);
  polygon->SetColor(249);
  polygon->SetThickness(2);
  bag->AddChild(polygon);
  const float at[2] = {0, 40};
  // The text is 80 x 0.06666667, about 5.33 units high, and its anchor is its lower left corner:
  // it sits on top of the frame, from y = 40 to about 45.33.
  auto* title = new Qor2DAnnotationTextRep(at, QorUnicodeString("SET.1"), 0, 80.0f * 0.06666667f);
  title->SetColor(249);
  bag->AddChild(title);
  auto* print = new QorPrint2DRepImage(bag);
  print->SetDrawingSupport(1.0f, 1.0f, 1.0f);
  QorPixelImage* img = print->Rasterize(756);
  print->Release();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetWidth(), 756);
  // Only the width was given; the height follows the drawing. The frame and its title measure 80
  // by about 45.33, and 756 x 45.33 / 80 is about 428, within the two limits.
  EXPECT_GT(img->GetHeight(), 300);
  EXPECT_LT(img->GetHeight(), 500);
  EXPECT_GT(VisTestCountNot(*img, 0, 0, 755, img->GetHeight() - 1, 255, 255, 255), 1500);
  img->Release();
  Qor2DBoundingBox box = title->GetTextBox();
  EXPECT_FLOAT_EQ(box.GetXMin(), 0.0f);
  EXPECT_FLOAT_EQ(box.GetYMin(), 40.0f);
  EXPECT_NEAR(box.GetYMax(), 40.0f + 80.0f * 0.06666667f, 1e-4);
  bag->Destroy();
}

TEST(PixelImage, WriteFailuresLeaveNoFile)
{
  QorPixelImage* img = new QorPixelImage(4, 3);
  EXPECT_EQ(img->Write("GIF", VisTestPath("x.gif").c_str()), E_FAIL);
  EXPECT_NE(access(VisTestPath("x.gif").c_str(), F_OK), 0);
  EXPECT_EQ(img->Write("PNG", (const char*)nullptr), E_FAIL);
  std::string missing = VisTestPath("no/such/folder/x.png");
  // The extension names a format that can be written, so the failure here comes from the folder
  // that does not exist.
  EXPECT_EQ(img->Write(nullptr, missing.c_str()), E_FAIL);
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
  // The format follows the extension when none is given.
  std::string jpg = VisTestPath("small.jpeg");
  EXPECT_EQ(img->Write(nullptr, jpg.c_str()), S_OK);
  EXPECT_TRUE(FileStartsWith(jpg, {0xFF, 0xD8}));
  img->Release();
  EXPECT_EQ(QorPixelImage::Read(VisTestPath("absent.png").c_str()), nullptr);
  EXPECT_EQ(QorRenderRepToFile(nullptr, nullptr, 10, 10, jpg.c_str()), E_INVALIDARG);
  std::string junk = VisTestPath("junk.png");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // file is read.
  std::ofstream(junk) << "not an image";
  EXPECT_EQ(QorPixelImage::Read(junk.c_str()), nullptr);
}

// Sizes out of bounds are refused by every entry before anything is allocated (a 100000 x 100000 image
// would need 30 GB, 2000000000 x 2 would run for hours); the largest sides are still drawn.
TEST(Render, ImageSizesAreBounded)
{
  QorSurfacicRep* box = VisTestBoxRep(10, 10, 10);
  std::string path = VisTestPath("bounded.png");
  struct Size {
    int w, h;
  };
  // The sizes cover several limits: a side too long, a side of zero or below, and a surface too
  // large although both sides are allowed. The product 2000000000 x 2 does not fit a 32-bit signed
  // integer, so a check that multiplied in that type could let it through.
  for (Size s : {Size{100000, 100000}, Size{2000000000, 2}, Size{2, 2000000000}, Size{QorRenderMaxSide + 1, 1},
                 Size{QorRenderMaxSide, QorRenderMaxSide}, Size{0, 10}, Size{10, -1}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    EXPECT_FALSE(QorRenderSizeIsValid(s.w, s.h));
    EXPECT_EQ(Render(box, s.w, s.h), nullptr);
    EXPECT_EQ(QorRenderRepToFile(box, nullptr, s.w, s.h, path.c_str()), E_INVALIDARG);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
  // The longest side is paired with 1, which keeps the picture small while reaching the limit in
  // both directions.
  for (Size s : {Size{QorRenderMaxSide, 1}, Size{1, QorRenderMaxSide}, Size{1, 1}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    EXPECT_TRUE(QorRenderSizeIsValid(s.w, s.h));
    QorPixelImage* img = Render(box, s.w, s.h);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->GetWidth(), s.w);
    EXPECT_EQ(img->GetHeight(), s.h);
    img->Release();
  }
  EXPECT_TRUE(QorRenderSizeIsValid(8192, 8192));
  // The square of the largest side is refused while 8192 x 8192 passes, so the side limit lies
  // above 8192. The row added here, 8192 x 8193 = 67117056 pixels, is thus refused for its surface
  // and not for its side.
  EXPECT_FALSE(QorRenderSizeIsValid(8192, 8193));
  box->Destroy();
}

TEST(Render, GeometryBodyToPng)
{
  QorGeoFactory* factory = new QorGeoFactory;
  TopoDS_Shape s = BRepPrimAPI_MakeBox(20, 20, 20).Shape();
  QorBody* body = QorOcct::MakeBody(factory, s);
  ASSERT_NE(body, nullptr);
  const int red[3] = {255, 0, 0};
  std::string path = VisTestPath("body.png");
  // The refused size is tried first and must not spoil the body, which is then drawn at a normal
  // size.
  EXPECT_EQ(QorRenderBodyToFile(body, nullptr, 100000, 100000, path.c_str(), "PNG", red), E_INVALIDARG);
  ASSERT_EQ(QorRenderBodyToFile(body, nullptr, 160, 120, path.c_str(), "PNG", red), S_OK);
  QorPixelImage* img = QorPixelImage::Read(path.c_str());
  ASSERT_NE(img, nullptr);
  EXPECT_GT(VisTestCountHue(*img, 'r'), 3000);
  img->Release();
  factory->Release();
}

#include "QorObjectSpecsModeler/QorDocument.h"

// The preview of a loaded document draws its first root through its 3D visualisation.
TEST(Preview, LoadedDocumentFirstRoot)
{
  EXPECT_EQ(QorRenderDocumentPreview(nullptr), nullptr);
  QorDocument* doc = QorDocumentServices::New("QorAnalysis");
  ASSERT_NE(doc, nullptr);
  auto* node = new VisTestNode("root");
  node->size = 25.0;
  // The preview draws the first root, and a new document may already have one. The node then has
  // to replace it at position 1, counted from 1; added at the end, it would not be the one drawn.
  if (doc->GetRoots().Size() > 0) {
    ASSERT_EQ(doc->ReplaceRoot(1, node), S_OK);
  } else {
    ASSERT_EQ(doc->AddRoot(node), S_OK);
  }
  // The preview checks the size as the other entries do, but reports the refusal with a null
  // image, having no error code to return.
  EXPECT_EQ(QorRenderDocumentPreview(doc, 100000, 100000), nullptr);
  QorPixelImage* img = QorRenderDocumentPreview(doc);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->GetWidth(), 756);
  EXPECT_EQ(img->GetHeight(), 506);
  EXPECT_GT(VisTestCountNot(*img, 0, 0, 755, 505, 255, 255, 255), 20000);
  img->Release();
  // The preview must leave no attachment behind in the visualisation manager, which is shared
  // beyond this document.
  EXPECT_EQ(QorVisManager::GetVisManager()->GetAttachmentCount(nullptr), 0);
  QorDocumentServices::Close(doc);
  // The test still holds its own reference on the node after the document is closed, and gives it
  // back last.
  node->Release();
}
