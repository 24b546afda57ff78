// Revolutions, thin prisms, wires and skins, fillets, projections, intersections and distances.
#include "OperatorTestSupport.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Tool.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <Geom_CylindricalSurface.hxx>

#include <cmath>
#include <set>

using GeoOperators = GeoFixture;

TEST_F(GeoOperators, RevolutionCapsOnlyWhenOpen)
{
  struct Case {
    double start, end;
    size_t caps;
    double volume;
  } cases[] = {{0.0, 90.0, 2, QorPI / 4 * (25.0 - 9.0) * 2.0}, {0.0, 360.0, 0, QorPI * (25.0 - 9.0) * 2.0}};
  for (const Case& c : cases) {
    // Ring section in the plane y = 0: x from 3 to 5, z from 0 to 2.
    BRepBuilderAPI_MakePolygon p(gp_Pnt(3, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 2), gp_Pnt(3, 0, 2), Standard_True);
    QorBody* section = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face());
    QorTpkJournalList j;
    QorTopCreateRevol op(f, section, QorMathAxis(), c.start, c.end, &j);
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    EXPECT_NEAR(r->GetVolume(), c.volume, 1e-6 * c.volume);
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 1 || InfoOf(it) == 2; }).size(), c.caps);
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return InfoOf(it) == 0; }).size(), 4u);
  }
}

TEST_F(GeoOperators, ThinPrismOfOpenProfile)
{
  // An L-shaped open profile in the plane z = 0: (0,0) -> (10,0) -> (10,10), swept along z.
  QorMathPoint a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
  QorCurve* curves[2] = {f->CreateLine(a, b), f->CreateLine(b, c)};
  int o[2] = {1, 1};
  QorWireOperator w(f, 2, curves, o);
  ASSERT_EQ(w.Run(), 0);
  QorTpkJournalList j;
  QorAdvancedPrism prism(f, w.GetResult(), QorMathDirection(0, 0, 1), -2.0, 3.0, &j);
  prism.SetThinSolidMode(1);
  prism.SetOffsetValues(1.0, 0.5);
  ASSERT_EQ(QorSweep::Run(&prism), 0);
  QorBody* r = QorSweep::GetResult(&prism);
  // The first offset on z x t: for the first segment (t = x) that is +y, inside the L.
  double area = (10.0 - 1.0) * 1.0 + 10.0 * 1.0 + (10.0 + 0.5) * 0.5 + 10.0 * 0.5; // band of widths 1 and 0.5
  EXPECT_NEAR(r->GetVolume(), area * 5.0, 1e-6 * area * 5.0);
  QorMathBox box = r->GetBoundingBox();
  EXPECT_NEAR(box.GetLow().GetY(), -0.5, 1e-9);
  EXPECT_NEAR(box.GetHigh().GetX(), 10.5, 1e-9);
  EXPECT_NEAR(box.GetLow().GetZ(), -2.0, 1e-9);
  // Lateral faces come from the caller's curves (the wire operator's edges keep them as sources).
  std::set<QorGeometry*> origins;
  for (auto* it : Items(&j, [](QorTpkJournalItem* it) { return it->GetFirstObjs().Size() == 1; }))
    origins.insert(it->GetFirstObjs()[1]);
  EXPECT_EQ(origins, (std::set<QorGeometry*>{curves[0], curves[1]}));
}

TEST_F(GeoOperators, ThinPrismOfClosedProfileIsARing)
{
  // A 100 x 50 rectangle, counter-clockwise about z, and a circle of radius 10; swept from 0 to 30. The first
  // offset goes to the left of travel: inside a counter-clockwise loop. Corners are joined sharply.
  QorMathPoint p[4] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
  QorCurve* sides[4] = {f->CreateLine(p[0], p[1]), f->CreateLine(p[1], p[2]), f->CreateLine(p[2], p[3]),
                        f->CreateLine(p[3], p[0])};
  int o[4] = {1, 1, 1, 1};
  QorWireOperator rectangle(f, 4, sides, o);
  ASSERT_EQ(rectangle.Run(), 0);
  QorCurve* circle[1] = {f->CreateCircle(QorMathPlane(), 10.0, 0.0, 2 * QorPI)};
  int co[1] = {1};
  QorWireOperator round(f, 1, circle, co);
  ASSERT_EQ(round.Run(), 0);
  struct Case {
    const char* name;
    QorBody* profile;
    double o1, o2, volume;
    size_t sideFaces, singleSourceItems;  // the caps name every profile curve: one for the circle
  } cases[] = {
      {"rectangle centred", rectangle.GetResult(), 0.5, 0.5, 9000.0, 8, 8},
      {"rectangle inside", rectangle.GetResult(), 1.0, 0.0, 8880.0, 8, 8},
      {"rectangle outside", rectangle.GetResult(), 0.0, 1.0, 9120.0, 8, 8},
      {"circle inside", round.GetResult(), 1.0, 0.0, QorPI * (100.0 - 81.0) * 30.0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorTpkJournalList j;
    QorAdvancedPrism prism(f, c.profile, QorMathDirection(0, 0, 1), 0.0, 30.0, &j);
    prism.SetThinSolidMode(1);
    prism.SetOffsetValues(c.o1, c.o2);
    ASSERT_EQ(QorSweep::Run(&prism), 0);
    QorBody* r = QorSweep::GetResult(&prism);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->GetVolume(), c.volume, 1e-6 * c.volume);
    QorListPtrQorCell faces;
    r->GetAllCells(faces, 2);
    EXPECT_EQ(size_t(faces.Size()), c.sideFaces + 2);  // no end caps across a closed band
    // Every side face comes from one of the caller's curves.
    EXPECT_EQ(Items(&j, [](QorTpkJournalItem* it) { return it->GetFirstObjs().Size() == 1; }).size(),
              c.singleSourceItems);
  }
}

TEST_F(GeoOperators, WireClosureAndSkins)
{
  QorMathPoint p[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  QorCurve* three[3] = {f->CreateLine(p[0], p[1]), f->CreateLine(p[1], p[2]), f->CreateLine(p[2], p[3])};
  QorWireOperator open(f, 3, three, nullptr);
  open.ForceWireClosure(1);
  ASSERT_EQ(open.Run(), 0);
  QorBody* w = open.GetResult();
  ASSERT_EQ(w->GetNumberOfDomains(), 1);
  EXPECT_TRUE(static_cast<QorWire*>(w->GetDomain(1))->IsValid());
  EXPECT_EQ(w->GetNumberOfCells(1), 4);
  // A planar face bounded by curves, and the skin of a plane over a box.
  QorListPtrQorCurve four;
  for (QorCurve* c : three) four.Append(c);
  four.Append(f->CreateLine(p[3], p[0]));
  QorRawCollint ori;
  for (int i = 0; i < 4; ++i) ori.Append(1);
  QorTpkJournalList j;
  QorSkinOperator bounded(f, four, nullptr, ori, 1, &j);
  ASSERT_EQ(bounded.Run(), 0);
  EXPECT_NEAR(bounded.GetResult()->GetArea(), 12.0, 1e-9);
  EXPECT_EQ(Items(&j).size(), 1u);
  EXPECT_EQ(Items(&j)[0]->GetFirstObjs().Size(), 4);
  QorBody* target = f->CreateBody();
  QorPlane* pl = f->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 5), QorMathVector(0, 0, 1)));
  QorSkinOperator cover(f, pl, QorMathBox(QorMathPoint(0, 0, 0), QorMathPoint(10, 20, 30)), target, 0, nullptr);
  ASSERT_EQ(cover.Run(), 0);
  ASSERT_NE(cover.GetShell(), nullptr);
  EXPECT_EQ(target->GetNumberOfDomains(), 1);
  QorMathBox b = target->GetBoundingBox();
  EXPECT_LE(b.GetLow().GetX(), 0.0);
  EXPECT_GE(b.GetHigh().GetY(), 20.0);
  EXPECT_NEAR(b.GetCenter().GetZ(), 5.0, 1e-9);
  // The target is the caller's: the operator leaves it in the factory.
  EXPECT_TRUE(f->Owns(target));
}

TEST_F(GeoOperators, EdgeFilletOfABoxEdge)
{
  QorBody* box = Box(0, 0, 0, 10, 10, 10);
  QorCell* edge = nullptr;
  for (QorCell* e : Cells(box, 1)) {
    QorMathBox eb = BoxOf(e);
    if (eb.GetDz() > 9.0 && eb.GetLow().GetX() > 9.0 && eb.GetLow().GetY() > 9.0) edge = e;
  }
  ASSERT_NE(edge, nullptr);
  QorListPtrQorCell edges;
  edges.Append(edge);
  QorDynFilletRadius radius(2.0);
  QorListPtrQorDynFilletRadius radii;
  radii.Append(&radius);
  QorTpkJournalList j;
  QorDynCreateFillet fillet(f, box, &j);
  fillet.Append(new QorDynEdgeFilletRibbon(edges, radii, 1, nullptr, 0));
  ASSERT_EQ(fillet.Run(), 0);
  double expected = 1000.0 - (4.0 - QorPI) * 10.0;
  EXPECT_NEAR(fillet.GetResult()->GetVolume(), expected, 1e-6 * expected);
  auto made = Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && it->GetFirstObjs().Size() == 2; });
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(static_cast<QorFace*>(made[0]->GetConstructedObject())->GetSurface()->IsATypeOf(QorCylinderType));
  // A radius too large for the box: a QorError the caller catches.
  QorDynFilletRadius huge(50.0);
  QorListPtrQorDynFilletRadius hr;
  hr.Append(&huge);
  QorDynCreateFillet bad(f, box, nullptr);
  bad.Append(new QorDynEdgeFilletRibbon(edges, hr, 1, nullptr, 0));
  bool thrown = false;
  try {
    bad.Run();
  } catch (QorError* e) {
    thrown = true;
    e->Flush();
  }
  EXPECT_TRUE(thrown);
}

// A fillet runs between the faces along its edge: the mouth of a blind round cavity (radius 10, depth 5, its
// floor rounded with radius 1, so its wall is 4 high) takes a radius up to the wall's height; a larger one would
// roll over onto the rounded floor, and is refused as too large for the faces along the edge.
TEST_F(GeoOperators, EdgeFilletRunningOverAFurtherFaceIsRefused)
{
  BRepPrimAPI_MakeCylinder cylinder(gp_Ax2(gp_Pnt(20, 20, 0), gp_Dir(0, 0, 1)), 10.0, 5.0);
  BRepFilletAPI_MakeFillet round(cylinder.Shape());
  for (TopExp_Explorer e(cylinder.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
    Bnd_Box b;
    BRepBndLib::Add(e.Current(), b);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    if (z0 > 4.9 && x1 - x0 > 19.0) round.Add(1.0, TopoDS::Edge(e.Current()));
  }
  QorBody* block = QorOcct::MakeBody(f, BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 10).Shape(),
                                                         round.Shape()).Shape());
  QorListPtrQorCell mouth;
  for (QorCell* e : Cells(block, 1)) {
    QorMathBox eb = BoxOf(e);
    if (eb.GetDx() > 19.0 && eb.GetDx() < 21.0 && eb.GetHigh().GetZ() < 1e-6) mouth.Append(e);
  }
  ASSERT_EQ(mouth.Size(), 1);
  const double volume = block->GetVolume();
  for (const double r : {2.0, 3.5, 6.0, 12.0}) {
    SCOPED_TRACE(r);
    QorDynFilletRadius radius(r);
    QorListPtrQorDynFilletRadius radii;
    radii.Append(&radius);
    QorDynCreateFillet op(f, block, nullptr);
    op.Append(new QorDynEdgeFilletRibbon(mouth, radii, 1, nullptr, 0));
    QorBody* filleted = nullptr;
    try {
      if (op.Run() == 0) filleted = op.GetResult();
    } catch (QorError* e) {
      e->Flush();
    }
    if (r > 4.0) {
      EXPECT_EQ(filleted, nullptr);
      continue;
    }
    ASSERT_NE(filleted, nullptr);
    // The spandrel (1 - pi/4) r^2 turned about the cavity's axis through its centroid.
    const double centroid = 10.0 + r * (10.0 - 3.0 * QorPI) / (3.0 * (4.0 - QorPI));
    EXPECT_NEAR(filleted->GetVolume(), volume - 2.0 * QorPI * centroid * (1.0 - QorPI / 4.0) * r * r, 1e-6 * volume);
  }
}

TEST_F(GeoOperators, FaceFaceRibbonPlaneAgainstCylinder)
{
  // A flat wall z = 0 (y from -30 to 0) meeting a rolled wall of radius 10 about the x line through
  // (y, z) = (10, 0) at a right angle; the fillet of radius 2 lies above the plane, outside the cylinder.
  QorBody* flat = Rect(0, -30, 20, 0);
  Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 10, 0), gp::DX(), gp::DZ()), 10.0);
  QorBody* rolled = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(cyl, 0.0, QorPI / 2, 0.0, 20.0, 1e-7).Face());
  QorListPtrQorFace f1, f2;
  f1.Append(static_cast<QorFace*>(Cells(flat, 2)[1]));
  f2.Append(static_cast<QorFace*>(Cells(rolled, 2)[1]));
  QorDynFilletRadius radius(2.0);
  QorListPtrQorDynFilletRadius radii;
  radii.Append(&radius);
  QorTpkJournalList j;
  QorDynCreateFillet op(f, &j);
  op.Append(new QorDynFaceFaceFilletRibbon(flat, flat->GetDomain(1), 1, f1, rolled, rolled->GetDomain(1), 1, f2, radii));
  ASSERT_EQ(op.Run(), 0);
  QorBody* r = op.GetResult();
  ASSERT_EQ(r->GetNumberOfCells(2), 3);
  QorFace* fil = nullptr;
  for (auto* it : Items(&j, [](QorTpkJournalItem* it) { return it->GetType() == 21 && it->GetFirstObjs().Size() == 2; }))
    if (it->GetConstructedObject()->GetDimension() == 2) fil = static_cast<QorFace*>(it->GetConstructedObject());
  ASSERT_NE(fil, nullptr);
  QorCylinder* s = dynamic_cast<QorCylinder*>(fil->GetSurface());
  ASSERT_NE(s, nullptr);
  EXPECT_NEAR(s->GetRadius(), 2.0, 1e-9);
  QorMathPoint centre = s->GetAxis().GetOrigin();
  double cy = 10.0 - std::sqrt(140.0);
  EXPECT_NEAR(centre.GetZ(), 2.0, 1e-7);
  EXPECT_NEAR(centre.GetY(), cy, 1e-7);
  // The pieces: the flat wall between the sharp line and the tangent line, and the rolled wall's part.
  double flatPiece = std::abs(cy) * 20.0;
  for (QorCell* c : Cells(r, 2)) {
    if (c != fil && static_cast<QorFace*>(c)->GetSurface()->IsATypeOf(QorPlaneType)) {
      EXPECT_NEAR(static_cast<QorFace*>(c)->GetArea(), flatPiece, 1e-6);
    }
  }
  // Parallel planes cannot be filleted: an error the caller catches.
  QorBody* other = Rect(0, 5, 20, 10, 3.0);
  QorListPtrQorFace f3;
  f3.Append(static_cast<QorFace*>(Cells(other, 2)[1]));
  QorDynCreateFillet bad(f, nullptr);
  bad.Append(new QorDynFaceFaceFilletRibbon(flat, flat->GetDomain(1), 1, f1, other, other->GetDomain(1), 1, f3, radii));
  bool thrown = false;
  try {
    bad.Run();
  } catch (QorError* e) {
    thrown = true;
    e->Flush();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(GeoOperators, FaceFaceRibbonReplacingASliverKeepsItsCornersInPlace)
{
  // Two supports ending 0.02 short of where a fillet of radius 4.02 leaves them (a quarter turn about the
  // line (x, z) = (-0.02, 4.02)): the end arcs of the fillet pass within 5e-5 of the pieces' far corners.
  QorBody* flat = Rect(-40, -20, 0, 0);
  BRepBuilderAPI_MakePolygon p(gp_Pnt(4, 0, 4), gp_Pnt(4, -20, 4), gp_Pnt(4, -20, 44), gp_Pnt(4, 0, 44), Standard_True);
  QorBody* upright = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face());
  QorListPtrQorFace f1, f2;
  f1.Append(static_cast<QorFace*>(Cells(flat, 2)[1]));
  f2.Append(static_cast<QorFace*>(Cells(upright, 2)[1]));
  QorDynFilletRadius radius(4.02);
  QorListPtrQorDynFilletRadius radii;
  radii.Append(&radius);
  QorTpkJournalList j;
  QorDynCreateFillet op(f, &j);
  op.Append(new QorDynFaceFaceFilletRibbon(flat, flat->GetDomain(1), 1, f1, upright, upright->GetDomain(1), 1, f2, radii));
  ASSERT_EQ(op.Run(), 0);
  QorBody* r = op.GetResult();
  ASSERT_EQ(r->GetNumberOfCells(2), 3);
  // Every corner stays where the supports and the fillet have it, exactly on its edges.
  for (TopExp_Explorer ex(QorOcct::BodyShape(r), TopAbs_VERTEX); ex.More(); ex.Next()) {
    const TopoDS_Vertex v = TopoDS::Vertex(ex.Current());
    EXPECT_LT(BRep_Tool::Tolerance(v), 1e-6);
    const gp_Pnt q = BRep_Tool::Pnt(v);
    const bool corner = (std::abs(q.X()) < 1e-12 && std::abs(q.Z()) < 1e-12) ||
                        (std::abs(q.X() + 0.02) < 1e-12 && std::abs(q.Z()) < 1e-12) ||
                        (std::abs(q.X() - 4) < 1e-12 && (std::abs(q.Z() - 4) < 1e-12 || std::abs(q.Z() - 4.02) < 1e-12));
    EXPECT_TRUE(corner) << q.X() << " " << q.Z();
  }
}

TEST_F(GeoOperators, FaceFaceRibbonReplacesASupportRunningPastTheSharpLineToItsEnd)
{
  // The flat support z = 0 and the upright x = 4 meet at the sharp line (4, 0); a fillet of radius 4
  // leaves them at x = 0 and z = 4. A support running past the sharp line is replaced up to its far end.
  struct Case {
    const char* name;
    double flatEnd, uprightFoot;
    double flatPiece, uprightPiece;  // lengths across the axis
  } cases[] = {{"both end at the sharp line", 4, 0, 4, 4},
               {"flat runs 6 past it", 10, 0, 10, 4},
               {"upright runs 5 below it", 4, -5, 4, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorBody* flat = Rect(-40, -20, c.flatEnd, 0);
    BRepBuilderAPI_MakePolygon p(gp_Pnt(4, 0, c.uprightFoot), gp_Pnt(4, -20, c.uprightFoot), gp_Pnt(4, -20, 44),
                                 gp_Pnt(4, 0, 44), Standard_True);
    QorBody* upright = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face());
    QorListPtrQorFace f1, f2;
    f1.Append(static_cast<QorFace*>(Cells(flat, 2)[1]));
    f2.Append(static_cast<QorFace*>(Cells(upright, 2)[1]));
    QorDynFilletRadius radius(4.0);
    QorListPtrQorDynFilletRadius radii;
    radii.Append(&radius);
    QorDynCreateFillet op(f, nullptr);
    op.Append(new QorDynFaceFaceFilletRibbon(flat, flat->GetDomain(1), 1, f1, upright, upright->GetDomain(1), 1, f2, radii));
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    ASSERT_EQ(r->GetNumberOfCells(2), 3);
    for (QorCell* cell : Cells(r, 2)) {
      auto* face = static_cast<QorFace*>(cell);
      auto* plane = dynamic_cast<QorPlane*>(face->GetSurface());
      if (!plane) continue;
      const QorMathBox box = face->GetBoundingBox();
      const bool isFlat = box.GetDz() < 1e-3;
      EXPECT_NEAR(face->GetArea(), 20 * (isFlat ? c.flatPiece : c.uprightPiece), 1e-6) << (isFlat ? "flat" : "upright");
      if (isFlat) {
        EXPECT_NEAR(box.GetLow().GetX(), 0, 1e-6);
      } else {
        EXPECT_NEAR(box.GetHigh().GetZ(), 4, 1e-6);
      }
    }
  }
}

TEST_F(GeoOperators, ProjectionsIntersectionsAndDistances)
{
  QorPlane* ground = f->CreatePlane(QorMathPlane());
  // A slanted segment projected on z = 0.
  QorLine* l = f->CreateLine(QorMathPoint(0, 0, 5), QorMathPoint(3, 4, 9));
  QorProjectionOperator* pr = CreateProjection(f, l, ground);
  ASSERT_EQ(pr->Run(), 0);
  QorCurve* pc = pr->GetCurve();
  ASSERT_NE(pc, nullptr);
  EXPECT_NEAR(pc->GetLength(), 5.0, 1e-9);
  EXPECT_EQ(pr->IsReversed(), 0);
  delete pr;
  // The segment meets the plane z = 7 once; a circle meets a line twice.
  QorPlane* mid = f->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 7), QorMathVector(0, 0, 1)));
  QorIntersectionOperator* i1 = CreateIntersection(f, l, mid);
  ASSERT_EQ(i1->Run(), 0);
  ASSERT_EQ(i1->GetNumberOfPoints(), 1);
  EXPECT_NEAR(i1->GetPoint(1).GetZ(), 7.0, 1e-9);
  delete i1;
  QorCircle* circle = f->CreateCircle(QorMathPlane(), 5.0, 0.0, 2 * QorPI);
  QorLine* across = f->CreateLine(QorMathPoint(-10, 3, 0), QorMathPoint(10, 3, 0));
  QorIntersectionOperator* i2 = CreateIntersection(f, across, static_cast<QorCurve*>(circle));
  ASSERT_EQ(i2->Run(), 0);
  EXPECT_EQ(i2->GetNumberOfPoints(), 2);
  delete i2;
  // A point above a plane along a direction.
  QorProjectionInDirection* pd = CreateProjectionInDirectionPtSur(f, QorMathPoint(1, 1, 4), ground, QorMathDirection(0, 0, -1));
  ASSERT_EQ(pd->Run(), 0);
  ASSERT_EQ(pd->GetNumberOfSolutions(), 1);
  QorMathPoint hit;
  QorSurParam uv;
  double d = 0;
  pd->GetSolution(1, hit, uv, d);
  EXPECT_NEAR(hit.GetZ(), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(d), 4.0, 1e-12);
  delete pd;
  // Point to surface through the mechanical modeler's form, freed with Remove.
  QorDistanceMinPtSur* ds = QorDynCreateDistanceMin::Create(f, QorMathPoint(2, 3, 6), ground, 1, 0);
  EXPECT_NEAR(ds->GetDistance(), 6.0, 1e-12);
  EXPECT_NEAR(ds->GetClosestPoint().GetX(), 2.0, 1e-12);
  QorPoint* rp = ds->GetResultPoint();
  EXPECT_TRUE(f->Owns(ds));
  f->Remove(rp);
  f->Remove(ds);
  // Cell to cell, with points; bodies apart along an edge.
  QorBody* a = Box(0, 0, 0, 1, 1, 1);
  QorBody* b = Box(2, 0.4, 2, 3, 0.6, 3);
  QorDistanceTopoOperator* dt = CreateDistanceMinTopo(f, a, b, 1);
  ASSERT_EQ(dt->Run(), 0);
  EXPECT_NEAR(dt->GetDistance(), std::sqrt(2.0), 1e-9);
  ASSERT_NE(dt->GetFirstSupport(), nullptr);
  EXPECT_EQ(dt->GetFirstSupport()->GetDimension(), 1);
  EXPECT_NE(dynamic_cast<QorPointOnEdgeCurve*>(dt->GetFirstPoint()), nullptr);
  f->Remove(dt->GetFirstPoint());
  f->Remove(dt->GetSecondPoint());
  delete dt;
  // Positions on a face.
  QorBody* rect = Rect(0, 0, 10, 10);
  QorFace* face = static_cast<QorFace*>(Cells(rect, 2)[1]);
  EXPECT_EQ(QorPointOnFacePosition(QorMathPoint(5, 5, 0), face), -1);
  EXPECT_EQ(QorPointOnFacePosition(QorMathPoint(10, 5, 0), face), 0);
  EXPECT_EQ(QorPointOnFacePosition(QorMathPoint(15, 5, 0), face), 1);
  EXPECT_EQ(QorPointOnFacePosition(QorMathPoint(5, 5, 1), face), 1);
  // Intersection test: touching counts, apart does not, empty bodies never.
  QorTopologicalOperator top(f);
  EXPECT_TRUE(top.IsIntersecting(Box(0, 0, 0, 1, 1, 1), Box(1, 0, 0, 2, 1, 1)));
  EXPECT_FALSE(top.IsIntersecting(Box(0, 0, 0, 1, 1, 1), Box(1.1, 0, 0, 2, 1, 1)));
  EXPECT_FALSE(top.IsIntersecting(Box(0, 0, 0, 1, 1, 1), f->CreateBody()));
}
