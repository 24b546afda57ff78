// Display extensions of routable objects read through the routable interfaces: prisms, rectangles and
// segments strings in a product document.
#include "QorIRouContour.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouNode.h"
#include "QorIRouRectangle.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorRouPrismRep.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorViewpoint.h"
#include "QorVisualization/QorVisRender.h"
#include "RouDisplayTestSupport.h"
#include "RouModelFixture.h"
#include "QorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {
// Deleter for RepPtr: a representation is given up through Destroy(), not through delete. Held
// this way, a bag is also freed when a failing ASSERT leaves the test early.
struct RepDestroy {
  void operator()(QorRep* r) const
  {
    if (r) r->Destroy();
  }
};
using RepPtr = std::unique_ptr<QorRep, RepDestroy>;

// Base fixture for these tests. It wraps the root product of RouModelFixture in routable handles,
// creates rectangles and prisms under it, and builds representations for the tests to measure.
class RouDisplayVis : public RouModelFixture {
protected:
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // The placement goes into the object's transformation, so iX and iY stay local sizes whatever
  // iAt is. The status of AddRectangle is not looked at here: a failed creation is left for the
  // caller to notice on the handle.
  QorIRouRectangle_var Rectangle(double iX, double iY, const QorMathVector& iAt = QorMathVector(0, 0, 0))
  {
    QorIRouRectangle_var r;
    Root()->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(iAt), iX, iY, r);
    return r;
  }
  // Takes the bottom height first, while AddPrism receives the top plane before the bottom one.
  // Both planes have their normal along +z. The prism comes back without a contour, so the caller
  // must add one before a body can appear.
  QorIRouPrism_var Prism(double iBottom, double iTop, QorRouPrismVisuMode iMode)
  {
    QorIRouPrism_var prism;
    Root()->AddPrism(Axis(), "RoutablePrism", QorMathTransformation(),
                     QorMathPlane(QorMathPoint(0, 0, iTop), QorMathVector(0, 0, 1)),
                     QorMathPlane(QorMathPoint(0, 0, iBottom), QorMathVector(0, 0, 1)), iMode, prism, 0, nullptr);
    return prism;
  }
  // Builds a new representation that the returned pointer owns, unlike GetRep(), which is paired
  // with UnreferenceRep(). An object without the visualization interface fails the expectation but
  // does not stop the test, and null is returned, so callers assert on the result before using it.
  static RepPtr Build(QorBaseUnknown* iObject)
  {
    QorI3DGeoVisu_var visu(iObject);
    EXPECT_TRUE(visu);
    return RepPtr(visu ? visu->BuildRep() : nullptr);
  }
};

// The z range of a representation's level-0 vertices.
void ZRange(const QorRouShapePrismRep& r, double& oLow, double& oHigh)
{
  // The indices given by ForEachTriangle are offsets into the float array, not vertex numbers: o,
  // o + 1 and o + 2 are x, y and z of one vertex. Vertices that no triangle uses are therefore
  // left out of the range.
  const std::vector<float>& v = r.GetVertexArray(0);
  // Starting values beyond any float, so the first vertex replaces both. Without a triangle they
  // stay as they are, with low above high, and a comparison with real bounds fails.
  oLow = 1e300;
  oHigh = -1e300;
  for (int f = 0; f < r.GetGeomFaceCount(); ++f)
    r.GetGeomFace(f)->ForEachTriangle([&](int a, int b, int c) {
      for (int o : {a, b, c}) {
        oLow = std::min(oLow, double(v[size_t(o + 2)]));
        oHigh = std::max(oHigh, double(v[size_t(o + 2)]));
      }
    });
}
}  // namespace

TEST_F(RouDisplayVis, PrismVolumeAndFlatSlab)
{
  QorIRouPrism_var prism = Prism(0, 3000, QorRouPrismVisuSolid);
  ASSERT_TRUE(prism);
  QorIRouRectangle_var rect = Rectangle(400, 250);
  ASSERT_TRUE(rect);
  // The contour interface is asked from the rectangle itself, so prism and rectangle share one
  // object. The same rectangle serves the flat prism further down.
  ASSERT_EQ(prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rect))), S_OK);

  RepPtr bag = Build(prism);
  ASSERT_TRUE(bag);
  ASSERT_EQ(bag->GetChildCount(), 1) << "one prism body per positive contour";
  // Children of a bag are numbered from 1.
  auto* body = dynamic_cast<QorRouShapePrismRep*>(bag->GetChild(1));
  ASSERT_TRUE(body);
  // 400 x 250 x 3000 = 3.0e8. The sign of the summed volume depends on which way the triangles
  // turn, hence fabs. The tolerance is relative, because an absolute one would mean little at this
  // size.
  EXPECT_NEAR(std::fabs(RouMeshVolume(*body)), 3.0e8, 3.0e8 * 1e-9);
  EXPECT_EQ(body->GetGraphicAttributeSet().GetType(), QorGraphicAttributeSet::TypeVolume);
  for (int f = 0; f < body->GetGeomFaceCount(); ++f) {
    EXPECT_TRUE(body->GetGeomFaceAttributes(f)->IsTransparent());
    EXPECT_EQ(body->GetGeomFaceAttributes(f)->GetOpacity(), 179) << "face opacity 255 becomes 179";
  }

  // Flat display: a slab of thickness 1 about z = 0 whatever the planes, with skin faces.
  QorIRouPrism_var flatPrism = Prism(200, 3000, QorRouPrismVisuFlat);
  // The planes at 200 and 3000 both lie outside the expected slab, so a flat display that still
  // used either of them would show in the z range below.
  ASSERT_EQ(flatPrism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rect))), S_OK);
  RepPtr flat = Build(flatPrism);
  ASSERT_EQ(flat->GetChildCount(), 1);
  auto* slab = dynamic_cast<QorRouShapePrismRep*>(flat->GetChild(1));
  ASSERT_TRUE(slab);
  // 400 x 250 x 1 = 1.0e5.
  EXPECT_NEAR(std::fabs(RouMeshVolume(*slab)), 1.0e5, 1.0e5 * 1e-9);
  double low, high;
  ZRange(*slab, low, high);
  // Half a unit is exact in single precision, so the bounds can be compared without a wider
  // tolerance.
  EXPECT_DOUBLE_EQ(low, -0.5);
  EXPECT_DOUBLE_EQ(high, 0.5);
  // In flat display the type sits on the faces and the body has none, the reverse of the solid
  // case, where the body itself is typed as a volume.
  EXPECT_EQ(slab->GetGraphicAttributeSet().GetType(), QorGraphicAttributeSet::TypeNone);
  for (int f = 0; f < slab->GetGeomFaceCount(); ++f) {
    EXPECT_EQ(slab->GetGeomFaceAttributes(f)->GetType(), QorGraphicAttributeSet::TypeSkin);
    EXPECT_FALSE(slab->GetGeomFaceAttributes(f)->IsTransparent());
  }
}

TEST_F(RouDisplayVis, PrismContours)
{
  QorIRouPrism_var prism = Prism(0, 100, QorRouPrismVisuSolid);
  // No contour: the bag alone.
  RepPtr empty = Build(prism);
  // A prism without contour must still give a bag, not null, so that a caller can tell an empty
  // display from a failed one.
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetChildCount(), 0);
  // Two positive contours and a negative one: two bodies, the negative contour changes nothing.
  prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(Rectangle(10, 10))));
  // Placed 50 along x, clear of the first square, so the two volumes simply add up.
  prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(Rectangle(5, 5, QorMathVector(50, 0, 0)))));
  // This square lies inside the first one. Were it cut out, the total would drop by 2 x 2 x 100 =
  // 400, far more than the tolerance of the final check.
  prism->AddNegativeContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(Rectangle(2, 2, QorMathVector(1, 1, 0)))));
  RepPtr bag = Build(prism);
  ASSERT_EQ(bag->GetChildCount(), 2);
  double volume = 0.0;
  for (int i = 1; i <= 2; ++i) {
    auto* body = dynamic_cast<QorRouShapePrismRep*>(bag->GetChild(i));
    ASSERT_TRUE(body);
    EXPECT_TRUE(RouMeshFinite(*body));
    volume += std::fabs(RouMeshVolume(*body));
  }
  // (10 x 10 + 5 x 5) x 100 = 12500.
  EXPECT_NEAR(volume, (100.0 + 25.0) * 100.0, 1e-6);
}

TEST_F(RouDisplayVis, RectangleLines)
{
  // The rectangle is moved to (7, 7), yet the expected corners start at the origin: the lines are
  // in the rectangle's own axes, and its position is not built into them.
  QorIRouRectangle_var rect = Rectangle(3, 2, QorMathVector(7, 7, 0));
  RepPtr bag = Build(rect);
  ASSERT_TRUE(bag);
  ASSERT_EQ(bag->GetChildCount(), 4);
  // The fifth point repeats the first, so that line i can be read as running from point i to point
  // i + 1, the closing side included.
  const float expected[5][3] = {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {0, 2, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    auto* line = dynamic_cast<Qor3DLineRep*>(bag->GetChild(i + 1));
    ASSERT_TRUE(line);
    QorMathPointf a, b;
    line->GetPoints(a, b);
    // Compared exactly, and with the direction of each line: a side drawn from its end to its
    // start would fail.
    EXPECT_EQ(std::vector<float>({a.x, a.y, a.z, b.x, b.y, b.z}),
              std::vector<float>({expected[i][0], expected[i][1], expected[i][2], expected[i + 1][0],
                                  expected[i + 1][1], expected[i + 1][2]}))
        << "line " << i;
  }
}

namespace {
// The fixture's string instance as a polyline with a round section.
class RouDisplayString : public RouDisplayVis {
protected:
  // Makes an L of two legs of 1000 with a right angle at node 2, then gives it a round section of
  // diameter 100. The ASSERTs end only this function when they fail, so the steps after a failed
  // one are not run.
  void SetUp() override
  {
    RouDisplayVis::SetUp();
    string = QorIRouSegmentsString_var(static_cast<QorBaseUnknown*>(instance));
    ASSERT_TRUE(string);
    QorListValQorMathPoint points;
    for (auto& p : {QorMathPoint(0, 0, 0), QorMathPoint(1000, 0, 0), QorMathPoint(1000, 1000, 0)}) points.Append(p);
    ASSERT_EQ(string->Initialize(QorIMovable_var(), points), S_OK);
    QorIRouRoundSection_var round;
    ASSERT_EQ(string->AddRoundSection(100.0, round), S_OK);
  }
  void TearDown() override
  {
    // Test members live until after TearDown, so the handle is emptied here. Otherwise it would
    // still refer to the string while the base fixture takes the model down.
    string = QorIRouSegmentsString_var();
    RouDisplayVis::TearDown();
  }
  // Nodes are numbered from 1, so the corner is Node(2). A number past the end gives a null
  // handle. The list is read again at each call, so no node is kept from before a change of the
  // string.
  QorIRouNode_var Node(int i)
  {
    QorListValQorIRouNode_var l;
    string->ListNodes(l);
    return i <= l.Size() ? l[i] : QorIRouNode_var();
  }
  // The cast also accepts classes derived from the prism representation, such as the round section
  // bodies that make up the string. The pointers belong to the bag and must not be used after it
  // is gone.
  static std::vector<QorRouShapePrismRep*> Bodies(QorRep* iBag)
  {
    std::vector<QorRouShapePrismRep*> b;
    for (int i = 1; i <= iBag->GetChildCount(); ++i)
      if (auto* r = dynamic_cast<QorRouShapePrismRep*>(iBag->GetChild(i))) b.push_back(r);
    return b;
  }
  // The same search for another class of child, such as lines or arcs. Children of other classes
  // are passed over, so the result may be shorter than the bag.
  template <class T> static std::vector<T*> Children(QorRep* iBag)
  {
    std::vector<T*> b;
    for (int i = 1; i <= iBag->GetChildCount(); ++i)
      if (auto* r = dynamic_cast<T*>(iBag->GetChild(i))) b.push_back(r);
    return b;
  }
  // A member, not a local, so the setting is in place before SetUp and lasts until the fixture is
  // destroyed. The number of outline points depends on the sag, and the area below holds for this
  // one.
  RouScopedAccuracy accuracy{1, 0.2};
  QorIRouSegmentsString_var string;
  // A regular polygon of n points on radius r has the area n / 2 x r x r x sin(2 pi / n). With n =
  // 34 and r = 50 this is about 7809, against 7854 for the true circle. The volume checks must use
  // the polygon, as the gap of 0.6 % is far above their tolerance of 1e-4.
  const double area = 17.0 * 2500.0 * std::sin(2.0 * QorPI / 34.0);  // the 34-point outline of a 100 tube
};
}  // namespace

TEST_F(RouDisplayString, TwoBodiesMeetAtTheMitre)
{
  RepPtr bag = Build(instance);
  ASSERT_TRUE(bag);
  std::vector<QorRouShapePrismRep*> bodies = Bodies(bag.get());
  ASSERT_EQ(bodies.size(), 2u);
  double volume = 0.0;
  for (auto* b : bodies) {
    EXPECT_TRUE(RouMeshFinite(*b));
    EXPECT_EQ(b->GetGraphicAttributeSet().GetType(), QorGraphicAttributeSet::TypeVolume);
    volume += std::fabs(RouMeshVolume(*b));
  }
  // A slanted cut through the centre line takes from one side of the tube what it adds on the
  // other, so each body keeps the volume of a square-cut tube of its centre-line length, 1000.
  EXPECT_NEAR(volume, 2.0 * area * 1000.0, 1e-4 * 2.0 * area * 1000.0);
  // The first body's far cap lies in the mitre plane through the corner's centre-line point, normal (1, 1, 0).
  QorMathPoint before, corner;
  QorRouNodeGeomStatus status = QorRouGeomStatusNone;
  Node(2)->GetCenterLinePoint(QorIMovable_var(), before, corner, status);
  EXPECT_NEAR(corner.GetX(), 1000.0, 1e-6);
  EXPECT_NEAR(corner.GetY(), 0.0, 1e-6);
  const std::vector<float>& v = bodies[0]->GetVertexArray(0);
  int onMitre = 0;
  // The first body runs along x with radius 50, so its vertices lie either at the start, x = 0, or
  // on the mitre, between x = 950 and x = 1050. The limit of 900 separates the two ends.
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    if (v[i] > 900.0f) {
      // Distance test for the plane (x - 1000) + y = 0: on the inner side y = 50 goes with x =
      // 950, on the outer side y = -50 with x = 1050.
      EXPECT_NEAR((v[i] - corner.GetX()) + (v[i + 1] - corner.GetY()), 0.0, 1e-3) << "vertex " << i / 3;
      ++onMitre;
    }
  // Guards against a loop that matched nothing and so proved nothing. The outline has 34 points.
  EXPECT_GT(onMitre, 30);
}

TEST_F(RouDisplayString, BendsFitOrNot)
{
  ASSERT_EQ(Node(2)->SetBendRadius(100.0), S_OK);
  {
    RepPtr bag = Build(instance);
    std::vector<QorRouShapePrismRep*> bodies = Bodies(bag.get());
    // Mitre pieces: the count from the discretisation of the turn at the display sag.
    const double sag = QorGet3DAccuracyMode() ? QorGet3DProportionnalAccuracy() * 100.0 : QorGet3DFixedAccuracy();
    // The same function the display relies on is asked for the count, so the test follows the sag
    // instead of fixing a number of pieces.
    const int n = QorRouShapePrismRep::ComputeDiscretisationAngle(100.0, QorPI / 2.0, sag / 11.0);
    ASSERT_GT(n, 2);
    // One body per leg and n pieces between them, which makes n + 1 joints. With n = 4 there would
    // be 6 bodies and 5 joints of 18 degrees each.
    ASSERT_EQ(int(bodies.size()), 2 + n);
    // Bodies end at the tangent points (x = 900 and y = 100) turned by half a step, then n full steps.
    const double phi = QorPI / 2.0 / (n + 1);
    double volume = 0.0;
    for (auto* b : bodies) volume += std::fabs(RouMeshVolume(*b));
    // The legs keep 900 each. The pieces follow a polygon drawn around the arc, where each joint
    // adds two tangent lengths of 100 x tan(phi / 2). With n = 4 that is 10 x 100 x tan(9 degrees)
    // = 158.4, a little more than the arc's 157.1.
    const double expected = area * (1800.0 + 2.0 * (n + 1) * 100.0 * std::tan(phi / 2.0));
    EXPECT_NEAR(volume, expected, 1e-4 * expected);
    EXPECT_TRUE(Children<Qor3DArcCircleRep>(bag.get()).empty());
  }
  // A radius too large for the segments: bodies cut square and a dashed arc in colour 251.
  ASSERT_EQ(Node(2)->SetBendRadius(1200.0), S_OK);
  {
    RepPtr bag = Build(instance);
    std::vector<QorRouShapePrismRep*> bodies = Bodies(bag.get());
    ASSERT_EQ(bodies.size(), 2u);
    double volume = 0.0;
    for (auto* b : bodies) volume += std::fabs(RouMeshVolume(*b));
    // Both legs keep their full length up to the corner, and nothing is shortened for the bend.
    EXPECT_NEAR(volume, area * 2000.0, 1e-4 * area * 2000.0);
    std::vector<Qor3DArcCircleRep*> arcs = Children<Qor3DArcCircleRep>(bag.get());
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0]->GetGraphicAttributeSet().GetColorIndex(), 251);
    EXPECT_EQ(arcs[0]->GetGraphicAttributeSet().GetLineType(), 3);
  }
  // Line display: the segments as lines of thickness 3, the bend as an arc in colour 247.
  ASSERT_EQ(Node(2)->SetBendRadius(100.0), S_OK);
  ASSERT_EQ(string->SetVisuMode(QorRouStringVisuMode(0)), S_OK);
  {
    RepPtr bag = Build(instance);
    EXPECT_TRUE(Bodies(bag.get()).empty());
    std::vector<Qor3DLineRep*> lines = Children<Qor3DLineRep>(bag.get());
    ASSERT_EQ(lines.size(), 2u);
    for (auto* l : lines) EXPECT_EQ(l->GetGraphicAttributeSet().GetThickness(), 3);
    std::vector<Qor3DArcCircleRep*> arcs = Children<Qor3DArcCircleRep>(bag.get());
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0]->GetGraphicAttributeSet().GetColorIndex(), 247);
    EXPECT_NEAR(arcs[0]->GetRadius(), 100.0f, 1e-3);
    // The arc runs from the first tangent point to the second.
    QorMathPointf a = arcs[0]->PointAt(0.0f), b = arcs[0]->PointAt(float(QorPI / 2.0));
    EXPECT_NEAR(a.x, 900.0f, 1e-2);
    EXPECT_NEAR(a.y, 0.0f, 1e-2);
    EXPECT_NEAR(b.x, 1000.0f, 1e-2);
    EXPECT_NEAR(b.y, 100.0f, 1e-2);
  }
}

TEST_F(RouDisplayString, BrokenNodeAndMissingSection)
{
  // A broken node whose segments no longer meet: the smart route bridges the gap.
  ASSERT_EQ(Node(2)->SetBroken(1), S_OK);
  QorListValQorIRouSegment_var segments;
  string->ListSegments(segments);
  // The second segment now runs along y at z = 300, while the first stays along x at z = 0. The
  // two support lines pass 300 apart at (1000, 0) and never meet, which is the skew status
  // expected below.
  ASSERT_EQ(segments[2]->SetSupportLine(QorIMovable_var(), QorMathLine(QorMathPoint(1000, 0, 300), QorMathVector(0, 1000, 0))),
            S_OK);
  {
    QorMathPoint q1, q2;
    QorRouNodeGeomStatus st = QorRouGeomStatusNone;
    Node(2)->GetCenterLinePoint(QorIMovable_var(), q1, q2, st);
    EXPECT_EQ(st, SuprtLinesSkew) << q1 << " " << q2;
    RepPtr bag = Build(instance);
    std::vector<Qor3DLineRep*> lines = Children<Qor3DLineRep>(bag.get());
    int bridge = 0;
    for (auto* l : lines)
      if (l->GetGraphicAttributeSet().GetColorIndex() == 245) ++bridge;
    // The number of bridging lines is left open: what matters is that the gap is not shown empty.
    EXPECT_GT(bridge, 0) << "the smart route bridges the broken node";
    for (auto* b : Bodies(bag.get())) EXPECT_TRUE(RouMeshFinite(*b));
  }
  ASSERT_EQ(Node(2)->SetBroken(0), S_OK);
  // No section: line display.
  ASSERT_EQ(string->SetNoSection(), S_OK);
  RepPtr bag = Build(instance);
  EXPECT_TRUE(Bodies(bag.get()).empty());
  int thick = 0;
  // Adds 1 for each line of thickness 3. Other lines may be in the bag, so the total number of
  // lines is not tested.
  for (auto* l : Children<Qor3DLineRep>(bag.get())) thick += l->GetGraphicAttributeSet().GetThickness() == 3;
  EXPECT_EQ(thick, 2);
}

namespace {
// Draws representations from above (parallel view centred on (950, 400), 1600 mm high) into 400 x 300 pixels.
QorPixelImage* DrawFromAbove(const std::vector<QorRep*>& iReps)
{
  // The caller owns the returned image and releases it. The viewpoint is released here, after the
  // drawing, because the options hold just a pointer to it.
  auto* vp = new Qor3DViewpoint;
  vp->SetProjectionType(1);
  vp->SetEye(QorMathPoint(950, 400, 20000));
  vp->SetTarget(QorMathPoint(950, 400, 0));
  vp->SetUp(QorMathDirection(0, 1, 0));
  // 1600 over 300 pixels gives 0.1875 pixel per mm, so the picture spans y from -400 to 1200 and x
  // from about -117 to 2017. Both the string and the area fit in. Drawn() repeats these numbers
  // and must change with them.
  vp->SetField(1600.0);
  QorRenderOptions options;
  options.width = 400;
  options.height = 300;
  options.viewpoint = vp;
  QorPixelImage* image = QorRenderReps(iReps.data(), int(iReps.size()), options);
  vp->Release();
  return image;
}

// Something is drawn within 2 pixels of where the world point (x, y) projects.
bool Drawn(const QorPixelImage& iImage, double x, double y)
{
  const double s = 300.0 / 1600.0;
  // The view centre falls on pixel (200, 150), and y is turned over because image rows count
  // downwards. The world origin gives 200 - 178.1 = 22 and 150 + 75 = 225.
  const int px = int(std::lround(200.0 + (x - 950.0) * s)), py = int(std::lround(150.0 - (y - 400.0) * s));
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      int r = 255, g = 255, b = 255;
      // A pixel that cannot be read counts as not drawn. The margin of 2 pixels is about 11 mm,
      // enough to find a thin line in spite of rounding.
      if (iImage.GetPixel(px + dx, py + dy, r, g, b) && (r < 240 || g < 240 || b < 240)) return true;
    }
  return false;
}
}  // namespace

// The string and a prism area beside it, drawn off screen: the legs, the bend and the area show, the rest
// is background; the same in line display.
TEST_F(RouDisplayString, SeenInAPicture)
{
  QorIRouPrism_var area = Prism(0, 3000, QorRouPrismVisuSolid);
  ASSERT_EQ(area->AddPositiveContour(
                QorIRouContour_var(static_cast<QorBaseUnknown*>(Rectangle(400, 250, QorMathVector(1300, 100, 0))))),
            S_OK);
  // The radius is set once and holds for both passes of the loop, so the same points are tested on
  // the tubes and on the lines.
  ASSERT_EQ(Node(2)->SetBendRadius(100.0), S_OK);
  for (int mode : {2, 0}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ASSERT_EQ(string->SetVisuMode(QorRouStringVisuMode(mode)), S_OK);
    // Built inside the loop, after the mode is set, since a representation shows the state at the
    // time it was built.
    RepPtr route = Build(instance), prism = Build(area);
    QorPixelImage* image = DrawFromAbove({route.get(), prism.get()});
    ASSERT_TRUE(image);
    // Keeps the pictures for a look by eye when the variable is set. Its value is the start of the
    // file path, and the mode is added so that the second pass does not overwrite the first.
    if (const char* keep = std::getenv("ROU_DISPLAY_PICTURE"))
      image->Write(nullptr, (std::string(keep) + "-" + std::to_string(mode) + ".png").c_str());
    // The values stop at 850 because the legs end at the tangent points, 900 along the first and
    // 100 up the second.
    for (double t : {50.0, 300.0, 600.0, 850.0}) {
      EXPECT_TRUE(Drawn(*image, t, 0.0)) << "first leg at x = " << t;
      EXPECT_TRUE(Drawn(*image, 1000.0, 1000.0 - t)) << "second leg at y = " << 1000.0 - t;
    }
    // Middle of the bend: from the centre (900, 100) go 100 at 45 degrees towards the corner,
    // which gives (970.7, 29.3).
    const double c = 100.0 * (1.0 - std::sqrt(0.5));
    EXPECT_TRUE(Drawn(*image, 900.0 + 100.0 * std::sqrt(0.5), c)) << "the bend";
    EXPECT_TRUE(Drawn(*image, 1500.0, 225.0)) << "the prism area";
    EXPECT_FALSE(Drawn(*image, 400.0, 500.0)) << "background inside the turn";
    EXPECT_FALSE(Drawn(*image, 1500.0, 700.0)) << "background beside the area";
    // A sharp mitre would reach (1050, -50) and cover this point. The bent tube ends 150 from the
    // centre (900, 100), and the point is 205 away, about 10 pixels clear.
    EXPECT_FALSE(Drawn(*image, 1045.0, -45.0)) << "the bend cuts the corner";
    image->Release();
  }
}

namespace {
// Drawn pixels (any channel below 240) of an image, as a mask.
std::vector<bool> DrawnMask(const QorPixelImage& iImage)
{
  std::vector<bool> mask;
  for (int y = 0; y < iImage.GetHeight(); ++y)
    for (int x = 0; x < iImage.GetWidth(); ++x) {
      int r = 255, g = 255, b = 255;
      iImage.GetPixel(x, y, r, g, b);
      mask.push_back(r < 240 || g < 240 || b < 240);
    }
  return mask;
}

// Pixels drawn in one mask and not in the other.
int Differ(const std::vector<bool>& iA, const std::vector<bool>& iB)
{
  int n = 0;
  for (size_t i = 0; i < iA.size() && i < iB.size(); ++i) n += iA[i] != iB[i];
  return n;
}

// Runs the host on a script and returns all it printed, with error output mixed in by the
// redirection. If the process cannot be started the result is empty, and the caller's search for
// its OK line then fails.
std::string RunQorhost(const std::string& iScript)
{
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((std::string(QORHOST_PATH) + " " + iScript + " 2>&1").c_str(), "r"),
                                             pclose);
  if (!pipe) return output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  return output;
}
}  // namespace

// The user's path: the saved product document opened on qorhost and rendered in the isometric view shows
// the string and the prism area as they are drawn off screen (the root product's instances, placed), in
// volume and in line display; the viewer lists the string's bag and its two bodies.
TEST_F(RouDisplayString, SeenOnQorhost)
{
  // Kept in a variable, unlike in SeenInAPicture, because the rectangle draws lines of its own in
  // the host and must be added to the drawing made for comparison.
  QorIRouRectangle_var contour = Rectangle(400, 250, QorMathVector(1300, 100, 0));
  QorIRouPrism_var area = Prism(0, 300, QorRouPrismVisuSolid);
  ASSERT_EQ(area->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(contour))), S_OK);
  TempDir dir;
  for (int mode : {2, 0}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    ASSERT_EQ(string->SetVisuMode(QorRouStringVisuMode(mode)), S_OK);
    const std::string tag = std::to_string(mode), document = dir.File("Route" + tag + ".QorProduct"),
                      picture = dir.File("route" + tag + ".png"), script = dir.File("route" + tag + ".qor");
    // Saved after the mode is set, since the host sees nothing but the document. Each mode has its
    // own file names, so a picture left by the first pass cannot be taken for the second.
    ASSERT_EQ(QorDocumentServices::SaveAs(doc, QorUnicodeString(document), nullptr), S_OK);
    dir.Write("route" + tag + ".qor",
              "open " + document + "\nview iso\nrender " + picture + " 400 300\ndump viewer\n");
    const std::string output = RunQorhost(script);
    // The line breaks on both sides ask for a line that is just OK, not the letters inside another
    // message.
    EXPECT_NE(output.find("\nOK\n"), std::string::npos) << output;
    auto count = [&](const std::string& iLine) {
      size_t n = 0;
      // Each search starts one character after the last hit. The names searched for end with a
      // space, so a longer class name starting the same way is not counted.
      for (size_t at = output.find(iLine); at != std::string::npos; at = output.find(iLine, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("QorRouRoundSectionRep "), mode == 2 ? 2u : 0u) << "the string's bodies\n" << output;
    // The string's bodies are listed under their own class name, so this one is the area's alone,
    // in both modes.
    EXPECT_EQ(count("QorRouShapePrismRep "), 1u) << "the area's prism\n" << output;
    QorPixelImage* shown = QorPixelImage::Read(picture.c_str());
    ASSERT_TRUE(shown) << output;
    // The same objects drawn here, each from its own view, from the same standard view (the legs and the bend
    // of that drawing are checked pixel by pixel in SeenInAPicture); the host draws at its own accuracy, so a
    // few edge pixels differ.
    auto draw = [](const std::vector<QorRep*>& iReps) {
      auto* vp = new Qor3DViewpoint;
      vp->SetStandardView(Qor3DViewpoint::Iso);
      QorRenderOptions options;
      // The size must equal the one in the render command, or the masks would not match pixel for
      // pixel.
      options.width = 400;
      options.height = 300;
      options.viewpoint = vp;
      QorPixelImage* image = QorRenderReps(iReps.data(), int(iReps.size()), options);
      vp->Release();
      return image;
    };
    RepPtr route = Build(instance), prism = Build(area), lines = Build(contour);
    QorPixelImage* all = draw({route.get(), prism.get(), lines.get()});
    ASSERT_TRUE(all);
    const std::vector<bool> seen = DrawnMask(*shown), expected = DrawnMask(*all);
    const int drawn = int(std::count(expected.begin(), expected.end(), true));
    // Makes sure there is something to compare: two blank pictures would agree completely.
    EXPECT_GT(drawn, 500);
    // Allows differences of under one twentieth of the drawn pixels: with 6000 drawn, fewer than
    // 300 may differ.
    EXPECT_LT(Differ(seen, expected), drawn / 20) << "the picture is the objects' own drawing";
    if (const char* keep = std::getenv("ROU_DISPLAY_PICTURE")) {
      shown->Write(nullptr, (std::string(keep) + "-qorhost-" + tag + ".png").c_str());
      all->Write(nullptr, (std::string(keep) + "-here-" + tag + ".png").c_str());
    }
    shown->Release();
    all->Release();
  }
}

// Bad input gives no NaN vertex: degenerate contours, a plane parallel to the extrusion, a zero-length
// segment, a contour of fewer than three vertices.
TEST_F(RouDisplayVis, BadContoursAndPlanes)
{
  struct Case {
    const char* name;
    std::vector<QorMathPoint> points;
    double area;  // of the section, 0 when nothing closes
  };
  const Case cases[] = {
      {"two points", {QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0)}, 0.0},
      {"coincident points", {QorMathPoint(0, 0, 0), QorMathPoint(0, 0, 0), QorMathPoint(0, 0, 0)}, 0.0},
      {"collinear points", {QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0), QorMathPoint(2, 0, 0), QorMathPoint(3, 0, 0)}, 0.0},
      {"a repeated vertex", {QorMathPoint(0, 0, 0), QorMathPoint(4, 0, 0), QorMathPoint(4, 0, 0), QorMathPoint(0, 4, 0)}, 8.0},
      {"the first vertex repeated last", {QorMathPoint(0, 0, 0), QorMathPoint(4, 0, 0), QorMathPoint(0, 4, 0), QorMathPoint(0, 0, 0)}, 8.0},
  };
  // Its normal is along x and the extrusion along z, so the extrusion never crosses this plane and
  // no end point can be computed from it.
  const QorMathPlane parallel(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QorMathPoint> pts = c.points;
    // Each edge is given by 2 points, and the single contour has as many edges as points, which
    // makes the counts agree with the point array.
    std::vector<int> perEdge(pts.size(), 2);
    int edges[1] = {int(pts.size())};
    const QorMathPlane ends[2] = {QorMathPlane(QorMathPoint(0, 0, 5), QorMathVector(0, 0, 1)), parallel};
    for (int k = 0; k < 2; ++k) {
      const QorMathPlane& end = ends[k];
      // The plane at z = 5 gives a length of 5. With the parallel plane the prism is expected to
      // take a length of 1 instead, so a section of 8 gives 40 and then 8.
      const double length = k == 1 ? 1.0 : 5.0;
      QorRouPrismRep* rep = new QorRouPrismRep(QorMathPlane(), 1, edges, int(pts.size()), int(pts.size()),
                                               perEdge.data(), pts.data(), QorMathVector(0, 0, 1), end,
                                               QorMathPlane(), 1, 1);
      // The faces are built by Create(), not by the constructor, so nothing can be measured before
      // this call.
      rep->Create();
      EXPECT_TRUE(RouMeshFinite(*rep));
      EXPECT_NEAR(std::fabs(RouMeshVolume(*rep)), c.area * length, 1e-9);
      rep->Destroy();
    }
  }
  // Counts that do not match the points build nothing rather than read past them.
  std::vector<QorMathPoint> three{QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0), QorMathPoint(0, 1, 0)};
  // The contour claims 5 edges, while the arrays hold 3 points and 3 edge counts.
  int perEdge[3] = {2, 2, 2}, edges[1] = {5};
  QorRouPrismRep* wrong = new QorRouPrismRep(QorMathPlane(), 1, edges, 3, 3, perEdge, three.data(),
                                             QorMathVector(0, 0, 1), QorMathPlane(), QorMathPlane(), 1, 1);
  wrong->Create();
  EXPECT_EQ(wrong->GetGeomFaceCount(), 0);
  wrong->Destroy();
}

TEST_F(RouDisplayString, ZeroLengthSegment)
{
  // A string whose middle segment has no length.
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(root));
  QorListValQorMathPoint points;
  // The second and third points coincide, so the segment between them has no direction from which
  // a plane or an axis could be derived.
  for (auto& p : {QorMathPoint(0, 0, 0), QorMathPoint(500, 0, 0), QorMathPoint(500, 0, 0), QorMathPoint(500, 500, 0)})
    points.Append(p);
  QorIRouSegmentsString_var other;
  product->AddSegmentsString(Axis(), "RoutableSegmentsString", points, other);
  // Refusing such a string is an accepted answer too. The checks below apply when the model takes
  // it.
  if (!other) GTEST_SKIP() << "the model refuses a zero-length segment";
  QorIRouRoundSection_var round;
  other->AddRoundSection(50.0, round);
  for (int mode : {2, 0}) {
    other->SetVisuMode(QorRouStringVisuMode(mode));
    RepPtr bag = Build(other);
    ASSERT_TRUE(bag);
    for (auto* b : Bodies(bag.get())) EXPECT_TRUE(RouMeshFinite(*b));
    for (auto* l : Children<Qor3DLineRep>(bag.get())) {
      QorMathPointf a, e;
      l->GetPoints(a, e);
      // One test for six numbers: a NaN or an infinity in any of them makes the sum NaN or
      // infinite.
      EXPECT_TRUE(std::isfinite(a.x + a.y + a.z + e.x + e.y + e.z));
    }
  }
}

// The product's colour is given to the string's bodies and the rectangle's lines.
TEST_F(RouDisplayString, ColoursFromTheProduct)
{
  QorIAsmGraphicProperties_var props(static_cast<QorBaseUnknown*>(instance));
  ASSERT_TRUE(props);
  ASSERT_EQ(props->SetColor(10, 20, 30, -1), S_OK);
  QorI3DGeoVisu_var visu(static_cast<QorBaseUnknown*>(instance));
  // Taken with GetRep(), so the representation stays with the visualization object and must not go
  // into a RepPtr, which would destroy it.
  QorRep* bag = visu->GetRep();
  ASSERT_TRUE(bag);
  std::vector<QorRouShapePrismRep*> bodies = Bodies(bag);
  ASSERT_EQ(bodies.size(), 2u);
  for (auto* b : bodies) {
    int r, g, bl, a;
    ASSERT_TRUE(b->GetGraphicAttributeSet().GetColorRGBA(r, g, bl, a));
    // The fourth value was given as -1 and is read back as 255.
    EXPECT_EQ(std::vector<int>({r, g, bl, a}), std::vector<int>({10, 20, 30, 255}));
    EXPECT_EQ(b->GetGraphicAttributeSet().GetInheritanceMode(), 4);
  }
  // Comes after the last use of the bodies, which are pointers into this bag.
  visu->UnreferenceRep();

  QorIRouRectangle_var rect = Rectangle(3, 2);
  QorIAsmGraphicProperties_var rectProps(static_cast<QorBaseUnknown*>(rect));
  ASSERT_TRUE(rectProps);
  rectProps->SetColor(200, 100, 50, -1);
  QorI3DGeoVisu_var rectVisu(static_cast<QorBaseUnknown*>(rect));
  QorRep* lines = rectVisu->GetRep();
  ASSERT_TRUE(lines);
  // The colour has to reach each of the four side lines, so the children are read and not the bag
  // that holds them.
  ASSERT_EQ(lines->GetChildCount(), 4);
  for (int i = 1; i <= 4; ++i) {
    int r, g, bl, a;
    ASSERT_TRUE(lines->GetChild(i)->GetGraphicAttributeSet().GetColorRGBA(r, g, bl, a));
    EXPECT_EQ(std::vector<int>({r, g, bl}), std::vector<int>({200, 100, 50}));
  }
  rectVisu->UnreferenceRep();
}
