// The solids that the collision checks compare for routable prisms and segments strings: an L-shaped
// prism of two positive contours and runs of round and rectangular section inside it, across its walls
// and outside.
#include "QorIRouContour.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectSection.h"
#include "QorIRouRectangle.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegmentsString.h"
#include "QorIntCollision/QorIIntSolidSource.h"
#include "QorIntCollision/QorSiInInterfereModel.h"
#include "RouModelFixture.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace {
// Builds prisms and runs under the root product of the base fixture and checks their solids twice
// over: by volume, taken straight from the object, and by the code the interference model reports
// for a run against a prism. The geometry helpers add objects to the document through the root's
// interfaces, and the comparison helper wraps them in paths that start at the same root. All of
// them therefore need the root that the base SetUp fills.
class RouIntSolid : public RouModelFixture {
protected:
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // An L: 400 x 250 at the origin and 150 x 250 above its left end, 3000 high.
  QorIRouPrism_var LPrism()
  {
    QorIRouPrism_var prism;
    // The plane at z = 3000 comes first and the one at z = 0 second, both with an upward normal;
    // their distance is the height.
    Root()->AddPrism(Axis(), "RoutablePrism", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 3000), QorMathVector(0, 0, 1)),
                     QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, prism, 0, nullptr);
    struct R {
      double x, y, dx, dy;
    } rects[] = {{0, 0, 400, 250}, {0, 250, 150, 250}};
    // The rectangles meet along y = 250 from x = 0 to 150 without overlapping. The space with x
    // above 150 and y above 250 is the notch of the L.
    for (const R& r : rects) {
      QorIRouRectangle_var rectangle;
      Root()->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(QorMathVector(r.x, r.y, 0)), r.dx, r.dy, rectangle);
      prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle)));
    }
    return prism;
  }
  // A positive diameter gives a round section and the width and height are ignored; pass 0 as
  // diameter to get the rectangular one.
  QorIRouSegmentsString_var Run(std::vector<QorMathPoint> iPoints, double iDiameter, double iWidth = 0, double iHeight = 0)
  {
    QorListValQorMathPoint points;
    for (auto& p : iPoints) points.Append(p);
    QorIRouSegmentsString_var s;
    Root()->AddSegmentsString(Axis(), "RoutableSegmentsString", points, s);
    QorIRouRoundSection_var round;
    QorIRouRectSection_var rect;
    if (iDiameter > 0) s->AddRoundSection(iDiameter, round);
    else s->AddRectSection(iWidth, iHeight, rect);
    return s;
  }
  // The caller owns the returned path and must release it.
  QorPathElement* Path(QorBaseUnknown* iLeaf)
  {
    auto* p = new QorPathElement(static_cast<QorBaseUnknown*>(root));
    p->AddChildElement(iLeaf);
    return p;
  }
  // Codes of the child paths against the parent, in child order (0: no result).
  std::vector<int> Codes(QorBaseUnknown* iParent, const std::vector<QorBaseUnknown*>& iChildren, int iKind)
  {
    // One model serves all children, but each spec is removed before the next is added, so a code
    // depends on a single pair.
    QorSiInInterfereModel model;
    std::vector<int> codes;
    for (QorBaseUnknown* child : iChildren) {
      QorPathElement *a = Path(iParent), *b = Path(child);
      const int spec = model.AddSpec(&a, 1, &b, 1, 1, iKind, 0.0);
      // The test gives up its references before Compute, so the model has to keep what it needs
      // from the paths.
      a->Release();
      b->Release();
      model.Compute();
      int count = 0;
      // The arrays filled by GetResult belong to the caller. Starting from null keeps the delete[]
      // calls valid when nothing was allocated.
      QorPathElement** paths = nullptr;
      int *indices = nullptr, *kinds = nullptr;
      float* points = nullptr;
      model.GetResult(spec, count, paths, indices, points, kinds, 0, 1);
      // Takes the first result alone; kinds is read only when count is not zero.
      codes.push_back(count ? kinds[0] : 0);
      delete[] paths;
      delete[] indices;
      delete[] points;
      delete[] kinds;
      model.RemoveSpec(spec, 1);
    }
    return codes;
  }
};

// Returns -1 when the object offers no solid source or GetIntSolid fails, which callers can tell
// from a real volume.
double Volume(QorBaseUnknown* iObject)
{
  TopoDS_Shape shape;
  QorIIntSolidSource_var source(iObject);
  if (!source || source->GetIntSolid(&shape) != S_OK) return -1;
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  // The properties are computed with unit density, so the mass equals the volume.
  return props.Mass();
}
}  // namespace

TEST_F(RouIntSolid, PrismsAndRunsGiveTheirSolids)
{
  QorIRouPrism_var prism = LPrism();
  // The footprint is 100000 + 37500 = 137500, times 3000 gives 412500000.
  EXPECT_NEAR(Volume(prism), (400 * 250 + 150 * 250) * 3000.0, 1e-3);
  QorIRouSegmentsString_var round = Run({QorMathPoint(50, 50, 100), QorMathPoint(350, 50, 100), QorMathPoint(350, 200, 100)}, 20);
  // Two cylinders fused: their common corner piece counted once.
  const double r = 10, pi = std::acos(-1.0);
  // The legs measure 300 and 150, so two separate cylinders would add up to a length of 450. The
  // fused corner must bring the volume below that, yet keep it above a length of 400: between
  // about 125664 and 141372.
  EXPECT_GT(Volume(round), pi * r * r * 400);
  EXPECT_LT(Volume(round), pi * r * r * 450);
  QorIRouSegmentsString_var rect = Run({QorMathPoint(100, 100, 1000), QorMathPoint(100, 200, 1000)}, 0, 20, 10);
  EXPECT_NEAR(Volume(rect), 20 * 10 * 100.0, 1e-6);

  // A prism without contour and a run without section give no solid.
  QorIRouPrism_var empty;
  Root()->AddPrism(Axis(), "RoutablePrism", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 10), QorMathVector(0, 0, 1)),
                   QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, empty, 0, nullptr);
  EXPECT_EQ(Volume(empty), -1);
  // Nor does a prism whose planes coincide.
  QorIRouPrism_var flat;
  Root()->AddPrism(Axis(), "RoutablePrism", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)),
                   QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, flat, 0, nullptr);
  // AddPrism may leave the handle empty for coincident planes. If it does make a prism, a contour
  // is added so that the missing height is the only reason left for having no solid.
  if (flat) {
    QorIRouRectangle_var r;
    Root()->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(), 10, 10, r);
    flat->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(r)));
    EXPECT_EQ(Volume(flat), -1);
  }
  QorListValQorMathPoint points;
  points.Append(QorMathPoint(0, 0, 0));
  points.Append(QorMathPoint(10, 0, 0));
  QorIRouSegmentsString_var bare;
  Root()->AddSegmentsString(Axis(), "RoutableSegmentsString", points, bare);
  // Without this, an empty handle would also give -1 and hide the case of a run that merely lacks
  // a section.
  ASSERT_TRUE(bare);
  EXPECT_EQ(Volume(bare), -1);
}

TEST_F(RouIntSolid, RunsAreCheckedAgainstAnLShapedPrism)
{
  QorIRouPrism_var prism = LPrism();
  // Expected codes are -1 inside, 1 crossing, 2 touching and 0 for no result. The first run spans
  // y = 100 to 450 over the shared edge at 250, so it counts as inside only if both contours act
  // as one solid. The notch run leaves through the wall at x = 150. The floor run has its axis at
  // z = 10 and radius 10, so it just touches z = 0; it is the one case checked with kind 2.
  struct Case {
    const char* what;
    std::vector<QorMathPoint> points;
    double diameter, width, height;
    int kind, code;
  } cases[] = {
    {"inside, across both contours", {QorMathPoint(75, 100, 100), QorMathPoint(75, 450, 100)}, 20, 0, 0, 1, -1},
    {"inside, rectangular", {QorMathPoint(100, 100, 1000), QorMathPoint(300, 100, 1000)}, 0, 20, 10, 1, -1},
    {"across the wall of the notch", {QorMathPoint(75, 400, 100), QorMathPoint(300, 400, 100)}, 20, 0, 0, 1, 1},
    {"out through the top", {QorMathPoint(200, 100, 2900), QorMathPoint(200, 100, 3100)}, 20, 0, 0, 1, 1},
    {"lying on the floor, inside", {QorMathPoint(100, 100, 10), QorMathPoint(300, 100, 10)}, 20, 0, 0, 2, 2},
    {"outside", {QorMathPoint(1000, 0, 0), QorMathPoint(1200, 0, 0)}, 20, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // Earlier runs stay in the document, but each comparison names just the prism and the new run.
    QorIRouSegmentsString_var run = Run(c.points, c.diameter, c.width, c.height);
    EXPECT_EQ(Codes(prism, {run}, c.kind), std::vector<int>{c.code}) << c.what;
  }
}
