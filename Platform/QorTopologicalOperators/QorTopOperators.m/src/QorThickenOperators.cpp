// Thickening of skins made of faces meeting tangentially (planes and cylinders exactly, other surfaces through
// their offset surfaces): the offset faces, the lateral faces along the skin's boundary and the journal are
// built directly.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <map>
#include <unordered_map>

class QorThickenData {
public:
  std::vector<std::pair<QorEdge*, QorSurface*>> surfaces; // one reference each
  ~QorThickenData()
  {
    for (auto& p : surfaces) {
      p.first->Release();
      p.second->Release();
    }
  }
};

namespace
{
// How a skin face moves along its oriented normal.
struct FaceOffset {
  bool cylinder = false;
  bool general = false; // another surface: moved along its normal at each point, onto its offset surface
  gp_Dir n;          // plane: the oriented normal
  gp_Ax3 axis;       // cylinder: its frame
  double radius = 0; // cylinder: its radius
  double sigma = 1;  // cylinder: +1 when the oriented normal points away from the axis; general: +1 when
                     // the oriented normal is the surface's
  Handle(Geom_Surface) surface;

  gp_Vec Normal(const gp_Pnt& p) const
  {
    if (general) {
      GeomAPI_ProjectPointOnSurf pr(p, surface);
      if (pr.NbPoints() == 0) return gp_Vec(0, 0, 0);
      double u = 0, v = 0;
      pr.LowerDistanceParameters(u, v);
      GeomLProp_SLProps props(surface, u, v, 1, Precision::Confusion());
      if (!props.IsNormalDefined()) return gp_Vec(0, 0, 0);
      return gp_Vec(props.Normal()) * sigma;
    }
    if (!cylinder) return gp_Vec(n);
    gp_Lin l(axis.Axis());
    gp_Vec r(l.Location(), p);
    gp_Vec along(axis.Direction());
    r -= along * r.Dot(along);
    if (r.Magnitude() < 1e-12) return gp_Vec(0, 0, 0);
    return r.Normalized() * sigma;
  }
  gp_Pnt Map(const gp_Pnt& p, double d) const { return p.Translated(Normal(p) * d); }
  Handle(Geom_Surface) Surface(double d) const
  {
    if (general) return new Geom_OffsetSurface(surface, sigma * d);
    if (!cylinder) {
      Handle(Geom_Surface) s = Handle(Geom_Surface)::DownCast(surface->Translated(gp_Vec(n) * d));
      return s;
    }
    double r = radius + sigma * d;
    if (r <= Precision::Confusion()) return Handle(Geom_Surface)();
    return new Geom_CylindricalSurface(axis, r);
  }
  // The image of an edge curve at offset d, over the same parameters.
  Handle(Geom_Curve) Curve(const Handle(Geom_Curve)& c, double t0, double t1, double d) const
  {
    Handle(Geom_Curve) b = c;
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(b)) b = t->BasisCurve();
    if (!cylinder && !general) return Handle(Geom_Curve)::DownCast(b->Translated(gp_Vec(n) * d));
    gp_Dir a = axis.Direction();
    if (auto l = Handle(Geom_Line)::DownCast(b); l && cylinder) {
      if (l->Position().Direction().IsParallel(a, 1e-9)) {
        gp_Vec m = Normal(l->Position().Location()) * d;
        return Handle(Geom_Curve)::DownCast(l->Translated(m));
      }
    }
    if (auto ci = Handle(Geom_Circle)::DownCast(b); ci && cylinder) {
      gp_Lin al(axis.Axis());
      if (ci->Axis().Direction().IsParallel(a, 1e-9) && al.Distance(ci->Location()) < 1e-9) {
        double r = ci->Radius() + sigma * d;
        if (r <= Precision::Confusion()) return Handle(Geom_Curve)();
        Handle(Geom_Circle) nc = Handle(Geom_Circle)::DownCast(ci->Copy());
        nc->SetRadius(r);
        return nc;
      }
    }
    // Any other curve: its mapped points, over the same parameters.
    const int n = 33;
    TColgp_Array1OfPnt pts(1, n);
    TColStd_Array1OfReal par(1, n);
    for (int i = 1; i <= n; ++i) {
      double t = t0 + (t1 - t0) * (i - 1) / (n - 1);
      pts(i) = Map(c->Value(t), d);
      par(i) = t;
    }
    GeomAPI_PointsToBSpline fit(pts, par, 3, 8, GeomAbs_C2, 1e-6);
    if (!fit.IsDone()) return Handle(Geom_Curve)();
    Handle(Geom_Curve) r(fit.Curve().get());
    return r;
  }
};

bool Offsetting(const TopoDS_Face& f, FaceOffset& o)
{
  BRepAdaptor_Surface a(f, Standard_False);
  TopLoc_Location loc;
  o.surface = BRep_Tool::Surface(f, loc);
  if (!loc.IsIdentity()) o.surface = Handle(Geom_Surface)::DownCast(o.surface->Transformed(loc.Transformation()));
  // The oriented normal at the middle of the face.
  gp_Pnt p;
  gp_Vec nrm = QorOps::MidNormal(f, p);
  if (nrm.Magnitude() < 1e-12) return false;
  // A plane, or another surface lying in a plane (a developed spline): moved along its normal.
  if (a.GetType() == GeomAbs_Plane || GeomLib_IsPlanarSurface(o.surface, QorOps::kFuzzy).IsPlanar()) {
    o.cylinder = false;
    o.n = gp_Dir(nrm);
    return true;
  }
  if (a.GetType() == GeomAbs_Cylinder) {
    gp_Cylinder c = a.Cylinder();
    o.cylinder = true;
    o.axis = c.Position();
    o.radius = c.Radius();
    gp_Lin l(o.axis.Axis());
    gp_Vec r(l.Location(), p);
    gp_Vec along(o.axis.Direction());
    r -= along * r.Dot(along);
    o.sigma = r.Dot(nrm) >= 0.0 ? 1.0 : -1.0;
    return true;
  }
  // Any other surface the kernel can offset (at least tangent-continuous): along its normal at each point.
  if (o.surface->Continuity() == GeomAbs_C0) return false;
  o.general = true;
  o.sigma = 1;
  const gp_Vec normal = o.Normal(p);
  if (normal.SquareMagnitude() == 0.0) return false;
  o.sigma = normal.Dot(nrm) >= 0.0 ? 1.0 : -1.0;
  return true;
}

// Parameters from a to b sampling a direction of the surface: evenly spaced, with, on a spline, its knots and
// points inside each knot span met (a tight bend may be a short span).
std::vector<double> Samples(double a, double b, const TColStd_Array1OfReal* knots)
{
  const int n = 16;
  std::vector<double> r;
  for (int i = 0; i <= n; ++i) r.push_back(a + (b - a) * i / n);
  for (int i = knots ? knots->Lower() : 1; knots && i < knots->Upper(); ++i) {
    const double k0 = std::max(a, (*knots)(i)), k1 = std::min(b, (*knots)(i + 1));
    for (int j = 0; k0 < k1 && j <= 4; ++j) r.push_back(k0 + (k1 - k0) * j / 4);
  }
  return r;
}

// Whether a face on another surface moves by d along its oriented normal without its offset folding over
// (an offset reaching a centre of curvature): sampled over the face's parameters.
bool OffsetHolds(const TopoDS_Face& f, const FaceOffset& o, double d)
{
  if (!o.general) return true;
  double u1, u2, v1, v2;
  BRepTools::UVBounds(f, u1, u2, v1, v2);
  Handle(Geom_Surface) basis = o.surface;
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)) basis = t->BasisSurface();
  auto spline = Handle(Geom_BSplineSurface)::DownCast(basis);
  const std::vector<double> us = Samples(u1, u2, spline ? &spline->UKnots() : nullptr);
  const std::vector<double> vs = Samples(v1, v2, spline ? &spline->VKnots() : nullptr);
  const double along = o.sigma * d;
  GeomLProp_SLProps props(o.surface, 2, Precision::Confusion());
  for (double u : us)
    for (double v : vs) {
      props.SetParameters(u, v);
      if (!props.IsCurvatureDefined()) continue;
      for (double k : {props.MinCurvature(), props.MaxCurvature()})
        if (1.0 - k * along <= Precision::Confusion() * std::abs(k)) return false;
    }
  return true;
}

// Normal of the plane in which a closed wire runs counter-clockwise (Newell), through its points. The products
// are taken of the points' offsets from the first: of their coordinates themselves, far from the origin they
// would leave a noise above the kernel's angular precision in the normal of a small face (a relief's side 130 mm
// out came 1.4e-12 rad off the wall's face it continues), and coordinates the points share exactly give none.
bool WirePlane(const TopoDS_Wire& w, gp_Pln& oPlane)
{
  std::vector<gp_Pnt> pts;
  for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    double t0, t1;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
    if (c.IsNull()) continue;
    const int n = 8;
    for (int i = 0; i < n; ++i) {
      double t = e.Orientation() == TopAbs_REVERSED ? t1 - (t1 - t0) * i / n : t0 + (t1 - t0) * i / n;
      pts.push_back(c->Value(t));
    }
  }
  if (pts.size() < 3) return false;
  gp_XYZ nrm(0, 0, 0), centre(0, 0, 0);
  const gp_XYZ first = pts.front().XYZ();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const gp_XYZ a = pts[i].XYZ() - first;
    const gp_XYZ b = pts[(i + 1) % pts.size()].XYZ() - first;
    nrm += a.Crossed(b);
    centre += pts[i].XYZ();
  }
  if (nrm.Modulus() < 1e-12) return false;
  centre /= double(pts.size());
  gp_Dir nd(nrm);
  // Planar only when every point lies in the plane.
  for (const gp_Pnt& p : pts)
    if (std::abs(gp_Vec(gp_Pnt(centre), p).Dot(gp_Vec(nd))) > 1e-6) return false;
  oPlane = gp_Pln(gp_Pnt(centre), nd);
  return true;
}
} // namespace

QorThickenOp::QorThickenOp(QorGeoFactory* iFactory, QorBody* iSkin, double iOffset, QorTpkJournalList* iJournal)
    : QorThickenOp(iFactory, iSkin, 0.0, iOffset, iJournal)
{
}

QorThickenOp::QorThickenOp(QorGeoFactory* iFactory, QorBody* iSkin, double iOffset1, double iOffset2,
                           QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _skin(iSkin), _o1(iOffset1), _o2(iOffset2), _d(new QorThickenData)
{
  if (_skin) _skin->AddRef();
}

QorThickenOp::~QorThickenOp()
{
  delete _d;
  if (_skin) _skin->Release();
}

int QorThickenOp::SetSurfaceForEdge(QorEdge* iEdge, QorSurface* iSurface)
{
  if (!iEdge || !iSurface) return 0;
  iEdge->AddRef();
  iSurface->AddRef();
  _d->surfaces.emplace_back(iEdge, iSurface);
  return 1;
}

namespace
{
// A thickening being built, step by step: the skin's faces and how they move, their edges and vertices,
// the vertices, edges and faces at both levels, the lateral faces along the boundary, the solid, its trim
// on given surfaces, and the journal. A step answering false leaves the skin unthickened.
class ThickenBuild
{
public:
  ThickenBuild(double iOffset1, double iOffset2)
      : o1(iOffset1), o2(iOffset2), lo(std::min(iOffset1, iOffset2)), hi(std::max(iOffset1, iOffset2))
  {
  }
  bool ReadSkin(QorBody* skin);
  void MapEdgesAndVertices();
  bool TangentAtEdges();
  bool LevelVerticesAndEdges();
  bool OffsetFaces();
  bool LateralFaces();
  bool SweptLateral(int k, TopAbs_Orientation sigma, const TopoDS_Wire& w, TopoDS_Face& oFace);
  bool RuledLateral(int k, TopAbs_Orientation sigma, const TopoDS_Wire& w, TopoDS_Face& oFace);
  bool Solid();
  void TrimOnSurfaces(const std::vector<std::pair<QorEdge*, QorSurface*>>& surfaces, double res);
  const TopoDS_Shape& Result() const { return result; }
  // Whether a face moves onto an offset surface (its solid is then checked before it is answered).
  bool General() const
  {
    return std::any_of(offs.begin(), offs.end(), [](const FaceOffset& o) { return o.general; });
  }
  void Report(QorTpkJournalList* j, QorGeoFactory* fac, QorBody* skin);

private:
  const double o1, o2, lo, hi;
  BRep_Builder B;
  std::vector<std::pair<QorFace*, TopoDS_Face>> faces; // as used: their kernel normal is the oriented normal
  std::vector<FaceOffset> offs;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces; // edge -> faces using it
  std::map<int, std::size_t> edgeOwner;                // edge index -> the face moving it
  TopTools_IndexedMapOfShape vertices;
  std::map<int, std::size_t> vertexOwner;
  std::vector<TopoDS_Vertex> vLo, vHi;
  std::vector<TopoDS_Edge> eLo, eHi;
  std::vector<TopoDS_Face> fLo, fHi;
  std::vector<std::pair<int, TopoDS_Face>> laterals;  // edge index, face
  TopoDS_Shape result;
  std::unique_ptr<BRepTools_History> trimHist;
  std::vector<std::pair<int, TopoDS_Face>> trimFaces; // edge index, half-space face
};

bool ThickenBuild::ReadSkin(QorBody* skin)
{
  QorOcct::BodyShape(skin);
  for (int i = 1; i <= skin->GetNumberOfDomains(); ++i) {
    QorDomain* d = skin->GetDomain(i);
    if (d->GetDimension() != 2) continue;
    for (int k = 1; k <= d->GetNumberOfCells(); ++k) {
      short u = 1;
      QorCell* c = d->GetCell(k, &u);
      faces.emplace_back(static_cast<QorFace*>(c), TopoDS::Face(QorOcct::UseShape(c, u)));
    }
  }
  if (faces.empty()) return false;
  // Edges known only on their surface (a face made on a fitted spline) get their space curve.
  for (auto& f : faces) BRepLib::BuildCurves3d(f.second);
  offs.resize(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (!Offsetting(faces[i].second, offs[i]) || !OffsetHolds(faces[i].second, offs[i], lo) ||
        !OffsetHolds(faces[i].second, offs[i], hi))
      return false;
  return true;
}

// Edges: uses and the face moving them; vertices likewise.
void ThickenBuild::MapEdgesAndVertices()
{
  for (std::size_t i = 0; i < faces.size(); ++i) {
    for (TopExp_Explorer ex(faces[i].second, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Shape& e = ex.Current();
      int idx = edgeFaces.FindIndex(e);
      if (!idx) {
        idx = edgeFaces.Add(e, TopTools_ListOfShape());
        edgeOwner[idx] = i;
      }
      edgeFaces.ChangeFromIndex(idx).Append(faces[i].second);
    }
    for (TopExp_Explorer ex(faces[i].second, TopAbs_VERTEX); ex.More(); ex.Next()) {
      int idx = vertices.FindIndex(ex.Current());
      if (!idx) {
        idx = vertices.Add(ex.Current());
        vertexOwner[idx] = i;
      }
    }
  }
}

// Faces meeting at an edge must move it alike (tangent skins).
bool ThickenBuild::TangentAtEdges()
{
  for (int k = 1; k <= edgeFaces.Extent(); ++k) {
    const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(k));
    double t0, t1;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
    if (c.IsNull()) continue;
    gp_Pnt m = c->Value(0.5 * (t0 + t1));
    gp_Vec ref = offs[edgeOwner[k]].Normal(m);
    for (std::size_t i = 0; i < faces.size(); ++i)
      for (TopTools_ListOfShape::Iterator it(edgeFaces.FindFromIndex(k)); it.More(); it.Next())
        if (it.Value().IsSame(faces[i].second) && offs[i].Normal(m).Angle(ref) > 1e-6) return false;
  }
  return true;
}

// Vertices and edges at both levels.
bool ThickenBuild::LevelVerticesAndEdges()
{
  vLo.resize(vertices.Extent() + 1);
  vHi.resize(vertices.Extent() + 1);
  for (int k = 1; k <= vertices.Extent(); ++k) {
    gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertices(k)));
    const FaceOffset& o = offs[vertexOwner[k]];
    // A skin mapped onto a fitted surface has its edges' ends within its vertices' tolerance only.
    const double tolerance = std::max(Precision::Confusion(), BRep_Tool::Tolerance(TopoDS::Vertex(vertices(k))));
    B.MakeVertex(vLo[k], o.Map(p, lo), tolerance);
    B.MakeVertex(vHi[k], o.Map(p, hi), tolerance);
  }
  eLo.resize(edgeFaces.Extent() + 1);
  eHi.resize(edgeFaces.Extent() + 1);
  for (int k = 1; k <= edgeFaces.Extent(); ++k) {
    TopoDS_Edge e = TopoDS::Edge(edgeFaces.FindKey(k).Oriented(TopAbs_FORWARD));
    double t0, t1;
    TopLoc_Location loc;
    Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, t0, t1);
    if (c.IsNull()) return false;
    if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(e, v1, v2);
    int i1 = vertices.FindIndex(v1), i2 = vertices.FindIndex(v2);
    const FaceOffset& o = offs[edgeOwner[k]];
    for (int level = 0; level < 2; ++level) {
      double d = level ? hi : lo;
      Handle(Geom_Curve) mc = o.Curve(c, t0, t1, d);
      if (mc.IsNull()) return false;
      std::vector<TopoDS_Vertex>& vs = level ? vHi : vLo;
      BRepBuilderAPI_MakeEdge mk(mc, vs[i1], vs[i2], t0, t1);
      if (!mk.IsDone()) return false;
      (level ? eHi : eLo)[k] = mk.Edge();
    }
  }
  return true;
}

// Offset faces: the one further along the normal keeps the face's orientation, the other is reversed.
bool ThickenBuild::OffsetFaces()
{
  fLo.resize(faces.size());
  fHi.resize(faces.size());
  ShapeFix_Edge fixer;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    TopoDS_Face fwd = TopoDS::Face(faces[i].second.Oriented(TopAbs_FORWARD));
    for (int level = 0; level < 2; ++level) {
      double d = level ? hi : lo;
      Handle(Geom_Surface) s = offs[i].Surface(d);
      if (s.IsNull()) return false;
      TopoDS_Face nf;
      B.MakeFace(nf, s, Precision::Confusion());
      TopTools_MapOfShape seams;  // level edges standing for a seam of the face: two curves on the surface
      for (TopoDS_Iterator wi(fwd); wi.More(); wi.Next()) {
        if (wi.Value().ShapeType() != TopAbs_WIRE) continue;
        TopoDS_Wire nw;
        B.MakeWire(nw);
        for (TopoDS_Iterator ei(wi.Value(), Standard_False); ei.More(); ei.Next()) {
          int k = edgeFaces.FindIndex(ei.Value());
          if (!k) return false;
          B.Add(nw, (level ? eHi : eLo)[k].Oriented(ei.Value().Orientation()));
          if (BRep_Tool::IsClosed(TopoDS::Edge(ei.Value()), fwd)) seams.Add((level ? eHi : eLo)[k]);
        }
        nw.Closed(wi.Value().Closed());
        B.Add(nf, nw.Oriented(wi.Value().Orientation()));
      }
      // Faces off a plane need the curves of their edges on the surface. The offset surface keeps the
      // skin face's parameters (the same frame, moved or of another radius) and so do the level edges:
      // the skin edges' curves on the face are theirs, in the same period of a cylinder (a curve found
      // afresh may fall a period off and bound the rest of the cylinder instead).
      if (offs[i].cylinder || !Handle(Geom_Plane)::DownCast(offs[i].surface)) {
        TopTools_MapOfShape done;
        for (TopExp_Explorer ex(fwd, TopAbs_EDGE); ex.More(); ex.Next()) {
          const TopoDS_Edge e = TopoDS::Edge(ex.Current().Oriented(TopAbs_FORWARD));
          const int k = edgeFaces.FindIndex(ex.Current());
          if (!k || !done.Add(e)) continue;
          const TopoDS_Edge& ne = (level ? eHi : eLo)[k];
          double f0, f1;
          Handle(Geom2d_Curve) c1 = BRep_Tool::CurveOnSurface(e, fwd, f0, f1);
          if (c1.IsNull()) continue;
          if (BRep_Tool::IsClosed(e, fwd)) {
            Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Reversed()), fwd, f0, f1);
            if (c2.IsNull()) continue;
            B.UpdateEdge(ne, c1, c2, nf, Precision::Confusion());
          } else {
            B.UpdateEdge(ne, c1, nf, Precision::Confusion());
          }
          B.Range(ne, nf, f0, f1);
          // The fitted curve of an edge on an offset surface meets its curve on the surface within the
          // tolerance the solid's check computes.
          if (offs[i].general) B.SameParameter(ne, Standard_False);
        }
        for (TopExp_Explorer ex(nf, TopAbs_EDGE); ex.More(); ex.Next()) {
          const TopoDS_Edge& ne = TopoDS::Edge(ex.Current());
          double f0, f1;
          if (BRep_Tool::CurveOnSurface(ne, nf, f0, f1).IsNull() || (seams.Contains(ne) && !BRep_Tool::IsClosed(ne, nf)))
            fixer.FixAddPCurve(ne, nf, seams.Contains(ne) || BRep_Tool::IsClosed(ne, nf));
        }
      }
      // On an offset surface, the level edges' space curves are made again from their curves on it: a fit
      // through mapped points misses a tight bend of a long edge.
      if (offs[i].general)
        for (TopExp_Explorer ex(nf, TopAbs_EDGE); ex.More(); ex.Next()) {
          const TopoDS_Edge& ne = TopoDS::Edge(ex.Current());
          B.UpdateEdge(ne, Handle(Geom_Curve)(), Precision::Confusion());
          if (!BRepLib::BuildCurve3d(ne, 1e-6, GeomAbs_C1, 14, 200)) return false;
        }
      TopAbs_Orientation o = faces[i].second.Orientation();
      if (!level) o = TopAbs::Reverse(o);
      (level ? fHi : fLo)[i] = TopoDS::Face(nf.Oriented(o));
    }
  }
  return true;
}

// Lateral faces along the boundary edges, with the vertical edges at their vertices.
bool ThickenBuild::LateralFaces()
{
  std::map<int, TopoDS_Edge> vertical;
  auto verticalAt = [&](const TopoDS_Vertex& v) {
    int k = vertices.FindIndex(v);
    auto it = vertical.find(k);
    if (it != vertical.end()) return it->second;
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(vLo[k], vHi[k]).Edge();
    vertical[k] = e;
    return e;
  };
  for (std::size_t i = 0; i < faces.size(); ++i) {
    for (TopExp_Explorer ex(faces[i].second, TopAbs_EDGE); ex.More(); ex.Next()) {
      int k = edgeFaces.FindIndex(ex.Current());
      int uses = 0;
      for (TopTools_ListOfShape::Iterator it(edgeFaces.FindFromIndex(k)); it.More(); it.Next()) ++uses;
      // A seam (twice in one face) or an edge between two faces bounds no lateral face.
      if (uses != 1 || BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), faces[i].second)) continue;
      if (BRep_Tool::Degenerated(TopoDS::Edge(ex.Current()))) continue;
      TopAbs_Orientation sigma = ex.Current().Orientation();
      TopoDS_Edge a = TopoDS::Edge(eLo[k].Oriented(sigma));
      TopoDS_Edge b = TopoDS::Edge(eHi[k].Oriented(TopAbs::Reverse(sigma)));
      TopoDS_Vertex p, q;
      TopExp::Vertices(TopoDS::Edge(ex.Current()), p, q, Standard_True);
      if (p.IsSame(q) && offs[edgeOwner[k]].cylinder) {
        // A closed boundary (the rim of a full cylinder): the lateral face is the ring between its two
        // levels, each level its own loop.
        TopoDS_Wire wa, wb;
        B.MakeWire(wa);
        B.Add(wa, a);
        wa.Closed(Standard_True);
        B.MakeWire(wb);
        B.Add(wb, b);
        wb.Closed(Standard_True);
        gp_Pln pl;
        if (!WirePlane(wa, pl)) return false;
        TopoDS_Face ring;
        B.MakeFace(ring, new Geom_Plane(pl), Precision::Confusion());
        B.Add(ring, wa);
        B.Add(ring, wb);
        ShapeFix_Face fix(ring);
        fix.FixOrientation();
        // Its side as for the lateral faces of open boundaries: the rim's way crossed with the way from
        // its low level to its high one, whichever way the rim turns about its plane's normal.
        TopoDS_Face side = fix.Face();
        double t0 = 0, t1 = 0, u0 = 0, u1 = 0;
        Handle(Geom_Curve) cLo = BRep_Tool::Curve(TopoDS::Edge(eLo[k]), t0, t1);
        Handle(Geom_Curve) cHi = BRep_Tool::Curve(TopoDS::Edge(eHi[k]), u0, u1);
        if (cLo.IsNull() || cHi.IsNull()) return false;
        gp_Pnt pLo;
        gp_Vec along;
        cLo->D1((t0 + t1) / 2, pLo, along);
        if (sigma == TopAbs_REVERSED) along.Reverse();
        const gp_Vec outward = along.Crossed(gp_Vec(pLo, cHi->Value((u0 + u1) / 2)));
        gp_Vec normal = gp_Vec(pl.Position().XDirection()).Crossed(gp_Vec(pl.Position().YDirection()));
        if (side.Orientation() == TopAbs_REVERSED) normal.Reverse();
        if (normal.Dot(outward) < 0) side.Reverse();
        laterals.emplace_back(k, side);
        continue;
      }
      // Vertices of the original edge map to the level vertices with the same index.
      TopoDS_Wire w;
      B.MakeWire(w);
      B.Add(w, a);
      B.Add(w, verticalAt(q).Oriented(TopAbs_FORWARD));
      B.Add(w, b);
      B.Add(w, verticalAt(p).Oriented(TopAbs_REVERSED));
      w.Closed(Standard_True);
      gp_Pln pl;
      if (!WirePlane(w, pl)) {
        TopoDS_Face side;
        if (offs[edgeOwner[k]].general ? !RuledLateral(k, sigma, w, side) : !SweptLateral(k, sigma, w, side))
          return false;
        laterals.emplace_back(k, side);
        continue;
      }
      BRepBuilderAPI_MakeFace mf(pl, w, Standard_True);
      if (!mf.IsDone()) return false;
      laterals.emplace_back(k, mf.Face());
    }
  }
  return true;
}

// The lateral face along a curved boundary edge of a planar face: the edge's low level swept along the
// normal, bounded by the wire (for a closed edge, its levels joined by a seam), turned outwards (the edge's
// way crossed with the way from low to high). The curves of its edges on the surface are its iso lines
// (found afresh on the periodic surface of an arc, they could fall a period off).
bool ThickenBuild::SweptLateral(int k, TopAbs_Orientation sigma, const TopoDS_Wire& w, TopoDS_Face& oFace)
{
  const FaceOffset& o = offs[edgeOwner[k]];
  if (o.cylinder) return false;
  double t0 = 0, t1 = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(eLo[k], t0, t1);
  if (c.IsNull()) return false;
  Handle(Geom_SurfaceOfLinearExtrusion) surface = new Geom_SurfaceOfLinearExtrusion(c, o.n);
  TopoDS_Face face;
  B.MakeFace(face, surface, Precision::Confusion());
  B.Add(face, w);
  const gp_Pnt start = c->Value(t0), end = c->Value(t1);
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    Handle(Geom2d_Line) iso;
    if (e.IsSame(eLo[k])) {
      iso = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0));
    } else if (e.IsSame(eHi[k])) {
      iso = new Geom2d_Line(gp_Pnt2d(0, hi - lo), gp_Dir2d(1, 0));
    } else if (start.Distance(end) <= Precision::Confusion()) {
      // The one vertical edge of a closed edge: the seam, used forwards where the low level ends.
      iso = new Geom2d_Line(gp_Pnt2d(sigma == TopAbs_REVERSED ? t0 : t1, 0), gp_Dir2d(0, 1));
      Handle(Geom2d_Line) other = new Geom2d_Line(gp_Pnt2d(sigma == TopAbs_REVERSED ? t1 : t0, 0), gp_Dir2d(0, 1));
      B.UpdateEdge(e, iso, other, face, Precision::Confusion());
      continue;
    } else {
      // A vertical edge, from its low vertex up.
      TopoDS_Vertex low, high;
      TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), low, high);
      const gp_Pnt p = BRep_Tool::Pnt(low);
      iso = new Geom2d_Line(gp_Pnt2d(p.Distance(start) <= p.Distance(end) ? t0 : t1, 0), gp_Dir2d(0, 1));
    }
    B.UpdateEdge(e, iso, face, Precision::Confusion());
  }
  ShapeFix_Face fix(face);
  fix.FixOrientation();
  oFace = fix.Face();
  gp_Pnt p;
  gp_Vec du, dv;
  surface->D1(0.5 * (t0 + t1), 0.0, p, du, dv);
  gp_Vec normal = du.Crossed(dv);
  if (oFace.Orientation() == TopAbs_REVERSED) normal.Reverse();
  gp_Vec along = du;
  if (sigma == TopAbs_REVERSED) along.Reverse();
  if (normal.Dot(along.Crossed(gp_Vec(o.n))) < 0) oFace.Reverse();
  return true;
}

// The lateral face along a boundary edge of a face on another surface: ruled between the edge's two levels,
// bounded by the wire, turned outwards (the edge's way crossed with the way from low to high).
bool ThickenBuild::RuledLateral(int k, TopAbs_Orientation sigma, const TopoDS_Wire& w, TopoDS_Face& oFace)
{
  double t0 = 0, t1 = 0, u0 = 0, u1 = 0;
  Handle(Geom_Curve) cLo = BRep_Tool::Curve(eLo[k], t0, t1);
  Handle(Geom_Curve) cHi = BRep_Tool::Curve(eHi[k], u0, u1);
  if (cLo.IsNull() || cHi.IsNull()) return false;
  if (cLo->Value(t0).Distance(cLo->Value(t1)) <= Precision::Confusion()) return false; // a closed edge
  Handle(Geom_Surface) surface =
      GeomFill::Surface(new Geom_TrimmedCurve(cLo, t0, t1), new Geom_TrimmedCurve(cHi, u0, u1));
  if (surface.IsNull()) return false;
  TopoDS_Face face;
  B.MakeFace(face, surface, Precision::Confusion());
  B.Add(face, w);
  ShapeFix_Edge fixer;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
    fixer.FixAddPCurve(TopoDS::Edge(ex.Current()), face, Standard_False, Precision::Confusion());
  ShapeFix_Face fix(face);
  fix.FixOrientation();
  oFace = fix.Face();
  double a0, a1, b0, b1;
  surface->Bounds(a0, a1, b0, b1);
  gp_Pnt p;
  gp_Vec du, dv;
  surface->D1(0.5 * (a0 + a1), 0.5 * (b0 + b1), p, du, dv);
  gp_Vec normal = du.Crossed(dv);
  if (oFace.Orientation() == TopAbs_REVERSED) normal.Reverse();
  // The ruled surface runs along the edge with its first parameter, from low to high with its second.
  gp_Vec along = du;
  if (sigma == TopAbs_REVERSED) along.Reverse();
  if (normal.Dot(along.Crossed(dv)) < 0) oFace.Reverse();
  return true;
}

// The solid bounded by the faces of both levels and the lateral faces.
bool ThickenBuild::Solid()
{
  TopoDS_Shell shell;
  B.MakeShell(shell);
  for (auto& f : fLo) B.Add(shell, f);
  for (auto& f : fHi) B.Add(shell, f);
  for (auto& l : laterals) B.Add(shell, l.second);
  shell.Closed(BRep_Tool::IsClosed(shell));
  TopoDS_Solid solid;
  B.MakeSolid(solid);
  B.Add(solid, shell);
  QorOps::StorePlaneCurves(solid);  // read again by the parameters' check and the orientation's classifier
  BRepLib::SameParameter(solid, Precision::Confusion());
  if (!BRepLib::OrientClosedSolid(solid)) return false;
  result = solid;
  return true;
}

// Lateral faces on given surfaces: trim the solid by the surface's side holding the skin face.
void ThickenBuild::TrimOnSurfaces(const std::vector<std::pair<QorEdge*, QorSurface*>>& surfaces, double res)
{
  for (auto& es : surfaces) {
    TopoDS_Shape esh = QorOcct::CellShape(es.first);
    int k = edgeFaces.FindIndex(esh);
    if (!k) continue;
    const TopoDS_Face* lateral = nullptr;
    for (auto& l : laterals)
      if (l.first == k) lateral = &l.second;
    if (!lateral) continue;
    Handle(Geom_Surface) gs = QorOcct::Surface(es.second);
    if (gs.IsNull()) continue;
    // Already on it?
    bool on = true;
    for (TopExp_Explorer vx(*lateral, TopAbs_VERTEX); vx.More() && on; vx.Next()) {
      GeomAPI_ProjectPointOnSurf pr(BRep_Tool::Pnt(TopoDS::Vertex(vx.Current())), gs);
      on = pr.NbPoints() > 0 && pr.LowerDistance() <= res;
    }
    if (on) continue;
    auto pl = Handle(Geom_Plane)::DownCast(gs);
    if (pl.IsNull()) continue;
    // Reference point: the skin face's centre, half way through the thickness.
    const TopoDS_Face& sf = TopoDS::Face(edgeFaces.FindFromIndex(k).First());
    GProp_GProps g;
    BRepGProp::SurfaceProperties(sf, g);
    std::size_t owner = edgeOwner[k];
    gp_Pnt inside = offs[owner].Map(g.CentreOfMass(), 0.5 * (lo + hi));
    double big = 1.0e4;
    TopoDS_Face hf = BRepBuilderAPI_MakeFace(pl->Pln(), -big, big, -big, big).Face();
    BRepPrimAPI_MakeHalfSpace hs(hf, inside);
    BRepAlgoAPI_Common common(result, hs.Solid());
    common.SetFuzzyValue(QorOps::kFuzzy);
    if (!common.IsDone() || QorOps::IsEmpty(common.Shape())) continue;
    if (!trimHist) trimHist = std::make_unique<BRepTools_History>();
    trimHist->Merge(common.History());
    result = common.Shape();
    trimFaces.emplace_back(k, hf);
  }
  for (TopExp_Explorer sx(result, TopAbs_SOLID); sx.More(); sx.Next()) {
    result = sx.Current();
    break;
  }
}

// Offset faces from their skin face (information 1 for the first offset, 2 for the second), lateral
// and trimming faces from the boundary edge's origin.
void ThickenBuild::Report(QorTpkJournalList* j, QorGeoFactory* fac, QorBody* skin)
{
  TopTools_IndexedMapOfShape in;
  QorOps::MapShapes(result, in);
  auto images = [&](const TopoDS_Shape& s) {
    std::vector<TopoDS_Shape> r;
    if (in.Contains(s)) r.push_back(s);
    else if (trimHist)
      for (TopTools_ListOfShape::Iterator it(trimHist->Modified(s)); it.More(); it.Next())
        if (in.Contains(it.Value())) r.push_back(it.Value());
    return r;
  };
  auto report = [&](QorGeometry* origin, const TopoDS_Shape& made, int info) {
    for (const TopoDS_Shape& img : images(made)) {
      QorCell_var cell = QorOcct::Cell(fac, img);
      j->ReportCreation(QorOps::List({origin}), cell.Ptr(), new QorTpkJournalInfo(info));
    }
  };
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const TopoDS_Face& at1 = o1 <= o2 ? fLo[i] : fHi[i];
    const TopoDS_Face& at2 = o1 <= o2 ? fHi[i] : fLo[i];
    report(faces[i].first, at1, 1);
    report(faces[i].first, at2, 2);
  }
  std::vector<int> trimmed;
  for (auto& t : trimFaces) {
    QorCell* edge = QorOps::InputCell(skin, edgeFaces.FindKey(t.first));
    report(QorOps::SweepOrigin(edge), t.second, 0);
    trimmed.push_back(t.first);
  }
  for (auto& l : laterals) {
    if (std::find(trimmed.begin(), trimmed.end(), l.first) != trimmed.end()) continue;
    QorCell* edge = QorOps::InputCell(skin, edgeFaces.FindKey(l.first));
    report(QorOps::SweepOrigin(edge), l.second, 0);
  }
}
} // namespace

int QorThickenOp::Run()
{
  SetResult(nullptr);
  if (!_skin || std::abs(_o2 - _o1) <= Precision::Confusion()) return 1;
  QorGeoFactory* fac = GetFactory();
  try {
    ThickenBuild t(_o1, _o2);
    if (!t.ReadSkin(_skin)) return 1;
    t.MapEdgesAndVertices();
    if (!t.TangentAtEdges() || !t.LevelVerticesAndEdges() || !t.OffsetFaces() || !t.LateralFaces() || !t.Solid())
      return 1;
    // A solid on offset surfaces that the kernel finds invalid is no thickening.
    if (t.General() && !BRepCheck_Analyzer(t.Result()).IsValid()) return 1;
    t.TrimOnSurfaces(_d->surfaces, QorOps::Resolution(fac));
    SetResult(QorOps::MakeResult(fac, t.Result(), GetFreezeMode()));
    if (QorTpkJournalList* j = GetJournal()) t.Report(j, fac, _skin);
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}
