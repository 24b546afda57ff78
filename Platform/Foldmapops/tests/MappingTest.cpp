// Fold/unfold mappings: a cylindrical wall unrolled at its fibre and rolled back, a bend solid, a
// rolled skin, a prescribed support, and a swept flange developed flat.
#include "Foldmapops/QorMapOperators.h"
#include "QorGeometricObjects/QorOcct.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
constexpr double kPi = 3.14159265358979323846;

class Mapping : public ::testing::Test {
protected:
  void SetUp() override
  {
    f = new QorGeoFactory;
    f->Release();
  }
  // The zone between radii r0 and r1 about z, from angle 0 to a, heights 0 to h (a solid, or the
  // cylindrical skin of radius r0 when r1 is 0).
  QorBody* Zone(double r0, double r1, double h, double a)
  {
    gp_Ax1 z(gp::Origin(), gp::DZ());
    if (r1 <= 0.0) {
      TopoDS_Edge e = BRepBuilderAPI_MakeEdge(gp_Pnt(r0, 0, 0), gp_Pnt(r0, 0, h)).Edge();
      return QorOcct::MakeBody(f, BRepPrimAPI_MakeRevol(e, z, a).Shape());
    }
    BRepBuilderAPI_MakePolygon p(gp_Pnt(r0, 0, 0), gp_Pnt(r1, 0, 0), gp_Pnt(r1, 0, h), gp_Pnt(r0, 0, h), Standard_True);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
    return QorOcct::MakeBody(f, BRepPrimAPI_MakeRevol(face, z, a).Shape());
  }
  QorGeoFactory_var f;
};
} // namespace

TEST_F(Mapping, CylinderUnrollsAtItsFibreAndRollsBack)
{
  struct Case {
    const char* what;
    double r0, r1, h, angle, fibre;
  } cases[] = {
      {"quarter wall, mid fibre", 98.0, 100.0, 50.0, kPi / 2, 99.0},
      {"bend zone of R 4, T 2, K factor", 4.0, 6.0, 40.0, kPi / 2, 4.0 + 0.4005150 * 2.0},
      {"third of a turn", 10.0, 13.0, 5.0, 2.0 * kPi / 3, 11.0},
  };
  QorMathAxis axis; // the bend axis: origin 0, x, y, z
  for (const Case& c : cases) {
    QorBody* folded = Zone(c.r0, c.r1, c.h, c.angle);
    double L = c.fibre * c.angle;
    QorTpkJournalList j;
    QorMapOperCyl* op = CreateQorMapOperCyl(f, folded, 0, axis, axis, c.angle, L, &j);
    ASSERT_EQ(op->Run(), 0) << c.what;
    QorBody* flat = op->GetResult();
    delete op;
    EXPECT_EQ(flat->Check(), 0) << c.what;
    // A box T x L x W continuing the fixed wall's thickness band along x.
    QorMathBox b = flat->GetBoundingBox();
    EXPECT_NEAR(b.GetLow().GetX(), c.r0, 1e-7) << c.what;
    EXPECT_NEAR(b.GetHigh().GetX(), c.r1, 1e-7) << c.what;
    EXPECT_NEAR(b.GetDy(), L, 1e-7) << c.what;
    EXPECT_NEAR(flat->GetVolume(), (c.r1 - c.r0) * L * c.h, 1e-9 * (c.r1 - c.r0) * L * c.h) << c.what;
    // One modification per face.
    EXPECT_EQ(j.GetNumberOfItems(), folded->GetNumberOfCells(2)) << c.what;
    // And back onto itself.
    QorMapOperCyl* back = CreateQorMapOperCyl(f, flat, 1, axis, axis, c.angle, L, nullptr);
    ASSERT_EQ(back->Run(), 0) << c.what;
    QorBody* again = back->GetResult();
    delete back;
    EXPECT_NEAR(again->GetVolume(), folded->GetVolume(), 1e-7 * folded->GetVolume()) << c.what;
    QorListPtrQorCell v0, v1;
    folded->GetAllCells(v0, 0);
    again->GetAllCells(v1, 0);
    ASSERT_EQ(v0.Size(), v1.Size());
    for (QorCell* v : v0) {
      double best = 1e300;
      for (QorCell* w : v1) best = std::min(best, static_cast<QorVertex*>(v)->GetMathPoint().DistanceTo(static_cast<QorVertex*>(w)->GetMathPoint()));
      EXPECT_LT(best, f->GetResolution(0)) << c.what;
    }
  }
  // The figures of the quarter wall: developed length 155.51, volume 15550.9.
  EXPECT_NEAR(99.0 * kPi / 2, 155.51, 0.005);
  EXPECT_NEAR(kPi / 4 * (100.0 * 100.0 - 98.0 * 98.0) * 50.0, 15550.9, 0.05);
}

TEST_F(Mapping, RolledSkinDevelopsToItsArcLength)
{
  QorBody* skin = Zone(10.0, 0.0, 20.0, kPi / 2);
  QorMathAxis axis;
  QorMapOperCyl* op = CreateQorMapOperCyl(f, skin, 0, axis, axis, kPi / 2, 10.0 * kPi / 2, nullptr);
  ASSERT_EQ(op->Run(), 0);
  QorBody* flat = op->GetResult();
  delete op;
  EXPECT_NEAR(flat->GetBoundingBox().GetDy(), 5.0 * kPi, 1e-7);
  EXPECT_NEAR(flat->GetArea(), 5.0 * kPi * 20.0, 1e-6);
  QorListPtrQorCell faces;
  flat->GetAllCells(faces, 2);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_TRUE(static_cast<QorFace*>(faces[1])->GetSurface()->IsATypeOf(QorPlaneType));
}

TEST_F(Mapping, FaceOfThirdListLandsOnItsSurface)
{
  QorBody* folded = Zone(4.0, 6.0, 10.0, kPi / 2);
  QorMathAxis axis;
  double L = 5.0 * kPi / 2;
  // The outer cylinder's image is prescribed: a plane slightly off the exact one.
  QorListPtrQorCell faces;
  folded->GetAllCells(faces, 2);
  QorFace* outer = nullptr;
  for (QorCell* c : faces) {
    QorSurface* s = static_cast<QorFace*>(c)->GetSurface();
    if (s->IsATypeOf(QorCylinderType) && std::abs(static_cast<QorCylinder*>(s)->GetRadius() - 6.0) < 1e-9) outer = static_cast<QorFace*>(c);
  }
  ASSERT_NE(outer, nullptr);
  QorPlane* target = f->CreatePlane(QorMathPlane(QorMathPoint(6.0 + 1e-6, 0, 0), QorMathVector(1, 0, 0)));
  QorListPtrQorFace f3;
  f3.Append(outer);
  QorListPtrQorSurface s3;
  s3.Append(target);
  QorTpkJournalList j;
  QorMapOperCyl* op = CreateQorMapOperCyl(f, folded, 0, axis, axis, kPi / 2, L, &j, nullptr, nullptr, &f3, &s3);
  ASSERT_EQ(op->Run(), 0);
  delete op;
  QorListPtrQorGeometry lasts;
  j.FindLasts(outer, lasts, 0);
  ASSERT_EQ(lasts.Size(), 1);
  QorSurface* image = static_cast<QorFace*>(lasts[1])->GetSurface();
  EXPECT_TRUE(image->IsConfused(target));
}

TEST_F(Mapping, SweptFlangeDevelopsToItsProfileLength)
{
  // A flange on the straight edge y = 0 of a wall in the plane z = 0 (normal z): a quarter arc of
  // radius 5 turning up from the wall, then 20 straight up.
  TopoDS_Edge guideEdge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)).Edge();
  QorBody* guide = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(guideEdge).Wire());
  const double h = 5.0 / std::sqrt(2.0);
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(0, 0, 0), gp_Pnt(0, h, 5.0 - h), gp_Pnt(0, 5, 5)).Value();
  TopoDS_Edge a = BRepBuilderAPI_MakeEdge(arc).Edge();
  TopoDS_Edge l = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 5, 5), gp_Pnt(0, 5, 25)).Edge();
  QorBody* profile = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(a, l).Wire());
  double developed = 5.0 * kPi / 2 + 20.0;
  QorMathDirection z(0, 0, 1);
  QorMapOperSweptWall* op = CreateQorMapOperSweptWall(f, guide, guide, profile, 0, z, z, 1.0, nullptr);
  ASSERT_EQ(op->Run(), 0);
  QorBody* strip = op->GetResult();
  QorBody* formed = op->GetFormSplineSurface();
  QorBody* flatSurface = op->GetFlatSplineSurface();
  EXPECT_NEAR(strip->GetArea(), 100.0 * developed, 1e-4 * 100.0 * developed);
  EXPECT_NEAR(formed->GetArea(), 100.0 * developed, 1e-3 * 100.0 * developed);
  // Flat, in the wall's plane, on the profile's side of the edge.
  QorMathBox b = strip->GetBoundingBox();
  EXPECT_NEAR(b.GetDz(), 0.0, 1e-6);
  EXPECT_NEAR(b.GetDy(), developed, 1e-4 * developed);
  EXPECT_GT(b.GetCenter().GetY(), 0.0);
  EXPECT_GT(op->GetFormJournal()->GetNumberOfItems(), 0);
  f->Remove(op);

  // A hole through the straight part of the flange maps to a hole of the same area on the strip.
  QorBody* pin = QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 0, 15), gp::DY()), 3.0, 10.0).Shape());
  QorTpkJournalList j;
  QorMapOperSweptWall* mapper = CreateQorMapOperSweptWall(f, 0, &j);
  QorBody* print = mapper->MapBody(pin, formed, flatSurface, nullptr, 0);
  ASSERT_NE(print, nullptr);
  EXPECT_NEAR(print->GetArea(), 9.0 * kPi, 1e-3 * 9.0 * kPi);
  QorMathBox pb = print->GetBoundingBox();
  EXPECT_NEAR(pb.GetCenter().GetY(), 5.0 * kPi / 2 + 10.0, 1e-2);
  EXPECT_NEAR(pb.GetDz(), 0.0, 1e-6);
  EXPECT_EQ(j.GetNumberOfItems(), 1);
  f->Remove(mapper);
}

// The same flange with its profile drawn at the middle of the edge: the formed surface runs along the whole
// edge, and a hole near the edge's start maps to the same place along it.
TEST_F(Mapping, SweptFlangeDrawnAtTheMiddleOfItsGuideCoversTheGuide)
{
  TopoDS_Edge guideEdge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)).Edge();
  QorBody* guide = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(guideEdge).Wire());
  const double h = 5.0 / std::sqrt(2.0);
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(50, 0, 0), gp_Pnt(50, h, 5.0 - h), gp_Pnt(50, 5, 5)).Value();
  TopoDS_Edge a = BRepBuilderAPI_MakeEdge(arc).Edge();
  TopoDS_Edge l = BRepBuilderAPI_MakeEdge(gp_Pnt(50, 5, 5), gp_Pnt(50, 5, 25)).Edge();
  QorBody* profile = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(a, l).Wire());
  QorMathDirection z(0, 0, 1);
  QorMapOperSweptWall* op = CreateQorMapOperSweptWall(f, guide, guide, profile, 0, z, z, 1.0, nullptr);
  ASSERT_EQ(op->Run(), 0);
  QorBody* formed = op->GetFormSplineSurface();
  QorBody* flatSurface = op->GetFlatSplineSurface();
  QorMathBox fb = formed->GetBoundingBox();
  EXPECT_NEAR(fb.GetLow().GetX(), 0.0, 1e-4);
  EXPECT_NEAR(fb.GetHigh().GetX(), 100.0, 1e-4);
  EXPECT_NEAR(fb.GetLow().GetY(), 0.0, 1e-3);
  EXPECT_NEAR(fb.GetHigh().GetZ(), 25.0, 1e-3);
  f->Remove(op);
  QorBody* pin = QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 0, 15), gp::DY()), 3.0, 10.0).Shape());
  QorMapOperSweptWall* mapper = CreateQorMapOperSweptWall(f, 0, nullptr);
  QorBody* print = mapper->MapBody(pin, formed, flatSurface, nullptr, 0);
  ASSERT_NE(print, nullptr);
  EXPECT_NEAR(print->GetArea(), 9.0 * kPi, 1e-3 * 9.0 * kPi);
  EXPECT_NEAR(print->GetBoundingBox().GetCenter().GetX(), 20.0, 1e-3);
  EXPECT_NEAR(print->GetBoundingBox().GetCenter().GetY(), 5.0 * kPi / 2 + 10.0, 1e-2);
  f->Remove(mapper);
}

TEST_F(Mapping, SweptHemDevelopsOnTheSideItLeavesTheEdge)
{
  // A hem on the edge y = 0 of a wall in the plane z = 0: a half circle of radius 5 from the edge, then
  // 10 straight back over the wall. The strip lies on the side the profile leaves towards, not where it ends.
  TopoDS_Edge guideEdge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0)).Edge();
  QorBody* guide = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(guideEdge).Wire());
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(0, 0, 0), gp_Pnt(0, 5, 5), gp_Pnt(0, 0, 10)).Value();
  TopoDS_Edge a = BRepBuilderAPI_MakeEdge(arc).Edge();
  TopoDS_Edge l = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 10), gp_Pnt(0, -10, 10)).Edge();
  QorBody* profile = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(a, l).Wire());
  const double developed = 5.0 * kPi + 10.0;
  QorMathDirection z(0, 0, 1);
  QorMapOperSweptWall* op = CreateQorMapOperSweptWall(f, guide, guide, profile, 0, z, z, 1.0, nullptr);
  ASSERT_EQ(op->Run(), 0);
  QorMathBox b = op->GetResult()->GetBoundingBox();
  EXPECT_NEAR(b.GetDz(), 0.0, 1e-6);
  EXPECT_NEAR(b.GetDy(), developed, 1e-4 * developed);
  EXPECT_NEAR(b.GetLow().GetY(), 0.0, 1e-4);
  f->Remove(op);
}
