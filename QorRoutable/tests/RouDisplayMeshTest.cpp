// Section and prism meshes of the routable display: extrusion, clipping, faces and edges, levels of detail,
// section outlines and cap lists, and the polygon triangulation.
#include "QorRouPrismRep.h"
#include "QorRouSectionReps.h"
#include "RouDisplayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <type_traits>

static_assert(!std::is_copy_constructible_v<QorRouShapePrismRep> && !std::is_copy_assignable_v<QorRouShapePrismRep>,
              "representations own their level arrays: no member-wise copies");
static_assert(!std::is_copy_constructible_v<QorRouPrismRep> && !std::is_copy_assignable_v<QorRouPrismRep>,
              "representations own their level arrays: no member-wise copies");

namespace {
// Lets a unique_ptr end a representation through its Destroy method instead of a plain delete.
struct RepDestroy {
  void operator()(QorRep* r) const { r->Destroy(); }
};
template <class T> using RepPtr = std::unique_ptr<T, RepDestroy>;

// Builds the plane z = c + a x + b y, whose normal is (-a, -b, 1). For example, PlaneZ(20, 0.5)
// has height 25 at x = 10.
QorMathPlane PlaneZ(double c, double a = 0.0, double b = 0.0)
{
  return QorMathPlane(QorMathPoint(0, 0, c), QorMathVector(-a, -b, 1.0));
}

// One closed polygon contour of straight edges, kept alive for the representation.
struct Polygon {
  // Members are initialised in declaration order, so points must stay declared before perEdge: the
  // size is read from the member after the move. Each entry of perEdge is 2 because a straight
  // edge has two points.
  explicit Polygon(std::vector<QorMathPoint> iPoints) : points(std::move(iPoints)), perEdge(points.size(), 2)
  {
    edges[0] = int(points.size());
  }
  // The end plane is passed before the start plane, here as in the constructor. Create runs before
  // the return, so callers can read faces and edges at once.
  RepPtr<QorRouPrismRep> Rep(const QorMathVector& iExtrusion, const QorMathPlane& iEnd, const QorMathPlane& iStart)
  {
    RepPtr<QorRouPrismRep> r(new QorRouPrismRep(QorMathPlane(), 1, edges, int(points.size()), int(points.size()),
                                                perEdge.data(), points.data(), iExtrusion, iEnd, iStart, 1, 1));
    r->Create();
    return r;
  }
  std::vector<QorMathPoint> points;
  std::vector<int> perEdge;
  int edges[1];
};

// Copies the list, which is indexed from 1, into a vector that tests can compare. A face without
// edges gives an empty vector.
std::vector<int> Edges(const QorRouShapePrismRep& r, int iFace)
{
  QorListVal<int> l;
  r.GetEdgeOfFace(iFace, l);
  std::vector<int> v;
  for (int i = 1; i <= l.Size(); ++i) v.push_back(l[i]);
  return v;
}

// Signed area of the triangle, already halved: positive when a, b, c run counter-clockwise,
// negative when clockwise. For (0,0), (4,0), (0,3) it is 12 / 2 = 6.
double Area2(const QorMathPoint2D& a, const QorMathPoint2D& b, const QorMathPoint2D& c)
{
  return (b - a).Cross(c - a) / 2.0;
}

// Shoelace formula: the loop sums twice the signed area, so the centroid divides by 3a, which is
// six times the area. A polygon of zero area has no usable centroid, because the division is then
// by zero.
double PolygonArea(const std::vector<QorMathPoint2D>& p, double* oCx = nullptr, double* oCy = nullptr)
{
  double a = 0.0, cx = 0.0, cy = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const QorMathPoint2D &u = p[i], &w = p[(i + 1) % p.size()];
    double cross = u.GetX() * w.GetY() - w.GetX() * u.GetY();
    a += cross;
    cx += (u.GetX() + w.GetX()) * cross;
    cy += (u.GetY() + w.GetY()) * cross;
  }
  if (oCx) *oCx = cx / (3.0 * a);
  if (oCy) *oCy = cy / (3.0 * a);
  return a / 2.0;
}

bool InsidePolygon(const std::vector<QorMathPoint2D>& p, double x, double y)
{
  bool in = false;
  // Counts how many edges cross the horizontal line to one side of the point; an odd count means
  // inside. Starting j at the last point includes the closing edge. The strict comparison on both
  // ends counts a shared vertex once and skips horizontal edges, which would otherwise divide by
  // zero.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].GetY() > y) != (p[j].GetY() > y) &&
        x < (p[j].GetX() - p[i].GetX()) * (y - p[i].GetY()) / (p[j].GetY() - p[i].GetY()) + p[i].GetX())
      in = !in;
  return in;
}
}  // namespace

TEST(RouDisplayMesh, SquareBetweenParallelPlanes)
{
  Polygon square({QorMathPoint(0, 0, 0), QorMathPoint(10, 0, 0), QorMathPoint(10, 10, 0), QorMathPoint(0, 10, 0)});
  auto rep = square.Rep(QorMathVector(0, 0, 1), PlaneZ(5), PlaneZ(0));
  EXPECT_EQ(rep->GetGeomFaceCount(), 6) << "two caps and four side faces";
  EXPECT_EQ(rep->GetExactFaceCount(), 6);
  EXPECT_EQ(rep->GetGeomEdgeCount(), 12) << "4 + 4 cap edges and 4 extrusion edges";
  EXPECT_EQ(rep->GetLODCount(), 0);
  // The base of 10 x 10 times the height 5 gives 500. The absolute value is taken because the sign
  // depends on how the triangles are wound.
  EXPECT_NEAR(std::fabs(RouMeshVolume(*rep)), 500.0, 1e-9);
  // Edge numbers continue after the six faces 0 to 5: 6 to 9 on one cap, 10 to 13 on the other, 14
  // to 17 along the extrusion. Side face 2 + i therefore takes 6 + i, 10 + i, 14 + i and 15 + i.
  EXPECT_EQ(Edges(*rep, 0), (std::vector<int>{6, 7, 8, 9}));
  EXPECT_EQ(Edges(*rep, 1), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(Edges(*rep, 2), (std::vector<int>{6, 10, 14, 15}));
  // The last side face closes on the contour's first extrusion edge (no edge 18 exists).
  EXPECT_EQ(Edges(*rep, 5), (std::vector<int>{9, 13, 17, 14}));
  // Index 6 is one past the last face and must give no edges.
  EXPECT_TRUE(Edges(*rep, 6).empty());
  for (int f = 2; f < 6; ++f) {
    const Qor3DFaceGP* face = rep->GetGeomFace(f);
    ASSERT_EQ(face->GetStripLengths(), std::vector<int>{4});
    const float* n = face->GetNormals();
    const std::vector<int>& s = face->GetStrips();
    // Strip entries are offsets into the float arrays, not point numbers, so adding d picks a
    // component directly.
    for (int k = 1; k < 4; ++k)
      for (int d = 0; d < 3; ++d) EXPECT_FLOAT_EQ(n[s[size_t(k)] + d], n[s[0] + d]) << "one flat normal per side";
    EXPECT_EQ(rep->GetGeomFaceAttributes(f)->GetType(), QorGraphicAttributeSet::TypeVolume);
    int r, g, b, a;
    ASSERT_TRUE(rep->GetGeomFaceAttributes(f)->GetColorRGBA(r, g, b, a));
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({0, 200, 230, 255}));
  }
  // Every extrusion edge runs from the start to the end plane; the bounding sphere spans the body.
  const Qor3DEdgeGP* e = rep->GetGeomEdge(8);
  ASSERT_EQ(e->GetIndices().size(), 2u);
  EXPECT_FLOAT_EQ(rep->GetVertexArray(0)[size_t(e->GetIndices()[0] + 2)], 0.0f);
  EXPECT_FLOAT_EQ(rep->GetVertexArray(0)[size_t(e->GetIndices()[1] + 2)], 5.0f);
  // The box measures 10 x 10 x 5, so the root of 100 + 100 + 25 is 15. The expected radius is this
  // whole diagonal, not half of it.
  EXPECT_NEAR(rep->GetBoundingElement().GetRadius(), std::sqrt(225.0), 1e-5) << "full box diagonal";
  // Both sides are masked, so bits outside the mask don't affect the comparison.
  EXPECT_EQ(rep->GetGraphicAttributeSet().GetFirstWord() & 0x0f32u, 0x0212u & 0x0f32u);
  EXPECT_EQ(rep->GetEditMode(), 0);
}

TEST(RouDisplayMesh, ClippingAndFlatObjects)
{
  Polygon square({QorMathPoint(0, 0, 0), QorMathPoint(10, 0, 0), QorMathPoint(10, 10, 0), QorMathPoint(0, 10, 0)});
  {
    // Tilted planes clip each extrusion line; a plane parallel to the extrusion leaves P and P + vector.
    auto tilted = square.Rep(QorMathVector(0, 0, 1), PlaneZ(20, 0.5), PlaneZ(-4, 0, 0.25));
    // The height between two planes varies linearly, so its mean is the height at the square's
    // centre (5, 5): 22.5 - (-2.75) = 25.25, and the volume is 2525.
    EXPECT_NEAR(std::fabs(RouMeshVolume(*tilted)), 100.0 * ((20 + 2.5) - (-4 + 1.25)), 1e-6);
    QorMathPlane parallel(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0));
    // The planes contain the extrusion direction and can't cut its lines, so the length of the
    // vector counts: 100 x 3 = 300. Where the planes do cut, the vector gives just the direction.
    auto kept = square.Rep(QorMathVector(0, 0, 3), parallel, parallel);
    EXPECT_NEAR(std::fabs(RouMeshVolume(*kept)), 300.0, 1e-9);
  }
  {
    // A null extrusion vector: one flat face on the section plane, normals opposite to its normal.
    RepPtr<QorRouPrismRep> flat(new QorRouPrismRep(QorMathPlane(), 1, square.edges, 4, 4, square.perEdge.data(),
                                                   square.points.data(), QorMathVector(), PlaneZ(5), PlaneZ(0), 0, 1));
    flat->Create();
    EXPECT_TRUE(flat->IsFlat());
    EXPECT_EQ(flat->GetCapAtStart(), 1);
    EXPECT_EQ(flat->GetCapAtEnd(), 0);
    ASSERT_EQ(flat->GetGeomFaceCount(), 1);
    EXPECT_EQ(flat->GetGeomEdgeCount(), 4);
    const Qor3DFaceGP* face = flat->GetGeomFace(0);
    EXPECT_EQ(face->GetTriangleCount(), 2);
    // The vertices stay at z = 0 although the end plane lies at 5, so the clipping planes have no
    // effect on a flat object.
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(face->GetNormals()[3 * i + 2], -1.0f);
      EXPECT_FLOAT_EQ(face->GetVertices()[3 * i + 2], 0.0f);
    }
    // The numbering follows the same rule as for a solid: one face takes number 0, and the four
    // edges continue from 1.
    EXPECT_EQ(Edges(*flat, 0), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(flat->GetGeomFaceAttributes(0)->GetType(), QorGraphicAttributeSet::TypeSkin);
    EXPECT_EQ(flat->GetGeomEdge(3)->GetIndices(), (std::vector<int>{9, 0})) << "the last edge closes the contour";
  }
}

TEST(RouDisplayMesh, TriangulationCases)
{
  struct Case {
    const char* name;
    std::vector<QorMathPoint2D> points;
    int triangles;
    double area;
  };
  // A simple polygon of n points splits into n - 2 triangles. The L shape is a 2 x 2 square less a
  // unit square, the fourth case is 16 - 4 = 12 and the notch is 36 - 15 = 21.
  const Case cases[] = {
      {"triangle", {{0, 0}, {4, 0}, {0, 3}}, 1, 6.0},
      {"square given clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 2, 4.0},
      {"L-shaped hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 3.0},
      {"point on an edge of an earlier triangle", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}}, 3, 12.0},
      {"notch from the top", {{0, 0}, {6, 0}, {6, 6}, {3, 1}, {0, 6}}, 3, 21.0},
      {"fewer than three points", {{0, 0}, {1, 0}}, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is a flat list of point indices, three to a triangle, that refer to the points in
    // the order given.
    std::vector<int> tri = QorRouPrismRep::TriangulatePolygon(c.points);
    if (c.triangles >= 0) {
      EXPECT_EQ(int(tri.size() / 3), c.triangles);
    }
    double area = 0.0;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
      double a = Area2(c.points[size_t(tri[i])], c.points[size_t(tri[i + 1])], c.points[size_t(tri[i + 2])]);
      // This holds for the square given clockwise as well: the triangulation must turn its
      // triangles round, not copy the input's winding.
      EXPECT_GE(a, 0.0) << "counter-clockwise";
      area += a;
    }
    if (c.triangles >= 0) {
      EXPECT_NEAR(area, c.area, 1e-12);
    }
  }
  // In a representation the cap triangles are float offsets 0, 3, 6 in some order.
  Polygon triangle({QorMathPoint(0, 0, 0), QorMathPoint(4, 0, 0), QorMathPoint(0, 3, 0)});
  auto rep = triangle.Rep(QorMathVector(0, 0, 1), PlaneZ(1), PlaneZ(0));
  std::vector<int> offsets = rep->GetGeomFace(0)->GetTriangles();
  std::sort(offsets.begin(), offsets.end());
  EXPECT_EQ(offsets, (std::vector<int>{0, 3, 6}));
}

// Seeded random simple polygons, convex and not, between random clipping planes: the triangles cover the
// polygon exactly and counter-clockwise, and the closed exact mesh holds area x clipped length.
TEST(RouDisplayMesh, RandomPolygonsProperty)
{
  // The fixed seed makes a failure repeatable with the same standard library. The distribution's
  // algorithm is left to the library, so another one may draw different polygons.
  std::mt19937 rng(20261213);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double slopes[] = {-0.5, -0.25, 0.0, 0.25, 0.5};
  int tested = 0;
  for (int round = 0; round < 600; ++round) {
    // Gives 3 to 12 as the wanted number of points; even rounds take the convex form.
    const int n = 3 + int(unit(rng) * 10);
    const bool convex = round % 2 == 0;
    // Sorted angles at least 10 degrees apart, integer coordinates (exact in single precision).
    std::vector<double> angles;
    double a = unit(rng) * 0.3;
    for (int i = 0; i < n; ++i) {
      angles.push_back(a);
      // Each step is at least 0.18 radians, about 10 degrees, plus a random share of the remaining
      // turn. Large steps can use up the turn early, in which case the loop stops with fewer than
      // n points.
      a += (2.0 * QorPI - 0.3 - n * 0.18) / n * unit(rng) * 1.9 + 0.18;
      if (a > 2.0 * QorPI - 0.2) break;
    }
    // Gaps below half a turn keep the polygon star-shaped about the origin, hence simple.
    bool simple = angles.size() >= 3 && 2.0 * QorPI - angles.back() + angles.front() < 0.9 * QorPI;
    for (size_t i = 1; i < angles.size(); ++i) simple = simple && angles[i] - angles[i - 1] < 0.9 * QorPI;
    if (!simple) continue;
    std::vector<QorMathPoint2D> p;
    for (double t : angles) {
      // Convex rounds put the points on a circle of radius 60. The others draw a whole radius from
      // 20 to 60 for each point, which produces the notches.
      double r = convex ? 60.0 : 20.0 + std::floor(unit(rng) * 41.0);
      p.emplace_back(std::round(r * std::cos(t)), std::round(r * std::sin(t)));
    }
    double cx = 0.0, cy = 0.0;
    const double area = PolygonArea(p, &cx, &cy);
    // Tiny polygons are skipped before the centroid is used and before the area scales the
    // tolerance.
    if (area <= 1.0) continue;
    ++tested;
    std::string text = "round " + std::to_string(round) + ":";
    for (const QorMathPoint2D& u : p) text += " (" + std::to_string(int(u.GetX())) + "," + std::to_string(int(u.GetY())) + ")";
    SCOPED_TRACE(text);
    // Both windings are tried against the same positive area, so reversed input must still yield
    // counter-clockwise triangles.
    for (int reversed = 0; reversed < 2; ++reversed) {
      std::vector<QorMathPoint2D> q = p;
      if (reversed) std::reverse(q.begin(), q.end());
      std::vector<int> tri = QorRouPrismRep::TriangulatePolygon(q);
      double sum = 0.0;
      for (size_t i = 0; i + 2 < tri.size(); i += 3) {
        const QorMathPoint2D &u = q[size_t(tri[i])], &v = q[size_t(tri[i + 1])], &w = q[size_t(tri[i + 2])];
        double t = Area2(u, v, w);
        EXPECT_GE(t, 0.0) << "counter-clockwise";
        sum += t;
        // The centroid of a triangle without area may lie on the outline, where the inside test
        // gives no dependable answer.
        if (t > 1e-9) {
          double gx = (u.GetX() + v.GetX() + w.GetX()) / 3.0, gy = (u.GetY() + v.GetY() + w.GetY()) / 3.0;
          EXPECT_TRUE(InsidePolygon(q, gx, gy)) << "triangle inside the polygon";
        }
      }
      EXPECT_NEAR(sum, area, 1e-9 * area) << "triangles cover the polygon";
    }
    // Planes z = c + a x + b y with dyadic slopes: every clipped vertex is exact in single precision.
    const double as = slopes[int(unit(rng) * 5)], bs = slopes[int(unit(rng) * 5)];
    const double ae = slopes[int(unit(rng) * 5)], be = slopes[int(unit(rng) * 5)];
    // The start plane's offset runs from 0 down to -7, and the end plane's from 80 to 119.
    const double cs = -std::floor(unit(rng) * 8.0), ce = 80.0 + std::floor(unit(rng) * 40.0);
    std::vector<QorMathPoint> pts;
    for (const QorMathPoint2D& u : p) pts.emplace_back(u.GetX(), u.GetY(), 0.0);
    Polygon poly(pts);
    auto rep = poly.Rep(QorMathVector(0, 0, 1), PlaneZ(ce, ae, be), PlaneZ(cs, as, bs));
    // The height is linear in x and y, so the volume is the area times the height at the centroid
    // that PolygonArea returned.
    const double expected = area * ((ce + ae * cx + be * cy) - (cs + as * cx + bs * cy));
    EXPECT_NEAR(std::fabs(RouMeshVolume(*rep)), expected, 1e-9 * expected);
    EXPECT_TRUE(RouMeshFinite(*rep));
  }
  // Rounds with unsuitable angles or area are skipped, so this makes sure that more than 200 of
  // the 600 really ran.
  EXPECT_GT(tested, 200);
}

TEST(RouDisplayMesh, DiscretisationAndLevels)
{
  RouScopedAccuracy accuracy(1, 0.2);
  Polygon square({QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0), QorMathPoint(1, 1, 0), QorMathPoint(0, 1, 0)});
  auto rep = square.Rep(QorMathVector(0, 0, 1), PlaneZ(1), PlaneZ(0));
  // At radius 50, a chord with a sag of 0.2 spans 2 acos(1 - 0.2 / 50), about 0.179 radians, so
  // half a circle is about 17.6 such steps. The function returns points, not segments, and 2 is
  // its smallest answer here.
  EXPECT_EQ(rep->ComputeDiscretisationAngle(50.0, QorPI, 1.0), 18);
  EXPECT_EQ(rep->ComputeDiscretisationAngle(0.1, QorPI, 1.0), 2) << "sag not below the radius";
  EXPECT_EQ(rep->ComputeDiscretisationAngle(50.0, 0.01, 1.0), 2) << "arc below one step";
  // Raising the last argument from 1 to 1000 must coarsen the same arc from 18 points to 2.
  EXPECT_EQ(rep->ComputeDiscretisationAngle(50.0, QorPI, 1000.0), 2);

  // The using declarations take over the constructors and make the level methods callable from the
  // test.
  struct Levels : QorRouPrismRep {
    using QorRouPrismRep::QorRouPrismRep;
    using QorRouShapePrismRep::GetNbLOD;
    using QorRouShapePrismRep::SetLODsag;
    using QorRouShapePrismRep::SetNumberOfLOD;
  };
  RepPtr<Levels> levels(new Levels(QorMathPlane(), 1, square.edges, 4, 4, square.perEdge.data(),
                                   square.points.data(), QorMathVector(0, 0, 1), PlaneZ(1), PlaneZ(0), 1, 1));
  // A request for no level is raised to one.
  levels->SetNumberOfLOD(0);
  EXPECT_EQ(levels->GetNbLOD(), 1);
  // With one level, index 1 is the valid one. The calls for 2 and 0 must change nothing, neither
  // overwriting the 3.0 nor writing outside the array.
  levels->SetLODsag(1, 3.0);
  levels->SetLODsag(2, 9.0);
  levels->SetLODsag(0, 9.0);
  EXPECT_EQ(levels->GetLODsag(1), 3.0);
  EXPECT_EQ(levels->GetLODsag(0), 0.0) << "out-of-range levels are ignored";
  levels->Create();
  ASSERT_EQ(levels->GetLODCount(), 1);
  // The mesh counts its levels of detail from 0, whereas GetLODsag counts from 1, so index 0 here
  // is level 1 with its sag of 3.
  EXPECT_FLOAT_EQ(levels->GetLODSag(0), 3.0f);
  EXPECT_NEAR(std::fabs(RouMeshVolume(*levels, 0)), 1.0, 1e-6) << "a level of detail is one closed face";
}

TEST(RouDisplayMesh, RectangleSections)
{
  RouScopedAccuracy accuracy(1, 0.2);
  // No radius, no wall: 4 points, cap strip (3, 0, 2, 1), the coarsest level the four sides only.
  RepPtr<QorRouRectSectionRep> plain(new QorRouRectSectionRep(20, 40, 0, 0, 0, 0, QorMathPlane(),
                                                              QorMathVector(0, 0, 100), 0.005, PlaneZ(100),
                                                              PlaneZ(0), 1, 1));
  plain->Create();
  // This count includes the exact level 0, so it is one more than GetLODCount below.
  ASSERT_EQ(plain->GetLevelCount(), 2);
  EXPECT_EQ(plain->GetLODsag(1), 200.0);
  // These are the points 3, 0, 2, 1 of the cap strip as float offsets, each multiplied by 3.
  EXPECT_EQ(plain->GetGeomFace(0)->GetStrips(), (std::vector<int>{9, 0, 6, 3}));
  EXPECT_EQ(plain->GetGeomFaceCount(), 6);
  EXPECT_NEAR(std::fabs(RouMeshVolume(*plain)), 20.0 * 40.0 * 100.0, 1e-6);
  ASSERT_EQ(plain->GetLODCount(), 1);
  EXPECT_EQ(plain->GetLOD(0)->GetStripLengths(), (std::vector<int>{4, 4, 4, 4}));
  EXPECT_TRUE(plain->GetLOD(0)->GetTriangles().empty());
  // Sections use half the box diagonal, here about 54.8, unlike the polygon prism tested above,
  // whose radius is the whole diagonal.
  EXPECT_NEAR(plain->GetBoundingElement().GetRadius(), std::sqrt(20.0 * 20 + 40 * 40 + 100 * 100) / 2, 1e-3);

  // Rounded and hollow: rounded corners at level 0 only, the coarsest level without wall nor caps.
  RepPtr<QorRouRectSectionRep> round(new QorRouRectSectionRep(20, 40, 2, 5, 0, 0, QorMathPlane(),
                                                              QorMathVector(0, 0, 10), 0.005, PlaneZ(10),
                                                              PlaneZ(0), 1, 1));
  round->Create();
  ASSERT_EQ(round->GetLevelCount(), 3);
  EXPECT_EQ(round->GetLODsag(1), 0.875);
  EXPECT_EQ(round->GetLODsag(2), 0.99);
  // The number of points on one quarter circle of radius 5, on which the fan sizes and the corner
  // correction below are built.
  const int k = round->ComputeDiscretisationAngle(5.0, QorPI / 2, 1.0);
  const Qor3DFaceGP* cap = round->GetGeomFace(0);
  // Each rounded corner is a fan of the k arc points and one pivot; the straight walls between
  // them are strips of four points.
  EXPECT_EQ(cap->GetFanLengths(), std::vector<int>(4, k + 1));
  EXPECT_EQ(cap->GetStripLengths(), std::vector<int>(4, 4));
  // The outer rectangle with its corners rounded off is about 778.5. The inner one, 36 x 16 after
  // a wall of 2 on each side, stays sharp and takes away 576, which leaves about 202.5.
  const double ring = (40.0 * 20.0 - (4.0 - QorPI) * 25.0) - 36.0 * 16.0;
  double capArea = 0.0;
  RouForEachTriangle(cap, [&](const double* a, const double* b, const double* c) {
    capArea += ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0;
  });
  // The outline's quarter circles are k-point polylines.
  const double corners = 4.0 * (25.0 * QorPI / 4.0 - (k - 1) * 0.5 * 25.0 * std::sin(QorPI / 2.0 / (k - 1)));
  EXPECT_NEAR(std::fabs(capArea), ring - corners, 1e-3) << "the cap covers the wall's ring";
  // Levels are stored from fine to coarse: index 0 is level 1 and index 1 the coarsest.
  ASSERT_EQ(round->GetLODCount(), 2);
  EXPECT_EQ(round->GetLOD(1)->GetStripLengths(), std::vector<int>(4, 4)) << "coarsest: 4 sharp sides";
  EXPECT_EQ(round->GetLOD(0)->GetStripLengths().size(), 2u + 8u) << "level 1: two hollow cap strips, 8 sides";
  EXPECT_TRUE(RouMeshFinite(*round));
}

TEST(RouDisplayMesh, RoundSections)
{
  RouScopedAccuracy accuracy(1, 0.2);
  RepPtr<QorRouRoundSectionRep> tube(new QorRouRoundSectionRep(100, 0, 0, 0, QorMathPlane(),
                                                               QorMathVector(0, 0, 1000), 0.2, PlaneZ(1000),
                                                               PlaneZ(0), 1, 1));
  tube->Create();
  EXPECT_TRUE(tube->IsAKindOf("QorRouRoundSectionRep"));
  EXPECT_TRUE(tube->IsAKindOf("QorRouShapePrismRep"));
  EXPECT_EQ(tube->ComputeDiscretisationAngle(50, QorPI, 1.0), 18) << "18 points per half circle";
  const Qor3DFaceGP* cap = tube->GetGeomFace(0);
  // Two half circles of 18 points share their two end points: 2 x 18 - 2 = 34.
  EXPECT_EQ(cap->GetStripLengths(), std::vector<int>{34}) << "a 34-point outline";
  EXPECT_EQ(tube->GetGeomFaceCount(), 4) << "two caps and two half-circle side faces";
  EXPECT_FLOAT_EQ(cap->GetNormals()[2], -1.0f) << "round caps take the opposite normals";
  // Area of a regular polygon with 34 sides and radius 50: 34 triangles of half of 2500 sin(2 pi /
  // 34), about 7809, against 7854 for the true circle. The volume has to match the polygon.
  const double area = 17.0 * 2500.0 * std::sin(2.0 * QorPI / 34.0);
  EXPECT_NEAR(std::fabs(RouMeshVolume(*tube)), area * 1000.0, 1e-4 * area * 1000.0);
  EXPECT_NEAR(tube->GetBoundingElement().GetRadius(), std::sqrt(100.0 * 100 + 1000 * 1000) / 2, 1e-2);

  // A sag not smaller than the radius: two points joined by two straight edges.
  RouScopedAccuracy coarse(1, 10.0);
  RepPtr<QorRouRoundSectionRep> thin(new QorRouRoundSectionRep(8, 0, 0, 0, QorMathPlane(), QorMathVector(0, 0, 1),
                                                               0.2, PlaneZ(1), PlaneZ(0), 1, 1));
  thin->Create();
  // Even with an outline of two points, the two caps and two side faces must exist, and their
  // values must be finite.
  EXPECT_EQ(thin->GetGeomFaceCount(), 4);
  EXPECT_TRUE(RouMeshFinite(*thin));

  // Hollow: the cap strip closes the ring.
  RouScopedAccuracy fine(1, 0.2);
  // The coarse setting is still in scope here, so the sag of 0.2 is set again before the hollow
  // section is built.
  RepPtr<QorRouRoundSectionRep> hollow(new QorRouRoundSectionRep(100, 10, 0, 0, QorMathPlane(),
                                                                 QorMathVector(0, 0, 10), 0.2, PlaneZ(10), PlaneZ(0),
                                                                 1, 1));
  hollow->Create();
  // The strip alternates between 34 outer and 34 inner points, and repeats the first pair to close
  // the ring.
  EXPECT_EQ(hollow->GetGeomFace(0)->GetStripLengths(), std::vector<int>{34 + 34 + 2});
  // Two caps, two outer half-circle sides and two inner ones.
  EXPECT_EQ(hollow->GetGeomFaceCount(), 6);
}
