// Topology-keeping rebuild of shapes through a point mapping.
#include "QorShapeMapper.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeFix_Edge.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Lin.hxx>

#include <cmath>
#include <vector>

// Rebuilds a shape from the vertices up through a point mapping. Map calls Any, which picks a
// builder by shape type; the builders call Any again for their children, and _done returns a
// finished image when a sub-shape is met again, so neighbours go on sharing edges and vertices. A
// null image anywhere makes the whole result null. Image reads _done and so has answers after Map
// alone, while prescribed surfaces must be set before it, since finished faces are not rebuilt.
TopoDS_Shape QorShapeMapper::Image(const TopoDS_Shape& iShape) const
{
  const TopoDS_Shape* s = _done.Seek(iShape.Oriented(TopAbs_FORWARD));
  if (!s) return TopoDS_Shape();
  // The stored image may itself be reversed, as MapFace can return it so. Both orientations are
  // combined: a reversed image asked for with a reversed shape comes back forward, as Any would
  // give it.
  return s->Oriented(s->Orientation() == TopAbs_FORWARD ? iShape.Orientation() : TopAbs::Reverse(iShape.Orientation()));
}

TopoDS_Shape QorShapeMapper::Map(const TopoDS_Shape& iShape)
{
  try {
    TopoDS_Shape r = Any(iShape);
    if (r.IsNull()) return r;
    // Curves in space and on surfaces were made separately, so their parameters are matched first
    // and the tolerances then updated to suit.
    BRepLib::SameParameter(r, _tol);
    BRepLib::UpdateTolerances(r, Standard_False);
    return r;
  } catch (Standard_Failure&) {
    return TopoDS_Shape();
  }
}

TopoDS_Shape QorShapeMapper::Any(const TopoDS_Shape& s)
{
  // Images are stored for the forward shape and the orientation is applied on return, so both uses
  // of a shared edge get the same image.
  TopoDS_Shape fwd = s.Oriented(TopAbs_FORWARD);
  TopoDS_Shape img;
  if (const TopoDS_Shape* done = _done.Seek(fwd)) {
    img = *done;
  } else {
    switch (s.ShapeType()) {
      case TopAbs_VERTEX: img = MapVertex(fwd); break;
      case TopAbs_EDGE: img = MapEdge(fwd); break;
      case TopAbs_WIRE: img = MapWire(fwd); break;
      case TopAbs_FACE: img = MapFace(fwd); break;
      default: img = MapContainer(fwd); break;
    }
    if (img.IsNull()) return img;
    _done.Bind(fwd, img);
  }
  return s.Orientation() == TopAbs_FORWARD ? img : (s.Orientation() == TopAbs_REVERSED ? img.Reversed() : img.Oriented(s.Orientation()));
}

TopoDS_Shape QorShapeMapper::MapVertex(const TopoDS_Shape& v)
{
  BRep_Builder b;
  TopoDS_Vertex nv;
  b.MakeVertex(nv, _map(BRep_Tool::Pnt(TopoDS::Vertex(v))), Precision::Confusion());
  return nv;
}

namespace
{
double ChordError(const std::vector<gp_Pnt>& p)
{
  gp_Vec chord(p.front(), p.back());
  double len = chord.Magnitude();
  // Coinciding ends define no line; the huge error keeps the caller from taking the samples for
  // one.
  if (len < 1e-12) return 1e300;
  gp_Lin l(p.front(), gp_Dir(chord));
  double e = 0.0;
  for (const gp_Pnt& q : p) e = std::max(e, l.Distance(q));
  return e;
}
} // namespace

TopoDS_Shape QorShapeMapper::MapEdge(const TopoDS_Shape& e)
{
  const TopoDS_Edge& edge = TopoDS::Edge(e);
  TopoDS_Vertex v1, v2;
  TopExp::Vertices(edge, v1, v2);
  if (v1.IsNull() || v2.IsNull()) return TopoDS_Shape();
  TopoDS_Vertex n1 = TopoDS::Vertex(Any(v1)), n2 = TopoDS::Vertex(Any(v2));
  // A degenerate edge has no space curve, so it must be handled before the curve is fetched, where
  // null counts as failure.
  if (BRep_Tool::Degenerated(edge)) {
    BRep_Builder b;
    TopoDS_Edge d;
    b.MakeEdge(d);
    b.Add(d, n1.Oriented(TopAbs_FORWARD));
    b.Add(d, n2.Oriented(TopAbs_REVERSED));
    b.Degenerated(d, Standard_True);
    return d;
  }
  double t0, t1;
  Handle(Geom_Curve) c = BRep_Tool::Curve(edge, t0, t1);
  if (c.IsNull()) return TopoDS_Shape();
  const int n = 16;
  std::vector<gp_Pnt> pts;
  for (int i = 0; i <= n; ++i) pts.push_back(_map(c->Value(t0 + (t1 - t0) * i / n)));
  gp_Pnt a = BRep_Tool::Pnt(n1), z = BRep_Tool::Pnt(n2);
  bool closed = v1.IsSame(v2);
  Handle(Geom_Curve) nc;
  double len = 0.0;
  for (int i = 1; i <= n; ++i) len += pts[i].Distance(pts[i - 1]);
  // The allowance grows with length above 1: 5e-7 for a length of 500, but 1e-9 for 0.2.
  if (!closed && ChordError(pts) <= 1e-9 * std::max(1.0, len)) {
    // A line.
    BRepBuilderAPI_MakeEdge mk(a, z);
    if (!mk.IsDone()) return TopoDS_Shape();
    TopoDS_Edge ne = mk.Edge();
    // Keep the new vertices (shared with the neighbours).
    double f0, f1;
    Handle(Geom_Curve) lc = BRep_Tool::Curve(ne, f0, f1);
    BRepBuilderAPI_MakeEdge mk2(lc, n1, n2, f0, f1);
    return mk2.IsDone() ? TopoDS_Shape(mk2.Edge()) : TopoDS_Shape();
  }
  // A circle through three samples, when every sample lies on it.
  try {
    Handle(Geom_Circle) circ;
    if (closed) {
      // The first and last samples of a closed edge coincide, so samples 0, 5 and 10 are used,
      // about a third of the way apart.
      GC_MakeCircle mc(pts[0], pts[n / 3], pts[2 * n / 3]);
      if (mc.IsDone()) circ = mc.Value();
    } else {
      GC_MakeArcOfCircle ma(pts[0], pts[n / 2], pts[n]);
      if (ma.IsDone()) circ = Handle(Geom_Circle)::DownCast(ma.Value()->BasisCurve());
    }
    if (!circ.IsNull()) {
      double err = 0.0;
      // Adds the distance from the radius to the distance from the circle's plane, so a curve that
      // leaves the plane is not taken for a circle.
      for (const gp_Pnt& p : pts) err = std::max(err, std::abs(p.Distance(circ->Location()) - circ->Radius()) +
                                                       std::abs(gp_Vec(circ->Location(), p).Dot(gp_Vec(circ->Axis().Direction()))));
      if (err <= 1e-7 * std::max(1.0, circ->Radius())) {
        // Run from the first sample through the middle one.
        double ua = ElCLib::Parameter(circ->Circ(), pts[0]);
        double um = ElCLib::Parameter(circ->Circ(), pts[n / 2]);
        double uz = closed ? ua + 2.0 * M_PI : ElCLib::Parameter(circ->Circ(), pts[n]);
        if (!closed) {
          while (um < ua) um += 2.0 * M_PI;
          while (uz < ua) uz += 2.0 * M_PI;
          // The end comes before the middle, so the arc runs against the circle. With start 90,
          // middle 45 and end 0 degrees, the lifted values are 405 and 360; after the reversal the
          // arc runs from 270 to 360.
          if (uz < um) {
            circ->Reverse();
            ua = ElCLib::Parameter(circ->Circ(), pts[0]);
            uz = ElCLib::Parameter(circ->Circ(), pts[n]);
            while (uz < ua) uz += 2.0 * M_PI;
          }
        }
        BRepBuilderAPI_MakeEdge mk(circ, n1, n2, ua, uz);
        if (mk.IsDone()) return mk.Edge();
      }
    }
  } catch (Standard_Failure&) {
  }
  // Any other curve: fitted to more samples.
  const int m = 48;
  TColgp_Array1OfPnt arr(1, m + 1);
  for (int i = 0; i <= m; ++i) arr(i + 1) = _map(c->Value(t0 + (t1 - t0) * i / m));
  GeomAPI_PointsToBSpline fit(arr, 3, 8, GeomAbs_C2, _tol);
  if (!fit.IsDone()) return TopoDS_Shape();
  nc = Handle(Geom_Curve)(fit.Curve().get());
  // Passing the mapped vertices, not points, keeps this edge joined to its neighbours.
  BRepBuilderAPI_MakeEdge mk(nc, n1, n2);
  return mk.IsDone() ? TopoDS_Shape(mk.Edge()) : TopoDS_Shape();
}

TopoDS_Shape QorShapeMapper::MapWire(const TopoDS_Shape& w)
{
  BRep_Builder b;
  TopoDS_Wire nw;
  b.MakeWire(nw);
  // Children are read with their own orientation, as Any applies the wire's afterwards; composing
  // it here would apply it twice.
  for (TopoDS_Iterator it(w, Standard_False); it.More(); it.Next()) {
    TopoDS_Shape e = Any(it.Value());
    if (e.IsNull()) return TopoDS_Shape();
    b.Add(nw, e);
  }
  nw.Closed(w.Closed());
  return nw;
}

TopoDS_Shape QorShapeMapper::MapFace(const TopoDS_Shape& f)
{
  const TopoDS_Face& face = TopoDS::Face(f);
  TopLoc_Location loc;
  Handle(Geom_Surface) s = BRep_Tool::Surface(face, loc);
  // The mapping works on points in final position, so the face's location is built into the
  // surface before sampling.
  if (!loc.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
  double u1, u2, v1, v2;
  BRepTools::UVBounds(face, u1, u2, v1, v2);
  Handle(Geom_Surface) ns;
  // A prescribed surface wins over the callback, and fitting is the last resort.
  if (const Handle(Geom_Surface)* p = _prescribed.Seek(f)) ns = *p;
  if (ns.IsNull() && _surfaces) ns = _surfaces(face);
  if (ns.IsNull()) {
    // The 13 by 13 grid covers the whole (u, v) rectangle around the face, so the mapping must
    // also give usable points outside the face's trimmed outline.
    const int n = 12;
    TColgp_Array2OfPnt grid(1, n + 1, 1, n + 1);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) grid(i + 1, j + 1) = _map(s->Value(u1 + (u2 - u1) * i / n, v1 + (v2 - v1) * j / n));
    GeomAPI_PointsToBSplineSurface fit(grid, 3, 8, GeomAbs_C2, _tol);
    if (!fit.IsDone()) return TopoDS_Shape();
    ns = fit.Surface();
  }
  // Do the mapped parameter directions turn about the new surface's normal? Else the wires are reversed.
  double um = 0.5 * (u1 + u2), vm = 0.5 * (v1 + v2);
  gp_Pnt p;
  gp_Vec du, dv;
  s->D1(um, vm, p, du, dv);
  // The step follows the face's size: an extent of 200 gives 0.02, and extents below 1 give 1e-4.
  double h = 1e-4 * std::max({1.0, du.Magnitude() * (u2 - u1), dv.Magnitude() * (v2 - v1)});
  gp_Pnt q = _map(p);
  gp_Vec a(q, _map(p.Translated(du.Normalized() * h))), bvec(q, _map(p.Translated(dv.Normalized() * h)));
  gp_Vec nm = a.Crossed(bvec);
  bool flip = false;
  GeomAPI_ProjectPointOnSurf pr(q, ns);
  if (pr.NbPoints() > 0) {
    double pu, pv;
    pr.LowerDistanceParameters(pu, pv);
    gp_Pnt pp;
    gp_Vec nu, nv;
    ns->D1(pu, pv, pp, nu, nv);
    // A negative product means the new surface's normal opposes the mapped one. If the projection
    // found no point, flip stays false.
    flip = nm.Dot(nu.Crossed(nv)) < 0.0;
  }
  BRep_Builder b;
  TopoDS_Face nf;
  b.MakeFace(nf, ns, _tol);
  for (TopoDS_Iterator it(face, Standard_False); it.More(); it.Next()) {
    TopoDS_Shape w = Any(it.Value());
    if (w.IsNull()) return TopoDS_Shape();
    // The wires are reversed here and the face on return. The two reversals cancel for the edges,
    // so their directions still agree with the neighbouring faces in a shell.
    b.Add(nf, flip ? w.Reversed() : w);
  }
  ShapeFix_Edge fix;
  BRepAdaptor_Surface ad(nf, Standard_False);
  // Edges on a plane need no stored (u, v) curve, as it can be computed from the space curve.
  // Other surfaces need one for each edge.
  if (ad.GetType() != GeomAbs_Plane)
    for (TopExp_Explorer ex(nf, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& ne = TopoDS::Edge(ex.Current());
      double f0, f1;
      if (BRep_Tool::CurveOnSurface(ne, nf, f0, f1).IsNull()) fix.FixAddPCurve(ne, nf, BRep_Tool::IsClosed(ne, face));
    }
  return flip ? nf.Reversed() : TopoDS_Shape(nf);
}

TopoDS_Shape QorShapeMapper::MapContainer(const TopoDS_Shape& s)
{
  BRep_Builder b;
  // The empty copy keeps the kind of container. Its orientation is reset because Any applies it
  // later, and its location because the mapped children already include it; keeping it would move
  // them twice.
  TopoDS_Shape ns = s.EmptyCopied();
  ns.Orientation(TopAbs_FORWARD);
  ns.Location(TopLoc_Location());
  for (TopoDS_Iterator it(s, Standard_False); it.More(); it.Next()) {
    TopoDS_Shape c = Any(it.Value());
    if (c.IsNull()) return TopoDS_Shape();
    b.Add(ns, c);
  }
  ns.Closed(s.Closed());
  return ns;
}
