// Thin solid of a profile: the band between the profile offset to one side and to the other, joined
// sharply, extruded between two extents. An open profile's band is closed across its ends; a closed
// profile's band is the ring between its two offset loops.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <GCE2d_MakeArcOfCircle.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <optional>

namespace
{
// A profile edge in the profile's plane, offset: a line (through p, along dir) or a circle.
struct Piece {
  bool line = true;
  gp_Pnt2d p;          // line: a point
  gp_Dir2d dir;        // line: direction of travel
  gp_Pnt2d c;          // circle: centre
  double r = 0.0;      // circle: radius
  bool ccw = true;     // circle: sense of travel
  gp_Pnt2d start, end; // ends of the original edge (in travel order)
};

gp_Pnt2d Closest(const std::vector<gp_Pnt2d>& pts, const gp_Pnt2d& near)
{
  gp_Pnt2d best = pts.front();
  for (const gp_Pnt2d& p : pts)
    if (p.Distance(near) < best.Distance(near)) best = p;
  return best;
}

// Offset of a piece by delta towards the left of travel (a positive delta).
Piece Offset(const Piece& in, double delta)
{
  Piece o = in;
  if (in.line) {
    gp_Vec2d n(-in.dir.Y(), in.dir.X());
    o.p = in.p.Translated(n * delta);
    o.start = in.start.Translated(n * delta);
    o.end = in.end.Translated(n * delta);
  } else {
    // Left of a counter-clockwise arc is towards the centre.
    double r = in.r + (in.ccw ? -delta : delta);
    o.r = r;
    o.start = in.c.Translated(gp_Vec2d(in.c, in.start).Normalized() * r);
    o.end = in.c.Translated(gp_Vec2d(in.c, in.end).Normalized() * r);
  }
  return o;
}

// The sharp join of two consecutive offset pieces near their original common point.
std::optional<gp_Pnt2d> Join(const Piece& a, const Piece& b, const gp_Pnt2d& corner)
{
  if (a.end.Distance(b.start) < 1e-9) return a.end; // tangent continuation
  Handle(Geom2d_Curve) ca, cb;
  ca = a.line ? Handle(Geom2d_Curve)(new Geom2d_Line(a.p, a.dir)) : Handle(Geom2d_Curve)(new Geom2d_Circle(gp_Ax2d(a.c, gp::DX2d()), a.r));
  cb = b.line ? Handle(Geom2d_Curve)(new Geom2d_Line(b.p, b.dir)) : Handle(Geom2d_Curve)(new Geom2d_Circle(gp_Ax2d(b.c, gp::DX2d()), b.r));
  Geom2dAPI_InterCurveCurve inter(ca, cb, 1e-9);
  std::vector<gp_Pnt2d> pts;
  for (int i = 1; i <= inter.NbPoints(); ++i) pts.push_back(inter.Point(i));
  if (pts.empty()) return std::nullopt;
  return Closest(pts, corner);
}
// Twice the signed area swept from the origin along a piece (counter-clockwise positive).
double TwiceArea(const Piece& p)
{
  const double chord = p.start.X() * p.end.Y() - p.end.X() * p.start.Y();
  if (p.line) return chord;
  gp_Circ2d c2(gp_Ax2d(p.c, gp::DX2d()), p.r, Standard_True);
  double ua = ElCLib::Parameter(c2, p.start), ub = ElCLib::Parameter(c2, p.end);
  double sweep = p.ccw ? ub - ua : ua - ub;
  while (sweep <= 1e-12) sweep += 2 * M_PI;
  if (!p.ccw) sweep = -sweep;
  return p.r * p.r * sweep + p.c.X() * (p.end.Y() - p.start.Y()) - p.c.Y() * (p.end.X() - p.start.X());
}
} // namespace

QorAdvancedPrism::QorAdvancedPrism(QorGeoFactory* iFactory, QorBody* iProfile, const QorMathDirection& iDirection,
                                   double iFirstExtent, double iSecondExtent, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _profile(iProfile), _dir(iDirection), _e1(iFirstExtent), _e2(iSecondExtent)
{
  if (_profile) _profile->AddRef();
}

QorAdvancedPrism::~QorAdvancedPrism()
{
  if (_profile) _profile->Release();
}

int QorAdvancedPrism::Run()
{
  SetResult(nullptr);
  if (!_profile || std::abs(_e2 - _e1) <= Precision::Confusion()) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape ps = QorOcct::BodyShape(_profile);
    TopoDS_Wire w;
    for (TopExp_Explorer ex(ps, TopAbs_WIRE); ex.More(); ex.Next()) {
      w = TopoDS::Wire(ex.Current());
      break;
    }
    if (w.IsNull()) return 1;
    gp_Dir d = QorOcct::Dir(_dir);
    // The profile's plane frame: normal d, through the first vertex.
    std::vector<TopoDS_Edge> edges;
    for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) edges.push_back(ex.Current());
    if (edges.empty()) return 1;
    gp_Pnt origin = BRep_Tool::Pnt(TopExp::FirstVertex(edges.front(), Standard_True));
    gp_Ax3 frame(origin, d);
    gp_Pln plane(frame);
    auto to2d = [&](const gp_Pnt& p) {
      gp_Vec v(origin, p);
      return gp_Pnt2d(v.Dot(gp_Vec(frame.XDirection())), v.Dot(gp_Vec(frame.YDirection())));
    };
    auto to3d = [&](const gp_Pnt2d& p) {
      return origin.Translated(gp_Vec(frame.XDirection()) * p.X() + gp_Vec(frame.YDirection()) * p.Y());
    };
    std::vector<Piece> pieces;
    for (const TopoDS_Edge& e : edges) {
      double t0, t1;
      Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
      if (c.IsNull()) return 1;
      while (auto tc = Handle(Geom_TrimmedCurve)::DownCast(c)) c = tc->BasisCurve();
      Piece p;
      TopoDS_Vertex a = TopExp::FirstVertex(e, Standard_True), b = TopExp::LastVertex(e, Standard_True);
      p.start = to2d(BRep_Tool::Pnt(a));
      p.end = to2d(BRep_Tool::Pnt(b));
      if (auto l = Handle(Geom_Line)::DownCast(c)) {
        p.line = true;
        p.p = p.start;
        gp_Vec2d v(p.start, p.end);
        if (v.Magnitude() < 1e-12) return 1;
        p.dir = gp_Dir2d(v);
      } else if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
        if (!ci->Axis().Direction().IsParallel(d, 1e-9)) return 1;
        p.line = false;
        p.c = to2d(ci->Location());
        p.r = ci->Radius();
        // Sense of travel about d.
        bool ccw = ci->Axis().Direction().Dot(d) > 0;
        if (e.Orientation() == TopAbs_REVERSED) ccw = !ccw;
        p.ccw = ccw;
      } else {
        return 1;
      }
      pieces.push_back(p);
    }
    const bool closed = pieces.front().start.Distance(pieces.back().end) < 1e-9;
    // The first offset lies on the side d x t: the left of travel about d. A closed chain joins its last
    // piece to its first as well.
    auto chain = [&](double delta, std::vector<gp_Pnt2d>& pts, std::vector<Piece>& offs) {
      offs.clear();
      for (const Piece& p : pieces) offs.push_back(Offset(p, delta));
      pts.clear();
      if (closed) {
        auto j = Join(offs.back(), offs.front(), pieces.front().start);
        if (!j) return false;
        pts.push_back(*j);
      } else {
        pts.push_back(offs.front().start);
      }
      for (std::size_t i = 1; i < offs.size(); ++i) {
        auto j = Join(offs[i - 1], offs[i], pieces[i].start);
        if (!j) return false;
        pts.push_back(*j);
      }
      pts.push_back(closed ? pts.front() : offs.back().end);
      return true;
    };
    std::vector<gp_Pnt2d> left, right;
    std::vector<Piece> lo, ro;
    if (!chain(_o1, left, lo) || !chain(-_o2, right, ro)) return 1;
    auto edgeOf = [&](const Piece& p, const gp_Pnt2d& a, const gp_Pnt2d& b) -> TopoDS_Edge {
      const bool whole = closed && pieces.size() == 1;  // a full circle runs back to its start
      if (p.line || (!whole && a.Distance(b) < 1e-12)) return BRepBuilderAPI_MakeEdge(to3d(a), to3d(b)).Edge();
      gp_Circ2d c2(gp_Ax2d(p.c, gp::DX2d()), p.r, Standard_True);
      double ua = ElCLib::Parameter(c2, a), ub = ElCLib::Parameter(c2, b);
      gp_Ax2 ax(to3d(p.c), d, frame.XDirection());
      gp_Circ c3(ax, p.r);
      TopoDS_Edge e = p.ccw ? BRepBuilderAPI_MakeEdge(c3, ua, ub <= ua ? ub + 2 * M_PI : ub).Edge()
                            : BRepBuilderAPI_MakeEdge(c3, ub, ua <= ub ? ua + 2 * M_PI : ua).Edge();
      if (!p.ccw) e.Reverse();
      return e;
    };
    std::vector<std::pair<TopoDS_Edge, std::size_t>> sides; // band edge, profile edge index
    TopoDS_Edge endMade, startMade;
    TopoDS_Face band;
    if (closed) {
      // Two loops travelled as the profile; the one inside it is reversed to bound the ring's hole.
      double area = 0.0;
      for (const Piece& p : pieces) area += TwiceArea(p);
      auto loop = [&](const std::vector<Piece>& offs, const std::vector<gp_Pnt2d>& pts, bool reversed) {
        BRepBuilderAPI_MakeWire mw;
        for (std::size_t i = 0; i < offs.size(); ++i) {
          mw.Add(edgeOf(offs[i], pts[i], pts[i + 1]));
          sides.emplace_back(mw.Edge(), i);
        }
        TopoDS_Wire w = mw.IsDone() ? mw.Wire() : TopoDS_Wire();
        if (!w.IsNull() && reversed) w.Reverse();
        return w;
      };
      // Left of a counter-clockwise profile is inside it.
      const bool ccw = area > 0;
      TopoDS_Wire leftLoop = loop(lo, left, ccw), rightLoop = loop(ro, right, !ccw);
      if (leftLoop.IsNull() || rightLoop.IsNull()) return 1;
      BRepBuilderAPI_MakeFace mf(plane, ccw ? rightLoop : leftLoop, Standard_True);
      if (!mf.IsDone()) return 1;
      mf.Add(ccw ? leftLoop : rightLoop);
      if (!mf.IsDone()) return 1;
      band = mf.Face();
    } else {
      // Along the left chain, across the end, back along the right chain, across the start.
      BRepBuilderAPI_MakeWire mw;
      for (std::size_t i = 0; i < lo.size(); ++i) {
        TopoDS_Edge e = edgeOf(lo[i], left[i], left[i + 1]);
        mw.Add(e);
        sides.emplace_back(mw.Edge(), i);
      }
      TopoDS_Edge endCap = BRepBuilderAPI_MakeEdge(to3d(left.back()), to3d(right.back())).Edge();
      mw.Add(endCap);
      endMade = mw.Edge();
      for (std::size_t i = ro.size(); i-- > 0;) {
        TopoDS_Edge e = edgeOf(ro[i], right[i], right[i + 1]);
        e.Reverse();
        mw.Add(e);
        sides.emplace_back(mw.Edge(), i);
      }
      TopoDS_Edge startCap = BRepBuilderAPI_MakeEdge(to3d(right.front()), to3d(left.front())).Edge();
      mw.Add(startCap);
      startMade = mw.Edge();
      if (!mw.IsDone()) return 1;
      BRepBuilderAPI_MakeFace mf(plane, mw.Wire(), Standard_True);
      if (!mf.IsDone()) return 1;
      band = mf.Face();
    }
    gp_Trsf move;
    move.SetTranslation(gp_Vec(d) * _e1);
    TopLoc_Location loc(move); // one location object: shapes moved by it compare as the same
    TopoDS_Face placed = TopoDS::Face(band.Moved(loc));
    BRepPrimAPI_MakePrism mk(placed, gp_Vec(d) * (_e2 - _e1), Standard_False, Standard_True);
    if (!mk.IsDone()) return 1;
    TopoDS_Shape result = QorOps::OrientSolids(mk.Shape());
    SetResult(QorOps::MakeResult(f, result, GetFreezeMode()));
    if (QorTpkJournalList* j = GetJournal()) {
      TopTools_IndexedMapOfShape in;
      QorOps::MapShapes(result, in);
      auto report = [&](QorGeometry* origin, const TopoDS_Shape& bandEdge) {
        for (TopTools_ListOfShape::Iterator it(mk.Generated(bandEdge.Moved(loc))); it.More(); it.Next())
          if (it.Value().ShapeType() == TopAbs_FACE && in.Contains(it.Value())) {
            QorCell_var c = QorOcct::Cell(f, it.Value());
            j->ReportCreation(QorOps::List({origin}), c.Ptr());
          }
      };
      std::vector<QorCell*> pe;
      for (const TopoDS_Edge& e : edges) pe.push_back(QorOps::InputCell(_profile, e));
      for (auto& s : sides) report(QorOps::SweepOrigin(pe[s.second]), s.first);
      if (!closed) {
        report(QorOps::SweepOrigin(pe.back()), endMade);
        report(QorOps::SweepOrigin(pe.front()), startMade);
      }
      QorListPtrQorGeometry all;
      for (QorCell* c : pe) all.Append(c);
      for (const TopoDS_Shape& cap : {mk.FirstShape(), mk.LastShape()})
        for (TopExp_Explorer ex(cap, TopAbs_FACE); ex.More(); ex.Next())
          if (in.Contains(ex.Current())) {
            QorCell_var c = QorOcct::Cell(f, ex.Current());
            j->ReportCreation(all, c.Ptr());
          }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}
