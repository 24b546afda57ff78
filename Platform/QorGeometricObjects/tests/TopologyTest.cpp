// The topology model over kernel shapes: structure, orientation, sharing, hand building, freeze.
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathCurves.h"

#include <BOPAlgo_Builder.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Bnd_Box.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <map>
#include <set>

namespace
{
class TopologyTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    f = new QorGeoFactory;
    f->Release();
  }
  // The reference box: a 100 x 50 rectangle extruded by 2.
  QorBody* Box()
  {
    BRepBuilderAPI_MakePolygon p(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 50, 0), gp_Pnt(0, 50, 0), Standard_True);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
    return QorOcct::MakeBody(f, BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2)).Shape());
  }
  QorListPtrQorCell Cells(QorBody* b, int d)
  {
    QorListPtrQorCell l;
    b->GetAllCells(l, d);
    return l;
  }
  QorGeoFactory_var f;
};
} // namespace

TEST_F(TopologyTest, BoxStructureAndOrientation)
{
  QorBody* b = Box();
  ASSERT_EQ(b->GetNumberOfDomains(), 1);
  QorDomain* lump = b->GetDomain(1);
  EXPECT_EQ(lump->GetDimension(), 3);
  int k1, k2;
  lump->GetKinds(k1, k2);
  EXPECT_EQ(k1, 3);
  EXPECT_EQ(k2, 3);
  ASSERT_EQ(lump->GetNumberOfCells(), 1);
  QorVolume* v = dynamic_cast<QorVolume*>(lump->GetCell(1));
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->GetNumberOfShells(), 1);
  QorShell* shell = v->GetShell(1);
  EXPECT_EQ(shell->GetNumberOfFaces(), 6);
  EXPECT_EQ(shell->GetVolume(), v);
  EXPECT_NEAR(b->GetVolume(), 10000.0, 1e-6);
  EXPECT_EQ(b->Check(), 0);
  QorMathPoint centre(50, 25, 1);
  // Oriented normals point into the box: (orientation in shell) x (on surface) x (surface normal).
  for (int i = 1; i <= shell->GetNumberOfFaces(); ++i) {
    short use = 0;
    QorFace* face = shell->GetFace(i, &use);
    short os = 0;
    QorSurface* s = face->GetSurface(&os);
    QorMathPoint p;
    QorSurParam uv;
    ASSERT_TRUE(face->GetSamplePoint(p, &uv));
    QorMathVector n = double(use * os) * s->EvalNormal(uv);
    EXPECT_GT(n.Dot(centre - p), 0.0) << "face " << i;
    QorMathDirection on;
    ASSERT_TRUE(face->GetOrientedNormal(b, p, on));
    EXPECT_NEAR(on.Dot(n), 1.0, 1e-12);
    // The outward side for QorIOrientation.
    QorIOrientation_var io(face);
    ASSERT_TRUE(io);
    EXPECT_EQ(io->GetOrientation(b), -(use * os));
  }
  // Each edge bounds two faces of the body and is used twice by the loops.
  QorListPtrQorCell edges = Cells(b, 1);
  EXPECT_EQ(edges.Size(), 12);
  std::map<QorCell*, int> uses;
  for (QorCell* fc : Cells(b, 2))
    for (int i = 1; i <= fc->GetNumberOfBoundingDomains(); ++i)
      for (int k = 1; k <= fc->GetBoundingDomain(i)->GetNumberOfCells(); ++k) uses[fc->GetBoundingDomain(i)->GetCell(k)]++;
  for (QorCell* e : edges) {
    QorListPtrQorCell faces;
    QorRawCollint o;
    EXPECT_EQ(e->GetBoundedCells(b, faces, &o), 2);
    // Run in opposite directions by its two faces as the shell uses them (loops follow the surface).
    auto faceSign = [&](QorCell* fc) {
      int pos = 0;
      short use = 0;
      shell->GetCellPosition(fc, pos, use);
      return use * static_cast<QorFace*>(fc)->GetOrientationOnSurface();
    };
    EXPECT_EQ(o[1] * faceSign(faces[1]) * o[2] * faceSign(faces[2]), -1);
    EXPECT_EQ(uses[e], 2);
    // Vertex 0 is the start.
    QorEdge* ed = static_cast<QorEdge*>(e);
    EXPECT_EQ(ed->GetBoundingDomain(1)->GetCell(1), ed->GetVertex(0));
  }
  EXPECT_EQ(Cells(b, 0).Size(), 8);
  // Loops run counter-clockwise about the surface normal.
  for (QorCell* fc : Cells(b, 2)) {
    QorFace* face = static_cast<QorFace*>(fc);
    QorLoop* loop = face->GetLoop(1);
    ASSERT_TRUE(loop->IsOuter());
    QorMathVector area;
    for (int k = 1; k <= loop->GetNumberOfCells(); ++k) {
      short o = 1;
      QorEdge* e = static_cast<QorEdge*>(loop->GetCell(k, &o));
      QorMathPoint a = (o == 1 ? e->GetStartVertex() : e->GetEndVertex())->GetMathPoint();
      QorMathPoint c = (o == 1 ? e->GetEndVertex() : e->GetStartVertex())->GetMathPoint();
      area += (a - QorMathPoint()).Cross(c - QorMathPoint());
    }
    QorMathPoint p;
    QorSurParam uv;
    face->GetSamplePoint(p, &uv);
    EXPECT_GT(area.Dot(face->GetSurface()->EvalNormal(uv)), 0.0);
  }
}

TEST_F(TopologyTest, CellsAreSharedByDomainsAndCopies)
{
  QorBody* b = Box();
  QorListPtrQorCell faces = Cells(b, 2);
  QorBody* other = f->CreateBody();
  QorDomain* d = other->CreateDomain(2, 3, 3);
  for (QorCell* c : faces) d->AddCell(c, 1);
  ASSERT_TRUE(other->AddDomain(d));
  // The same objects, not copies, and the same cell for the same kernel face.
  QorListPtrQorCell again = Cells(other, 2);
  EXPECT_EQ(again, faces);
  EXPECT_EQ(d->RemoveCell(faces[1]), 1);
  EXPECT_EQ(other->GetNumberOfCells(2), 5);
  EXPECT_EQ(b->GetNumberOfCells(2), 6);
  QorCell* kept = faces[2];
  EXPECT_EQ(QorOcct::Cell(f, QorOcct::CellShape(kept)).Ptr(), kept);
  // A face absent from a body bounds nothing there; an edge of it still bounds faces in the box.
  QorListPtrQorCell up;
  EXPECT_EQ(faces[1]->GetNumberOfBoundedCells(other), 0);
  // Frozen bodies take no more domains.
  other->Freeze();
  EXPECT_EQ(other->IsModifiable(), 0);
  QorDomain* late = other->CreateDomain(2, 3, 3);
  EXPECT_EQ(other->AddDomain(late), 0);
  f->Remove(late);
}

// Completing a body brings its tolerances in line (vertex, edge, face), once per cell: a body sharing the
// cells leaves them as they are, until a hand edit anywhere makes every cell be looked at again.
TEST_F(TopologyTest, CompletingBringsTolerancesInLineOncePerShapeOfACell)
{
  BRepBuilderAPI_MakePolygon p(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 50, 0), gp_Pnt(0, 50, 0), Standard_True);
  TopoDS_Shape prism = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face(), gp_Vec(0, 0, 2)).Shape();
  const TopoDS_Face top = TopoDS::Face(TopExp_Explorer(prism, TopAbs_FACE).Current());
  auto lowestEdge = [](const TopoDS_Shape& iFace) {
    double tol = 1e9;
    for (TopExp_Explorer e(iFace, TopAbs_EDGE); e.More(); e.Next()) tol = std::min(tol, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    return tol;
  };
  BRep_Builder().UpdateFace(top, 0.01);
  QorBody* b = QorOcct::MakeBody(f, prism, false);
  ASSERT_EQ(Cells(b, 2).Size(), 6);  // its faces' cells, as a walk makes them
  ASSERT_TRUE(b->Complete());
  EXPECT_GE(lowestEdge(top), 0.01);

  auto sharing = [&] {
    QorBody* other = f->CreateBody();
    QorDomain* d = other->CreateDomain(3, 3, 3);
    for (QorCell* c : Cells(b, 3)) d->AddCell(c, 1);
    other->AddDomain(d);
    return other;
  };
  BRep_Builder().UpdateFace(top, 0.02);
  ASSERT_TRUE(sharing()->Complete());
  EXPECT_LT(lowestEdge(top), 0.02);  // the same shapes: not looked at again

  // A new solid holding that face and a face brought in line nowhere yet: the new face is brought in line, the
  // face already in line is left as it is.
  TopoDS_Face apart;
  for (TopExp_Explorer e(prism, TopAbs_FACE); e.More() && apart.IsNull(); e.Next()) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(e.Current(), TopAbs_EDGE, edges);
    bool touches = false;
    for (TopExp_Explorer t(top, TopAbs_EDGE); t.More(); t.Next()) touches = touches || edges.Contains(t.Current());
    if (!touches && !e.Current().IsSame(top)) apart = TopoDS::Face(e.Current());
  }
  ASSERT_FALSE(apart.IsNull());
  BRep_Builder builder;
  TopoDS_Face copy = TopoDS::Face(apart.EmptyCopied());
  for (TopExp_Explorer w(apart, TopAbs_WIRE); w.More(); w.Next()) builder.Add(copy, w.Current());
  builder.UpdateFace(copy, 0.03);
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  for (TopExp_Explorer e(prism, TopAbs_FACE); e.More(); e.Next()) builder.Add(shell, e.Current().IsSame(apart) ? TopoDS_Shape(copy) : e.Current());
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  ASSERT_TRUE(QorOcct::MakeBody(f, solid, false)->Complete());
  EXPECT_GE(lowestEdge(copy), 0.03);
  EXPECT_LT(lowestEdge(top), 0.02);
}

// A body's walk is put together from the walks of its volumes, each made once for every body holding the
// volume: two solids sharing a face list each cell once and every use once, as the kernel's ancestors give
// them, whichever volume was walked first and alone; a hand edit below a volume is seen by the next body.
TEST_F(TopologyTest, VolumesWalkedOnceAnswerEveryBodyHoldingThem)
{
  BOPAlgo_Builder fuse;
  fuse.AddArgument(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 10)).Shape());
  fuse.AddArgument(BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), gp_Pnt(20, 5, 10)).Shape());
  fuse.Perform();
  ASSERT_FALSE(fuse.HasErrors());
  const TopoDS_Shape both = fuse.Shape();
  QorBody* all = QorOcct::MakeBody(f, both);
  QorListPtrQorCell volumes = Cells(all, 3);
  ASSERT_EQ(volumes.Size(), 2);
  auto holding = [&](std::vector<QorCell*> iVolumes) {
    QorBody* b = f->CreateBody();
    for (QorCell* v : iVolumes) {
      QorDomain* d = b->CreateDomain(3, 3, 3);
      d->AddCell(v, 1);
      b->AddDomain(d);
    }
    return b;
  };
  const TopAbs_ShapeEnum kinds[4] = {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE, TopAbs_SOLID};
  auto check = [&](QorBody* b) {
    for (int dim = 0; dim < 3; ++dim) {
      TopTools_IndexedDataMapOfShapeListOfShape up;
      TopExp::MapShapesAndUniqueAncestors(both, kinds[dim], kinds[dim + 1], up);
      QorListPtrQorCell cells = Cells(b, dim);
      ASSERT_EQ(cells.Size(), up.Extent()) << dim;
      std::set<QorCell*> distinct(cells.begin(), cells.end());
      EXPECT_EQ(int(distinct.size()), cells.Size()) << dim;
      for (QorCell* c : cells) {
        QorListPtrQorCell bounded;
        c->GetBoundedCells(b, bounded);
        EXPECT_EQ(bounded.Size(), up.FindFromKey(QorOcct::CellShape(c)).Extent()) << dim;
      }
    }
  };
  holding({volumes[2]})->GetNumberOfCells(0);  // the second volume walked alone first
  check(holding({volumes[1], volumes[2]}));
  check(holding({volumes[2], volumes[1]}));
  check(all);

  // A face of the first volume loses an edge by hand: a body made after it no longer lists that edge.
  QorBody* first = holding({volumes[1]});
  const int edges = first->GetNumberOfCells(1);
  QorCell* edge = nullptr;
  QorListPtrQorCell faces;
  for (QorCell* e : Cells(first, 1)) {
    faces = QorListPtrQorCell();
    e->GetBoundedCells(first, faces);
    if (faces.Size() == 2) {
      edge = e;
      break;
    }
  }
  ASSERT_TRUE(edge);
  QorCell_var held(edge);
  for (QorCell* face : faces)
    for (int d = 1; d <= face->GetNumberOfBoundingDomains(); ++d) face->GetBoundingDomain(d)->RemoveCell(edge);
  EXPECT_EQ(holding({volumes[1]})->GetNumberOfCells(1), edges - 1);
}

TEST_F(TopologyTest, BuildBodyFromFaceEdgesGivesClosedWire)
{
  QorBody* b = Box();
  QorFace* top = nullptr;
  for (QorCell* c : Cells(b, 2))
    if (std::abs(c->GetBoundingBox().GetCenter().GetZ() - 2.0) < 1e-9) top = static_cast<QorFace*>(c);
  ASSERT_NE(top, nullptr);
  QorLoop* loop = top->GetLoop(1);
  QorListPtrQorCell edges;
  QorRawCollint o;
  for (int k = 1; k <= loop->GetNumberOfCells(); ++k) {
    short s = 1;
    edges.Append(loop->GetCell(k, &s));
    o.Append(s);
  }
  QorBody* w = QorTopBodyTools::BuildBody(f, edges, o, 1);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->GetNumberOfDomains(), 1);
  QorWire* wire = dynamic_cast<QorWire*>(w->GetDomain(1));
  ASSERT_NE(wire, nullptr);
  EXPECT_TRUE(wire->IsValid());
  EXPECT_EQ(w->Check(), 0);
  // Reversed, still valid, edges in reverse order.
  QorWire* rev = wire->Reverse();
  EXPECT_TRUE(rev->IsValid());
  short r1 = 0, w4 = 0;
  EXPECT_EQ(rev->GetCell(1, &r1), wire->GetCell(4, &w4));
  EXPECT_EQ(r1, -w4);
  // Two separate edges make two wires; no cell makes no body.
  QorListPtrQorCell apart;
  QorRawCollint ones;
  apart.Append(edges[1]);
  apart.Append(edges[3]);
  ones.Append(1);
  ones.Append(1);
  EXPECT_EQ(QorTopBodyTools::BuildBody(f, apart, ones, 1)->GetNumberOfDomains(), 2);
  EXPECT_EQ(QorTopBodyTools::BuildBody(f, QorListPtrQorCell(), QorRawCollint(), 1), nullptr);
}

TEST_F(TopologyTest, HandBuiltEdgeAndLoop)
{
  // A triangle built by hand: vertices, edges on lines, one wire.
  QorBody* b = f->CreateBody();
  QorMathPoint p[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  QorVertex* v[3];
  for (int i = 0; i < 3; ++i) v[i] = b->CreateVertex(f->CreateCartesianPoint(p[i]));
  QorWire* w = b->CreateWire();
  for (int i = 0; i < 3; ++i) {
    QorEdge* e = b->CreateEdge();
    QorLine* l = f->CreateLine(p[i], p[(i + 1) % 3]);
    e->AddVertex(v[i], 1);
    e->AddVertex(v[(i + 1) % 3], -1);
    e->SetCurve(f->CreateEdgeCurve(l), 1);
    w->AddCell(e, 1);
  }
  b->AddDomain(w);
  ASSERT_TRUE(b->Complete());
  EXPECT_TRUE(w->IsValid());
  EXPECT_EQ(b->Check(), 0);
  EXPECT_EQ(b->GetNumberOfCells(0), 3);
  // The built edges keep their identity and answer their geometry.
  QorEdge* e1 = static_cast<QorEdge*>(w->GetCell(1));
  EXPECT_EQ(e1->GetStartVertex(), v[0]);
  EXPECT_NEAR(e1->GetLength(), 10.0, 1e-9);
  EXPECT_TRUE(e1->GetCurve()->IsATypeOf(QorLineType));
  EXPECT_EQ(QorOcct::Cell(f, QorOcct::CellShape(e1)).Ptr(), e1);
  // The factory keeps exactly the bodies not removed.
  QorBody* extra = f->CreateBody();
  EXPECT_EQ(f->GetNumberOfBodies(), 2);
  f->Remove(extra);
  EXPECT_EQ(f->GetNumberOfBodies(), 1);
  f->Remove(b);
  EXPECT_EQ(f->GetNumberOfBodies(), 0);
}

TEST_F(TopologyTest, FactoryTagsAndContainer)
{
  QorLine* l = f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(3, 4, 0));
  ASSERT_NE(l, nullptr);
  EXPECT_GT(l->GetPersistentTag(), 0u);
  QorITpkContainer_var c(f.Ptr());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->FindObjectFromTag(l->GetPersistentTag()), static_cast<QorITpkObject*>(l));
  EXPECT_EQ(c->FindObjectFromTag(0), nullptr);
  EXPECT_EQ(c->FindObjectFromTag(999999), nullptr);
  EXPECT_STREQ(f->IsA(), "TpkGeom");
  EXPECT_STREQ(f->CreatePlane(QorMathPlane())->IsA(), "QorPlaneTpk");
  EXPECT_DOUBLE_EQ(f->GetResolution(0), 1.0e-3);
  EXPECT_NEAR(l->GetLength(), 5.0, 1e-12);
  unsigned long tag = l->GetPersistentTag();
  // Removed and released: its tag finds nothing and is never given again.
  f->Remove(l);
  EXPECT_EQ(f->FindGeometryFromTag(tag), nullptr);
  EXPECT_GT(f->CreateBody()->GetPersistentTag(), tag);
  // The factory is created by name as the document's geometry container.
  QorBaseUnknown* byName = QorCreateObjectByName("QorGeometricObjects", "QorGeoFactory");
  ASSERT_NE(byName, nullptr);
  EXPECT_STREQ(byName->IsA(), "TpkGeom");
  byName->Release();
}

// A build's scope: what it made and nothing else holds leaves the factory when the outermost scope closes; a body
// held elsewhere (a result) stays the factory's, another object held elsewhere stays as long as its holder; what
// was made before the scope opened stays the factory's.
TEST_F(TopologyTest, AScopeLetsGoWhatItsBuildMadeForItself)
{
  QorLine* before = f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0));
  QorBody_var result;
  QorCurve_var held;
  unsigned long line = 0, plane = 0, law = 0, body = 0, kept = 0, curve = 0;
  {
    const QorGeoFactory::Scope outer(f);
    {
      const QorGeoFactory::Scope inner(f);
      line = f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(3, 4, 0))->GetPersistentTag();
      plane = f->CreatePlane(QorMathPlane())->GetPersistentTag();
    }
    // An inner scope closing lets nothing go: the outer build may still use what the inner one made.
    EXPECT_NE(f->FindGeometryFromTag(line), nullptr);
    EXPECT_NE(f->FindGeometryFromTag(plane), nullptr);
    law = f->CreateConstantLaw(2.0)->GetPersistentTag();
    body = Box()->GetPersistentTag();
    result = Box();
    kept = result->GetPersistentTag();
    held = f->CreateCircle(QorMathPlane(), 2.0, 0.0, 1.0);
    curve = held->GetPersistentTag();
  }
  for (unsigned long gone : {line, plane, law, body}) EXPECT_EQ(f->FindGeometryFromTag(gone), nullptr) << gone;
  EXPECT_TRUE(f->Owns(before));
  EXPECT_TRUE(f->Owns(result.Ptr()));
  EXPECT_EQ(f->FindGeometryFromTag(kept), result.Ptr());
  EXPECT_FALSE(f->Owns(held.Ptr()));
  EXPECT_EQ(f->FindGeometryFromTag(curve), held.Ptr());
  held = QorCurve_var();
  EXPECT_EQ(f->FindGeometryFromTag(curve), nullptr);
  // A scope on no factory does nothing.
  const QorGeoFactory::Scope none(nullptr);
}

TEST_F(TopologyTest, CurvesAnswerTheirMathCurveOwnedByTheCaller)
{
  QorMathPlane plane(QorMathPoint(1, 2, 3), QorMathVector(0, 0, 1));
  QorCircle* circle = f->CreateCircle(plane, 2.5, 0.0, 2 * QorPI);
  ASSERT_NE(circle, nullptr);
  std::unique_ptr<QorMathCurve> math = circle->GetMathCurve();
  auto* c = dynamic_cast<QorMathCircle*>(math.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->GetRadius(), 2.5, 1e-12);
  EXPECT_NEAR(c->GetCenter().DistanceTo(QorMathPoint(1, 2, 3)), 0.0, 1e-12);
  // An edge curve answers its 3D curve's; a line has none.
  std::unique_ptr<QorMathCurve> onEdge = f->CreateEdgeCurve(circle)->GetMathCurve();
  ASSERT_TRUE(dynamic_cast<QorMathCircle*>(onEdge.get()));
  EXPECT_NEAR(static_cast<QorMathCircle*>(onEdge.get())->GetRadius(), 2.5, 1e-12);
  EXPECT_EQ(f->CreateLine(QorMathPoint(0, 0, 0), QorMathPoint(3, 4, 0))->GetMathCurve(), nullptr);
}

TEST_F(TopologyTest, MovedCopiesComeBackAndLandOnPrescribedSurfaces)
{
  QorBody* b = Box();
  // A rigid move and its inverse give the body back in place; sources stay untouched.
  QorMathTransformation t(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), 90.0);
  t = QorMathTransformation(QorMathVector(10, 0, 0)) * t;
  QorTransfoManager there(t, f, 0);
  there.Add(b);
  ASSERT_EQ(there.Run(), 0);
  QorBody* moved = dynamic_cast<QorBody*>(there.ReadImage(b));
  ASSERT_NE(moved, nullptr);
  QorTransfoManager back(t.Inverse(), f, 0);
  back.Add(moved);
  ASSERT_EQ(back.Run(), 0);
  QorBody* again = dynamic_cast<QorBody*>(back.ReadImage(moved));
  ASSERT_NE(again, nullptr);
  QorListPtrQorCell v0 = Cells(b, 0), v1 = Cells(again, 0);
  ASSERT_EQ(v0.Size(), v1.Size());
  for (int i = 1; i <= v0.Size(); ++i)
    EXPECT_LT(static_cast<QorVertex*>(v0[i])->GetMathPoint().DistanceTo(static_cast<QorVertex*>(v1[i])->GetMathPoint()),
              f->GetResolution(0));
  EXPECT_NEAR(b->GetBoundingBox().GetLow().GetX(), 0.0, 1e-12);
  // A face whose support has a prescribed image lies on that image.
  QorFace* top = nullptr;
  for (QorCell* c : Cells(b, 2))
    if (std::abs(c->GetBoundingBox().GetCenter().GetZ() - 2.0) < 1e-9) top = static_cast<QorFace*>(c);
  ASSERT_NE(top, nullptr);
  QorPlane* image = f->CreatePlane(QorMathPlane(QorMathPoint(0, 0, 2.0 + 1e-7), QorMathVector(0, 0, 1)));
  QorTransfoManager lift(QorMathTransformation(), f, 0);
  lift.Add(b);
  lift.Add(top->GetSurface(), image);
  ASSERT_EQ(lift.Run(), 0);
  QorBody* lifted = dynamic_cast<QorBody*>(lift.ReadImage(b));
  ASSERT_NE(lifted, nullptr);
  int onImage = 0;
  for (QorCell* c : Cells(lifted, 2))
    if (static_cast<QorFace*>(c)->GetSurface() == image || static_cast<QorFace*>(c)->GetSurface()->IsConfused(image)) {
      ++onImage;
      QorMathPoint p;
      ASSERT_TRUE(static_cast<QorFace*>(c)->GetSamplePoint(p));
      EXPECT_NEAR(p.GetZ(), 2.0 + 1e-7, 1e-12);
    }
  EXPECT_EQ(onImage, 1);
}

TEST_F(TopologyTest, BoundsThatCannotBeMadeLeaveNothingBehind)
{
  // A face without a surface: its loop cannot be ordered, the kernel throws half way through.
  BRep_Builder b;
  TopoDS_Face face;
  b.MakeFace(face);
  b.Add(face, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(0, 1, 0), Standard_True).Wire());
  TopoDS_Compound comp;
  b.MakeCompound(comp);
  b.Add(comp, face);
  QorBody* body = QorOcct::MakeBody(f, comp);
  QorListPtrQorCell faces = Cells(body, 2);
  ASSERT_EQ(faces.Size(), 1);
  EXPECT_EQ(faces[1]->GetNumberOfBoundingDomains(), 0);
  // With the body gone, no object of it stays in the factory.
  f->Remove(body, 0);
  EXPECT_EQ(f->GetFactoryData()->byTag.size(), 0u);
}

// A face thinner than the coarse grid's step, across its parameter box (an L-shaped strip 2 wide in a
// 100 x 60 box): a point inside it all the same.
TEST_F(TopologyTest, SamplePointOfAThinFace)
{
  BRepBuilderAPI_MakePolygon l;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 2.0}, {2.0, 2.0}, {2.0, 60.0}, {0.0, 60.0}})
    l.Add(gp_Pnt(x, y, 0));
  l.Close();
  QorBody* b = QorOcct::MakeBody(f, BRepBuilderAPI_MakeFace(l.Wire(), Standard_True).Face());
  QorListPtrQorCell faces = Cells(b, 2);
  ASSERT_EQ(faces.Size(), 1);
  QorMathPoint p;
  ASSERT_TRUE(static_cast<QorFace*>(faces[1])->GetSamplePoint(p));
  EXPECT_NEAR(p.GetZ(), 0.0, 1e-12);
  EXPECT_TRUE((p.GetX() > 0 && p.GetX() < 100 && p.GetY() > 0 && p.GetY() < 2) ||
              (p.GetX() > 0 && p.GetX() < 2 && p.GetY() > 0 && p.GetY() < 60))
      << p.GetX() << " " << p.GetY();
}

// Faces no grid point falls in, each made of strips thinner than the finest grid's step in both directions (the
// end face of a thin wall standing on another's end: an L of two 0.5 strips in a 50.5 x 40.25 box), either
// way round and thinner still: a point inside one of its strips all the same.
TEST_F(TopologyTest, SamplePointOfAFaceOfStripsThinnerThanEveryGrid)
{
  struct Strip {
    double x0, y0, x1, y1;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> outline;
    std::vector<Strip> strips;
  } cases[] = {
      {"L of 0.5 strips",
       {{0, 0}, {50.5, 0}, {50.5, 40.25}, {50, 40.25}, {50, 0.5}, {0, 0.5}},
       {{0, 0, 50.5, 0.5}, {50, 0, 50.5, 40.25}}},
      {"the same L drawn the other way round",
       {{0, 0.5}, {50, 0.5}, {50, 40.25}, {50.5, 40.25}, {50.5, 0}, {0, 0}},
       {{0, 0, 50.5, 0.5}, {50, 0, 50.5, 40.25}}},
      {"U of 0.01 strips",
       {{0, 0}, {100, 0}, {100, 60}, {99.99, 60}, {99.99, 0.01}, {0.01, 0.01}, {0.01, 60}, {0, 60}},
       {{0, 0, 100, 0.01}, {0, 0, 0.01, 60}, {99.99, 0, 100, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BRepBuilderAPI_MakePolygon outline;
    for (auto [x, y] : c.outline) outline.Add(gp_Pnt(x, y, 0));
    outline.Close();
    const TopoDS_Face shape = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
    QorBody* b = QorOcct::MakeBody(f, shape);
    QorListPtrQorCell faces = Cells(b, 2);
    ASSERT_EQ(faces.Size(), 1);
    QorMathPoint p;
    QorSurParam uv;
    ASSERT_TRUE(static_cast<QorFace*>(faces[1])->GetSamplePoint(p, &uv));
    EXPECT_NEAR(p.GetZ(), 0.0, 1e-12);
    EXPECT_TRUE(std::any_of(c.strips.begin(), c.strips.end(), [&](const Strip& s) {
      return p.GetX() > s.x0 && p.GetX() < s.x1 && p.GetY() > s.y0 && p.GetY() < s.y1;
    })) << p.GetX() << " " << p.GetY();
    EXPECT_EQ(BRepClass_FaceClassifier(shape, gp_Pnt2d(uv.GetU(), uv.GetV()), 1e-9).State(), TopAbs_IN);
    f->Remove(b, 0);
  }
}

// A body's box is the kernel's tight box of its shape, to the last bit: tori (searched boxes) above the plate,
// sunk in it, across its side and cut in half, a free edge below and a lone vertex beside it.
TEST_F(TopologyTest, BoundingBoxIsTheKernelsTightBox)
{
  BRep_Builder b;
  TopoDS_Compound comp;
  b.MakeCompound(comp);
  b.Add(comp, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 100, 2)).Shape());
  auto torus = [&](double x, double y, double z, double v0, double v1) {
    b.Add(comp, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(x, y, z), gp::DZ()), 3.0, 0.5, v0, v1, 2 * M_PI).Shape());
  };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) torus(20.0 + 20 * i, 20.0 + 20 * j, 1.0, 0.0, 2 * M_PI);  // inside the plate
  torus(50, 50, 2.0, 0.0, 2 * M_PI);                  // above it
  torus(70, 30, 2.0 + 1e-9, 0.0, 2 * M_PI);           // a hair higher
  torus(-1, 50, 1.0, 0.0, 2 * M_PI);                  // across its side
  torus(80, 80, 2.0, -M_PI / 2, 0.0);                 // the lower outer quarter
  b.Add(comp, BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 0), gp_Pnt(10, 10, -5)).Edge());
  b.Add(comp, BRepBuilderAPI_MakeVertex(gp_Pnt(120, 10, 1)).Vertex());
  Bnd_Box kernel;
  BRepBndLib::AddOptimal(comp, kernel, Standard_False, Standard_False);
  double k[6];
  kernel.Get(k[0], k[1], k[2], k[3], k[4], k[5]);
  QorMathBox box;
  QorOcct::MakeBody(f, comp)->GetBoundingBox(box);
  const double got[6] = {box.GetLow().GetX(), box.GetLow().GetY(), box.GetLow().GetZ(),
                         box.GetHigh().GetX(), box.GetHigh().GetY(), box.GetHigh().GetZ()};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], k[i]) << i;
  EXPECT_NEAR(k[0], -4.5, 1e-6);
  EXPECT_NEAR(k[2], -5.0, 1e-6);
  EXPECT_NEAR(k[3], 120.0, 1e-6);
  EXPECT_NEAR(k[5], 2.5, 1e-6);

  // Faces walked as cells keep their boxes for the next body holding them: the same cells again, and the tori
  // without the plate (whose boxes the first body passed over, inside the plate's) give the kernel's box to
  // the bit.
  auto same = [&](const TopoDS_Shape& iShape) {
    Bnd_Box expected;
    BRepBndLib::AddOptimal(iShape, expected, Standard_False, Standard_False);
    double e[6];
    expected.Get(e[0], e[1], e[2], e[3], e[4], e[5]);
    QorMathBox again;
    QorBody* body = QorOcct::MakeBody(f, iShape);
    EXPECT_GT(body->GetNumberOfCells(2), 0);
    body->GetBoundingBox(again);
    const double a[6] = {again.GetLow().GetX(), again.GetLow().GetY(), again.GetLow().GetZ(),
                         again.GetHigh().GetX(), again.GetHigh().GetY(), again.GetHigh().GetZ()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], e[i]) << i;
  };
  same(comp);
  same(comp);
  TopoDS_Compound tori;
  b.MakeCompound(tori);
  int n = 0;
  for (TopoDS_Iterator it(comp); it.More(); it.Next())
    if (n++ >= 1 && n <= 17) b.Add(tori, it.Value());
  same(tori);
}

// A solid of many faces is measured face by face on several threads: its volume is the kernel's to the bit,
// whatever its holes' shapes, its place given by a location or its orientation.
TEST_F(TopologyTest, ASolidOfManyFacesMeasuresAsTheKernel)
{
  auto holed = [](bool iSquare) {
    TopTools_ListOfShape args, tools;
    args.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 100, 2)).Shape());
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        const gp_Pnt at(5.0 + 10 * i, 5.0 + 10 * j, -1.0);
        tools.Append(iSquare ? BRepPrimAPI_MakeBox(at.Translated(gp_Vec(-2, -2, 0)), 4.0, 4.0, 4.0).Shape()
                             : BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp::DZ()), 2.0 + 0.01 * i, 4.0).Shape());
      }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(args);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
  };
  // A plate with rings on it: tori among the faces.
  TopTools_ListOfShape plate, rings;
  plate.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 100, 2)).Shape());
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      rings.Append(
          BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(10.0 + 15 * i, 10.0 + 15 * j, 2.0), gp::DZ()), 4.0, 1.0).Shape());
  BRepAlgoAPI_Fuse fuse;
  fuse.SetArguments(plate);
  fuse.SetTools(rings);
  fuse.Build();
  const TopoDS_Shape ringed = fuse.Shape();
  gp_Trsf move;
  move.SetRotation(gp_Ax1(gp_Pnt(3, 4, 5), gp_Dir(1, 2, 3)), 0.7);
  move.SetTranslationPart(gp_Vec(-40, 250, 7));
  const TopoDS_Shape round = holed(false);
  const TopoDS_Shape shapes[] = {round, holed(true), ringed, round.Moved(TopLoc_Location(move)), round.Reversed()};
  for (const TopoDS_Shape& shape : shapes) {
    TopExp_Explorer solid(shape, TopAbs_SOLID);
    ASSERT_TRUE(solid.More());
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(solid.Current(), TopAbs_FACE, faces);
    EXPECT_GE(faces.Extent(), 64);
    GProp_GProps kernel;
    BRepGProp::VolumeProperties(solid.Current(), kernel);
    EXPECT_EQ(QorOcct::SolidVolume(solid.Current()), kernel.Mass());
    GProp_GProps whole;
    BRepGProp::VolumeProperties(shape, whole);
    EXPECT_EQ(QorOcct::MakeBody(f, shape)->GetVolume(), whole.Mass());
  }
}
