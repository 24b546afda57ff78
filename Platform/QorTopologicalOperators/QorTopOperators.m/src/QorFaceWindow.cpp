// A planar face cut down to a window about the region tools reach (QorOps::FaceWindow).
#include "QorOperatorsInternal.h"

#include <BOPAlgo_Builder.hxx>
#include <BOPAlgo_PaveFiller.hxx>
#include <BOPDS_DS.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <ElSLib.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <array>
#include <cmath>

namespace
{
// Below this many edges a face is handled whole: the window would save little.
constexpr int kWindowMinEdges = 32;
// Points an edge is sampled at for the path's clearance and the wire's area.
constexpr int kSamples = 16;

struct EdgeCurve {
  TopoDS_Edge edge;  // oriented as in the face
  Handle(Geom2d_Curve) curve;
  double first = 0.0, last = 0.0;
  gp_Pnt2d At(int i, int n) const  // i-th of n + 1 points along the edge's direction in the face
  {
    const double t = static_cast<double>(i) / n;
    const double p = edge.Orientation() == TopAbs_REVERSED ? last + (first - last) * t : first + (last - first) * t;
    return curve->Value(p);
  }
};

bool CurveOf(const TopoDS_Edge& iEdge, const TopoDS_Face& iFace, EdgeCurve& oCurve)
{
  oCurve.edge = iEdge;
  oCurve.curve = BRep_Tool::CurveOnSurface(iEdge, iFace, oCurve.first, oCurve.last);
  return !oCurve.curve.IsNull() && !BRep_Tool::Degenerated(iEdge);
}

double SegmentDistance(const gp_Pnt2d& p, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
  const gp_XY ab = b.XY() - a.XY(), ap = p.XY() - a.XY();
  const double l2 = ab.SquareModulus();
  const double t = l2 > 0.0 ? std::clamp(ap.Dot(ab) / l2, 0.0, 1.0) : 0.0;
  return (a.XY() + t * ab - p.XY()).Modulus();
}

// True when the segment [p, q] keeps clear of the edge: no crossing and no sample of the edge within the
// clearance, but at the segment's start where the edge ends there (within the radius about it).
bool Clear(const gp_Pnt2d& p, const gp_Pnt2d& q, const EdgeCurve& e, double clearance, const gp_Pnt2d* iShared)
{
  const double radius = 4.0 * clearance;
  for (int i = 0; i <= kSamples; ++i) {
    const gp_Pnt2d x = e.At(i, kSamples);
    if (iShared && x.Distance(*iShared) <= radius) continue;
    if (SegmentDistance(x, p, q) <= clearance) return false;
  }
  Handle(Geom2d_TrimmedCurve) segment = GCE2d_MakeSegment(p, q).Value();
  Handle(Geom2d_TrimmedCurve) edge = new Geom2d_TrimmedCurve(e.curve, std::min(e.first, e.last), std::max(e.first, e.last));
  Geom2dAPI_InterCurveCurve inter(segment, edge, 1.0e-9);
  if (inter.NbSegments() > 0) return false;
  for (int i = 1; i <= inter.NbPoints(); ++i)
    if (!iShared || inter.Point(i).Distance(*iShared) > radius) return false;
  return true;
}

double Area(const std::vector<gp_Pnt2d>& iPolygon)
{
  double a = 0.0;
  for (size_t i = 0; i < iPolygon.size(); ++i) {
    const gp_Pnt2d& p = iPolygon[i];
    const gp_Pnt2d& q = iPolygon[(i + 1) % iPolygon.size()];
    a += p.X() * q.Y() - q.X() * p.Y();
  }
  return 0.5 * a;
}

// A closed wire's edges end to end, each in its direction in the wire, from one of them: false where a vertex
// starts or ends other than one edge, or the edges are not one loop. The loop the kernel's wire explorer walks,
// from another edge maybe, without its search of every edge at each vertex.
bool WireInOrder(const TopoDS_Wire& iWire, std::vector<TopoDS_Edge>& oEdges)
{
  std::vector<TopoDS_Edge> edges;
  TopTools_DataMapOfShapeInteger startsAt; // a vertex: the edge starting there
  TopTools_MapOfShape ends;
  for (TopoDS_Iterator it(iWire); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_EDGE) return false;
    const TopoDS_Edge& e = TopoDS::Edge(it.Value());
    const TopoDS_Vertex first = TopExp::FirstVertex(e, Standard_True), last = TopExp::LastVertex(e, Standard_True);
    if (first.IsNull() || last.IsNull() || !startsAt.Bind(first, static_cast<int>(edges.size())) || !ends.Add(last))
      return false;
    edges.push_back(e);
  }
  if (edges.empty()) return false;
  std::vector<bool> walked(edges.size(), false);
  oEdges.clear();
  for (int k = 0; !walked[k];) {
    walked[k] = true;
    oEdges.push_back(edges[k]);
    const int* next = startsAt.Seek(TopExp::LastVertex(edges[k], Standard_True));
    if (!next) return false;
    k = *next;
  }
  return oEdges.size() == edges.size();
}

// The place of a point of a rectangle's boundary, counter-clockwise from its low corner.
double Perimeter(const Bnd_Box2d& q, const gp_Pnt2d& p)
{
  double u0, v0, u1, v1;
  q.Get(u0, v0, u1, v1);
  const double w = u1 - u0, h = v1 - v0;
  const double e = 1.0e-9 * (w + h);
  if (std::fabs(p.Y() - v0) <= e) return p.X() - u0;
  if (std::fabs(p.X() - u1) <= e) return w + p.Y() - v0;
  if (std::fabs(p.Y() - v1) <= e) return w + h + u1 - p.X();
  return 2.0 * w + h + v1 - p.Y();
}
} // namespace

bool QorOps::MakeFaceWindow(const TopoDS_Face& iFace, const Bnd_Box& iReach, FaceWindow& oWindow)
{
  if (iReach.IsVoid()) return false;
  TopLoc_Location location;
  Handle(Geom_Surface) surface = BRep_Tool::Surface(iFace, location);
  Handle(Geom_Surface) basis = surface;
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)) basis = t->BasisSurface();
  Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(basis);
  if (plane.IsNull()) return false;
  int count = 0;
  for (TopExp_Explorer e(iFace, TopAbs_EDGE); e.More() && count < kWindowMinEdges; e.Next()) ++count;
  if (count < kWindowMinEdges) return false;
  const gp_Pln pln = plane->Pln().Transformed(location.Transformation());
  FaceWindow w;
  const TopoDS_Face forward = TopoDS::Face(iFace.Oriented(TopAbs_FORWARD));
  const TopoDS_Wire outer = BRepTools::OuterWire(forward);
  if (outer.IsNull() || outer.Orientation() != TopAbs_FORWARD) return false;
  // The outer wire first, as the kernel's split of the face then lists its edges first.
  if (!TopoDS_Iterator(forward).Value().IsSame(outer)) return false;
  w.first = TopExp_Explorer(outer, TopAbs_EDGE).Current();

  // The reach on the plane, with a margin.
  Bnd_Box2d reach;
  {
    double x0, y0, z0, x1, y1, z1;
    iReach.Get(x0, y0, z0, x1, y1, z1);
    for (int i = 0; i < 8; ++i) {
      double u, v;
      ElSLib::Parameters(pln, gp_Pnt(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0), u, v);
      reach.Add(gp_Pnt2d(u, v));
    }
    double u0, v0, u1, v1;
    reach.Get(u0, v0, u1, v1);
    reach.Enlarge(0.25 * std::hypot(u1 - u0, v1 - v0) + 1.0e-3);
  }
  auto meets = [&](const TopoDS_Edge& e) {
    Bnd_Box2d box;
    BRepTools::AddUVBounds(forward, e, box);
    return !box.IsOut(reach);
  };

  // The outer wire in order; the edges meeting the reach must be one run of it, and a few.
  std::vector<TopoDS_Edge> order;
  if (!WireInOrder(outer, order)) return false;
  std::vector<EdgeCurve> ring;
  std::vector<bool> near;
  for (const TopoDS_Edge& e : order) {
    ring.emplace_back();
    if (!CurveOf(e, forward, ring.back())) return false;
    near.push_back(meets(e));
  }
  const int n = static_cast<int>(ring.size());
  if (n < 4) return false;
  int start = -1, runs = 0, nearCount = 0;
  for (int i = 0; i < n; ++i) {
    if (near[i]) ++nearCount;
    if (near[i] && !near[(i + n - 1) % n]) {
      start = i;
      ++runs;
    }
  }
  if (runs != 1 || nearCount * 2 > n) return false;
  // The outer wire's turn in the plane's parameters, which the window's must keep.
  double turn = 0.0;
  {
    std::vector<gp_Pnt2d> all;
    for (const EdgeCurve& e : ring)
      for (int i = 0; i < kSamples; ++i) all.push_back(e.At(i, kSamples));
    turn = Area(all);
  }
  if (turn == 0.0) return false;

  w.face = iFace;
  std::vector<EdgeCurve> kept;  // the run, then the inner wires that meet the reach
  for (int k = 0; k < nearCount; ++k) kept.push_back(ring[(start + k) % n]);
  for (int k = nearCount; k < n; ++k) w.far.push_back(ring[(start + k) % n].edge);
  const TopoDS_Vertex a = TopExp::LastVertex(kept.back().edge, Standard_True);
  const TopoDS_Vertex b = TopExp::FirstVertex(kept.front().edge, Standard_True);
  if (a.IsNull() || b.IsNull() || a.IsSame(b)) return false;
  if (!a.IsSame(TopExp::FirstVertex(TopoDS::Edge(w.far.front()), Standard_True)) ||
      !b.IsSame(TopExp::LastVertex(TopoDS::Edge(w.far.back()), Standard_True)))
    return false;
  const size_t runEnd = kept.size();
  std::vector<TopoDS_Wire> innerKept;
  for (TopExp_Explorer x(forward, TopAbs_WIRE); x.More(); x.Next()) {
    const TopoDS_Wire& wire = TopoDS::Wire(x.Current());
    if (wire.IsSame(outer)) continue;
    bool meeting = false;
    std::vector<EdgeCurve> curves;
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next()) {
      curves.emplace_back();
      if (!CurveOf(TopoDS::Edge(e.Current()), forward, curves.back())) return false;
      meeting = meeting || meets(TopoDS::Edge(e.Current()));
    }
    if (!meeting) {
      w.farWires.push_back(wire);
      continue;
    }
    innerKept.push_back(wire);
    kept.insert(kept.end(), curves.begin(), curves.end());
  }

  // The kept edges must pass through the reach (then every part of the reach borders one of them, and the
  // window holds the face's part there); the rectangle about them all.
  bool through = false;
  Bnd_Box2d around = reach;
  for (const EdgeCurve& e : kept) {
    BRepTools::AddUVBounds(forward, e.edge, around);
    for (int i = 0; i <= kSamples && !through; ++i) through = !reach.IsOut(e.At(i, kSamples));
  }
  if (!through) return false;
  double u0, v0, u1, v1;
  around.Get(u0, v0, u1, v1);
  const double size = std::hypot(u1 - u0, v1 - v0);
  around.Enlarge(0.05 * size + 1.0e-3);
  around.Get(u0, v0, u1, v1);
  const double clearance = std::max({100.0 * kFuzzy, 10.0 * BRep_Tool::Tolerance(a), 10.0 * BRep_Tool::Tolerance(b), 1.0e-6 * size});

  // A path from a to b around the reach, outside it: straight out to the rectangle, along it, straight in.
  auto uv = [&](const TopoDS_Vertex& v) {
    double u, t;
    ElSLib::Parameters(pln, BRep_Tool::Pnt(v), u, t);
    return gp_Pnt2d(u, t);
  };
  const gp_Pnt2d pa = uv(a), pb = uv(b);
  auto rays = [&](const gp_Pnt2d& p, size_t iOwn) {
    std::vector<gp_Pnt2d> ends;
    for (const gp_Pnt2d& end : {gp_Pnt2d(u1, p.Y()), gp_Pnt2d(p.X(), v1), gp_Pnt2d(u0, p.Y()), gp_Pnt2d(p.X(), v0)}) {
      Bnd_Box2d span;
      span.Add(p);
      span.Add(end);
      if (!span.IsOut(reach)) continue;
      bool clear = true;
      for (size_t k = 0; k < kept.size() && clear; ++k)
        clear = Clear(p, end, kept[k], clearance, k == iOwn ? &p : nullptr);
      if (clear) ends.push_back(end);
    }
    return ends;
  };
  const std::vector<gp_Pnt2d> fromA = rays(pa, runEnd - 1), intoB = rays(pb, 0);
  std::vector<gp_Pnt2d> ringPoints;
  for (size_t k = 0; k < runEnd; ++k)
    for (int i = 0; i < kSamples; ++i) ringPoints.push_back(kept[k].At(i, kSamples));
  std::vector<gp_Pnt2d> path;
  const std::array<gp_Pnt2d, 4> corners{gp_Pnt2d(u0, v0), gp_Pnt2d(u1, v0), gp_Pnt2d(u1, v1), gp_Pnt2d(u0, v1)};
  const double perimeter = 2.0 * (u1 - u0 + v1 - v0);
  for (const gp_Pnt2d& ea : fromA) {
    for (const gp_Pnt2d& eb : intoB) {
      if (ea.Distance(eb) <= clearance) continue;
      Handle(Geom2d_TrimmedCurve) ra = GCE2d_MakeSegment(pa, ea).Value(), rb = GCE2d_MakeSegment(eb, pb).Value();
      Geom2dAPI_InterCurveCurve crossing(ra, rb, 1.0e-9);
      if (crossing.NbPoints() > 0 || crossing.NbSegments() > 0) continue;
      const double ta = Perimeter(around, ea), tb = Perimeter(around, eb);
      for (int way : {1, -1}) {
        std::vector<gp_Pnt2d> p{pa, ea};
        // The corners met going from ta to tb, counter-clockwise (way 1) or clockwise.
        std::vector<std::pair<double, gp_Pnt2d>> met;
        for (int c = 0; c < 4; ++c) {
          const double tc = c == 0 ? 0.0 : Perimeter(around, corners[c]);
          double d = way > 0 ? tc - ta : ta - tc;
          double span = way > 0 ? tb - ta : ta - tb;
          d = std::fmod(d + 2.0 * perimeter, perimeter);
          span = std::fmod(span + 2.0 * perimeter, perimeter);
          if (d > clearance && d < span - clearance) met.emplace_back(d, corners[c]);
        }
        std::sort(met.begin(), met.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& m : met) p.push_back(m.second);
        p.push_back(eb);
        p.push_back(pb);
        std::vector<gp_Pnt2d> polygon = ringPoints;
        polygon.insert(polygon.end(), p.begin(), p.end() - 1);
        if (Area(polygon) * turn > 0.0) {
          path = p;
          break;
        }
      }
      if (!path.empty()) break;
    }
    if (!path.empty()) break;
  }
  if (path.empty()) return false;

  // The window: the run, the path, the inner wires that meet the reach, on the face's surface.
  BRep_Builder builder;
  std::vector<TopoDS_Vertex> vertices{a};
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    TopoDS_Vertex v;
    builder.MakeVertex(v, ElSLib::Value(path[i].X(), path[i].Y(), pln), Precision::Confusion());
    vertices.push_back(v);
  }
  vertices.push_back(b);
  TopTools_ListOfShape pathEdges;
  for (size_t i = 0; i + 1 < vertices.size(); ++i) {
    BRepBuilderAPI_MakeEdge edge(vertices[i], vertices[i + 1]);
    if (!edge.IsDone()) return false;
    w.path.push_back(edge.Edge());
    pathEdges.Append(edge.Edge());
  }
  // The run's edges in the wire's own order, the path where the first edge it stands for stood: the kernel's
  // split of the window then meets the edges and vertices about the reach in the order it meets them in the
  // whole face, and builds the same parts there, in the same order, from the same first edge.
  std::unordered_set<const TopoDS_TShape*> inRun;
  for (size_t k = 0; k < runEnd; ++k) inRun.insert(kept[k].edge.TShape().get());
  TopoDS_Wire wire;
  builder.MakeWire(wire);
  bool pathAdded = false;
  for (TopExp_Explorer e(outer, TopAbs_EDGE); e.More(); e.Next()) {
    if (inRun.count(e.Current().TShape().get())) {
      builder.Add(wire, e.Current());
    } else if (!pathAdded) {
      for (const TopoDS_Shape& p : w.path) builder.Add(wire, p);
      pathAdded = true;
    }
  }
  wire.Closed(Standard_True);
  TopoDS_Face window;
  builder.MakeFace(window, surface, location, BRep_Tool::Tolerance(iFace));
  builder.Add(window, wire);
  for (const TopoDS_Wire& inner : innerKept) builder.Add(window, inner);
  BRepLib::BuildPCurveForEdgesOnPlane(pathEdges, window);
  if (!BRepCheck_Analyzer(window, Standard_True).IsValid()) return false;
  w.window = TopoDS::Face(window.Oriented(iFace.Orientation()));
  oWindow = std::move(w);
  return true;
}

TopoDS_Face QorOps::RestoreFromWindow(const FaceWindow& iWindow, const TopoDS_Face& iPart,
                                      const TopTools_ListOfShape& iFirstImages)
{
  if (iWindow.path.empty()) return TopoDS_Face();
  const TopoDS_Face forward = TopoDS::Face(iPart.Oriented(TopAbs_FORWARD));
  auto inPath = [&](const TopoDS_Shape& e) {
    return std::any_of(iWindow.path.begin(), iWindow.path.end(), [&](const TopoDS_Shape& p) { return e.IsSame(p); });
  };
  BRep_Builder builder;
  TopLoc_Location location;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(forward, location);
  TopoDS_Face restored;
  builder.MakeFace(restored, surface, location, std::max(BRep_Tool::Tolerance(forward), BRep_Tool::Tolerance(iWindow.face)));
  bool found = false;
  for (TopExp_Explorer x(forward, TopAbs_WIRE); x.More(); x.Next()) {
    std::vector<TopoDS_Shape> edges;
    for (TopExp_Explorer e(x.Current(), TopAbs_EDGE); e.More(); e.Next()) edges.push_back(e.Current());
    if (std::none_of(edges.begin(), edges.end(), inPath)) {
      builder.Add(restored, x.Current());
      continue;
    }
    if (found) return TopoDS_Face();
    found = true;
    // The wire's edges end to end from the path's end (each vertex starting one edge), the path, each edge in
    // its direction, replaced by the edges it stands for.
    std::unordered_map<const TopoDS_TShape*, size_t> from;  // a vertex: the edge starting there
    for (size_t k = 0; k < edges.size(); ++k) {
      const TopoDS_Vertex v = TopExp::FirstVertex(TopoDS::Edge(edges[k]), Standard_True);
      if (v.IsNull() || !from.emplace(v.TShape().get(), k).second) return TopoDS_Face();
    }
    const TopoDS_Shape& last = iWindow.path.back();
    size_t at = edges.size();
    for (size_t k = 0; k < edges.size() && at == edges.size(); ++k)
      if (edges[k].IsSame(last)) at = k;
    if (at == edges.size() || edges[at].Orientation() != TopAbs_FORWARD) return TopoDS_Face();
    std::vector<TopoDS_Shape> round = iWindow.far;  // from a to b, then from b round to a
    for (size_t n = 0; n + 1 < edges.size(); ++n) {
      const auto next = from.find(TopExp::LastVertex(TopoDS::Edge(edges[at]), Standard_True).TShape().get());
      if (next == from.end()) return TopoDS_Face();
      at = next->second;
      if (inPath(edges[at])) break;
      round.push_back(edges[at]);
    }
    if (round.size() + iWindow.path.size() != edges.size() + iWindow.far.size()) return TopoDS_Face();
    // Stored as the whole face's split stores it: walked back from the edge that ends at the first vertex of
    // the face's first edge (its first image where split).
    const TopoDS_Shape& firstEdge = iFirstImages.IsEmpty() ? iWindow.first : iFirstImages.First();
    size_t f = round.size();
    for (size_t k = 0; k < round.size() && f == round.size(); ++k)
      if (round[k].IsSame(firstEdge)) f = k;
    if (f == round.size()) return TopoDS_Face();
    TopoDS_Iterator vertex(firstEdge);
    if (!vertex.More()) return TopoDS_Face();
    const bool starts = vertex.Value().IsSame(TopExp::FirstVertex(TopoDS::Edge(round[f]), Standard_True));
    const size_t top = starts ? (f + round.size() - 1) % round.size() : f;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (size_t k = 0; k < round.size(); ++k) builder.Add(wire, round[(top + round.size() - k) % round.size()]);
    wire.Closed(Standard_True);
    builder.Add(restored, wire);
  }
  if (!found) return TopoDS_Face();
  for (const TopoDS_Shape& inner : iWindow.farWires) builder.Add(restored, inner);
  return TopoDS::Face(restored.Oriented(iPart.Orientation()));
}

bool QorOps::HoldsEdge(const TopoDS_Shape& iFace, const TopoDS_Shape& iEdge)
{
  for (TopExp_Explorer e(iFace, TopAbs_EDGE); e.More(); e.Next())
    if (e.Current().IsSame(iEdge)) return true;
  return false;
}

void QorOps::BuildFaceCommon(BRepAlgoAPI_Common& ioCommon, const TopoDS_Shape& iFaces, const TopoDS_Shape& iTools)
{
  TopTools_ListOfShape args, tools;
  args.Append(iFaces);
  tools.Append(iTools);
  ioCommon.SetArguments(args);
  ioCommon.SetTools(tools);
  ioCommon.SetFuzzyValue(kFuzzy);
  ioCommon.SetNonDestructive(Standard_True);
  ioCommon.Build();
}

bool QorOps::WindowCutThrough(const FaceWindow& iWindow, const TopTools_ListOfShape& iParts,
                              const std::function<TopTools_ListOfShape(const TopoDS_Shape&)>& iImages)
{
  std::unordered_set<const TopoDS_TShape*> own;
  for (TopExp_Explorer e(iWindow.window, TopAbs_EDGE); e.More(); e.Next()) {
    own.insert(e.Current().TShape().get());
    const TopTools_ListOfShape images = iImages(e.Current());
    for (TopTools_ListOfShape::Iterator i(images); i.More(); i.Next()) own.insert(i.Value().TShape().get());
  }
  for (TopTools_ListOfShape::Iterator p(iParts); p.More(); p.Next())
    for (TopExp_Explorer e(p.Value(), TopAbs_EDGE); e.More(); e.Next())
      if (!own.count(e.Current().TShape().get())) return true;
  return false;
}

namespace
{
using VertexOrder = std::unordered_map<const TopoDS_TShape*, int>;

// The edges the kernel's face builder splits a face of a boolean with: the face's own, each as its splits where
// it has some, then those the tools lay in it and across it (iLaid). iOwn: the face's edges that have splits.
TopTools_ListOfShape BuilderEdges(const TopoDS_Face& iFace, const TopTools_DataMapOfShapeListOfShape& iImages,
                                  const std::unordered_set<const TopoDS_TShape*>& iOwn, const TopTools_ListOfShape& iLaid)
{
  TopTools_ListOfShape edges;
  for (TopExp_Explorer e(iFace.Oriented(TopAbs_FORWARD), TopAbs_EDGE); e.More(); e.Next()) {
    const TopTools_ListOfShape* splits = iOwn.count(e.Current().TShape().get()) ? iImages.Seek(e.Current()) : nullptr;
    if (!splits) edges.Append(e.Current());
    else
      for (TopTools_ListOfShape::Iterator s(*splits); s.More(); s.Next()) edges.Append(s.Value());
  }
  for (TopTools_ListOfShape::Iterator l(iLaid); l.More(); l.Next()) edges.Append(l.Value());
  return edges;
}

// Where the kernel's wire splitter meets each vertex of those edges. It splits them by connexity blocks, each
// grown breadth first from the first edge not yet in one, through each edge's vertices in their order and the
// edges at a vertex in the order listed; it meets the vertices of a block's edges in that order, each edge's in
// theirs. A loop it makes starts at its vertex met first, so that a face's stored wire starts with the edge that
// ends there. (The kernel's own blocks, BOPTools_AlgoTools::MakeConnexityBlocks, come in this order; made here at
// a fraction of their cost.)
VertexOrder SplitterOrder(const TopTools_ListOfShape& iEdges)
{
  std::vector<TopoDS_Shape> edges;
  std::unordered_map<const TopoDS_TShape*, std::vector<std::size_t>> edgesAt;
  for (TopTools_ListOfShape::Iterator e(iEdges); e.More(); e.Next()) {
    edges.push_back(e.Value());
    for (TopExp_Explorer v(e.Value(), TopAbs_VERTEX); v.More(); v.Next())
      edgesAt[v.Current().TShape().get()].push_back(edges.size() - 1);
  }
  VertexOrder order;
  std::unordered_set<const TopoDS_TShape*> inBlock;
  int block = 0;
  for (const TopoDS_Shape& start : edges) {
    if (!inBlock.insert(start.TShape().get()).second) continue;
    std::vector<const TopoDS_Shape*> grown{&start};
    for (std::size_t i = 0; i < grown.size(); ++i)
      for (TopExp_Explorer v(*grown[i], TopAbs_VERTEX); v.More(); v.Next())
        for (std::size_t k : edgesAt[v.Current().TShape().get()])
          if (inBlock.insert(edges[k].TShape().get()).second) grown.push_back(&edges[k]);
    int at = 0;
    ++block;
    for (const TopoDS_Shape* e : grown)
      for (TopoDS_Iterator v(*e); v.More(); v.Next()) order.emplace(v.Value().TShape().get(), block * 1000000 + ++at);
  }
  return order;
}

// A face's only wire, its edges as stored: false where it has another.
bool OnlyWire(const TopoDS_Face& iFace, TopoDS_Wire& oWire, std::vector<TopoDS_Shape>& oEdges)
{
  int wires = 0;
  for (TopoDS_Iterator w(iFace, Standard_False, Standard_False); w.More(); w.Next()) {
    if (w.Value().ShapeType() != TopAbs_WIRE) return false;
    oWire = TopoDS::Wire(w.Value());
    ++wires;
  }
  if (wires != 1) return false;
  for (TopoDS_Iterator e(oWire, Standard_False, Standard_False); e.More(); e.Next()) oEdges.push_back(e.Value());
  return oEdges.size() >= 3;
}

// The vertex two edges share (null where none or two).
const TopoDS_TShape* Shared(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
  const TopoDS_TShape* found = nullptr;
  int n = 0;
  for (TopoDS_Iterator v(a); v.More(); v.Next())
    for (TopoDS_Iterator w(b); w.More(); w.Next())
      if (v.Value().TShape() == w.Value().TShape() && found != v.Value().TShape().get()) {
        found = v.Value().TShape().get();
        ++n;
      }
  return n == 1 ? found : nullptr;
}

// The vertex of a loop of edges met first in an order; null where one is not in it.
const TopoDS_TShape* FirstMet(const std::vector<TopoDS_Shape>& iEdges, const VertexOrder& iOrder)
{
  const TopoDS_TShape* first = nullptr;
  int best = 0;
  for (const TopoDS_Shape& e : iEdges)
    for (TopoDS_Iterator v(e); v.More(); v.Next()) {
      const auto found = iOrder.find(v.Value().TShape().get());
      if (found == iOrder.end()) return nullptr;
      if (!first || found->second < best) first = found->first, best = found->second;
    }
  return first;
}
} // namespace

TopoDS_Shape QorOps::CommonThroughWindows(const std::vector<TopoDS_Face>& iFaces, const TopoDS_Shape& iTools,
                                          BRepTools_History& oHistory)
{
  // Where the common can keep anything: the overlap of the faces' box and the tools'.
  Bnd_Box faces, tools, reach;
  for (const TopoDS_Face& f : iFaces) BRepBndLib::Add(f, faces, Standard_False);
  BRepBndLib::Add(iTools, tools, Standard_False);
  if (faces.IsVoid() || tools.IsVoid() || faces.IsOut(tools)) return TopoDS_Shape();
  double a[6], b[6];
  faces.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
  tools.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
  reach.Update(std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]), std::min(a[3], b[3]),
               std::min(a[4], b[4]), std::min(a[5], b[5]));
  std::vector<FaceWindow> windows;
  BRep_Builder builder;
  TopoDS_Compound windowed;
  builder.MakeCompound(windowed);
  for (const TopoDS_Face& f : iFaces) {
    FaceWindow w;
    if (MakeFaceWindow(f, reach, w)) {
      builder.Add(windowed, w.window);
      windows.push_back(std::move(w));
    } else {
      builder.Add(windowed, f);
    }
  }
  if (windows.empty()) return TopoDS_Shape();
  BRepAlgoAPI_Common common;
  BuildFaceCommon(common, windowed, iTools);
  if (!common.IsDone() || common.HasErrors() || !common.Builder() || !common.DSFiller()) return TopoDS_Shape();
  TopTools_IndexedMapOfShape kept;
  TopExp::MapShapes(common.Shape(), TopAbs_EDGE, kept);
  const TopTools_DataMapOfShapeListOfShape& images = common.Builder()->Images();
  const BOPDS_DS& ds = common.DSFiller()->DS();
  // Pieces whose wire starts elsewhere than the face's own common would start it, with their faces as it would.
  std::vector<std::pair<TopoDS_Shape, TopoDS_Face>> restarted;
  for (const FaceWindow& w : windows) {
    const TopTools_ListOfShape pieces = common.Modified(w.window);
    if (!WindowCutThrough(w, pieces, [&](const TopoDS_Shape& e) { return common.Modified(e); }))
      return TopoDS_Shape();
    for (const TopoDS_Shape& e : w.path)
      if (kept.Contains(e)) return TopoDS_Shape();
    // The face's common splits the face as its window, with the edges outside left whole: the same loops, met in
    // another order. Each piece (a loop, in the order met) starts again where the face's split would start it;
    // where the window's own order does not foretell how its pieces came out, the faces themselves are cut.
    const int index = ds.Index(w.window);
    if (index < 0 || !ds.HasFaceInfo(index)) return TopoDS_Shape();
    const BOPDS_FaceInfo& info = ds.FaceInfo(index);
    TopTools_ListOfShape laid;
    for (const BOPDS_IndexedMapOfPaveBlock* blocks : {&info.PaveBlocksIn(), &info.PaveBlocksSc()})
      for (int i = 1; i <= blocks->Extent(); ++i)
        if (blocks->FindKey(i)->HasEdge()) laid.Append(ds.Shape(blocks->FindKey(i)->Edge()));
    std::unordered_set<const TopoDS_TShape*> own;
    for (TopExp_Explorer e(w.window, TopAbs_EDGE); e.More(); e.Next()) own.insert(e.Current().TShape().get());
    const VertexOrder inWindow = SplitterOrder(BuilderEdges(w.window, images, own, laid));
    const VertexOrder inFace = SplitterOrder(BuilderEdges(w.face, images, own, laid));
    int lastWindow = 0, lastFace = 0;
    for (TopTools_ListOfShape::Iterator p(pieces); p.More(); p.Next()) {
      TopoDS_Wire wire;
      std::vector<TopoDS_Shape> edges;
      if (p.Value().ShapeType() != TopAbs_FACE || !OnlyWire(TopoDS::Face(p.Value()), wire, edges)) return TopoDS_Shape();
      const TopoDS_TShape* start = FirstMet(edges, inWindow);
      const TopoDS_TShape* restart = FirstMet(edges, inFace);
      if (!start || !restart || Shared(edges.back(), edges.front()) != start) return TopoDS_Shape();
      // Pieces come in the order their loops are met: the same in both.
      const int atWindow = inWindow.at(start), atFace = inFace.at(restart);
      if (atWindow < lastWindow || atFace < lastFace) return TopoDS_Shape();
      lastWindow = atWindow;
      lastFace = atFace;
      if (restart == start) continue;
      std::size_t k = 0;
      while (k < edges.size() && Shared(edges[(k + edges.size() - 1) % edges.size()], edges[k]) != restart) ++k;
      if (k == edges.size()) return TopoDS_Shape();
      TopoDS_Wire again;
      builder.MakeWire(again);
      for (std::size_t i = 0; i < edges.size(); ++i) builder.Add(again, edges[(k + i) % edges.size()]);
      again.Closed(wire.Closed());
      again.Orientation(wire.Orientation());
      TopoDS_Face face = TopoDS::Face(p.Value().EmptyCopied());
      builder.Add(face, again);
      restarted.emplace_back(p.Value(), face);
    }
  }
  BRepTools_History throughWindows;
  for (const FaceWindow& w : windows) throughWindows.AddModified(w.face, w.window);
  throughWindows.Merge(common.History());
  TopoDS_Shape result = common.Shape();
  if (!restarted.empty()) {
    BRepTools_History again;
    TopoDS_Compound rebuilt;
    builder.MakeCompound(rebuilt);
    for (TopoDS_Iterator c(result, Standard_False, Standard_False); c.More(); c.Next()) {
      const TopoDS_Shape& x = c.Value();
      if (x.ShapeType() != TopAbs_FACE) return TopoDS_Shape();
      TopoDS_Shape y = x;
      for (const auto& r : restarted)
        if (r.first.IsSame(x)) y = r.second.Oriented(x.Orientation());
      if (!y.IsSame(x)) again.AddModified(x, y);
      builder.Add(rebuilt, y);
    }
    throughWindows.Merge(again);
    result = rebuilt;
  }
  oHistory.Merge(throughWindows);
  return result;
}
