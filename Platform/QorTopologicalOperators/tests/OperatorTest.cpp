// Booleans, prisms, thickening, splits, moves and copies with their journals, on small fixtures.
#include "OperatorTestSupport.h"
#include "QorOperatorsInternal.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorTopologicalOperators/QorSolidCheck.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp.hxx>
#include <gp_Lin.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepTools.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Circ.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GeomConvert.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace
{
// Every face of the result is an unchanged input face or traced back (request 1) to input cells only.
void ExpectFacesTraced(QorBody* result, QorTpkJournalList* j, std::initializer_list<QorBody*> inputs)
{
  std::set<const QorGeometry*> in;
  for (QorBody* b : inputs)
    for (int d = 0; d <= 3; ++d)
      for (QorCell* c : Cells(b, d)) in.insert(c);
  for (QorCell* face : Cells(result, 2)) {
    if (in.count(face)) continue;
    QorListPtrQorGeometry firsts;
    j->FindFirsts(face, firsts, 1);
    ASSERT_GT(firsts.Size(), 0);
    for (QorGeometry* g : firsts) EXPECT_TRUE(in.count(g)) << "face #" << face->GetPersistentTag() << " traced to a foreign object";
  }
}
} // namespace

using Operators = GeoFixture;

TEST_F(Operators, PrismCapsAndLateralFaces)
{
  QorBody* rect = Rect(0, 0, 100, 50);
  QorTpkJournalList j;
  QorTopCreatePrism prism(f, rect, QorMathDirection(0, 0, 1), 2.0, -3.0, &j);
  ASSERT_EQ(prism.Run(), 0);
  QorBody* r = prism.GetResult();
  EXPECT_NEAR(r->GetVolume(), 100.0 * 50.0 * 5.0, 25000.0 * 1e-6);
  EXPECT_EQ(r->Check(), 0);
  QorCell* profileFace = Cells(rect, 2)[1];
  auto caps1 = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && InfoOf(it) == 1; });
  auto caps2 = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && InfoOf(it) == 2; });
  auto lateral = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && InfoOf(it) == 0; });
  ASSERT_EQ(caps1.size(), 1u);
  ASSERT_EQ(caps2.size(), 1u);
  EXPECT_EQ(caps1[0]->GetFirstObjs()[1], profileFace);
  EXPECT_NEAR(BoxOf(static_cast<QorCell*>(caps1[0]->GetConstructedObject())).GetCenter().GetZ(), 2.0, 1e-9);
  EXPECT_NEAR(BoxOf(static_cast<QorCell*>(caps2[0]->GetConstructedObject())).GetCenter().GetZ(), -3.0, 1e-9);
  ASSERT_EQ(lateral.size(), 4u);
  std::set<QorGeometry*> fromEdges;
  for (auto* it : lateral) fromEdges.insert(it->GetFirstObjs()[1]);
  std::set<QorGeometry*> edges;
  for (QorCell* e : Cells(rect, 1)) edges.insert(e);
  EXPECT_EQ(fromEdges, edges);
  EXPECT_EQ(r->GetNumberOfCells(2), 6);
  ExpectFacesTraced(r, &j, {rect});
}

TEST_F(Operators, PrismOfWireOperatorProfileTracesLateralFacesToCurves)
{
  QorMathPoint p[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  QorCurve* curves[4];
  int orient[4] = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) curves[i] = f->CreateLine(p[i], p[(i + 1) % 4]);
  QorWireOperator wop(f, 4, curves, orient);
  ASSERT_EQ(wop.Run(), 0);
  QorBody* wire = wop.GetResult();
  ASSERT_EQ(wire->GetNumberOfDomains(), 1);
  EXPECT_TRUE(static_cast<QorWire*>(wire->GetDomain(1))->IsValid());
  QorShellFromWireOperator* sh = CreateShellFromClosedWire(f, wire, f->CreatePlane(QorMathPlane()), nullptr);
  ASSERT_EQ(sh->Run(), 0);
  QorBody* skin = sh->GetResult();
  delete sh;
  QorTpkJournalList j;
  QorTopCreatePrism prism(f, skin, QorMathDirection(0, 0, 1), 0.0, 1.0, &j);
  ASSERT_EQ(prism.Run(), 0);
  auto lateral = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && InfoOf(it) == 0; });
  ASSERT_EQ(lateral.size(), 4u);
  std::set<QorGeometry*> origins, made(curves, curves + 4);
  for (auto* it : lateral) origins.insert(it->GetFirstObjs()[1]);
  EXPECT_EQ(origins, made);
}

// A line on a plane surface (a curve in the surface's parameters) makes its edge like a 3D line: the wire of
// the segment from (u, v) = (19, 0) to (19, 31.1) on the plane spanned by x and y, and its prism.
TEST_F(Operators, WireOperatorOnACurveOnASurface)
{
  QorPlane* plane = f->CreatePlane(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0), QorMathVector(0, 1, 0));
  QorPLine* line = f->CreatePLine(plane, QorSurParam(19.0, 0.0), QorSurParam(19.0, 31.1));
  ASSERT_NE(line, nullptr);
  QorWireOperator wop(f, line, line->GetLimits(), 1);
  ASSERT_EQ(wop.Run(), 0);
  QorBody* wire = wop.GetResult();
  ASSERT_NE(wire, nullptr);
  QorListPtrQorCell edges = Cells(wire, 1);
  ASSERT_EQ(edges.Size(), 1);
  QorEdge* e = static_cast<QorEdge*>(edges[1]);
  EXPECT_NEAR(e->GetLength(), 31.1, 1e-9);
  EXPECT_NEAR(e->GetStartVertex()->GetMathPoint().DistanceTo(QorMathPoint(19, 0, 0)), 0.0, 1e-9);
  EXPECT_EQ(e->GetSourceCurve(), line);
  QorTopCreatePrism prism(f, wire, QorMathDirection(0, 0, 1), -5.0, 20.0);
  ASSERT_EQ(prism.Run(), 0);
  EXPECT_NEAR(prism.GetResult()->GetArea(), 31.1 * 25.0, 1e-6);
}

// A skin on a spline surface that lies in a plane (as a developed flange is) thickens like a planar one; its
// edges are known only on the surface.
TEST_F(Operators, ThickenPlanarSplineSkin)
{
  TColgp_Array2OfPnt grid(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) grid(i, j) = gp_Pnt(10.0 * (i - 1), 5.0 * (j - 1), 0.0);
  Handle(Geom_BSplineSurface) spline = GeomAPI_PointsToBSplineSurface(grid).Surface();
  QorBody* skin = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(spline, Precision::Confusion()).Face());
  QorThickenOp thicken(f, skin, 2.0);
  ASSERT_EQ(thicken.Run(), 0);
  QorBody* solid = thicken.GetResult();
  EXPECT_EQ(solid->Check(), 0);
  EXPECT_NEAR(solid->GetVolume(), 30.0 * 15.0 * 2.0, 1e-6);
  EXPECT_NEAR(solid->GetBoundingBox().GetDz(), 2.0, 1e-6);
}

// A skin on a curved spline surface (a stretch of a cylinder or of a sphere of radius 10 made a spline)
// thickens along its normal at each point: the solid between the two offset surfaces, its lateral faces
// ruled between the boundary's levels (the sphere's upper rim: a cone), with the journal of the planar case.
TEST_F(Operators, ThickenCurvedSplineSkin)
{
  const double r = 10.0;
  const struct {
    const char* name;
    Handle(Geom_Surface) surface;
    double u1, v0, v1;
    std::function<double(double, double)> volume; // between radii a < b
  } shapes[] = {
      {"cylinder", new Geom_CylindricalSurface(gp_Ax3(), r), QorPI / 2, 0.0, 5.0,
       [](double a, double b) { return QorPI / 4 * (b * b - a * a) * 5.0; }},
      {"sphere", new Geom_SphericalSurface(gp_Ax3(), r), QorPI / 2, 0.0, QorPI / 4,
       [](double a, double b) { return (b * b * b - a * a * a) / 3.0 * QorPI / 2 * std::sin(QorPI / 4); }},
  };
  const struct {
    double o1, o2;
  } offsets[] = {{0.0, 1.0}, {0.0, -1.0}, {-1.0, 1.0}};
  for (const auto& s : shapes)
    for (const auto& o : offsets)
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << s.name << " offsets " << o.o1 << " " << o.o2 << (reversed ? " reversed" : ""));
        Handle(Geom_Surface) spline =
            GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s.surface, 0.0, s.u1, s.v0, s.v1));
        TopoDS_Face face = BRepBuilderAPI_MakeFace(spline, Precision::Confusion()).Face();
        if (reversed) face.Reverse();
        QorBody* skin = QorOcct::MakeBody(f, face);
        QorTpkJournalList j;
        QorThickenOp op(f, skin, o.o1, o.o2, &j);
        ASSERT_EQ(op.Run(), 0);
        QorBody* solid = op.GetResult();
        EXPECT_EQ(solid->Check(), 0);
        // The spline's normal points away from the centre; the skin's, reversed, towards it.
        const double side = reversed ? -1.0 : 1.0, a = r + side * o.o1, b = r + side * o.o2;
        const double volume = s.volume(std::min(a, b), std::max(a, b));
        EXPECT_NEAR(solid->GetVolume(), volume, 1e-4 * volume);
        EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 1; }).size(), 1u);
        EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 2; }).size(), 1u);
        EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 0; }).size(), 4u);
        ExpectFacesTraced(solid, &j, {skin});
      }
  // An offset reaching the centre (the sphere's skin facing it, thickened by its radius or more) folds over:
  // the skin is left unthickened.
  for (double offset : {r, r + 1.0}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    Handle(Geom_Surface) spline = GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(shapes[1].surface, 0.0, shapes[1].u1, shapes[1].v0, shapes[1].v1));
    QorBody* skin = QorOcct::MakeBody(f, TopoDS::Face(BRepBuilderAPI_MakeFace(spline, Precision::Confusion()).Face().Reversed()));
    QorThickenOp op(f, skin, offset);
    EXPECT_NE(op.Run(), 0);
    EXPECT_EQ(op.GetResult(), nullptr);
    QorThickenOp away(f, skin, -offset);
    EXPECT_EQ(away.Run(), 0);
  }
}

// A spline sheet folded by a tight bend (radius 0.5 between legs 45 and 50 long, fitted through points along
// its length: the bend a short stretch of the spline's parameters, between evenly spaced samples): thickened
// by 1 on both sides, its offset inside the bend would reach the bend's axis and is refused. Thickened by 0.2
// either way, the answer is a valid solid of the strip's volume or none: it used to be an invalid solid a
// third short, answered as a success.
TEST_F(Operators, ThickenSplineSkinAcrossATightBend)
{
  const double r = 0.5, arc = QorPI / 2 * r, length = 45.0 + arc + 50.0;
  const int n = 400;
  TColgp_Array1OfPnt points(1, n + 1);
  TColStd_Array1OfReal parameters(1, n + 1);
  for (int i = 0; i <= n; ++i) {
    const double s = length * i / n;
    gp_Pnt p;
    if (s <= 45.0) p = gp_Pnt(s - 45.0, 0, 0);
    else if (s <= 45.0 + arc) p = gp_Pnt(r * std::sin((s - 45.0) / r), r - r * std::cos((s - 45.0) / r), 0);
    else p = gp_Pnt(r, r + s - 45.0 - arc, 0);
    points(i + 1) = p;
    parameters(i + 1) = s;
  }
  GeomAPI_PointsToBSpline profile(points, parameters, 3, 8, GeomAbs_C2, 1e-4);
  ASSERT_TRUE(profile.IsDone());
  Handle(Geom_Surface) sheet = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(
      new Geom_SurfaceOfLinearExtrusion(profile.Curve(), gp::DZ()), 0.0, 10.0, Standard_False));
  QorBody* skin = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(sheet, Precision::Confusion()).Face());
  QorThickenOp both(f, skin, -1.0, 1.0);
  EXPECT_NE(both.Run(), 0);
  EXPECT_EQ(both.GetResult(), nullptr);
  for (double offset : {0.2, -0.2}) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    QorThickenOp op(f, skin, offset);
    if (op.Run() != 0) {
      EXPECT_EQ(op.GetResult(), nullptr);
      continue;
    }
    EXPECT_EQ(op.GetResult()->Check(), 0);
    // The strip, less or more by the quarter turn's half offset squared.
    const double volume = 10.0 * (length * 0.2 + std::copysign(1.0, offset) * 0.02 * QorPI / 2);
    EXPECT_NEAR(op.GetResult()->GetVolume(), volume, 0.05);
  }
}

TEST_F(Operators, PrismUpToInclinedPlane)
{
  QorBody* strip = Rect(0, 0, 10, 2);
  // Plane rising along x: z = 5 + x / 2.
  QorPlane* limit = f->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 5), QorMathVector(-0.5, 0, 1)));
  QorTpkJournalList j;
  QorTopCreatePrism prism(f, strip, QorMathDirection(0, 0, 1), 0.0, 1.0, &j);
  EXPECT_EQ(prism.SetLimit(2, 3, 0, 0.0, limit, nullptr), E_INVALIDARG);  // no third end
  ASSERT_EQ(prism.SetLimit(1, 3, 0, 0.0, limit, nullptr), S_OK);
  ASSERT_EQ(prism.Run(), 0);
  QorBody* r = prism.GetResult();
  // Mean height 7.5 over 10 x 2.
  EXPECT_NEAR(r->GetVolume(), 150.0, 150.0 * 1e-6);
  auto onLimit = Items(&j, [&](QorTpkJournalItem* it) { return it->GetType() == 21 && it->GetFirstObjs()[1] == limit; });
  ASSERT_EQ(onLimit.size(), 1u);
  EXPECT_EQ(onLimit[0]->GetAssociatedInfo(), nullptr);
  // No other creation item without information.
  EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && !it->GetAssociatedInfo(); }).size(), 1u);
}

TEST_F(Operators, ThickenPlanarSkinBothWays)
{
  struct Case {
    double offset, zLow, zHigh, zInfo1, zInfo2;
  } cases[] = {{2.0, 0.0, 2.0, 0.0, 2.0}, {-2.0, -2.0, 0.0, 0.0, -2.0}};
  for (const Case& c : cases) {
    QorBody* skin = Rect(0, 0, 10, 10);
    QorTpkJournalList j;
    QorThickenOp op(f, skin, c.offset, &j);
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    EXPECT_NEAR(r->GetVolume(), 200.0, 200.0 * 1e-6);
    EXPECT_EQ(r->Check(), 0);
    QorMathBox b = r->GetBoundingBox();
    EXPECT_NEAR(b.GetLow().GetZ(), c.zLow, 1e-9);
    EXPECT_NEAR(b.GetHigh().GetZ(), c.zHigh, 1e-9);
    auto i1 = Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 1; });
    auto i2 = Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 2; });
    ASSERT_EQ(i1.size(), 1u);
    ASSERT_EQ(i2.size(), 1u);
    EXPECT_NEAR(BoxOf(static_cast<QorCell*>(i1[0]->GetConstructedObject())).GetCenter().GetZ(), c.zInfo1, 1e-9);
    EXPECT_NEAR(BoxOf(static_cast<QorCell*>(i2[0]->GetConstructedObject())).GetCenter().GetZ(), c.zInfo2, 1e-9);
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 0; }).size(), 4u);
    ExpectFacesTraced(r, &j, {skin});
    // The oriented normals of the result's faces point into the matter.
    for (QorCell* face : Cells(r, 2)) {
      QorMathPoint p;
      ASSERT_TRUE(static_cast<QorFace*>(face)->GetSamplePoint(p));
      QorMathDirection n;
      ASSERT_TRUE(static_cast<QorFace*>(face)->GetOrientedNormal(r, p, n));
      EXPECT_GT(n.Dot(b.GetCenter() - p), 0.0);
    }
  }
}

// A planar skin bounded in part by arcs (a rounded end whose arc runs across its circle's seam, a round
// notch, a quarter disc) thickens either way: the lateral face along an arc is the arc swept along the normal.
TEST_F(Operators, ThickenPlanarSkinWithCurvedEdges)
{
  const gp_Pnt a(0, 0, 0), b(10, 0, 0), d(10, 4, 0), e(0, 4, 0), corner(14, 4, 0);
  const gp_Circ round(gp_Ax2(gp_Pnt(10, 2, 0), gp::DZ(), gp::DX()), 2.0);
  const struct {
    const char* name;
    Handle(Geom_TrimmedCurve) arc;  // from b
    double area;
  } cases[] = {{"rounded end", new Geom_TrimmedCurve(new Geom_Circle(round), 1.5 * QorPI, 2.5 * QorPI), 40 + 2 * QorPI},
               {"round notch", GC_MakeArcOfCircle(b, gp_Pnt(8, 2, 0), d).Value(), 40 - 2 * QorPI},
               {"quarter disc", GC_MakeArcOfCircle(b, gp_Pnt(10 + 4 * std::cos(QorPI / 4), 4 - 4 * std::sin(QorPI / 4), 0), corner).Value(),
                40 + 4 * QorPI}};
  for (const auto& c : cases)
    for (double offset : {2.0, -2.0})
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << ", offset " << offset << (reversed ? ", reversed" : ""));
        BRepBuilderAPI_MakeWire w;
        w.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
        w.Add(BRepBuilderAPI_MakeEdge(c.arc).Edge());
        if (c.arc->EndPoint().Distance(d) > 1e-9) w.Add(BRepBuilderAPI_MakeEdge(c.arc->EndPoint(), d).Edge());
        w.Add(BRepBuilderAPI_MakeEdge(d, e).Edge());
        w.Add(BRepBuilderAPI_MakeEdge(e, a).Edge());
        ASSERT_TRUE(w.IsDone());
        TopoDS_Face face = BRepBuilderAPI_MakeFace(w.Wire(), Standard_True).Face();
        if (reversed) face.Reverse();
        QorBody* skin = QorOcct::MakeBody(f, face);
        QorTpkJournalList j;
        QorThickenOp op(f, skin, offset, &j);
        ASSERT_EQ(op.Run(), 0);
        QorBody* r = op.GetResult();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Check(), 0);
        EXPECT_NEAR(r->GetVolume(), c.area * 2, 1e-6 * c.area);
        ExpectFacesTraced(r, &j, {skin});
        const QorMathBox box = r->GetBoundingBox();
        for (QorCell* cell : Cells(r, 2)) {
          QorMathPoint p;
          ASSERT_TRUE(static_cast<QorFace*>(cell)->GetSamplePoint(p));
          QorMathDirection n;
          ASSERT_TRUE(static_cast<QorFace*>(cell)->GetOrientedNormal(r, p, n));
          EXPECT_GT(n.Dot(QorMathPoint(5, 2, box.GetCenter().GetZ()) - p), 0.0);
        }
      }
}

// A square with a round hole (its circle starting anywhere, run either way) thickened either way: the hole's
// wall is the circle swept along the normal, closed by a seam where the circle starts.
TEST_F(Operators, ThickenPlanarSkinWithARoundHole)
{
  for (double start : {0.0, 0.75 * QorPI})
    for (double offset : {2.0, -2.0})
      for (bool reversed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "start " << start << ", offset " << offset << (reversed ? ", reversed" : ""));
        BRepBuilderAPI_MakePolygon square(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0),
                                          Standard_True);
        BRepBuilderAPI_MakeFace plate(square.Wire(), Standard_True);
        gp_Ax2 frame(gp_Pnt(5, 5, 0), gp::DZ());
        frame.Rotate(gp_Ax1(gp_Pnt(5, 5, 0), gp::DZ()), start);
        TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(frame, 2.0)).Edge()).Wire();
        plate.Add(TopoDS::Wire(hole.Reversed()));
        TopoDS_Face face = plate.Face();
        if (reversed) face.Reverse();
        QorBody* skin = QorOcct::MakeBody(f, face);
        QorTpkJournalList j;
        QorThickenOp op(f, skin, offset, &j);
        ASSERT_EQ(op.Run(), 0);
        QorBody* r = op.GetResult();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Check(), 0);
        EXPECT_NEAR(r->GetVolume(), (100 - 4 * QorPI) * 2, 1e-6);
        EXPECT_EQ(Cells(r, 2).Size(), 7);
        ExpectFacesTraced(r, &j, {skin});
        // The oriented normals point into the matter: away from the hole's axis on its wall.
        const double z = r->GetBoundingBox().GetCenter().GetZ();
        for (QorCell* cell : Cells(r, 2)) {
          QorMathPoint p;
          ASSERT_TRUE(static_cast<QorFace*>(cell)->GetSamplePoint(p));
          QorMathDirection n;
          ASSERT_TRUE(static_cast<QorFace*>(cell)->GetOrientedNormal(r, p, n));
          const QorMathPoint axis(5, 5, p.GetZ());
          const bool holeWall = std::abs(p.DistanceTo(axis) - 2.0) < 1e-6 && std::abs(p.GetZ() - z) < 0.999;
          EXPECT_GT(n.Dot(holeWall ? p - axis : QorMathPoint(5, 5, z) - p), 0.0);
        }
      }
}

// A small skin far from the origin, a bend relief's region 130 mm out whose first edge runs on the line x = lineX
// while its corner at the end lies a few units of the last place beside it (as the bend computed them): each
// lateral face lies on the plane of its skin edge and the skin's normal within the kernel's angular precision, as
// the wall's face it continues does, so that the part's unification joins the two. Its normal taken of the
// points' coordinates themselves, whose products round to 2e-12 there, came 1.4e-12 rad off.
TEST_F(Operators, ThickenedSkinFarOutHasItsLateralFacesOnItsEdgesPlanes)
{
  const struct {
    double x[4], y[4], lineX, thickness;
  } cases[] = {{{91.929999999999978, 91.929999999999993, 91.372, 91.372},
                {131.14799999999997, 131.98199999999997, 131.98199999999997, 131.14799999999997}, 91.929999999999978, 0.801},
               {{91.929999999999978, 91.929999999999993, 91.372, 91.372},
                {131.14799999999997, 131.98199999999997, 131.98199999999997, 131.14799999999997}, 91.929999999999978, 0.887},
               {{113.748, 113.74800000000002, 113.19, 113.19}, {131.148, 131.98199999999997, 131.982, 131.148}, 113.748, 0.801},
               {{141.2, 141.20000000000002, 140.37, 140.37}, {-0.6, 1.158, 1.158, -0.6}, 141.2, -1.2},
               {{-119.55, -119.55000000000001, -120.3, -120.3}, {250.15, 251.0, 251.0, 250.15}, -119.55, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x[0] << "," << c.y[0] << " thickness " << c.thickness);
    std::vector<gp_Pnt> corners;
    std::vector<TopoDS_Vertex> vertices;
    for (int k = 0; k < 4; ++k) {
      corners.emplace_back(c.x[k], c.y[k], 0.0);
      vertices.push_back(BRepBuilderAPI_MakeVertex(corners.back()).Vertex());
    }
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(gp_Lin(gp_Pnt(c.lineX, c.y[0], 0.0), gp::DY()), vertices[0], vertices[1]).Edge());
    for (int k = 1; k < 4; ++k) wire.Add(BRepBuilderAPI_MakeEdge(vertices[k], vertices[(k + 1) % 4]).Edge());
    ASSERT_TRUE(wire.IsDone());
    QorThickenOp op(f, QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), wire.Wire()).Face()), c.thickness);
    ASSERT_EQ(op.Run(), 0);
    std::vector<gp_Pln> laterals;
    for (TopExp_Explorer e(QorOcct::BodyShape(op.GetResult()), TopAbs_FACE); e.More(); e.Next()) {
      BRepAdaptor_Surface s(TopoDS::Face(e.Current()));
      ASSERT_EQ(s.GetType(), GeomAbs_Plane);
      if (std::fabs(s.Plane().Axis().Direction().Z()) < 0.5) laterals.push_back(s.Plane());
    }
    ASSERT_EQ(laterals.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      // The lateral face through the edge's middle, at half the thickness.
      const gp_Pnt middle(0.5 * (c.x[k] + c.x[(k + 1) % 4]), 0.5 * (c.y[k] + c.y[(k + 1) % 4]), 0.5 * c.thickness);
      const gp_Pln* on = nullptr;
      for (const gp_Pln& l : laterals)
        if (!on || l.Distance(middle) < on->Distance(middle)) on = &l;
      const gp_Vec along = k == 0 ? gp_Vec(gp::DY()) : gp_Vec(corners[k], corners[(k + 1) % 4]);
      const double off = on->Axis().Direction().Angle(along.Crossed(gp::DZ()));
      EXPECT_LE(std::min(off, M_PI - off), Precision::Angular()) << "the lateral face along the edge from corner " << k;
    }
  }
}

TEST_F(Operators, ThickenLateralFaceOnGivenSurface)
{
  QorBody* skin = Rect(0, 0, 10, 10);
  QorEdge* side = nullptr;
  for (QorCell* e : Cells(skin, 1))
    if (std::abs(BoxOf(e).GetCenter().GetX() - 10.0) < 1e-9) side = static_cast<QorEdge*>(e);
  ASSERT_NE(side, nullptr);
  // Through the edge, leaning inwards: x = 10 - z.
  QorPlane* lean = f->CreatePlane(QorMathPlane(QorMathPoint(10, 0, 0), QorMathVector(1, 0, 1)));
  QorTpkJournalList j;
  QorThickenOp op(f, skin, 2.0, &j);
  op.SetSurfaceForEdge(side, lean);
  ASSERT_EQ(op.Run(), 0);
  QorBody* r = op.GetResult();
  EXPECT_NEAR(r->GetVolume(), 200.0 - 20.0, 1e-6 * 180.0);
  auto fromSide = Items(&j, [&](QorTpkJournalItem* it) { return it->GetType() == 21 && it->GetFirstObjs()[1] == side; });
  ASSERT_EQ(fromSide.size(), 1u);
  QorFace* lateral = static_cast<QorFace*>(fromSide[0]->GetConstructedObject());
  QorMathPoint p;
  ASSERT_TRUE(lateral->GetSamplePoint(p));
  EXPECT_NEAR(p.GetX() + p.GetZ(), 10.0, 1e-7);
  ExpectFacesTraced(r, &j, {skin});
}

TEST_F(Operators, ThickenedCylinderSkinIsTheWholeRing)
{
  // A circle of radius 10 (whole, then half) swept 10 along z (or -z, or turned the other way) and
  // thickened by 1 along the skin's normal. The whole cylinder's seam used to leave its offset faces
  // without area, and the rings closing a skin whose rim turns the other way faced into the solid: a
  // third of the ring's volume either way.
  const struct {
    double sweep, o1, o2;
    int faces;
  } cases[] = {{2 * QorPI, 1.0, 0.0, 4}, {QorPI, 1.0, 0.0, 6}, {2 * QorPI, 0.0, -1.0, 4}, {2 * QorPI, 0.5, -0.5, 4}};
  for (const auto& c : cases)
    for (int turn : {1, -1})
      for (double dz : {1.0, -1.0}) {
        SCOPED_TRACE(testing::Message() << c.sweep << " offsets " << c.o1 << " " << c.o2 << " turn " << turn << " dz " << dz);
        QorCurve* circle[1] = {f->CreateCircle(QorMathPlane(), 10.0, 0.0, c.sweep)};
        int orientation[1] = {turn};
        QorWireOperator wire(f, 1, circle, orientation);
        ASSERT_EQ(wire.Run(), 0);
        QorTopCreatePrism prism(f, wire.GetResult(), QorMathDirection(0, 0, dz), 0.0, 10.0);
        ASSERT_EQ(prism.Run(), 0);
        QorThickenOp op(f, prism.GetResult(), c.o1, c.o2);
        ASSERT_EQ(op.Run(), 0);
        // The skin's normal points towards the axis when the circle turns counter-clockwise about the sweep.
        const double out = turn * dz > 0 ? -1.0 : 1.0;
        const double a = 10.0 + out * c.o1, b = 10.0 + out * c.o2;
        const double volume = c.sweep / 2 * std::fabs(a * a - b * b) * 10.0;
        EXPECT_NEAR(op.GetResult()->GetVolume(), volume, 1e-6 * volume);
        EXPECT_EQ(Cells(op.GetResult(), 2).Size(), c.faces);
        op.GetResult()->Complete();
        EXPECT_NEAR(op.GetResult()->GetVolume(), volume, 1e-6 * volume);
      }
}

// A quarter of a cylinder, wherever it lies about the circle's start, thickened either way: the offset face
// keeps the skin face's stretch of the cylinder (its curves on the surface found afresh could fall a period
// off and bound the rest of the cylinder: an invalid solid of the wrong volume).
TEST_F(Operators, ThickenedQuarterCylinderKeepsItsStretchOfTheCylinder)
{
  for (double start : {0.0, 0.5, 1.0, 1.5, 1.75})
    for (int turn : {1, -1})
      for (double offset : {2.0, -2.0}) {
        SCOPED_TRACE(testing::Message() << "start " << start << " pi, turn " << turn << ", offset " << offset);
        QorCurve* arc[1] = {f->CreateCircle(QorMathPlane(), 6.0, start * QorPI, (start + 0.5) * QorPI)};
        int orientation[1] = {turn};
        QorWireOperator wire(f, 1, arc, orientation);
        ASSERT_EQ(wire.Run(), 0);
        QorTopCreatePrism prism(f, wire.GetResult(), QorMathDirection(0, 0, 1), 0.0, 10.0);
        ASSERT_EQ(prism.Run(), 0);
        QorThickenOp op(f, prism.GetResult(), offset);
        ASSERT_EQ(op.Run(), 0);
        QorBody* r = op.GetResult();
        EXPECT_EQ(r->Check(), 0);
        // Radii 6 and 4, or 6 and 8.
        const double out = turn > 0 ? -1.0 : 1.0, other = 6.0 + out * offset;
        const double volume = QorPI / 4 * std::fabs(36.0 - other * other) * 10.0;
        EXPECT_NEAR(r->GetVolume(), volume, 1e-6 * volume);
      }
}

TEST_F(Operators, UnionMergesCoplanarFacesAndReportsSections)
{
  QorBody* a = Box(0, 0, 0, 10, 10, 10);
  QorBody* b = Box(5, 0, 0, 15, 5, 10);
  QorTpkJournalList j;
  QorDynCreateBoolean op(f, QorBooleanUnion, a, b, &j);
  ASSERT_EQ(op.Run(), 0);
  QorBody* r = op.GetResult();
  EXPECT_EQ(r->GetNumberOfCells(3), 1);
  EXPECT_NEAR(r->GetVolume(), 1250.0, 1250.0 * 1e-6);
  EXPECT_EQ(r->Check(), 0);
  // The bottom, top and front faces of both boxes merged.
  auto faceMerges = Items(&j, [](QorTpkJournalItem* it) {
    return it->GetType() == 25 && it->GetLastObjs()[1]->GetDimension() == 2;
  });
  EXPECT_EQ(faceMerges.size(), 3u);
  // The concave edge: made from a face of each box.
  std::set<QorGeometry*> facesA, facesB;
  for (QorCell* c : Cells(a, 2)) facesA.insert(c);
  for (QorCell* c : Cells(b, 2)) facesB.insert(c);
  auto sections = Items(&j, [&](QorTpkJournalItem* it) {
    if (it->GetType() != 21 || it->GetFirstObjs().Size() != 2) return false;
    QorGeometry* x = it->GetFirstObjs()[1];
    QorGeometry* y = it->GetFirstObjs()[2];
    return (facesA.count(x) && facesB.count(y)) || (facesA.count(y) && facesB.count(x));
  });
  EXPECT_GE(sections.size(), 1u);
  ExpectFacesTraced(r, &j, {a, b});
  // Faces the kernel leaves alone are the same cell objects in the result, and get no item.
  int kept = 0;
  for (QorBody* in : {a, b})
    for (QorCell* c : Cells(in, 2)) {
      if (!r->Contains(c)) continue;
      ++kept;
      EXPECT_TRUE(Items(&j, [&](QorTpkJournalItem* it) { return it->GetFirstObjs().Locate(c) || it->GetLastObjs().Locate(c); }).empty());
    }
  EXPECT_GE(kept, 1);
}

// The unification after a boolean is skipped where nothing can be merged: each result here has something to
// merge (coplanar faces and the edges between them, faces on one cylinder), and must come out merged.
TEST_F(Operators, ResultsWithSomethingToMergeComeOutMerged)
{
  auto cylinder = [&](double z0, double h, double r) {
    return QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), r, h).Shape());
  };
  struct Case {
    const char* name;
    int type;
    std::function<QorBody*()> a, b;
    int faces, edges;
    double volume;
  } cases[] = {
      {"two boxes side by side", QorBooleanUnion, [&] { return Box(0, 0, 0, 10, 10, 10); },
       [&] { return Box(10, 0, 0, 20, 10, 10); }, 6, 12, 2000},
      {"two coaxial cylinders end to end", QorBooleanUnion, [&] { return cylinder(0, 10, 5); },
       [&] { return cylinder(10, 10, 5); }, 3, 3, 500 * QorPI},
      {"a box less a slab flush with its top", QorBooleanSubtraction, [&] { return Box(0, 0, 0, 10, 10, 10); },
       [&] { return Box(-1, -1, 8, 11, 11, 11); }, 6, 12, 800},
      {"a box less a notch across its whole width", QorBooleanSubtraction, [&] { return Box(0, 0, 0, 20, 10, 10); },
       [&] { return Box(5, -1, 5, 10, 11, 11); }, 10, 24, 1750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorDynCreateBoolean op(f, c.type, c.a(), c.b(), nullptr);
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    EXPECT_EQ(r->GetNumberOfCells(2), c.faces);
    EXPECT_EQ(r->GetNumberOfCells(1), c.edges);
    EXPECT_NEAR(r->GetVolume(), c.volume, c.volume * 1e-6);
    EXPECT_EQ(r->Check(), 0);
  }
}

// A plate whose top face is split on purpose by a circle (a disc face on the same plane beside the rest), cut: the
// split stays when the cut keeps split faces, pieces of the circle included where the tool crosses it, and goes
// (the two faces merged) when it does not; a split the tool makes itself is unified either way.
TEST_F(Operators, ACutKeepingSplitFacesKeepsTheFirstBodysSplits)
{
  QorBody* plate = BoxTraced(0, 0, 0, 100, 60, 1, 30, 30, 5.0);
  ASSERT_TRUE(plate);
  ASSERT_EQ(plate->GetNumberOfCells(2), 7);
  auto circles = [](QorBody* b) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(QorOcct::BodyShape(b), TopAbs_EDGE, edges);
    int n = 0;
    for (int i = 1; i <= edges.Extent(); ++i)
      if (BRepAdaptor_Curve(TopoDS::Edge(edges(i))).GetType() == GeomAbs_Circle) ++n;
    return n;
  };
  ASSERT_EQ(circles(plate), 1);
  // Two boxes side by side through the plate: the square hole they make, its sides split where they meet, made one.
  auto twoBoxes = [&](double x0, double y0, double x1, double y1) {
    BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, -1), gp_Pnt(0.5 * (x0 + x1), y1, 2)).Shape(),
                          BRepPrimAPI_MakeBox(gp_Pnt(0.5 * (x0 + x1), y0, -1), gp_Pnt(x1, y1, 2)).Shape());
    return QorOcct::MakeBody(f, fuse.Shape());
  };
  const struct Case {
    const char* name;
    double x0, y0, x1, y1;
    int keep, faces, circles;
  } cases[] = {
      {"a hole away from the split, kept", 70, 10, 85, 25, 1, 11, 1},
      {"a hole away from the split, merged", 70, 10, 85, 25, 0, 10, 0},
      {"a hole across the circle, kept", 32, 25, 42, 35, 1, 11, 1},
      {"a hole across the circle, merged", 32, 25, 42, 35, 0, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorDynCreateBoolean cut(f, QorBooleanSubtraction, plate, twoBoxes(c.x0, c.y0, c.x1, c.y1), nullptr);
    cut.SetKeepingSplitFaces(c.keep);
    ASSERT_EQ(cut.Run(), 0);
    QorBody* r = cut.GetResult();
    EXPECT_EQ(r->GetNumberOfCells(2), c.faces);
    EXPECT_EQ(circles(r), c.circles);
    EXPECT_NEAR(r->GetVolume(), 6000.0 - (c.x1 - c.x0) * (c.y1 - c.y0), 1e-6);
    EXPECT_EQ(r->Check(), 0);
  }
}

// The solid check finds what the kernel's checker finds in a solid's shells: one left open, one with a face turned
// the other way, in any solid of the body; a body of faces only has no solid to fault.
TEST_F(Operators, SolidsWithAnOpenOrMisturnedShellAreNotValid)
{
  const auto boxShell = [](double x0, int without, int turned) {
    TopoDS_Shell shell;
    BRep_Builder b;
    b.MakeShell(shell);
    int i = 0;
    for (TopExp_Explorer e(BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), gp_Pnt(x0 + 10, 10, 10)).Shape(), TopAbs_FACE); e.More();
         e.Next(), ++i)
      if (i != without) b.Add(shell, i == turned ? e.Current().Reversed() : e.Current());
    return shell;
  };
  const auto solidOf = [](std::initializer_list<TopoDS_Shell> iShells) {
    TopoDS_Compound all;
    BRep_Builder b;
    b.MakeCompound(all);
    for (const TopoDS_Shell& shell : iShells) {
      TopoDS_Solid solid;
      b.MakeSolid(solid);
      b.Add(solid, shell);
      b.Add(all, solid);
    }
    return TopoDS_Shape(all);
  };
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    bool valid;
  } cases[] = {
      {"a box", solidOf({boxShell(0, -1, -1)}), true},
      {"two boxes apart", solidOf({boxShell(0, -1, -1), boxShell(20, -1, -1)}), true},
      {"a box without its top", solidOf({boxShell(0, 5, -1)}), false},
      {"a box with a face turned inside", solidOf({boxShell(0, -1, 2)}), false},
      {"a box beside one without a side", solidOf({boxShell(0, -1, -1), boxShell(20, 1, -1)}), false},
      {"a face alone", BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 10, 0, 10).Face(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BRepCheck_Analyzer(c.shape).IsValid(), c.valid);
    EXPECT_EQ(QorTopSolidsValid(QorOcct::MakeBody(f, c.shape)), c.valid);
  }
  EXPECT_TRUE(QorTopSolidsValid(nullptr));
}

TEST_F(Operators, SubtractionAndIntersectionVolumes)
{
  struct Case {
    int type;
    std::function<QorBody*(GeoFixture*)> tool;
    double volume;
  };
  QorBody* box = Box(0, 0, 0, 20, 20, 10);
  QorBody* cyl = QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 5.0, 12.0).Shape());
  QorTpkJournalList j;
  QorDynCreateBoolean cut(f, QorBooleanSubtraction, box, cyl, &j);
  ASSERT_EQ(cut.Run(), 0);
  QorBody* r = cut.GetResult();
  double expected = 4000.0 - QorPI * 25.0 * 10.0;
  EXPECT_NEAR(r->GetVolume(), expected, expected * 1e-6);
  ExpectFacesTraced(r, &j, {box, cyl});
  // The hole's face comes from the cylinder's face (23).
  QorCell* lateral = nullptr;
  for (QorCell* c : Cells(cyl, 2))
    if (static_cast<QorFace*>(c)->GetSurface()->IsATypeOf(QorCylinderType)) lateral = c;
  ASSERT_NE(lateral, nullptr);
  QorListPtrQorGeometry lasts;
  j.FindLasts(lateral, lasts, 0);
  ASSERT_EQ(lasts.Size(), 1);
  EXPECT_TRUE(Cells(r, 2).Locate(static_cast<QorCell*>(lasts[1])));
  auto mods = Items(&j, [&](QorTpkJournalItem* it) { return it->GetType() == 23 && it->GetFirstObjs()[1] == lateral; });
  EXPECT_EQ(mods.size(), 1u);

  QorTpkJournalList j2;
  QorDynCreateBoolean common(f, QorBooleanIntersection, Box(0, 0, 0, 10, 10, 10), Box(5, 5, 5, 15, 15, 15), &j2);
  ASSERT_EQ(common.Run(), 0);
  EXPECT_NEAR(common.GetResult()->GetVolume(), 125.0, 125.0 * 1e-6);

  // Disjoint common part: an empty result, run code 0.
  QorDynCreateBoolean none(f, QorBooleanIntersection, Box(0, 0, 0, 1, 1, 1), Box(5, 5, 5, 6, 6, 6), nullptr);
  ASSERT_EQ(none.Run(), 0);
  EXPECT_EQ(none.GetResult()->GetNumberOfDomains(), 0);
}

// The volume a boolean removed, measured from the faces it changed, is the difference of the volumes, on a
// plate far from the origin (the faces the result keeps cancel out), removing, adding or leaving it whole.
// A cut rebuilding only the faces its tool reaches gives the whole cut's result and journal: a plate with ten
// notches already cut (so that the tool reaches a few of its faces) less tools of each kind of contact, and tools
// it declines for (a solid cut in two, a void inside), which it leaves to the whole cut.
TEST_F(Operators, ACutRebuildingTheReachedFacesIsTheWholeCut)
{
  QorBody* plate = Box(0, 0, 0, 200, 50, 2);
  for (int i = 0; i < 10; ++i) {
    QorDynCreateBoolean notch(f, QorBooleanSubtraction, plate, Box(10 + 18 * i, -1, -1, 16 + 18 * i, 3, 3));
    ASSERT_EQ(notch.Run(), 0);
    plate = notch.GetResult();
  }
  auto cylinder = [&](double x, double y, double z0, double h, double r) {
    return QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp::DZ()), r, h).Shape());
  };
  // A cell by where it lies: its dimension and box, to 10^-6.
  auto where = [](QorGeometry* g) {
    auto* c = dynamic_cast<QorCell*>(g);
    if (!c) return std::string("?");
    const QorMathBox b = BoxOf(c);
    char text[200];
    std::snprintf(text, sizeof text, "%d %.6f %.6f %.6f %.6f %.6f %.6f", c->GetDimension(), b.GetLow().GetX(),
                  b.GetLow().GetY(), b.GetLow().GetZ(), b.GetHigh().GetX(), b.GetHigh().GetY(), b.GetHigh().GetZ());
    return std::string(text);
  };
  // The result's cells and the journal's items, by where their cells lie.
  auto describe = [&](QorBody* iResult, QorTpkJournalList& iJournal) {
    std::multiset<std::string> d;
    for (int dim : {2, 1, 0})
      for (QorCell* c : Cells(iResult, dim)) d.insert("cell " + where(c));
    for (QorTpkJournalItem* it : Items(&iJournal)) {
      std::multiset<std::string> firsts, lasts;
      for (QorGeometry* g : it->GetFirstObjs()) firsts.insert(where(g));
      for (QorGeometry* g : it->GetLastObjs()) lasts.insert(where(g));
      std::string item = "item " + std::to_string(it->GetType());
      for (const auto* side : {&firsts, &lasts}) {
        item += " |";
        for (const std::string& x : *side) item += " (" + x + ")";
      }
      d.insert(item);
    }
    return d;
  };
  struct Case {
    const char* name;
    std::function<QorBody*()> tool;
    int solids, changed;  // the solids of the result, the plate's faces it does not hold
  } cases[] = {
      {"a notch through the edge, beyond both sheet faces", [&] { return Box(190, -1, -1, 196, 4, 3); }, 1, 3},
      {"a notch flush with both sheet faces", [&] { return Box(190, -1, 0, 196, 4, 2); }, 1, 3},
      {"a notch flush with both sheet faces and the plate's end", [&] { return Box(194, 40, 0, 200, 51, 2); }, 1, 4},
      {"a blind pocket from the top", [&] { return Box(100, 20, 1, 110, 30, 3); }, 1, 1},
      {"a round hole", [&] { return cylinder(150, 25, -1, 4, 3); }, 1, 2},
      {"a box resting on the top face", [&] { return Box(100, 20, 2, 110, 30, 4); }, 1, 1},
      {"a slot across the whole plate", [&] { return Box(100, -1, -1, 101, 51, 3); }, 2, 6},
      {"a void inside the plate", [&] { return Box(100, 20, 0.5, 110, 30, 1.5); }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorBody* tool = c.tool();
    QorTpkJournalList wholeJournal, localJournal;
    QorDynCreateBoolean whole(f, QorBooleanSubtraction, plate, tool, &wholeJournal);
    QorDynCreateBoolean local(f, QorBooleanSubtraction, plate, tool, &localJournal);
    local.SetLocalToTheTool(1);
    ASSERT_EQ(whole.Run(), 0);
    ASSERT_EQ(local.Run(), 0);
    QorBody* w = whole.GetResult();
    QorBody* l = local.GetResult();
    EXPECT_EQ(l->Check(), 0);
    EXPECT_EQ(l->GetNumberOfCells(3), c.solids);
    EXPECT_NEAR(l->GetVolume(), w->GetVolume(), 1e-9 * w->GetVolume());
    for (int dim : {2, 1, 0}) EXPECT_EQ(l->GetNumberOfCells(dim), w->GetNumberOfCells(dim)) << "dimension " << dim;
    EXPECT_EQ(describe(l, localJournal), describe(w, wholeJournal));
    // The faces the tool does not reach are the plate's own.
    int kept = 0;
    for (QorCell* face : Cells(plate, 2)) kept += l->Contains(face) ? 1 : 0;
    EXPECT_EQ(kept, Cells(plate, 2).Size() - c.changed);
  }
}

namespace
{
TopoDS_Shape WindowBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
  return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// The top face of a plate 200 by 50 with ten notches along one long edge and a round hole far from them.
TopoDS_Face NotchedPlateTop()
{
  TopoDS_Shape plate = WindowBox(0, 0, 0, 200, 50, 2);
  for (int i = 0; i < 10; ++i) plate = BRepAlgoAPI_Cut(plate, WindowBox(10 + 18 * i, -1, -1, 16 + 18 * i, 3, 3)).Shape();
  plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 40, -1), gp::DZ()), 2.0, 4.0).Shape()).Shape();
  TopoDS_Face top;
  for (TopExp_Explorer f(plate, TopAbs_FACE); f.More(); f.Next()) {
    Bnd_Box b;
    BRepBndLib::Add(f.Current(), b);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    if (z0 > 1.9 && x1 - x0 > 100) top = TopoDS::Face(f.Current());
  }
  return top;
}

int EdgeCount(const TopoDS_Shape& s)
{
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, TopAbs_EDGE, m);
  return m.Extent();
}

// A face's edges (in order, or sorted) and area.
std::string DescribeFace(const TopoDS_Shape& face, bool inOrder)
{
  std::vector<std::string> edges;
  char text[160];
  for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
    Bnd_Box b;
    BRepBndLib::Add(e.Current(), b);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    std::snprintf(text, sizeof text, "(%.4f %.4f %.4f %.4f %d)", x0, y0, x1, y1, int(e.Current().Orientation()));
    edges.push_back(text);
  }
  if (!inOrder) std::sort(edges.begin(), edges.end());
  GProp_GProps g;
  BRepGProp::SurfaceProperties(face, g);
  std::snprintf(text, sizeof text, " area %.6f", g.Mass());
  std::string d;
  for (const std::string& e : edges) d += e;
  return d + text;
}
} // namespace

// A face of many edges split through its window about a tool: the window is a few edges, and the split of the
// face, the part holding the window's path put back, is the split of the face itself, part for part: the part put
// back edge for edge in the same order (a far round hole included), the others of the same edges (their wires
// may start at another edge); where the reach does not meet one run of the outer wire, or meets none of its
// edges, no window is made.
TEST_F(Operators, AFaceSplitThroughItsWindowIsTheFacesOwnSplit)
{
  const auto box = WindowBox;
  const TopoDS_Face top = NotchedPlateTop();
  ASSERT_FALSE(top.IsNull());
  const auto count = EdgeCount;
  ASSERT_GE(count(top), 40);
  const auto describe = DescribeFace;
  const auto holds = QorOps::HoldsEdge;
  const struct Case {
    const char* name;
    TopoDS_Shape tool;
    bool window;
  } cases[] = {
      {"a notch through the edge", box(190, -1, -1, 196, 4, 3), true},
      {"a notch at the corner", box(194, 40, -1, 201, 51, 3), true},
      {"a notch over two notches", box(12, -1, -1, 32, 2, 3), true},
      {"a notch on the far side", box(60, 45, -1, 70, 51, 3), true},
      {"a pocket inside the face", box(100, 20, 1, 110, 30, 3), false},
      {"a slot across the plate", box(100, -1, -1, 101, 51, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bnd_Box reach;
    BRepBndLib::Add(c.tool, reach);
    QorOps::FaceWindow w;
    ASSERT_EQ(QorOps::MakeFaceWindow(top, reach, w), c.window);
    if (!c.window) continue;
    EXPECT_LE(count(w.window), 16);
    auto split = [&](const TopoDS_Shape& face, BRepAlgoAPI_BuilderAlgo& gf) {
      TopTools_ListOfShape args;
      args.Append(face);
      args.Append(c.tool);
      gf.SetArguments(args);
      gf.SetNonDestructive(Standard_True);
      gf.SetFuzzyValue(QorOps::kFuzzy);
      gf.Build();
      ASSERT_TRUE(gf.IsDone());
    };
    BRepAlgoAPI_BuilderAlgo whole, windowed;
    split(top, whole);
    split(w.window, windowed);
    std::vector<std::string> expected, got;
    for (TopTools_ListOfShape::Iterator p(whole.Modified(top)); p.More(); p.Next())
      expected.push_back(describe(p.Value(), holds(p.Value(), w.far.front())));
    const TopTools_ListOfShape parts = windowed.Modified(w.window);
    EXPECT_TRUE(QorOps::WindowCutThrough(w, parts, [&](const TopoDS_Shape& e) { return windowed.Modified(e); }));
    int restored = 0;
    for (TopTools_ListOfShape::Iterator p(parts); p.More(); p.Next()) {
      if (!holds(p.Value(), w.path.front())) {
        got.push_back(describe(p.Value(), false));
        continue;
      }
      const TopoDS_Face face = QorOps::RestoreFromWindow(w, TopoDS::Face(p.Value()), windowed.Modified(w.first));
      ASSERT_FALSE(face.IsNull());
      EXPECT_TRUE(BRepCheck_Analyzer(face).IsValid());
      got.push_back(describe(face, true));
      ++restored;
    }
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(got, expected);
  }
}

// The maps of a shape's sub-shapes walked once each, and of its edges' faces and its vertices' edges: the kernel's
// own maps, the same shapes at the same indices (and the same holders in the same order), for shapes sharing faces,
// edges and vertices, moved, reversed, nested in compounds that hold one shape twice, and an edge of no face.
TEST_F(Operators, ShapesMappedOnceEachAreTheKernelsMaps)
{
  const TopoDS_Face top = NotchedPlateTop();
  ASSERT_FALSE(top.IsNull());
  const TopoDS_Shape plate = WindowBox(0, 0, 0, 10, 5, 2);
  gp_Trsf move;
  move.SetTranslation(gp_Vec(3, 0, 0));
  const TopoDS_Shape moved = plate.Moved(TopLoc_Location(move));
  BRep_Builder b;
  TopoDS_Compound twice, nested;
  b.MakeCompound(twice);
  b.Add(twice, plate);
  b.Add(twice, moved);
  b.Add(twice, plate.Reversed());
  b.MakeCompound(nested);
  b.Add(nested, twice);
  b.Add(nested, top);
  b.Add(nested, BRepAlgoAPI_Fuse(plate, WindowBox(5, 2, 1, 15, 8, 4)).Shape());
  b.Add(nested, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 9), gp_Pnt(4, 0, 9)).Edge());
  const struct Case {
    const char* name;
    TopoDS_Shape shape;
  } cases[] = {{"a notched plate's top face", top},
               {"a box moved", moved},
               {"a compound holding a box twice", twice},
               {"compounds nested", nested}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopTools_IndexedMapOfShape kernel, once;
    TopExp::MapShapes(c.shape, kernel);
    QorOps::MapShapes(c.shape, once);
    ASSERT_EQ(once.Extent(), kernel.Extent());
    for (int i = 1; i <= kernel.Extent(); ++i) {
      EXPECT_TRUE(once(i).IsSame(kernel(i))) << "index " << i;
      EXPECT_EQ(once(i).Orientation(), kernel(i).Orientation()) << "index " << i;
    }
    for (auto [type, holder] : {std::pair{TopAbs_EDGE, TopAbs_FACE}, std::pair{TopAbs_VERTEX, TopAbs_EDGE}}) {
      TopTools_IndexedDataMapOfShapeListOfShape kernelHolders, holders;
      TopExp::MapShapesAndUniqueAncestors(c.shape, type, holder, kernelHolders);
      QorOps::MapUniqueAncestors(c.shape, type, holder, holders);
      ASSERT_EQ(holders.Extent(), kernelHolders.Extent());
      for (int i = 1; i <= kernelHolders.Extent(); ++i) {
        ASSERT_TRUE(holders.FindKey(i).IsSame(kernelHolders.FindKey(i))) << "index " << i;
        ASSERT_EQ(holders(i).Extent(), kernelHolders(i).Extent()) << "index " << i;
        for (TopTools_ListOfShape::Iterator h(holders(i)), k(kernelHolders(i)); h.More(); h.Next(), k.Next())
          EXPECT_TRUE(h.Value().IsEqual(k.Value())) << "index " << i;
      }
    }
  }
}

// The piece a common keeps of a face of many edges, made through the face's window: the same faces, edges in the
// same order, as the face's own common, where the tools run far out of the face too (the fillet's strip and its
// reliefs); no window where the tools cross the face.
TEST_F(Operators, AFaceCommonThroughItsWindowIsTheFacesOwnCommon)
{
  const TopoDS_Face top = NotchedPlateTop();
  ASSERT_FALSE(top.IsNull());
  auto region = [](double x0, double y0, double x1, double y1) {
    BRepBuilderAPI_MakePolygon p(gp_Pnt(x0, y0, 2), gp_Pnt(x1, y0, 2), gp_Pnt(x1, y1, 2), gp_Pnt(x0, y1, 2), Standard_True);
    return TopoDS_Shape(BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face());
  };
  const struct Case {
    const char* name;
    TopoDS_Shape tools;
    bool window;
  } cases[] = {
      {"a strip over a notch, running far out of the plate", region(124, -600, 146, 6), true},
      {"a strip on the far side", region(60, 44, 80, 700), true},
      {"a strip at the corner", region(185, -5, 205, 8), true},
      {"a strip the notch parts in two", region(134, -1, 144, 2), true},
      {"a strip over two notches, from the far side", region(20, -700, 50, 5), true},
      {"a strip across the plate", region(100, -10, 104, 60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BRepTools_History history;
    const TopoDS_Shape piece = QorOps::CommonThroughWindows({top}, c.tools, history);
    ASSERT_EQ(!piece.IsNull(), c.window);
    if (piece.IsNull()) continue;
    BRepAlgoAPI_Common whole;
    QorOps::BuildFaceCommon(whole, top, c.tools);
    ASSERT_TRUE(whole.IsDone());
    std::vector<std::string> expected, got, images;
    for (TopExp_Explorer f(whole.Shape(), TopAbs_FACE); f.More(); f.Next()) expected.push_back(DescribeFace(f.Current(), true));
    for (TopExp_Explorer f(piece, TopAbs_FACE); f.More(); f.Next()) got.push_back(DescribeFace(f.Current(), true));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    // The history takes the face to the pieces.
    for (TopTools_ListOfShape::Iterator m(history.Modified(top)); m.More(); m.Next()) images.push_back(DescribeFace(m.Value(), true));
    EXPECT_EQ(images, got);
  }
}

TEST_F(Operators, VolumeRemovedIsMeasuredFromTheFacesThatChanged)
{
  const double x = 5000.0, y = -3000.0, z = 200.0;
  auto plate = [&] { return Box(x, y, z, x + 100, y + 50, z + 2); };
  struct Case {
    const char* what;
    int type;
    std::function<QorBody*()> tool;
    double removed;
  };
  const Case cases[] = {
      {"round hole", QorBooleanSubtraction,
       [&] { return QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + 30, y + 20, z - 1), gp::DZ()), 5.0, 4.0).Shape()); },
       QorPI * 25.0 * 2.0},
      {"blind pocket", QorBooleanSubtraction, [&] { return Box(x + 10, y + 10, z + 1, x + 20, y + 30, z + 3); }, 200.0},
      {"corner notch", QorBooleanSubtraction, [&] { return Box(x - 1, y - 1, z - 1, x + 4, y + 6, z + 3); }, 48.0},
      {"tool apart", QorBooleanSubtraction, [&] { return Box(x + 200, y, z, x + 210, y + 10, z + 2); }, 0.0},
      {"flap added", QorBooleanUnion, [&] { return Box(x + 100, y, z, x + 130, y + 50, z + 2); }, -3000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QorBody* before = plate();
    QorDynCreateBoolean op(f, c.type, before, c.tool(), nullptr);
    ASSERT_EQ(op.Run(), 0);
    QorBody* after = op.GetResult();
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(after->GetVolumeRemovedFrom(before), c.removed, 1e-6 * 10000.0);
    EXPECT_NEAR(after->GetVolumeRemovedFrom(before), before->GetVolume() - after->GetVolume(), 1e-6 * 10000.0);
    EXPECT_NEAR(before->GetVolumeRemovedFrom(after), -c.removed, 1e-6 * 10000.0);
    EXPECT_EQ(before->GetVolumeRemovedFrom(before), 0.0);
  }
}

TEST_F(Operators, SplitKeepsTheSideOfItsType)
{
  for (int type : {1, 2}) {
    QorBody* box = Box(0, 0, 0, 10, 10, 10);
    QorPlane* mid = f->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 5), QorMathVector(0, 0, 1)));
    QorTpkJournalList j;
    QorDynCreateSplit split(f, box, type, &j);
    split.SetSplittingSurface(mid);
    ASSERT_EQ(split.Run(), 0);
    QorBody* r = split.GetResult();
    EXPECT_NEAR(r->GetVolume(), 500.0, 500.0 * 1e-6);
    QorMathBox b = r->GetBoundingBox();
    EXPECT_NEAR(b.GetCenter().GetZ(), type == 1 ? 7.5 : 2.5, 1e-9);
    auto fromPlane = Items(&j, [&](QorTpkJournalItem* it) { return it->GetType() == 21 && it->GetFirstObjs()[1] == mid; });
    ASSERT_EQ(fromPlane.size(), 1u);
    EXPECT_NEAR(BoxOf(static_cast<QorCell*>(fromPlane[0]->GetConstructedObject())).GetCenter().GetZ(), 5.0, 1e-9);
  }
}

// Judged at a point inside its face on the splitting surface, each piece is kept on its type's side only: a
// wedge, whose triangle on the surface has the centre of its parameter box on the hypotenuse; a block standing
// on a narrower slab, whose bottom face beside the slab lies on the surface with parameters of its own.
TEST_F(Operators, SplitJudgedInsideTheFaceKeepsTheSideOfItsType)
{
  struct Case {
    const char* what;
    std::function<QorBody*()> body;
    double volume[2];   // kept by type 1, type 2
    double centreZ[2];
  };
  const Case cases[] = {
      {"wedge",
       [&] {
         BRepBuilderAPI_MakePolygon p(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0), Standard_True);
         TopoDS_Face face = BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
         return QorOcct::MakeBody(f, BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 10)).Shape());
       },
       {250.0, 250.0},
       {7.5, 2.5}},
      {"block on a slab",
       [&] {
         BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 5), gp_Pnt(10, 10, 10)).Shape(),
                               BRepPrimAPI_MakeBox(gp_Pnt(4, 0, 0), gp_Pnt(10, 10, 5)).Shape());
         return QorOcct::MakeBody(f, fuse.Shape());
       },
       {500.0, 300.0},
       {7.5, 2.5}},
  };
  for (const Case& c : cases) {
    for (int type : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
      // The surface's frame far from the bodies, its first direction along y.
      TopoDS_Face plane =
          BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(gp_Pnt(50, 60, 5), gp::DZ(), gp::DY())), -100, 100, -100, 100).Face();
      QorBody* skin = QorOcct::MakeBody(f, plane);
      QorDynCreateSplit split(f, c.body(), type, nullptr);
      split.SetSplittingBody(skin);
      split.SetJudgingInsideTheFace(1);
      ASSERT_EQ(split.Run(), 0);
      QorBody* r = split.GetResult();
      ASSERT_NE(r, nullptr);
      EXPECT_NEAR(r->GetVolume(), c.volume[type - 1], 1e-6 * c.volume[type - 1]);
      EXPECT_NEAR(r->GetBoundingBox().GetCenter().GetZ(), c.centreZ[type - 1], 1e-6);
    }
  }
}

TEST_F(Operators, DisconnectShellByCircle)
{
  // The top face of a block cut by a circle, given as a skin of that face or as the block itself: a
  // skin stays a skin, a block stays a solid of the same volume with one face more.
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "skin");
    QorBody* box = Box(0, 0, 0, 20, 20, 5);
    QorCell* top = nullptr;
    for (QorCell* c : Cells(box, 2))
      if (std::abs(BoxOf(c).GetCenter().GetZ() - 5.0) < 1e-9) top = c;
    ASSERT_NE(top, nullptr);
    QorListPtrQorCell one;
    one.Append(top);
    QorRawCollint o;
    o.Append(1);
    QorBody* shell = solid ? box : QorTopBodyTools::BuildBody(f, one, o);
    TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(10, 10, 5), gp::DZ()), 4.0)).Edge();
    QorBody* wire = QorOcct::MakeBody(f, BRepBuilderAPI_MakeWire(circle).Wire());
    QorTpkJournalList j;
    QorHybDisconnect* op = CreateHybDisconnectShell(f, shell, wire, &j);
    op->SetQueryMode(0);
    ASSERT_EQ(op->Run(), 0);
    QorBody* r = op->GetResult();
    delete op;
    auto splits = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 24; });
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0]->GetFirstObjs()[1], top);
    ASSERT_EQ(splits[0]->GetLastObjs().Size(), 2);
    // Largest piece first: the ring with two loops, then the disc with one.
    QorFace* ring = static_cast<QorFace*>(splits[0]->GetLastObjs()[1]);
    QorFace* disc = static_cast<QorFace*>(splits[0]->GetLastObjs()[2]);
    EXPECT_EQ(ring->GetNumberOfLoops(), 2);
    EXPECT_EQ(disc->GetNumberOfLoops(), 1);
    EXPECT_NEAR(disc->GetArea(), QorPI * 16.0, 1e-6);
    // The pieces are the result's own faces: the result holds them once the journal lets them go.
    EXPECT_GE(disc->GetRefCount(), 2u);
    EXPECT_GE(ring->GetRefCount(), 2u);
    int found = 0;
    for (QorCell* c : Cells(r, 2)) {
      found += (c == ring) + (c == disc);
    }
    EXPECT_EQ(found, 2);
    EXPECT_EQ(r->GetNumberOfCells(2), solid ? 7 : 2);
    EXPECT_EQ(r->GetNumberOfCells(3), solid ? 1 : 0);
    if (solid) {
      EXPECT_NEAR(r->GetVolume(), 20.0 * 20.0 * 5.0, 1e-6);
    }
  }
}

TEST_F(Operators, TransformationModesAndCopies)
{
  QorBody* box = Box(0, 0, 0, 10, 10, 10);
  int cells = 0;
  for (int d = 0; d <= 3; ++d) cells += box->GetNumberOfCells(d);
  for (int mode : {0, 1}) {
    QorTpkJournalList j;
    QorDynCreateTransformation* t = new QorDynCreateTransformation(f, box, &j);
    t->SetTransformation(QorMathTransformation(QorMathVector(10, 0, 0)));
    t->SetMode(mode);
    ASSERT_EQ(t->Run(), 0);
    QorBody* moved = t->GetResult();
    EXPECT_NEAR(moved->GetBoundingBox().GetLow().GetX(), 10.0, 1e-9);
    EXPECT_NEAR(box->GetBoundingBox().GetLow().GetX(), 0.0, 1e-9);
    EXPECT_EQ(static_cast<int>(Items(&j, [&](QorTpkJournalItem* it) { return it->GetType() == (mode ? 21 : 23); }).size()), cells);
    QorBody_var keep = box;
    delete t;
    // Mode 0 consumed the input: the factory no longer holds it.
    EXPECT_EQ(f->Owns(box), mode == 0 ? 0 : 1);
    if (mode == 0) box = Box(0, 0, 0, 10, 10, 10);
  }
  // Clone report: one 23 per cell, faces first.
  QorCloneManager clone(f, 1);
  clone.Add(box);
  ASSERT_EQ(clone.Run(), 0);
  QorTpkJournalList jc;
  clone.WriteReport(&jc, 23, 1);
  auto cellItems = Items(&jc, [](QorTpkJournalItem* it) { return it->GetType() == 23 && it->GetFirstObjs()[1]->IsACell(); });
  EXPECT_EQ(static_cast<int>(cellItems.size()), cells);
  EXPECT_EQ(cellItems.front()->GetFirstObjs()[1]->GetDimension(), 2);
  // Duplicator: an image for every cell, traced back to its source.
  QorBody* target = f->CreateBody();
  QorTpkJournalList jd;
  QorSmartBodyDuplicator* dup = target->CreateSmartDuplicator(box, &jd);
  dup->SetFullDuplication(1);
  ASSERT_EQ(dup->Run(), 0);
  for (int d = 0; d <= 3; ++d)
    for (QorCell* c : Cells(box, d)) {
      QorCell* img = dup->GetImage(c);
      ASSERT_NE(img, nullptr);
      EXPECT_NE(img, c);
      QorListPtrQorGeometry firsts;
      jd.FindFirsts(img, firsts, 0);
      ASSERT_EQ(firsts.Size(), 1);
      EXPECT_EQ(firsts[1], c);
    }
  delete dup;
  EXPECT_NEAR(target->GetVolume(), 1000.0, 1e-6);
}

// A topology copy that keeps cells: the cells kept are the copy's own (or their replacements), every other cell
// and each one above a kept one made anew on the same geometry, the copy a valid solid of the same volume; a
// replacement off the cell's geometry fails the copy.
TEST_F(Operators, ATopologyCopyHoldsTheCellsItKeeps)
{
  QorBody* box = Box(0, 0, 0, 10, 10, 10);
  QorDynCreateBoolean cut(f, QorBooleanSubtraction, box, Box(-1, 4, 4, 11, 6, 6), nullptr);
  ASSERT_EQ(cut.Run(), 0);
  QorBody* notched = cut.GetResult();
  std::set<QorCell*> fromBox;
  for (int d = 0; d <= 3; ++d)
    for (QorCell* c : Cells(box, d)) fromBox.insert(c);

  auto copyOf = [&](QorBody* iSource, const std::function<QorCell*(QorCell*)>& iKept, QorCloneManager& ioCopy) {
    for (int d = 0; d <= 3; ++d)
      for (QorCell* c : Cells(iSource, d))
        if (QorCell* by = iKept(c)) ioCopy.Keep(c, by);
    ioCopy.Add(iSource);
    return ioCopy.Run() == 0 ? dynamic_cast<QorBody*>(ioCopy.ReadImage(iSource)) : nullptr;
  };
  QorCloneManager first(f, 0);
  QorBody* copy = copyOf(notched, [&](QorCell* c) { return fromBox.count(c) ? c : nullptr; }, first);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(BRepCheck_Analyzer(QorOcct::BodyShape(copy)).IsValid());
  EXPECT_NEAR(copy->GetVolume(), notched->GetVolume(), 1e-9);
  int kept = 0, made = 0;
  for (int d = 0; d <= 3; ++d)
    for (QorCell* c : Cells(notched, d)) {
      auto* image = static_cast<QorCell*>(first.ReadImage(c));
      ASSERT_NE(image, nullptr);
      if (fromBox.count(c)) {
        EXPECT_EQ(image, c);
        ++kept;
        continue;
      }
      EXPECT_NE(image, c);
      ++made;
      if (d == 2) {
        EXPECT_EQ(static_cast<QorFace*>(image)->GetSurface(), static_cast<QorFace*>(c)->GetSurface());
      }
    }
  EXPECT_GT(kept, 0);
  EXPECT_GT(made, 0);
  QorTpkJournalList report;
  first.WriteReport(&report, 23, 1);
  EXPECT_EQ(report.GetNumberOfElements(), made + 1);  // and the body

  // The notched body again, the cells it made replaced by their first copies: the copy holds those.
  QorCloneManager second(f, 0);
  QorBody* again = copyOf(notched, [&](QorCell* c) {
    return fromBox.count(c) ? c : static_cast<QorCell*>(first.ReadImage(c));
  }, second);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(BRepCheck_Analyzer(QorOcct::BodyShape(again)).IsValid());
  for (int d = 0; d <= 2; ++d)
    for (QorCell* c : Cells(notched, d)) EXPECT_EQ(second.ReadImage(c), first.ReadImage(c));

  // A face replaced by a face on another surface.
  QorCell* aFace = Cells(notched, 2)[1];
  QorCell* otherFace = nullptr;
  for (QorCell* c : Cells(box, 2))
    if (static_cast<QorFace*>(c)->GetSurface() != static_cast<QorFace*>(aFace)->GetSurface()) otherFace = c;
  ASSERT_NE(otherFace, nullptr);
  QorCloneManager wrong(f, 0);
  EXPECT_EQ(copyOf(notched, [&](QorCell* c) { return c == aFace ? otherFace : nullptr; }, wrong), nullptr);
}

TEST_F(Operators, UntakenResultsAreRemovedWithTheOperator)
{
  QorBody* a = Box(0, 0, 0, 2, 2, 2);
  QorBody* b = Box(1, 1, 1, 3, 3, 3);
  int before = f->GetNumberOfBodies();
  {
    QorDynCreateBoolean op(f, QorBooleanUnion, a, b, nullptr);
    ASSERT_EQ(op.Run(), 0);
    EXPECT_EQ(f->GetNumberOfBodies(), before + 1);
  }
  EXPECT_EQ(f->GetNumberOfBodies(), before);
  QorBody* kept = nullptr;
  {
    QorDynCreateBoolean op(f, QorBooleanSubtraction, a, b, nullptr);
    ASSERT_EQ(op.Run(), 0);
    kept = op.GetResult();
  }
  EXPECT_EQ(f->GetNumberOfBodies(), before + 1);
  EXPECT_TRUE(f->Owns(kept));
  EXPECT_NEAR(kept->GetVolume(), 7.0, 1e-9);
  // A second run replaces an untaken first result.
  QorTopCreatePrism prism(f, Rect(0, 0, 1, 1), QorMathDirection(0, 0, 1), 0.0, 1.0, nullptr);
  int withRect = f->GetNumberOfBodies();
  ASSERT_EQ(prism.Run(), 0);
  ASSERT_EQ(prism.Run(), 0);
  EXPECT_EQ(f->GetNumberOfBodies(), withRect + 1);
}

namespace
{
// A plate 100 x 50 x 2 and a round tool through it at (10, 10), placed on a 4 x 3 grid of steps 20 and 12
// (the tool's own place left out, as a pattern leaves its item's).
struct PatternPlate {
  QorBody* plate;
  QorBody* tool;
  std::vector<QorMathTransformation> places;
};

PatternPlate MakePatternPlate(QorGeoFactory* f, double iThickness = 2.0)
{
  PatternPlate p;
  p.plate = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, iThickness)).Shape());
  p.tool = QorOcct::MakeBody(f, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 0), gp::DZ()), 3.0, 2.0).Shape());
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      if (i || j) p.places.emplace_back(QorMathVector(20.0 * i, 12.0 * j, 0));
  return p;
}

// The copies of a pattern made anew, a body each.
std::vector<QorBody*> CopyBodies(QorGeoFactory* f, const PatternPlate& p)
{
  std::vector<QorBody*> bodies;
  for (const QorMathTransformation& place : p.places) {
    QorDynCreatePatternBoolean maker(f, QorBooleanSubtraction, nullptr, p.tool, {place});
    if (QorBody* copy = maker.MakeCopies()) bodies.push_back(copy);
  }
  return bodies;
}

// A cut and its journal spelled with the places of their cells: "a" the first body's, "t<k>" the k-th tool's,
// "r" the result's (dimension and rank in the body's cells), in order.
struct Spelled {
  std::vector<std::string> cells, items;
};

Spelled Spell(QorBody* iFirst, const std::vector<QorBody*>& iTools, QorBody* iResult, QorTpkJournalList& iJournal)
{
  std::map<const QorGeometry*, std::string> name;
  auto label = [&](QorBody* b, const std::string& prefix) {
    for (int d = 0; d <= 3; ++d) {
      QorListPtrQorCell cells = Cells(b, d);
      for (int k = 1; k <= cells.Size(); ++k) name.emplace(cells[k], prefix + std::to_string(d) + "." + std::to_string(k));
    }
  };
  label(iFirst, "a");
  for (size_t t = 0; t < iTools.size(); ++t) label(iTools[t], "t" + std::to_string(t) + ":");
  Spelled s;
  for (int d = 0; d <= 3; ++d)
    for (QorCell* c : Cells(iResult, d)) {
      const QorMathBox b = BoxOf(c);
      char text[160];
      std::snprintf(text, sizeof text, "%d %s %.6f %.6f %.6f %.6f %.6f %.6f", d,
                    name.count(c) ? name[c].c_str() : "new", b.GetLow().GetX(), b.GetLow().GetY(), b.GetLow().GetZ(),
                    b.GetHigh().GetX(), b.GetHigh().GetY(), b.GetHigh().GetZ());
      s.cells.push_back(text);
    }
  label(iResult, "r");
  for (QorTpkJournalItem* it : Items(&iJournal)) {
    std::string text = std::to_string(it->GetType()) + ":";
    for (QorGeometry* g : it->GetFirstObjs()) text += " " + (name.count(g) ? name[g] : std::string("?"));
    text += " ->";
    for (QorGeometry* g : it->GetLastObjs()) text += " " + (name.count(g) ? name[g] : std::string("?"));
    s.items.push_back(text);
  }
  return s;
}
} // namespace

// A pattern's copies made anew, cut from its input made anew: the cut takes the pattern boolean's result (the
// surfaces of its new faces are the pattern's) and is, cell for cell and item for item, the cut the kernel makes
// of them; other tools or another input are cut by the kernel.
TEST_F(Operators, CutOfAPatternsCopiesMadeAnewIsThePatternBooleansCut)
{
  // The kernel's cut: the pattern boolean recorded last is one of another plate.
  auto kernelCut = [&](QorBody* iFirst, const std::vector<QorBody*>& iTools) {
    const PatternPlate other = MakePatternPlate(f, 5.0);
    QorDynCreatePatternBoolean forget(f, QorBooleanSubtraction, other.plate, other.tool, other.places);
    EXPECT_EQ(forget.Run(), 0);
    QorTpkJournalList j;
    QorDynCreateMultiBoolean cut(f, QorBooleanSubtraction, iFirst, iTools, &j);
    EXPECT_EQ(cut.Run(), 0);
    return Spell(iFirst, iTools, cut.GetResult(), j);
  };
  const double hole = QorPI * 9.0 * 2.0;
  struct Case {
    const char* name;
    double thickness;  // of the input made anew
    double shift;      // of the last copy, along x
    bool replayed;
    double volume;
  } cases[] = {{"the copies and the input made anew", 2.0, 0.0, true, 10000 - 11 * hole},
               {"the last copy moved half off the plate", 2.0, 30.0, false, 10000 - 10.5 * hole},
               {"a thicker input", 3.0, 0.0, false, 15000 - 11 * hole}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PatternPlate p = MakePatternPlate(f);
    QorTpkJournalList jp;
    QorDynCreatePatternBoolean pattern(f, QorBooleanSubtraction, p.plate, p.tool, p.places, &jp);
    ASSERT_EQ(pattern.Run(), 0);
    QorBody* folded = pattern.GetResult();
    const PatternPlate again = MakePatternPlate(f, c.thickness);
    std::vector<QorBody*> tools = CopyBodies(f, p);
    ASSERT_EQ(tools.size(), 11u);
    if (c.shift != 0.0) {
      QorTransfoManager move(QorMathTransformation(QorMathVector(c.shift, 0, 0)), f, 0);
      move.Add(tools.back());
      ASSERT_EQ(move.Run(), 0);
      tools.back() = static_cast<QorBody*>(move.ReadImage(tools.back()));
    }
    QorTpkJournalList j;
    QorDynCreateMultiBoolean cut(f, QorBooleanSubtraction, again.plate, tools, &j);
    ASSERT_EQ(cut.Run(), 0);
    QorBody* r = cut.GetResult();
    EXPECT_NEAR(r->GetVolume(), c.volume, 1e-6 * c.volume);
    // Replayed, the hole faces lie on the pattern's own surfaces, and no cell is the pattern result's.
    std::set<const Geom_Surface*> patternSurfaces;
    for (TopExp_Explorer e(QorOcct::BodyShape(folded), TopAbs_FACE); e.More(); e.Next())
      patternSurfaces.insert(BRep_Tool::Surface(TopoDS::Face(e.Current())).get());
    int shared = 0;
    for (TopExp_Explorer e(QorOcct::BodyShape(r), TopAbs_FACE); e.More(); e.Next())
      shared += patternSurfaces.count(BRep_Tool::Surface(TopoDS::Face(e.Current())).get()) ? 1 : 0;
    EXPECT_EQ(shared > 0, c.replayed);
    for (int d = 0; d <= 3; ++d)
      for (QorCell* cell : Cells(r, d)) EXPECT_FALSE(folded->Contains(cell));
    const Spelled made = Spell(again.plate, tools, r, j), kernel = kernelCut(again.plate, tools);
    EXPECT_EQ(made.cells, kernel.cells);
    EXPECT_EQ(made.items, kernel.items);
  }
}

// A pattern's cut is cell for cell (kind, place, order, cells kept from its input) the cut its copies make one
// after the other: round and rectangular copies apart, and the last round copy across another.
TEST_F(Operators, APatternsCutOrdersItsCellsAsCuttingItsCopiesOneAfterTheOther)
{
  // Two holes of radius 3 whose centres are 4 apart share a lens.
  const double round = QorPI * 9.0 * 2.0, lens = 2.0 * (18.0 * std::acos(2.0 / 3.0) - 4.0 * std::sqrt(5.0));
  struct Case {
    const char* name;
    bool rectangular;  // a 4 x 5 pocket in place of the round hole
    double shift;      // of the last copy, along x
    double volume;
  } cases[] = {{"round copies apart", false, 0.0, 10000 - 11 * round},
               {"rectangular copies apart", true, 0.0, 10000 - 11 * 40.0},
               {"the last round copy across another", false, -16.0, 10000 - 11 * round + lens}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatternPlate p = MakePatternPlate(f);
    if (c.rectangular) p.tool = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(gp_Pnt(8, 8, 0), gp_Pnt(12, 13, 2)).Shape());
    p.places.back() = QorMathTransformation(QorMathVector(60.0 + c.shift, 24.0, 0));
    QorTpkJournalList jp;
    QorDynCreatePatternBoolean pattern(f, QorBooleanSubtraction, p.plate, p.tool, p.places, &jp);
    ASSERT_EQ(pattern.Run(), 0);
    EXPECT_NEAR(pattern.GetResult()->GetVolume(), c.volume, 1e-6 * 10000);
    const std::vector<QorBody*> tools = CopyBodies(f, p);
    ASSERT_EQ(tools.size(), 11u);
    QorBody* current = p.plate;
    std::vector<std::unique_ptr<QorTpkJournalList>> journals;
    for (QorBody* tool : tools) {
      journals.emplace_back(new QorTpkJournalList);
      QorDynCreateBoolean cut(f, QorBooleanSubtraction, current, tool, journals.back().get());
      ASSERT_EQ(cut.Run(), 0);
      current = cut.GetResult();
    }
    QorTpkJournalList none;
    EXPECT_EQ(Spell(p.plate, tools, pattern.GetResult(), none).cells, Spell(p.plate, tools, current, none).cells);
  }
}

namespace
{
// A cut by copies spelled shape by shape: for each kind, the explorer's walk (each sub-shape as the argument's
// sub-shape it is, "a<k>" or "t<copy>:<k>", or "new <k>" by its rank in the result, with its orientation), the
// places of the result's sub-shapes (vertex points; edge ends, middle and direction; face boxes and middle
// normals), and for every argument sub-shape what a journal reads of the history: kept, or its images and the
// edges generated from it in the result.
std::vector<std::string> SpellCut(const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iCopies,
                                  const TopoDS_Shape& iResult, const BRepTools_History& iHistory)
{
  TopTools_IndexedMapOfShape result, args;
  TopExp::MapShapes(iResult, result);
  std::map<int, std::string> argName;
  auto label = [&](const TopoDS_Shape& iArg, const std::string& iPrefix) {
    TopTools_IndexedMapOfShape subs;
    TopExp::MapShapes(iArg, subs);
    for (int k = 1; k <= subs.Extent(); ++k)
      if (!args.Contains(subs(k))) argName[args.Add(subs(k))] = iPrefix + std::to_string(k);
  };
  label(iFirst, "a");
  for (size_t i = 0; i < iCopies.size(); ++i) label(iCopies[i], "t" + std::to_string(i) + ":");
  auto name = [&](const TopoDS_Shape& s) {
    const int k = args.FindIndex(s);
    return k ? argName[k] : "new " + std::to_string(result.FindIndex(s));
  };
  auto point = [](const gp_Pnt& p) {
    char text[96];
    std::snprintf(text, sizeof text, " (%.6f %.6f %.6f)", p.X(), p.Y(), p.Z());
    return std::string(text);
  };
  std::vector<std::string> lines;
  for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE, TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX}) {
    std::string walk = "walk";
    for (TopExp_Explorer e(iResult, kind); e.More(); e.Next())
      walk += " " + name(e.Current()) + (e.Current().Orientation() == TopAbs_REVERSED ? "-" : "+");
    lines.push_back(walk);
  }
  for (int k = 1; k <= result.Extent(); ++k) {
    const TopoDS_Shape& s = result(k);
    std::string text = std::to_string(k) + " " + name(s);
    if (s.ShapeType() == TopAbs_VERTEX) {
      text += point(BRep_Tool::Pnt(TopoDS::Vertex(s)));
    } else if (s.ShapeType() == TopAbs_EDGE) {
      BRepAdaptor_Curve c(TopoDS::Edge(s.Oriented(TopAbs_FORWARD)));
      gp_Pnt m;
      gp_Vec t;
      c.D1(0.5 * (c.FirstParameter() + c.LastParameter()), m, t);
      text += point(c.Value(c.FirstParameter())) + point(c.Value(c.LastParameter())) + point(m) +
              point(gp_Pnt(t.Normalized().XYZ())) + " kind " + std::to_string(int(c.GetType()));
    } else if (s.ShapeType() == TopAbs_FACE) {
      Bnd_Box box;
      BRepBndLib::Add(s, box, Standard_False);
      gp_Pnt m;
      double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
      BRepTools::UVBounds(TopoDS::Face(s), u1, u2, v1, v2);
      gp_Vec n;
      BRepGProp_Face(TopoDS::Face(s.Oriented(TopAbs_FORWARD))).Normal(0.5 * (u1 + u2), 0.5 * (v1 + v2), m, n);
      text += point(box.CornerMin()) + point(box.CornerMax()) + point(m) + point(gp_Pnt(n.Normalized().XYZ())) +
              " " + BRep_Tool::Surface(TopoDS::Face(s))->DynamicType()->Name();
    }
    lines.push_back(text);
  }
  for (int k = 1; k <= args.Extent(); ++k) {
    const TopoDS_Shape& s = args(k);
    std::string text = argName[k] + " kind " + std::to_string(int(s.ShapeType()));
    if (result.Contains(s)) {
      lines.push_back(text + " kept");
      continue;
    }
    for (const bool generated : {false, true}) {
      std::set<int> images;
      const TopTools_ListOfShape& l = generated ? iHistory.Generated(s) : iHistory.Modified(s);
      for (TopTools_ListOfShape::Iterator m(l); m.More(); m.Next())
        if (result.Contains(m.Value()) && !args.Contains(m.Value())) images.insert(result.FindIndex(m.Value()));
      text += generated ? " generated" : " modified";
      for (int i : images) text += " " + std::to_string(i);
    }
    lines.push_back(text);
  }
  return lines;
}
} // namespace

// Tools of their own shapes (not copies of one tool) that only touch the sheet at their caps are cut with the
// kernel's glue into the cut through them as they are, shape for shape and history; the glue is refused where a
// tool is no prism held by two faces, or its box meets another face of the sheet or another tool's box.
TEST_F(Operators, ToolsTouchingTheSheetAtTheirCapsAreCutAsTheyAre)
{
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 2)).Shape();
  const TopoDS_Shape holed = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 25, -1), gp::DZ()), 4, 4).Shape());
  auto cylinder = [](double x, double y, double r) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r, 2.0).Shape();
  };
  auto box = [](double x, double y, double dx, double dy) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), gp_Pnt(x + dx, y + dy, 2)).Shape();
  };
  BRepBuilderAPI_MakePolygon pentagon;
  for (int k = 0; k < 5; ++k)
    pentagon.Add(gp_Pnt(80 + 4 * std::cos(0.4 * QorPI * k), 35 + 4 * std::sin(0.4 * QorPI * k), 0));
  pentagon.Close();
  const TopoDS_Shape prism = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(pentagon.Wire()).Face(), gp_Vec(0, 0, 2)).Shape();
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(30, 35, 0), gp::DZ()), 3, 2, 2).Shape();
  struct Case {
    const char* name;
    TopoDS_Shape sheet;
    std::vector<TopoDS_Shape> tools;
    bool touching;
  } cases[] = {
      {"round, square and five-sided holes", plate, {cylinder(10, 10, 3), box(20, 8, 6, 4), prism, cylinder(60, 40, 2)}, true},
      {"holes beside a hole already there", holed, {cylinder(10, 10, 3), box(60, 20, 6, 4), cylinder(40, 25, 3)}, true},
      {"a hole whose box meets the hole already there", holed, {cylinder(10, 10, 3), cylinder(43.5, 31.5, 3)}, false},
      {"holes whose boxes meet", plate, {cylinder(10, 10, 3), cylinder(14.95, 14.95, 3)}, false},
      {"holes across each other", plate, {cylinder(10, 10, 3), cylinder(13, 10, 3)}, false},
      {"a cone, no prism", plate, {cylinder(10, 10, 3), cone}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BRepTools_History flushHistory, gluedHistory;
    const TopoDS_Shape flush = QorOps::CutByTools(c.sheet, c.tools, flushHistory, false);
    ASSERT_FALSE(flush.IsNull());
    const TopoDS_Shape glued = QorOps::CutByTools(c.sheet, c.tools, gluedHistory, true);
    ASSERT_EQ(!glued.IsNull(), c.touching);
    if (glued.IsNull()) continue;
    EXPECT_TRUE(BRepCheck_Analyzer(glued).IsValid());
    const std::vector<std::string> expected = SpellCut(c.sheet, c.tools, flush, flushHistory),
                                   made = SpellCut(c.sheet, c.tools, glued, gluedHistory);
    ASSERT_EQ(made.size(), expected.size());
    for (size_t k = 0; k < made.size(); ++k) EXPECT_EQ(made[k], expected[k]);
  }
}

// The quick cuts by copies, with the kernel's glue where copies only touch the sheet at their caps or through
// longer copies, are, shape for shape and in the history of every argument sub-shape, the cut through the
// copies as they are (caps on the sheet's faces). Both are refused where a copy's cap is not inside one face of
// the sheet or the copies cross each other; the glue where copies' boxes meet, the longer copies where a cap's
// wire has several edges.
TEST_F(Operators, TheQuickCutsByCopiesAreTheCutThroughTheCopies)
{
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 50, 2)).Shape();
  // A plate of two pieces side by side, their faces not merged: the cut's unification merges them.
  const TopoDS_Shape halves = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(50, 50, 2)).Shape(),
                                               BRepPrimAPI_MakeBox(gp_Pnt(50, 0, 0), gp_Pnt(100, 50, 2)).Shape())
                                  .Shape();
  auto cylinder = [](double x, double y, double r) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r, 2.0).Shape();
  };
  // A round profile swept through the sheet, as a cut-out's tool is made.
  const TopoDS_Shape swept = BRepPrimAPI_MakePrism(
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(10, 10, 0), gp::DZ()), BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(
                                                                        gp_Circ(gp_Ax2(gp_Pnt(10, 10, 0), gp::DZ()), 2.5)))
                                                                        .Wire())
          .Face(),
      gp_Vec(0, 0, 2)).Shape();
  // Two rectangular holes side by side in one tool.
  const TopoDS_Shape pair = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(8, 8, 0), gp_Pnt(10, 13, 2)).Shape(),
                                             BRepPrimAPI_MakeBox(gp_Pnt(11, 8, 0), gp_Pnt(13, 13, 2)).Shape())
                                .Shape();
  struct Case {
    const char* name;
    TopoDS_Shape tool;
    double stepX, stepY;    // of a 4 x 3 grid, the tool's own place left out
    bool touching, longer;  // the quick cuts that apply
    TopoDS_Shape plate{};   // none: the plate 100 x 50 x 2
    std::vector<gp_Vec> at{};  // the moves in place of the grid
  } cases[] = {
      {"round holes in a plate of two pieces", cylinder(10, 10, 3), 11, 12, true, true, halves},
      {"round holes", cylinder(10, 10, 3), 20, 12, true, true},
      {"round holes swept from their profile", swept, 20, 12, true, true},
      {"rectangular holes", BRepPrimAPI_MakeBox(gp_Pnt(8, 8, 0), gp_Pnt(12, 13, 2)).Shape(), 20, 12, true, false},
      {"pairs of rectangular holes", pair, 20, 12, true, false},
      {"holes near the face's edges", cylinder(3.05, 3.05, 3), 31.3, 21.9, true, true},
      {"holes whose boxes meet, apart", cylinder(10, 10, 3), 0, 0, false, true, {},
       {gp_Vec(4.95, 4.95, 0), gp_Vec(9.9, 9.9, 0), gp_Vec(40, 0, 0)}},
      {"holes across the face's edge", cylinder(10, 2, 3), 20, 12, false, false},
      {"holes across each other", cylinder(10, 10, 3), 4, 12, false, false},
      {"a tool longer than the sheet", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 3, 4).Shape(), 20, 12,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<gp_Trsf> moves;
    for (const gp_Vec& v : c.at) {
      moves.emplace_back();
      moves.back().SetTranslation(v);
    }
    for (int i = 0; i < 4 && c.at.empty(); ++i)
      for (int j = 0; j < 3; ++j)
        if (i || j) {
          moves.emplace_back();
          moves.back().SetTranslation(gp_Vec(c.stepX * i, c.stepY * j, 0));
        }
    std::vector<TopoDS_Shape> copies;
    BRepTools_History flushHistory;
    const TopoDS_Shape& plate = c.plate.IsNull() ? box : c.plate;
    const TopoDS_Shape flush = QorOps::CutByCopies(plate, c.tool, moves, copies, flushHistory, QorOps::CopiesCut::AsTheyAre);
    ASSERT_FALSE(flush.IsNull());
    const std::vector<std::string> expected = SpellCut(plate, copies, flush, flushHistory);
    for (const auto& [how, applies] : {std::pair(QorOps::CopiesCut::Touching, c.touching), std::pair(QorOps::CopiesCut::Longer, c.longer)}) {
      SCOPED_TRACE(how == QorOps::CopiesCut::Touching ? "touching" : "longer");
      std::vector<TopoDS_Shape> quickCopies;
      BRepTools_History quickHistory;
      const TopoDS_Shape quick = QorOps::CutByCopies(plate, c.tool, moves, quickCopies, quickHistory, how);
      ASSERT_EQ(!quick.IsNull(), applies);
      if (quick.IsNull()) continue;
      EXPECT_TRUE(BRepCheck_Analyzer(quick).IsValid());
      // Each run made its own copies: the quick run's are spelled as the flush run's.
      const std::vector<std::string> made = SpellCut(plate, quickCopies, quick, quickHistory);
      ASSERT_EQ(made.size(), expected.size());
      for (size_t k = 0; k < made.size(); ++k) EXPECT_EQ(made[k], expected[k]);
    }
  }
}

namespace {
// An edge as its oriented ends and its middle, rounded to a micrometre.
std::string DescribeEdge(const TopoDS_Shape& iEdge)
{
  TopoDS_Vertex v0, v1;
  TopExp::Vertices(TopoDS::Edge(iEdge), v0, v1, Standard_True);
  const BRepAdaptor_Curve c(TopoDS::Edge(iEdge));
  const gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
  char text[256];
  auto r = [](double v) { return std::round(v * 1e6) / 1e6 + 0.0; };
  const gp_Pnt a = BRep_Tool::Pnt(v0), b = BRep_Tool::Pnt(v1);
  std::snprintf(text, sizeof text, "(%g %g %g)-(%g %g %g)-(%g %g %g)", r(a.X()), r(a.Y()), r(a.Z()), r(mid.X()),
                r(mid.Y()), r(mid.Z()), r(b.X()), r(b.Y()), r(b.Z()));
  return text;
}
} // namespace

TEST_F(Operators, ASweepsTraceOnAPlaneIsTheKernelsSectionOfIt)
{
  // Reliefs' profiles on the plane z = 0: a square notch, a rounded one, and a rounded one turned the other way.
  auto line = [](double x0, double y0, double x1, double y1) {
    return BRepBuilderAPI_MakeEdge(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y1, 0)).Edge();
  };
  auto arc = [](double x0, double y0, double xm, double ym, double x1, double y1) {
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(x0, y0, 0), gp_Pnt(xm, ym, 0), gp_Pnt(x1, y1, 0)).Value())
        .Edge();
  };
  const double r = std::sqrt(0.5);
  const TopoDS_Wire square =
      BRepBuilderAPI_MakeWire(line(25, 6, 25, 7), line(25, 7, 27, 7), line(27, 7, 27, -953)).Wire();
  const TopoDS_Wire rounded =
      BRepBuilderAPI_MakeWire(line(0, -40, 0, 5), arc(0, 5, 1 - r, 5 + r, 1, 6), line(1, 6, 1, -40)).Wire();
  const TopoDS_Wire turned =
      BRepBuilderAPI_MakeWire(line(1, -40, 1, 6), arc(1, 6, 1 - r, 5 + r, 0, 5), line(0, 5, 0, -40)).Wire();
  // The profile moved down by t and swept up by 2 t along iDirection.
  auto sweep = [](const TopoDS_Wire& iProfile, double t, const gp_Vec& iDirection) {
    gp_Trsf down;
    down.SetTranslation(gp_Vec(0, 0, -t));
    const TopoDS_Shape below = BRepBuilderAPI_Transform(iProfile, down, Standard_True).Shape();
    return BRepPrimAPI_MakePrism(below, iDirection.Normalized() * (2 * t / iDirection.Normalized().Z())).Shape();
  };
  const gp_Pln plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  const struct Case {
    const char* name;
    TopoDS_Shape shell;
    gp_Pln plane;
    bool traced;
  } cases[] = {
      {"a square notch", sweep(square, 2, gp_Vec(0, 0, 1)), plane, true},
      {"a rounded notch", sweep(rounded, 3, gp_Vec(0, 0, 1)), plane, true},
      {"a rounded notch run the other way", sweep(turned, 3, gp_Vec(0, 0, 1)), plane, true},
      {"the plane turned over", sweep(rounded, 3, gp_Vec(0, 0, 1)), gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1)), true},
      {"the other way, the plane turned over", sweep(turned, 3, gp_Vec(0, 0, 1)),
       gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1)), true},
      {"the sweep turned inside out", sweep(rounded, 3, gp_Vec(0, 0, 1)).Reversed(), plane, true},
      {"a sweep across the plane's normal", sweep(rounded, 3, gp_Vec(0.2, 0, 1)), plane, false},
      {"a plane below the sweep", sweep(square, 2, gp_Vec(0, 0, 1)), gp_Pln(gp_Pnt(0, 0, -5), gp_Dir(0, 0, 1)), false},
      {"a plane above the sweep", sweep(square, 2, gp_Vec(0, 0, 1)), gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TopoDS_Shape trace = QorOps::SweptTrace(c.shell, c.plane);
    ASSERT_EQ(!trace.IsNull(), c.traced);
    if (trace.IsNull()) continue;
    BRepAlgoAPI_Section section(c.shell, c.plane, Standard_False);
    section.ComputePCurveOn1(Standard_False);
    section.Approximation(Standard_False);
    section.Build();
    ASSERT_TRUE(section.IsDone());
    std::vector<std::string> expected, got;
    for (TopExp_Explorer e(section.Shape(), TopAbs_EDGE); e.More(); e.Next())
      expected.push_back(DescribeEdge(e.Current()));
    for (TopExp_Explorer e(trace, TopAbs_EDGE); e.More(); e.Next()) got.push_back(DescribeEdge(e.Current()));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    // Neighbours share their vertex, as the section's do.
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(trace, TopAbs_VERTEX, vertices);
    EXPECT_EQ(vertices.Extent(), static_cast<int>(got.size()) + 1);
  }
}
