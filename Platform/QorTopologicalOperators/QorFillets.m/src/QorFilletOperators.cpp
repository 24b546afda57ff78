// Edge fillets and the face-to-face fillet ribbon (plane/plane and plane/cylinder supports).
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorFilletOperators.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Refused supports of a face-face ribbon; raised with the reason as parameter.
QorError* SupportsError()
{
  return new QorInternalError(0x47450002u, "FaceFaceRibbonSupports", "QorGeometricObjectsMsg");
}

// An edge fillet runs between the faces along its edges (the filleted edges and their tangent continuations):
// one that changes a face away from them, neither along an edge nor at one of its vertices (a radius too large
// for the faces it runs between, the ball rolled over onto a further face), does not fit.
bool FitsAlongItsEdges(const TopoDS_Shape& iShape, BRepFilletAPI_MakeFillet& iFillet)
{
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexFaces;
  TopExp::MapShapesAndAncestors(iShape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopExp::MapShapesAndAncestors(iShape, TopAbs_VERTEX, TopAbs_FACE, vertexFaces);
  TopTools_IndexedMapOfShape along;
  const auto addFaces = [&along](const TopTools_IndexedDataMapOfShapeListOfShape& iMap, const TopoDS_Shape& iKey) {
    if (!iMap.Contains(iKey)) return;
    for (TopTools_ListOfShape::Iterator it(iMap.FindFromKey(iKey)); it.More(); it.Next()) along.Add(it.Value());
  };
  for (int i = 1; i <= iFillet.NbContours(); ++i)
    for (int k = 1; k <= iFillet.NbEdges(i); ++k) {
      const TopoDS_Edge& e = iFillet.Edge(i, k);
      addFaces(edgeFaces, e);
      for (TopExp_Explorer v(e, TopAbs_VERTEX); v.More(); v.Next()) addFaces(vertexFaces, v.Current());
    }
  for (TopExp_Explorer f(iShape, TopAbs_FACE); f.More(); f.Next())
    if (!along.Contains(f.Current()) && (iFillet.IsDeleted(f.Current()) || !iFillet.Modified(f.Current()).IsEmpty()))
      return false;
  return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Edge fillets.

QorDynEdgeFilletRibbon::QorDynEdgeFilletRibbon(const QorListPtrQorCell& iEdges, const QorListPtrQorDynFilletRadius& iRadii,
                                               int iPropagation, const QorListPtrQorCell*, int)
    : _propagation(iPropagation)
{
  for (QorCell* c : iEdges)
    if (QorEdge* e = dynamic_cast<QorEdge*>(c)) {
      e->AddRef();
      _edges.push_back(e);
    }
  if (iRadii.Size() && iRadii[1]) _radius = iRadii[1]->GetValue();
}

QorDynEdgeFilletRibbon::~QorDynEdgeFilletRibbon()
{
  for (QorEdge* e : _edges) e->Release();
}

QorDynFaceFaceFilletRibbon::QorDynFaceFaceFilletRibbon(QorBody* iBody1, QorDomain*, int iOrientation1,
                                                       const QorListPtrQorFace& iFaces1, QorBody* iBody2, QorDomain*,
                                                       int iOrientation2, const QorListPtrQorFace& iFaces2,
                                                       const QorListPtrQorDynFilletRadius& iRadii)
    : _b1(iBody1), _b2(iBody2), _o1(iOrientation1 == -1 ? -1 : 1), _o2(iOrientation2 == -1 ? -1 : 1)
{
  if (_b1) _b1->AddRef();
  if (_b2) _b2->AddRef();
  for (QorFace* f : iFaces1)
    if (f) {
      f->AddRef();
      _f1.push_back(f);
    }
  for (QorFace* f : iFaces2)
    if (f) {
      f->AddRef();
      _f2.push_back(f);
    }
  if (iRadii.Size() && iRadii[1]) _radius = iRadii[1]->GetValue();
}

QorDynFaceFaceFilletRibbon::~QorDynFaceFaceFilletRibbon()
{
  for (QorFace* f : _f1) f->Release();
  for (QorFace* f : _f2) f->Release();
  if (_b1) _b1->Release();
  if (_b2) _b2->Release();
}

QorDynCreateFillet::QorDynCreateFillet(QorGeoFactory* iFactory, QorTpkJournalList* iJournal) : QorTopOperator(iFactory, iJournal) {}

QorDynCreateFillet::QorDynCreateFillet(QorGeoFactory* iFactory, QorBody* iBody, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _body(iBody)
{
  if (_body) _body->AddRef();
}

QorDynCreateFillet::~QorDynCreateFillet()
{
  for (QorDynFilletRibbon* r : _ribbons) delete r;
  if (_body) _body->Release();
}

void QorDynCreateFillet::Append(QorDynFilletRibbon* iRibbon)
{
  if (iRibbon) _ribbons.push_back(iRibbon);
}

int QorDynCreateFillet::Run()
{
  SetResult(nullptr);
  if (_ribbons.empty()) QOR_TOPO_FAILURE("a fillet without ribbon");
  if (_body) return RunEdges();
  // Face-to-face ribbons: one shell each, in one result body.
  QorBody* result = nullptr;
  for (QorDynFilletRibbon* r : _ribbons) {
    auto* ff = dynamic_cast<QorDynFaceFaceFilletRibbon*>(r);
    if (!ff) QOR_TOPO_FAILURE("an edge ribbon without a body");
    RunFaceFace(ff);
    QorBody* one = GetResult();
    if (!result) {
      result = one;
      continue;
    }
    // Later ribbons add their shell to the first result.
    QorBody* merged = GetFactory()->CreateBody();
    for (QorBody* b : {result, one})
      for (int i = 1; i <= b->GetNumberOfDomains(); ++i) {
        QorDomain* d = b->GetDomain(i);
        int dim, k1, k2;
        d->GetDefinition(dim, k1, k2);
        QorDomain* nd = merged->CreateDomain(dim, k1, k2);
        for (int k = 1; k <= d->GetNumberOfCells(); ++k) {
          short o = 1;
          QorCell* c = d->GetCell(k, &o);
          nd->AddCell(c, o);
        }
        merged->AddDomain(nd);
      }
    GetFactory()->Remove(result, 0);
    GetFactory()->Remove(one, 0);
    result = merged;
  }
  if (GetFreezeMode()) result->Complete();
  SetResult(result);
  return 0;
}

int QorDynCreateFillet::RunEdges()
{
  QorGeoFactory* f = GetFactory();
  TopoDS_Shape s;
  BRepFilletAPI_MakeFillet* mk = nullptr;
  try {
    s = QorOcct::BodyShape(_body);
    mk = new BRepFilletAPI_MakeFillet(s);
    for (QorDynFilletRibbon* r : _ribbons) {
      auto* er = dynamic_cast<QorDynEdgeFilletRibbon*>(r);
      if (!er) continue;
      for (QorEdge* e : er->_edges) mk->Add(er->_radius, TopoDS::Edge(QorOcct::CellShape(e)));
    }
    mk->Build();
  } catch (Standard_Failure&) {
    delete mk;
    QOR_TOPO_FAILURE("the edges cannot be filleted");
  }
  std::unique_ptr<BRepFilletAPI_MakeFillet> guard(mk);
  if (!mk->IsDone()) QOR_TOPO_FAILURE("the edges cannot be filleted");
  TopoDS_Shape result = mk->Shape();
  if (!FitsAlongItsEdges(s, *mk) || !BRepCheck_Analyzer(result).IsValid())
    QOR_TOPO_FAILURE("the fillet does not fit between the faces along its edges");
  SetResult(QorOps::MakeResult(f, result, GetFreezeMode()));
  if (QorTpkJournalList* j = GetJournal()) {
    BRepTools_History h(TopTools_ListOfShape(), *mk);
    TopTools_ListOfShape args;
    args.Append(s);
    BRepTools_History hist(args, *mk);
    QorOps::ReportHistory(j, f, {s}, hist, result, false, _edgeReporting != 0);
    // Fillet faces from the two faces of the filleted edge; their edges from the fillet face.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    TopTools_IndexedMapOfShape in;
    QorOps::MapShapes(result, in);
    for (int i = 1; i <= mk->NbContours(); ++i)
      for (int k = 1; k <= mk->NbEdges(i); ++k) {
        const TopoDS_Edge& e = mk->Edge(i, k);
        QorListPtrQorGeometry origins;
        if (edgeFaces.Contains(e))
          for (TopTools_ListOfShape::Iterator it(edgeFaces.FindFromKey(e)); it.More(); it.Next())
            if (QorCell* c = QorOps::InputCell(_body, it.Value()))
              if (!origins.Locate(c)) origins.Append(c);
        for (TopTools_ListOfShape::Iterator it(mk->Generated(e)); it.More(); it.Next()) {
          if (it.Value().ShapeType() != TopAbs_FACE || !in.Contains(it.Value())) continue;
          QorCell_var face = QorOcct::Cell(f, it.Value());
          j->ReportCreation(origins, face.Ptr());
          for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
            QorCell_var edge = QorOcct::Cell(f, ex.Current());
            if (!s.IsNull() && QorOcct::FindCell(_body->GetContainer(), ex.Current()) && QorOps::InputCell(_body, ex.Current()))
              continue;
            j->ReportCreation(QorOps::List({face}), edge.Ptr());
          }
        }
      }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Face-to-face ribbon.

namespace
{
// One side of the ribbon: its faces as used, and its support surface.
struct Side {
  std::vector<QorFace*> cells;
  std::vector<TopoDS_Face> faces; // oriented as used in their body: kernel normal = oriented normal
  bool cylinder = false;
  gp_Pln plane;
  gp_Cylinder cyl;
  double sigma = 1.0;  // cylinder: +1 when the oriented normal points away from its axis
  double side = 1.0;   // the ribbon's side: the fillet lies along side x oriented normal
  double lo = 0, hi = 0; // extent along the fillet axis
  gp_Pnt T0, S0;         // tangent and sharp points in the reference section
  gp_Vec v1;             // from the tangent line towards the sharp line, across the axis
  std::vector<TopoDS_Shape> regions; // regions of the support surface making the replaced piece

  gp_Vec OrientedNormal(const gp_Pnt& p) const
  {
    if (!cylinder) return gp_Vec(plane.Axis().Direction());
    gp_Lin l(cyl.Axis());
    gp_Vec r(l.Location(), p);
    gp_Vec a(cyl.Axis().Direction());
    r -= a * r.Dot(a);
    return r.Normalized() * sigma;
  }
};

// The solution of three plane equations n_i . X = d_i.
bool Solve3(const gp_Vec n[3], const double d[3], gp_Pnt& out)
{
  gp_Vec c12 = n[1].Crossed(n[2]), c20 = n[2].Crossed(n[0]), c01 = n[0].Crossed(n[1]);
  double det = n[0].Dot(c12);
  if (std::abs(det) < 1e-12) return false;
  gp_Vec x = (c12 * d[0] + c20 * d[1] + c01 * d[2]) / det;
  out = gp_Pnt(x.XYZ());
  return true;
}

bool ReadSide(const std::vector<QorFace*>& cells, QorBody* body, double orientation, Side& s)
{
  s.side = orientation;
  for (QorFace* f : cells) {
    short use = QorFaceUseInBody(f, body);
    if (use == 2) use = 1;
    s.cells.push_back(f);
    s.faces.push_back(TopoDS::Face(QorOcct::UseShape(f, use)));
  }
  if (s.faces.empty()) return false;
  BRepAdaptor_Surface a(s.faces.front(), Standard_False);
  gp_Pnt p;
  gp_Vec n = QorOps::MidNormal(s.faces.front(), p);
  if (n.Magnitude() < 1e-12) return false;
  if (a.GetType() == GeomAbs_Plane) {
    s.plane = gp_Pln(p, gp_Dir(n)); // the plane with its normal along the oriented normal
  } else if (a.GetType() == GeomAbs_Cylinder) {
    s.cylinder = true;
    s.cyl = a.Cylinder();
    gp_Lin l(s.cyl.Axis());
    gp_Vec r(l.Location(), p);
    gp_Vec ax(s.cyl.Axis().Direction());
    r -= ax * r.Dot(ax);
    s.sigma = r.Dot(n) >= 0 ? 1.0 : -1.0;
  } else {
    return false;
  }
  // Every face on the same support.
  for (const TopoDS_Face& f : s.faces) {
    BRepAdaptor_Surface b(f, Standard_False);
    if (b.GetType() != a.GetType()) return false;
    if (!s.cylinder && (!b.Plane().Axis().IsParallel(s.plane.Axis(), 1e-6) || s.plane.Distance(b.Plane().Location()) > 1e-6))
      return false;
    if (s.cylinder && (std::abs(b.Cylinder().Radius() - s.cyl.Radius()) > 1e-6 ||
                       !b.Cylinder().Axis().IsParallel(s.cyl.Axis(), 1e-6) ||
                       gp_Lin(s.cyl.Axis()).Distance(b.Cylinder().Location()) > 1e-6))
      return false;
  }
  return true;
}

// Range of the projections of a side's vertices on the axis.
void Extent(Side& s, const gp_Pnt& c0, const gp_Dir& a)
{
  s.lo = 1e300;
  s.hi = -1e300;
  for (const TopoDS_Face& f : s.faces)
    for (TopExp_Explorer ex(f, TopAbs_VERTEX); ex.More(); ex.Next()) {
      double t = gp_Vec(c0, BRep_Tool::Pnt(TopoDS::Vertex(ex.Current()))).Dot(gp_Vec(a));
      s.lo = std::min(s.lo, t);
      s.hi = std::max(s.hi, t);
    }
}

TopoDS_Face Polygon(const std::vector<gp_Pnt>& pts)
{
  BRepBuilderAPI_MakePolygon mp;
  for (const gp_Pnt& p : pts) mp.Add(p);
  mp.Close();
  if (!mp.IsDone()) return TopoDS_Face();
  BRepBuilderAPI_MakeFace mf(mp.Wire(), Standard_True);
  return mf.IsDone() ? mf.Face() : TopoDS_Face();
}

// The face of a cylinder between two angles and two axial parameters.
TopoDS_Face CylinderPatch(const gp_Ax3& frame, double r, double u0, double u1, double t0, double t1)
{
  Handle(Geom_CylindricalSurface) s = new Geom_CylindricalSurface(frame, r);
  return BRepBuilderAPI_MakeFace(s, u0, u1, t0, t1, Precision::Confusion()).Face();
}

// Angle of a point about a frame's axis, in [0, 2 pi).
double AngleOf(const gp_Ax3& frame, const gp_Pnt& p)
{
  gp_Vec v(frame.Location(), p);
  double x = v.Dot(gp_Vec(frame.XDirection())), y = v.Dot(gp_Vec(frame.YDirection()));
  double a = std::atan2(y, x);
  if (a < 0) a += 2.0 * M_PI;
  return a;
}

// Whether the arc from a to b, counter-clockwise about the frame's axis, holds the direction of m.
bool ArcHolds(const gp_Ax3& frame, const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& m)
{
  const double ta = AngleOf(frame, a), tb = AngleOf(frame, b), tm = AngleOf(frame, m);
  return ta <= tb ? tm >= ta && tm <= tb : tm >= ta || tm <= tb;
}

// The angular range from a to b (about the frame) that holds the direction of m.
void ArcRange(const gp_Ax3& frame, const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& m, double& u0, double& u1)
{
  const double ta = AngleOf(frame, a), tb = AngleOf(frame, b);
  if (ArcHolds(frame, a, b, m)) {
    u0 = ta;
    u1 = tb;
  } else {
    u0 = tb;
    u1 = ta;
  }
  if (u1 < u0) u1 += 2.0 * M_PI;
}

// The section of the shell by the plane, made by the kernel.
TopoDS_Shape Section(const TopoDS_Shape& shell, const gp_Pln& support)
{
  BRepAlgoAPI_Section sec(shell, support, Standard_False);
  sec.ComputePCurveOn1(Standard_False);
  sec.Approximation(Standard_False);
  sec.Build();
  return sec.IsDone() ? sec.Shape() : TopoDS_Shape();
}

// The region enclosed by a trace on the support and the end line.
TopoDS_Shape RegionOf(const TopoDS_Shape& trace, const gp_Pln& support, const gp_Pnt& point, const gp_Vec& v1)
{
  if (trace.IsNull()) return TopoDS_Shape();
  Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
  for (TopExp_Explorer ex(trace, TopAbs_EDGE); ex.More(); ex.Next()) edges->Append(ex.Current());
  if (edges->IsEmpty()) return TopoDS_Shape();
  Handle(TopTools_HSequenceOfShape) wires;
  ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, 1e-6, Standard_False, wires);
  if (wires.IsNull() || wires->Length() != 1) return TopoDS_Shape();
  TopoDS_Wire w = TopoDS::Wire(wires->Value(1));
  TopoDS_Vertex va, vb;
  TopExp::Vertices(w, va, vb);
  if (va.IsNull() || vb.IsNull()) return TopoDS_Shape();
  gp_Pnt pa = BRep_Tool::Pnt(va), pb = BRep_Tool::Pnt(vb);
  gp_Lin endLine(point, gp_Dir(v1));
  // The end away from the end line is closed onto it, then along it back to the other end.
  if (endLine.Distance(pa) > endLine.Distance(pb)) std::swap(pa, pb), std::swap(va, vb);
  gp_Pnt foot = ElCLib::Value(ElCLib::Parameter(endLine, pb), endLine);
  BRepBuilderAPI_MakeWire mw(w);
  if (pb.Distance(foot) > 1e-7) mw.Add(BRepBuilderAPI_MakeEdge(pb, foot).Edge());
  if (foot.Distance(pa) > 1e-7) mw.Add(BRepBuilderAPI_MakeEdge(foot, pa).Edge());
  if (!mw.IsDone()) return TopoDS_Shape();
  BRepBuilderAPI_MakeFace mf(support, mw.Wire(), Standard_True);
  if (!mf.IsDone()) return TopoDS_Shape();
  return mf.Face();
}

// The region enclosed by a relief prism's trace on the support and the end line.
TopoDS_Shape ReliefRegion(const TopoDS_Shape& shell, const gp_Pln& support, const gp_Pnt& point, const gp_Vec& v1)
{
  const TopoDS_Shape swept = QorOps::SweptTrace(shell, support);
  return RegionOf(swept.IsNull() ? Section(shell, support) : swept, support, point, v1);
}
} // namespace

TopoDS_Shape QorOps::SweptTrace(const TopoDS_Shape& iShell, const gp_Pln& iPlane)
{
  const gp_Dir n = iPlane.Axis().Direction();
  const double tolerance = 1.0e-7;
  auto offset = [&](const gp_Pnt& p) { return gp_Vec(iPlane.Location(), p).Dot(gp_Vec(n)); };
  // Each face: a plane holding the normal or a cylinder along it, and its edges that keep one offset from the
  // plane all along (its caps' edges).
  struct Swept {
    BRepAdaptor_Surface surface;
    std::vector<std::pair<double, TopoDS_Edge>> caps;
  };
  std::vector<Swept> faces;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (TopExp_Explorer f(iShell, TopAbs_FACE); f.More(); f.Next()) {
    faces.push_back({BRepAdaptor_Surface(TopoDS::Face(f.Current()), Standard_False), {}});
    const BRepAdaptor_Surface& surface = faces.back().surface;
    if (surface.GetType() == GeomAbs_Plane) {
      if (std::fabs(surface.Plane().Axis().Direction().Dot(n)) > 1.0e-12) return TopoDS_Shape();
    } else if (surface.GetType() != GeomAbs_Cylinder || !surface.Cylinder().Axis().Direction().IsParallel(n, 1.0e-12)) {
      return TopoDS_Shape();
    }
    for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) {
      const BRepAdaptor_Curve c(TopoDS::Edge(e.Current()));
      const double a = c.FirstParameter(), b = c.LastParameter();
      const double d = offset(c.Value(a));
      if (std::fabs(offset(c.Value(b)) - d) > tolerance || std::fabs(offset(c.Value(0.5 * (a + b))) - d) > tolerance)
        continue;
      low = std::min(low, d);
      high = std::max(high, d);
      faces.back().caps.emplace_back(d, TopoDS::Edge(e.Current()));
    }
  }
  // Caps on both sides of the plane.
  if (faces.empty() || !(low < -tolerance && high > tolerance)) return TopoDS_Shape();
  // The trace of each face, from its edge on the lower cap moved onto the plane: a line run along the face's
  // surface normal crossed with the plane's, an arc run about the cylinder's axis, as the kernel's section runs
  // them; the moved vertices shared between neighbours.
  const gp_Vec up = gp_Vec(n) * -low;
  TopTools_DataMapOfShapeShape moved;
  auto vertexOf = [&](const TopoDS_Vertex& iVertex) {
    if (const TopoDS_Shape* found = moved.Seek(iVertex)) return TopoDS::Vertex(*found);
    const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(BRep_Tool::Pnt(iVertex).Translated(up)).Vertex();
    moved.Bind(iVertex, v);
    return v;
  };
  BRep_Builder b;
  TopoDS_Compound trace;
  b.MakeCompound(trace);
  for (const Swept& f : faces) {
    const TopoDS_Edge* cap = nullptr;
    for (const auto& [d, e] : f.caps)
      if (std::fabs(d - low) <= tolerance) {
        if (cap) return TopoDS_Shape();
        cap = &e;
      }
    if (!cap) return TopoDS_Shape();
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(*cap, v0, v1);
    if (v0.IsNull() || v1.IsNull() || v0.IsSame(v1)) return TopoDS_Shape();
    TopoDS_Vertex from = vertexOf(v0), to = vertexOf(v1);
    const gp_Pnt p = BRep_Tool::Pnt(from), q = BRep_Tool::Pnt(to);
    TopoDS_Edge edge;
    if (f.surface.GetType() == GeomAbs_Plane) {
      const gp_Vec along = gp_Vec(f.surface.Plane().Axis().Direction()).Crossed(gp_Vec(n));
      if (gp_Vec(p, q).Dot(along) < 0.0) std::swap(from, to);
      const gp_Pnt start = BRep_Tool::Pnt(from), end = BRep_Tool::Pnt(to);
      if (start.Distance(end) <= tolerance) return TopoDS_Shape();
      BRepBuilderAPI_MakeEdge made(gp_Lin(start, gp_Dir(gp_Vec(start, end))), from, to);
      if (!made.IsDone()) return TopoDS_Shape();
      edge = made.Edge();
    } else {
      const gp_Cylinder cylinder = f.surface.Cylinder();
      const gp_Ax3& axis = cylinder.Position();
      const gp_Pnt centre = axis.Location().Translated(gp_Vec(n) * -offset(axis.Location()));
      const gp_Ax3 frame(centre, axis.Direction(), axis.XDirection());
      const gp_Circ circle(frame.Ax2(), cylinder.Radius());
      // The arc through the cap edge's middle, counter-clockwise about the axis.
      const BRepAdaptor_Curve c(*cap);
      const gp_Pnt middle = c.Value(0.5 * (c.FirstParameter() + c.LastParameter())).Translated(up);
      if (!ArcHolds(frame, p, q, middle)) std::swap(from, to);
      BRepBuilderAPI_MakeEdge made(circle, from, to);
      if (!made.IsDone()) return TopoDS_Shape();
      edge = made.Edge();
    }
    b.Add(trace, edge);
  }
  return trace;
}

// A face-to-face ribbon being built, step by step: its two sides (the plane first), the fillet axis and the
// range along it, the end reliefs and extensions, the pieces of the supports it replaces, the shell of the
// pieces and the fillet face, and the journal of that shell.
class QorFaceFaceRibbonData
{
public:
  QorFaceFaceRibbonData(QorDynFaceFaceFilletRibbon* iRibbon, double iRadius, int iEdgeReporting)
      : r(iRibbon), rho(iRadius), edgeReporting(iEdgeReporting)
  {
  }
  void ReadSides();
  void PlaceAxis();
  void CrossDirections();
  void CheckRoom() const;
  void AxialRange();
  bool HasEndingShells() const { return r->_segmentation == 0 && r->_callback; }
  void AddEndingShells(QorGeoFactory* fac, QorBody* work);
  void AddEndExtensions();
  void CutPieces();
  void Sew();
  const TopoDS_Shape& Result() const { return result; }
  void Report(QorTpkJournalList* j, QorGeoFactory* fac);

private:
  void PlacePlanePlaneAxis();
  void PlacePlaneCylinderAxis();
  TopoDS_Shape Strip(const Side& s) const;
  TopoDS_Shape PieceTools(const Side& s, const TopoDS_Shape& strip) const;
  TopoDS_Shape Common(const Side& iSide, const TopoDS_Shape& iFaces, const TopoDS_Shape& iTools);
  QorListPtrQorGeometry PieceOrigins(const Side* s, const TopoDS_Shape* edge) const;

  QorDynFaceFaceFilletRibbon* r;
  const double rho;
  const int edgeReporting;
  Side s1, s2;
  bool swapped = false;
  gp_Dir a;
  gp_Vec av;
  gp_Pnt C0;
  double t0 = 0, t1 = 0;
  BRepTools_History hist;
  std::vector<TopoDS_Shape> supports;
  std::vector<std::vector<TopoDS_Face>> pieces = std::vector<std::vector<TopoDS_Face>>(2);
  TopoDS_Face finalFillet;
  TopTools_IndexedMapOfShape filletEdges, in;
  TopoDS_Shape result;
};

void QorFaceFaceRibbonData::ReadSides()
{
  if (rho <= Precision::Confusion()) QOR_RAISE(SupportsError(), "the radius is not positive");
  if (!ReadSide(r->_f1, r->_b1, r->_o1, s1) || !ReadSide(r->_f2, r->_b2, r->_o2, s2))
    QOR_RAISE(SupportsError(), "the supports are not planes or cylinders on one surface");
  if (s1.cylinder && s2.cylinder) QOR_RAISE(SupportsError(), "both supports are cylinders");
  if (s1.cylinder) {
    std::swap(s1, s2);
    swapped = true;
  }
}

// Fillet axis: a line at the radius from both supports on the ribbon's side.
void QorFaceFaceRibbonData::PlaceAxis()
{
  if (!s2.cylinder) PlacePlanePlaneAxis();
  else PlacePlaneCylinderAxis();
  av = gp_Vec(a);
  Extent(s1, C0, a);
  Extent(s2, C0, a);
}

void QorFaceFaceRibbonData::PlacePlanePlaneAxis()
{
  gp_Vec m1 = gp_Vec(s1.plane.Axis().Direction()) * s1.side;
  gp_Vec m2 = gp_Vec(s2.plane.Axis().Direction()) * s2.side;
  gp_Vec cr = m1.Crossed(m2);
  if (cr.Magnitude() < 1e-9) QOR_RAISE(SupportsError(), "the supports are parallel");
  a = gp_Dir(cr);
  gp_Vec n[3] = {m1, m2, gp_Vec(a)};
  double d[3] = {m1.Dot(gp_Vec(s1.plane.Location().XYZ())) + rho, m2.Dot(gp_Vec(s2.plane.Location().XYZ())) + rho,
                 gp_Vec(a).Dot(gp_Vec(s1.plane.Location().XYZ()))};
  if (!Solve3(n, d, C0)) QOR_RAISE(SupportsError(), "the supports are parallel");
  double e[3] = {d[0] - rho, d[1] - rho, gp_Vec(a).Dot(gp_Vec(C0.XYZ()))};
  Solve3(n, e, s1.S0);
  s2.S0 = s1.S0;
  s1.T0 = C0.Translated(-m1 * rho);
  s2.T0 = C0.Translated(-m2 * rho);
}

// Plane against a cylinder whose axis is parallel to the plane.
void QorFaceFaceRibbonData::PlacePlaneCylinderAxis()
{
  gp_Vec m1 = gp_Vec(s1.plane.Axis().Direction()) * s1.side;
  a = s2.cyl.Axis().Direction();
  if (std::abs(gp_Vec(a).Dot(m1)) > 1e-9) QOR_RAISE(SupportsError(), "the cylinder's axis crosses the plane");
  gp_Pnt o = s2.cyl.Location();
  double R = s2.cyl.Radius();
  // Which way the fillet lies from the cylinder: outside when its normal on the ribbon's side
  // points away from the axis.
  bool outside = s2.sigma * s2.side > 0;
  double Rc = outside ? R + rho : R - rho;
  if (Rc <= Precision::Confusion()) QOR_RAISE(SupportsError(), "the radius does not fit inside the cylinder");
  // Section plane through the cylinder's axis point, normal a: C on the line m1.X = m1.A + rho and
  // on the circle of radius Rc about o.
  av = gp_Vec(a);
  double dist = m1.Dot(gp_Vec(o, s1.plane.Location())) + rho; // signed offset of the line from o along m1
  if (std::abs(dist) > Rc) QOR_RAISE(SupportsError(), "the supports are too far apart for the radius");
  gp_Vec along = av.Crossed(m1).Normalized();
  double h = std::sqrt(std::max(0.0, Rc * Rc - dist * dist));
  gp_Pnt c1 = o.Translated(m1 * dist + along * h), c2 = o.Translated(m1 * dist - along * h);
  // The solution nearer both supports' faces.
  auto centreOf = [](const Side& s) {
    gp_XYZ c(0, 0, 0);
    int n = 0;
    for (const TopoDS_Face& f : s.faces)
      for (TopExp_Explorer ex(f, TopAbs_VERTEX); ex.More(); ex.Next()) {
        c += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
        ++n;
      }
    return gp_Pnt(c / std::max(n, 1));
  };
  gp_Pnt mid((centreOf(s1).XYZ() + centreOf(s2).XYZ()) / 2.0);
  auto flat = [&](const gp_Pnt& p) { return p.Translated(-av * gp_Vec(o, p).Dot(av)); };
  gp_Pnt mf = flat(mid);
  C0 = flat(c1).Distance(mf) <= flat(c2).Distance(mf) ? c1 : c2;
  s1.T0 = C0.Translated(-m1 * rho);
  gp_Vec oc(o, C0);
  s2.T0 = o.Translated(oc.Normalized() * R);
  // Sharp line: where the plane meets the cylinder, nearest the fillet.
  double dd = m1.Dot(gp_Vec(o, s1.plane.Location()));
  if (std::abs(dd) > R) QOR_RAISE(SupportsError(), "the plane does not meet the cylinder");
  double hh = std::sqrt(std::max(0.0, R * R - dd * dd));
  gp_Pnt k1 = o.Translated(m1 * dd + along * hh), k2 = o.Translated(m1 * dd - along * hh);
  s1.S0 = k1.Distance(C0) <= k2.Distance(C0) ? k1 : k2;
  s2.S0 = s1.S0;
}

// Directions from each tangent line towards the sharp line, across the axis.
void QorFaceFaceRibbonData::CrossDirections()
{
  for (Side* s : {&s1, &s2}) {
    gp_Vec v(s->T0, s->S0);
    if (s->cylinder) {
      // The tangent of the cylinder at the tangent line, towards the sharp line.
      gp_Vec radial(s->cyl.Location(), s->T0);
      radial -= av * radial.Dot(av);
      gp_Vec tg = av.Crossed(radial);
      if (tg.Dot(v) < 0) tg.Reverse();
      v = tg;
    }
    v -= av * v.Dot(av);
    if (v.Magnitude() < 1e-9) QOR_RAISE(SupportsError(), "the radius leaves no piece to replace");
    s->v1 = v.Normalized();
  }
}

// A fillet whose pieces replace whole planar supports (a support that ends before its tangent line) leaves
// them nothing to stand on: it does not fit. The extension surface (segmentation 1) is made wherever the
// supports end.
void QorFaceFaceRibbonData::CheckRoom() const
{
  if (r->_segmentation != 0) return;
  for (const Side* s : {&s1, &s2}) {
    if (s->cylinder) continue;
    // How far the support runs on past its tangent line, away from the sharp line.
    double beyond = -std::numeric_limits<double>::infinity();
    for (const TopoDS_Face& f : s->faces)
      for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
        const int samples = c.GetType() == GeomAbs_Line ? 1 : 8;
        for (int i = 0; i <= samples; ++i) {
          const double u = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / samples;
          beyond = std::max(beyond, gp_Vec(c.Value(u), s->T0).Dot(s->v1));
        }
      }
    if (beyond <= 1e-6) QOR_RAISE(SupportsError(), "the radius leaves a support nothing beyond its tangent line");
  }
}

// The ribbon's range along the axis: where both supports face each other, or all of both.
void QorFaceFaceRibbonData::AxialRange()
{
  bool overlap = r->_segmentation == 0 && (r->_relimitation == 1 || r->_maxOption == 1 || r->_maxOption == 2);
  if (overlap) {
    t0 = std::max(s1.lo, s2.lo);
    t1 = std::min(s1.hi, s2.hi);
  } else {
    t0 = std::min(s1.lo, s2.lo);
    t1 = std::max(s1.hi, s2.hi);
  }
  if (t1 - t0 <= Precision::Confusion())
    QOR_RAISE(SupportsError(), "the supports do not face each other along the axis");
}

// Ending shells asked of the callback at both ends; a planar support keeps the relief they trace on it.
void QorFaceFaceRibbonData::AddEndingShells(QorGeoFactory* fac, QorBody* work)
{
  // Sizing body: both supports.
  QorBody_var sizing = fac->CreateBody();
  QorDomain* sd = sizing->CreateDomain(2, 3, 3);
  for (Side* s : {&s1, &s2})
    for (QorFace* f : s->cells) sd->AddCell(f, 1);
  sizing->AddDomain(sd);
  sizing->Freeze();
  for (int end = 0; end < 2; ++end) {
    double te = end == 0 ? t0 : t1;
    gp_Vec into = end == 0 ? av : -av;
    std::vector<Side*> sides;
    if (r->_relimitation == 1 && r->_maxOption == 0) {
      for (Side* s : {&s1, &s2})
        if (end == 0 ? s->lo < te - 1e-7 : s->hi > te + 1e-7) sides.push_back(s);
      if (sides.empty()) sides.push_back(swapped ? &s2 : &s1);
    } else {
      sides = {&s1, &s2};
    }
    for (Side* s : sides) {
      gp_Pnt point = s->T0.Translated(av * te);
      gp_Vec v2 = s->OrientedNormal(point);
      unsigned char flag = v2.Crossed(s->v1).Dot(into) > 0 ? 1 : 0;
      QorShell* shell = nullptr;
      QorFace* face = nullptr;
      QorSurParam uv;
      QorMathVector out;
      r->_callback(QorOcct::Point(point), QorOcct::Vector(s->v1), QorOcct::Vector(v2), flag, sizing, work, shell, face,
                   uv, out);
      if (!shell || s->cylinder) continue;
      gp_Vec ov = QorOcct::Vec(out);
      if (ov.Magnitude() < 1e-12 || ov.Normalized().Dot(s->v1) > 1.0 - 1e-9) continue; // a plane: the end itself
      TopoDS_Shape region = ReliefRegion(QorOcct::DomainShape(shell), s->plane, point, s->v1);
      if (!region.IsNull()) s->regions.push_back(region);
    }
  }
  fac->Remove(sizing, 0);
}

// Extensions of the wider support's piece beyond the ends (max options 1 and 2).
void QorFaceFaceRibbonData::AddEndExtensions()
{
  if (r->_segmentation != 0 || (r->_maxOption != 1 && r->_maxOption != 2)) return;
  for (int end = 0; end < 2; ++end) {
    double te = end == 0 ? t0 : t1;
    double dir = end == 0 ? -1.0 : 1.0;
    for (Side* s : {&s1, &s2}) {
      if (s->cylinder || !(end == 0 ? s->lo < te - 1e-7 : s->hi > te + 1e-7)) continue;
      gp_Pnt T = s->T0.Translated(av * te), S = s->S0.Translated(av * te);
      gp_Pnt B = S.Translated(av * (dir * rho));
      if (r->_maxOption == 1) {
        TopoDS_Face tri = Polygon({T, S, B});
        if (!tri.IsNull()) s->regions.push_back(tri);
      } else {
        double rr = T.Distance(S);
        gp_Dir x(gp_Vec(S, T)), y(av * dir);
        gp_Ax2 ax(S, gp_Dir(gp_Vec(x).Crossed(gp_Vec(y))), x);
        gp_Circ circ(ax, rr);
        TopoDS_Edge arc = BRepBuilderAPI_MakeEdge(circ, 0.0, M_PI / 2.0).Edge();
        gp_Pnt end2 = S.Translated(gp_Vec(y) * rr);
        BRepBuilderAPI_MakeWire mw(BRepBuilderAPI_MakeEdge(S, T).Edge(), arc, BRepBuilderAPI_MakeEdge(end2, S).Edge());
        if (mw.IsDone()) {
          BRepBuilderAPI_MakeFace mf(s->plane, mw.Wire(), Standard_True);
          if (mf.IsDone()) s->regions.push_back(mf.Face());
        }
      }
    }
  }
}

// The strip of a support from its tangent line over the ribbon's range: up to the sharp line, or on to the
// support's far end when a plane runs past the sharp line (the fillet replaces all of it on that side).
TopoDS_Shape QorFaceFaceRibbonData::Strip(const Side& s) const
{
  if (!s.cylinder) {
    gp_Pnt far = s.S0;
    Bnd_Box box;
    for (const TopoDS_Face& f : s.faces) BRepBndLib::Add(f, box, Standard_False);
    if (!box.IsVoid()) {
      double x0, y0, z0, x1, y1, z1;
      box.Get(x0, y0, z0, x1, y1, z1);
      double reach = 0.0;
      for (double x : {x0, x1})
        for (double y : {y0, y1})
          for (double z : {z0, z1}) reach = std::max(reach, gp_Vec(s.T0, gp_Pnt(x, y, z)).Dot(s.v1));
      if (reach > s.T0.Distance(s.S0) + 1e-6) far = s.T0.Translated(s.v1 * (reach + 1.0));
    }
    return Polygon({s.T0.Translated(av * t0), far.Translated(av * t0), far.Translated(av * t1), s.T0.Translated(av * t1)});
  }
  gp_Ax3 frame = s.cyl.Position();
  double u0, u1;
  // Rotation from the tangent line to the sharp line about the cylinder's axis.
  gp_Ax3 f(frame.Location(), frame.Direction(), frame.XDirection());
  double at = AngleOf(f, s.T0), as = AngleOf(f, s.S0);
  u0 = std::min(at, as);
  u1 = std::max(at, as);
  if (u1 - u0 > M_PI) std::swap(u0, u1), u1 += 2.0 * M_PI;
  double base = gp_Vec(frame.Location(), C0).Dot(gp_Vec(frame.Direction())) *
                (gp_Vec(frame.Direction()).Dot(av) > 0 ? 1.0 : -1.0);
  double v0 = (t0 + base) * (gp_Vec(frame.Direction()).Dot(av) > 0 ? 1.0 : -1.0);
  double v1 = (t1 + base) * (gp_Vec(frame.Direction()).Dot(av) > 0 ? 1.0 : -1.0);
  return CylinderPatch(frame, s.cyl.Radius(), u0, u1, std::min(v0, v1), std::max(v0, v1));
}

// What cuts a support's piece out: the strip, or one region of the strip with its notches and extensions.
TopoDS_Shape QorFaceFaceRibbonData::PieceTools(const Side& s, const TopoDS_Shape& strip) const
{
  if (s.regions.empty()) return strip;
  // Region faces turned alike (along the support's normal) so that they unify.
  auto aligned = [&](const TopoDS_Shape& face) {
    TopoDS_Face fc = TopoDS::Face(face);
    gp_Pnt p;
    gp_Vec n = QorOps::MidNormal(fc, p);
    return n.Dot(s.OrientedNormal(p)) < 0 ? TopoDS_Shape(fc.Reversed()) : TopoDS_Shape(fc);
  };
  BRepAlgoAPI_Fuse fuse;
  TopTools_ListOfShape fa, ft;
  fa.Append(aligned(strip));
  for (const TopoDS_Shape& reg : s.regions) ft.Append(aligned(reg));
  fuse.SetArguments(fa);
  fuse.SetTools(ft);
  fuse.SetFuzzyValue(QorOps::kFuzzy);
  fuse.Build();
  if (!fuse.IsDone() || fuse.HasErrors()) QOR_RAISE(SupportsError(), "the relief cannot be added to the piece");
  ShapeUpgrade_UnifySameDomain u(fuse.Shape(), Standard_True, Standard_True, Standard_False);
  u.Build();
  return u.Shape();
}

namespace
{
TopoDS_Shape CommonOf(const TopoDS_Shape& iFaces, const TopoDS_Shape& iTools, BRepTools_History& ioHistory)
{
  BRepAlgoAPI_Common c;
  QorOps::BuildFaceCommon(c, iFaces, iTools);
  if (!c.IsDone() || c.HasErrors()) QOR_RAISE(SupportsError(), "the supports cannot be cut");
  ioHistory.Merge(c.History());
  return c.Shape();
}

} // namespace

// The common of a side's faces with the tools that cut its piece out, its history merged: through the faces'
// windows where they serve (a sheet face holds every notch cut so far, and the kernel's split of a face costs
// more than linearly in its edges).
TopoDS_Shape QorFaceFaceRibbonData::Common(const Side& iSide, const TopoDS_Shape& iFaces, const TopoDS_Shape& iTools)
{
  BRepTools_History windowed;
  const TopoDS_Shape piece = QorOps::CommonThroughWindows(iSide.faces, iTools, windowed);
  if (piece.IsNull()) return CommonOf(iFaces, iTools, hist);
  hist.Merge(windowed);
  return piece;
}

// Replaced pieces: each support's faces within its strip (and its added regions).
void QorFaceFaceRibbonData::CutPieces()
{
  for (int k = 0; k < 2; ++k) {
    Side& s = k == 0 ? s1 : s2;
    TopoDS_Shape strip = Strip(s);
    if (strip.IsNull()) QOR_RAISE(SupportsError(), "the replaced piece cannot be made");
    BRep_Builder b;
    TopoDS_Compound faces, tools;
    b.MakeCompound(faces);
    b.MakeCompound(tools);
    for (const TopoDS_Face& f : s.faces) b.Add(faces, f);
    b.Add(tools, PieceTools(s, strip));
    QorOps::StorePlaneCurves(faces);
    QorOps::StorePlaneCurves(tools);
    supports.push_back(faces);
    TopoDS_Shape piece = Common(s, faces, tools);
    if (!s.regions.empty()) {
      ShapeUpgrade_UnifySameDomain u(piece, Standard_True, Standard_True, Standard_False);
      u.Build();
      piece = u.Shape();
      hist.Merge(u.History());
    }
    for (TopExp_Explorer ex(piece, TopAbs_FACE); ex.More(); ex.Next()) {
      TopoDS_Face pf = TopoDS::Face(ex.Current());
      // Pieces keep the supports' orientation.
      gp_Pnt p;
      gp_Vec n = QorOps::MidNormal(pf, p);
      if (n.Dot(s.OrientedNormal(p)) < 0) pf.Reverse();
      pieces[k].push_back(pf);
    }
  }
  // The extension surface (segmentation 1) is wanted also where the supports already end at the tangent
  // lines: the ribbon is then the fillet face alone.
  if ((pieces[0].empty() || pieces[1].empty()) && r->_segmentation == 0)
    QOR_RAISE(SupportsError(), "a support has nothing to replace");
}

// The fillet face, and the shell of it and the pieces sewn on their common edges.
void QorFaceFaceRibbonData::Sew()
{
  // Fillet face: about the axis between the tangent lines, on the sharp line's side.
  gp_Ax3 frame(C0, a, gp_Dir(gp_Vec(C0, s1.T0)));
  double u0, u1;
  ArcRange(frame, s1.T0, s2.T0, s1.S0, u0, u1);
  TopoDS_Face fillet = CylinderPatch(frame, rho, u0, u1, t0, t1);

  // The pieces and the fillet meet exactly on the tangent lines. A narrow piece has its far corners
  // within w^2 / (2 rho) of the fillet's end arcs: the sewing tolerance stays below that, lest the
  // corners be pulled onto the arcs.
  double narrowest = -1.0;
  for (int k = 0; k < 2; ++k) {
    const gp_Lin tangent(k == 0 ? s1.T0 : s2.T0, a);
    for (const TopoDS_Face& p : pieces[k])
      for (TopExp_Explorer ex(p, TopAbs_VERTEX); ex.More(); ex.Next()) {
        const double w = tangent.Distance(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
        if (w > 1.0e-7 && (narrowest < 0.0 || w < narrowest)) narrowest = w;
      }
  }
  double tolerance = 1.0e-4;
  const double corners = narrowest > 0.0 ? 0.25 * narrowest * narrowest / (2.0 * rho) : tolerance;
  tolerance = std::max(1.0e-7, std::min(tolerance, corners));
  // A piece so narrow (a tiny radius) that its corners lie closer to the arcs than the smallest
  // tolerance: no edge is cut where a vertex of the other side lies within it, lest the arcs share an edge
  // with the piece beside the tangent line.
  const Standard_Boolean cutting = corners >= tolerance ? Standard_True : Standard_False;
  BRepBuilderAPI_Sewing sew(tolerance, Standard_True, Standard_True, cutting);
  for (auto& pk : pieces)
    for (auto& p : pk) sew.Add(p);
  sew.Add(fillet);
  sew.Perform();
  auto sewn = [&](const TopoDS_Shape& x) {
    if (sew.IsModifiedSubShape(x)) return sew.ModifiedSubShape(x);
    if (sew.IsModified(x)) return sew.Modified(x);
    return x;
  };
  BRepTools_History sewHist;
  TopTools_IndexedMapOfShape before;
  for (auto& pk : pieces)
    for (auto& p : pk) QorOps::MapShapes(p, before);
  QorOps::MapShapes(fillet, before);
  for (int i = 1; i <= before.Extent(); ++i) {
    const TopoDS_Shape& x = before(i);
    if (x.ShapeType() != TopAbs_FACE && x.ShapeType() != TopAbs_EDGE) continue;
    TopoDS_Shape y = sewn(x);
    if (!y.IsNull() && !y.IsSame(x)) sewHist.AddModified(x, y);
  }
  hist.Merge(sewHist);
  // The shell with the wanted orientations (pieces into the walls, fillet away from its axis).
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (int k = 0; k < 2; ++k)
    for (auto& p : pieces[k]) {
      TopoDS_Face f = TopoDS::Face(sewn(p));
      f.Orientation(p.Orientation());
      b.Add(shell, f);
    }
  finalFillet = TopoDS::Face(sewn(fillet));
  finalFillet.Orientation(TopAbs_FORWARD);
  b.Add(shell, finalFillet);
  result = shell;
}

// The faces of a side whose piece touches the fillet face (or the given edge).
QorListPtrQorGeometry QorFaceFaceRibbonData::PieceOrigins(const Side* s, const TopoDS_Shape* edge) const
{
  QorListPtrQorGeometry l;
  for (std::size_t i = 0; i < s->faces.size(); ++i) {
    bool touches = false;
    std::vector<TopoDS_Shape> imgs;
    for (TopTools_ListOfShape::Iterator it(hist.Modified(s->faces[i])); it.More(); it.Next()) imgs.push_back(it.Value());
    if (in.Contains(s->faces[i])) imgs.push_back(s->faces[i]);
    for (const TopoDS_Shape& img : imgs)
      for (TopExp_Explorer ex(img, TopAbs_EDGE); ex.More() && !touches; ex.Next())
        touches = edge ? ex.Current().IsSame(*edge) : filletEdges.Contains(ex.Current());
    if (touches) l.Append(s->cells[i]);
  }
  return l;
}

void QorFaceFaceRibbonData::Report(QorTpkJournalList* j, QorGeoFactory* fac)
{
  // Sides in the caller's order.
  const Side* side1 = swapped ? &s2 : &s1;
  const Side* side2 = swapped ? &s1 : &s2;
  std::vector<TopoDS_Shape> args = swapped ? std::vector<TopoDS_Shape>{supports[1], supports[0]} : supports;
  QorOps::ReportHistory(j, fac, args, hist, result, false, edgeReporting != 0);
  // Fillet face: from every support face whose piece it touches.
  TopExp::MapShapes(finalFillet, TopAbs_EDGE, filletEdges);
  QorOps::MapShapes(result, in);
  QorListPtrQorGeometry fromBoth = PieceOrigins(side1, nullptr);
  fromBoth.Append(PieceOrigins(side2, nullptr));
  if (fromBoth.Size() == 0)
    for (const Side* s : {side1, side2})
      for (QorFace* c : s->cells) fromBoth.Append(c);
  QorCell_var filletCell = QorOcct::Cell(fac, finalFillet);
  j->ReportCreation(fromBoth, filletCell.Ptr());
  if (!edgeReporting) return;
  // Tangent edges from their side's faces; the other edges of the fillet face from it.
  for (int i = 1; i <= filletEdges.Extent(); ++i) {
    const TopoDS_Shape& e = filletEdges(i);
    QorListPtrQorGeometry origins;
    for (const Side* s : {side1, side2}) {
      QorListPtrQorGeometry l = PieceOrigins(s, &e);
      if (l.Size() == 0) {
        // An edge on this side's tangent line without a sewn piece still comes from that side.
        gp_Lin tl(s->T0, a);
        TopoDS_Vertex va, vb;
        TopExp::Vertices(TopoDS::Edge(e), va, vb);
        if (!va.IsNull() && !vb.IsNull() && tl.Distance(BRep_Tool::Pnt(va)) < 1e-6 && tl.Distance(BRep_Tool::Pnt(vb)) < 1e-6 &&
            BRep_Tool::Pnt(va).Distance(BRep_Tool::Pnt(vb)) > 1e-6)
          for (QorFace* c : s->cells) l.Append(c);
      }
      origins.Append(l);
    }
    QorCell_var ec = QorOcct::Cell(fac, e);
    if (origins.Size()) j->ReportCreation(origins, ec.Ptr());
    else j->ReportCreation(QorOps::List({filletCell}), ec.Ptr());
  }
}

int QorDynCreateFillet::RunFaceFace(QorDynFaceFaceFilletRibbon* r)
{
  QorGeoFactory* fac = GetFactory();
  QorFaceFaceRibbonData ribbon(r, r->_radius, r->_edgeReporting);
  ribbon.ReadSides();
  QorBody_var work; // the callback's target body
  try {
    ribbon.PlaceAxis();
    ribbon.CrossDirections();
    ribbon.CheckRoom();
    ribbon.AxialRange();
    if (ribbon.HasEndingShells()) {
      work = fac->CreateBody();
      ribbon.AddEndingShells(fac, work);
    }
    ribbon.AddEndExtensions();
    ribbon.CutPieces();
    ribbon.Sew();
    if (work) fac->Remove(work, 0);
    work.Release();
    SetResult(QorOps::MakeResult(fac, ribbon.Result(), GetFreezeMode()));
    if (QorTpkJournalList* j = GetJournal()) ribbon.Report(j, fac);
    return 0;
  } catch (Standard_Failure&) {
    if (work) fac->Remove(work, 0);
    QOR_TOPO_FAILURE("the face-to-face fillet cannot be built");
  } catch (...) {
    if (work) fac->Remove(work, 0);
    throw;
  }
}
