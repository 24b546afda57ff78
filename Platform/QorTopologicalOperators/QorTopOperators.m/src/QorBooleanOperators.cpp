// Booleans with history and same-domain unification.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BOPAlgo_BOP.hxx>
#include <BOPAlgo_Builder.hxx>
#include <BOPAlgo_PaveFiller.hxx>
#include <BOPAlgo_Tools.hxx>
#include <BOPDS_DS.hxx>
#include <TopTools_DataMapOfShapeBox.hxx>
#include <TopTools_IndexedDataMapOfShapeShape.hxx>
#include <BOPTools_AlgoTools3D.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <IntTools_Context.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <gp_Pnt2d.hxx>
#include <TopoDS_Solid.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BOPTools_AlgoTools.hxx>
#include <BOPTools_AlgoTools2D.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <BOPAlgo_GlueEnum.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <new>

namespace
{
// A face's surface, a trimmed one taken for its basis, and its placement.
Handle(Geom_Surface) BasisSurface(const TopoDS_Face& iFace, TopLoc_Location& oLocation)
{
  Handle(Geom_Surface) s = BRep_Tool::Surface(iFace, oLocation);
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  return s;
}

// Whether two faces' surfaces may be one domain for the unification. Looser than the unification's own test
// (planes and cylinders compared with 1e-4 instead of 1e-7; any two surfaces of another same kind, or not
// elementary, may be): a pair it refuses is never unified.
bool MaySameDomain(const TopoDS_Face& iF1, const TopoDS_Face& iF2)
{
  TopLoc_Location l1, l2;
  const Handle(Geom_Surface) s1 = BasisSurface(iF1, l1), s2 = BasisSurface(iF2, l2);
  if (s1.IsNull() || s2.IsNull()) return true;
  if (s1 == s2 && l1.IsEqual(l2)) return true;
  auto e1 = Handle(Geom_ElementarySurface)::DownCast(s1), e2 = Handle(Geom_ElementarySurface)::DownCast(s2);
  if (e1.IsNull() || e2.IsNull()) return true;
  if (e1->DynamicType() != e2->DynamicType()) return false;
  const bool plane = e1->IsKind(STANDARD_TYPE(Geom_Plane)), cylinder = e1->IsKind(STANDARD_TYPE(Geom_CylindricalSurface));
  if (!plane && !cylinder) return true;
  const gp_Ax3 a1 = e1->Position().Transformed(l1.Transformation()), a2 = e2->Position().Transformed(l2.Transformation());
  const double linear = 1e-4, angular = 1e-6;
  if (!a1.Direction().IsParallel(a2.Direction(), angular)) return false;
  if (plane) return gp_Pln(a1).Distance(a2.Location()) <= linear;
  const double r1 = Handle(Geom_CylindricalSurface)::DownCast(e1)->Radius(),
               r2 = Handle(Geom_CylindricalSurface)::DownCast(e2)->Radius();
  return std::abs(r1 - r2) <= linear && gp_Lin(a1.Axis()).Distance(a2.Location()) <= linear;
}

// Whether two edges' curves may be one for the unification of edges: lines on one line, circles on one circle
// (within 1e-4), or any two curves of another same kind.
bool MaySameCurve(const TopoDS_Edge& iE1, const TopoDS_Edge& iE2)
{
  double f = 0, l = 0;
  TopLoc_Location l1, l2;
  Handle(Geom_Curve) c1 = BRep_Tool::Curve(iE1, l1, f, l), c2 = BRep_Tool::Curve(iE2, l2, f, l);
  if (c1.IsNull() || c2.IsNull()) return true;
  for (Handle(Geom_Curve)* c : {&c1, &c2})
    if (auto t = Handle(Geom_TrimmedCurve)::DownCast(*c)) *c = t->BasisCurve();
  if (c1->DynamicType() != c2->DynamicType()) return false;
  const double linear = 1e-4, angular = 1e-6;
  if (auto a = Handle(Geom_Line)::DownCast(c1)) {
    const gp_Lin m = a->Lin().Transformed(l1.Transformation()),
                 n = Handle(Geom_Line)::DownCast(c2)->Lin().Transformed(l2.Transformation());
    return m.Direction().IsParallel(n.Direction(), angular) && m.Distance(n.Location()) <= linear;
  }
  if (auto a = Handle(Geom_Circle)::DownCast(c1)) {
    const gp_Circ m = a->Circ().Transformed(l1.Transformation()),
                  n = Handle(Geom_Circle)::DownCast(c2)->Circ().Transformed(l2.Transformation());
    return std::abs(m.Radius() - n.Radius()) <= linear && m.Location().Distance(n.Location()) <= linear &&
           m.Axis().Direction().IsParallel(n.Axis().Direction(), angular);
  }
  return true;
}

// Whether a vertex of the shape joins exactly two edges whose curves may be one (two edges the unification of
// edges could join).
bool MayJoinEdges(const TopoDS_Shape& iShape)
{
  TopTools_IndexedDataMapOfShapeListOfShape vertexEdges;
  QorOps::MapUniqueAncestors(iShape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
  for (int i = 1; i <= vertexEdges.Extent(); ++i) {
    std::vector<TopoDS_Edge> edges;
    for (TopTools_ListOfShape::Iterator e(vertexEdges(i)); e.More() && edges.size() < 3; e.Next())
      if (!BRep_Tool::Degenerated(TopoDS::Edge(e.Value()))) edges.push_back(TopoDS::Edge(e.Value()));
    if (edges.size() == 2 && MaySameCurve(edges[0], edges[1])) return true;
  }
  return false;
}

// Joins two edges on one curve that the unification of edges leaves split: the same curve object (its lines
// and circles it joins itself), the ranges meeting at a vertex no other edge meets, both edges between the
// same two faces (neither a seam). The joined edge spans both ranges between the two other vertices, with its
// curves on both faces made again; the history takes both edges to it and removes the vertex. The pieces of an
// assembly leave such a split on an arc of ellipse where two cylinders meet (two bend zones at a corner).
TopoDS_Shape JoinEdgesOnOneCurve(const TopoDS_Shape& iShape, BRepTools_History& ioHistory)
{
  TopTools_IndexedDataMapOfShapeListOfShape vertexEdges, edgeFaces;
  QorOps::MapUniqueAncestors(iShape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
  QorOps::MapUniqueAncestors(iShape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
  BRepTools_History joins;
  TopTools_MapOfShape joined;
  BRep_Builder builder;
  for (int i = 1; i <= vertexEdges.Extent(); ++i) {
    const TopTools_ListOfShape& around = vertexEdges(i);
    if (around.Extent() != 2) continue;
    const TopoDS_Vertex& v = TopoDS::Vertex(vertexEdges.FindKey(i));
    const TopoDS_Edge e[2] = {TopoDS::Edge(around.First()), TopoDS::Edge(around.Last())};
    if (joined.Contains(e[0]) || joined.Contains(e[1]) || BRep_Tool::Degenerated(e[0]) || BRep_Tool::Degenerated(e[1]))
      continue;
    double first[2] = {0, 0}, last[2] = {0, 0};
    TopLoc_Location place[2];
    Handle(Geom_Curve) c[2];
    for (int k = 0; k < 2; ++k) {
      c[k] = BRep_Tool::Curve(e[k], place[k], first[k], last[k]);
      while (!c[k].IsNull() && c[k]->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        c[k] = Handle(Geom_TrimmedCurve)::DownCast(c[k])->BasisCurve();
    }
    if (c[0].IsNull() || c[0] != c[1] || !place[0].IsEqual(place[1])) continue;
    if (c[0]->IsKind(STANDARD_TYPE(Geom_Line)) || c[0]->IsKind(STANDARD_TYPE(Geom_Circle))) continue;
    const TopTools_ListOfShape &faces = edgeFaces.FindFromKey(e[0]), &others = edgeFaces.FindFromKey(e[1]);
    bool same = faces.Extent() == 2 && others.Extent() == 2;
    for (TopTools_ListOfShape::Iterator a(faces); a.More() && same; a.Next()) {
      const TopoDS_Face& face = TopoDS::Face(a.Value());
      same = (a.Value().IsSame(others.First()) || a.Value().IsSame(others.Last())) && !BRep_Tool::IsClosed(e[0], face) &&
             !BRep_Tool::IsClosed(e[1], face);
    }
    if (!same) continue;
    // The first edge's range ends at the vertex where the second's starts (on a periodic curve, a period apart).
    const double at[2] = {BRep_Tool::Parameter(v, e[0]), BRep_Tool::Parameter(v, e[1])};
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(last[0] - first[0]) + std::fabs(last[1] - first[1]));
    const auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
    const int k = near(at[0], last[0]) && near(at[1], first[1]) ? 0 : near(at[1], last[1]) && near(at[0], first[0]) ? 1 : -1;
    if (k < 0) continue;
    double shift = last[k] - first[1 - k];
    if (near(shift, 0)) shift = 0;
    else if (!c[0]->IsPeriodic() || !near(std::fabs(shift), c[0]->Period())) continue;
    const TopoDS_Vertex start = TopExp::FirstVertex(e[k]), end = TopExp::LastVertex(e[1 - k]);
    if (start.IsNull() || end.IsNull() || start.IsSame(end) || start.IsSame(v) || end.IsSame(v)) continue;
    TopoDS_Edge edge;
    builder.MakeEdge(edge, c[0], place[0], std::max(BRep_Tool::Tolerance(e[0]), BRep_Tool::Tolerance(e[1])));
    builder.Add(edge, start.Oriented(TopAbs_FORWARD));
    builder.Add(edge, end.Oriented(TopAbs_REVERSED));
    builder.Range(edge, first[k], last[1 - k] + shift);
    for (TopTools_ListOfShape::Iterator a(faces); a.More(); a.Next())
      BOPTools_AlgoTools2D::BuildPCurveForEdgeOnFace(edge, TopoDS::Face(a.Value()));
    // Each use of the first edge in a wire becomes the joined edge, oriented alike; the second is dropped.
    reshape->Replace(e[k].Oriented(TopAbs_FORWARD), edge);
    reshape->Remove(e[1 - k]);
    joins.AddModified(e[0], edge);
    joins.AddModified(e[1], edge);
    joins.Remove(v);
    joined.Add(e[0]);
    joined.Add(e[1]);
  }
  if (joined.IsEmpty()) return iShape;
  const TopoDS_Shape r = reshape->Apply(iShape);
  // The faces rebuilt around the joined edges.
  TopTools_IndexedMapOfShape cells;
  TopExp::MapShapes(iShape, TopAbs_FACE, cells);
  for (int i = 1; i <= cells.Extent(); ++i) {
    const TopoDS_Shape now = reshape->Value(cells(i));
    if (!now.IsNull() && !now.IsSame(cells(i))) joins.AddModified(cells(i), now);
  }
  ioHistory.Merge(joins);
  // A curve split at several vertices: the joined edges joined again.
  return JoinEdgesOnOneCurve(r, ioHistory);
}

// Whether the unification of same-domain faces and edges could change a shape: an edge between two faces that
// may be one domain, an edge that bounds one face only (not its seam) or one face twice, or a vertex where
// exactly two edges meet whose curves may be one (two edges it could join). When it answers false the
// unification leaves the shape as it is, and is not run: most booleans of a part that was unified already make
// nothing to unify.
bool MayUnify(const TopoDS_Shape& iShape)
{
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  QorOps::MapUniqueAncestors(iShape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(i));
    if (BRep_Tool::Degenerated(e)) continue;
    const TopTools_ListOfShape& faces = edgeFaces(i);
    if (faces.Extent() == 1 && BRep_Tool::IsClosed(e, TopoDS::Face(faces.First()))) continue;
    if (faces.Extent() != 2 || MaySameDomain(TopoDS::Face(faces.First()), TopoDS::Face(faces.Last()))) return true;
  }
  return MayJoinEdges(iShape);
}

// Solids known not to be inverted (inside out): those checked once, and the results of booleans of such solids.
// The kernel checks every argument solid at every boolean, which on a part of some hundred faces is a tenth of
// the boolean; a solid met again (the part before the feature, a result of the boolean before) is not checked
// again. The handles are held, so that an address is never taken for another solid's; a solid that only this list
// still holds can never be met again, and leaves it (with its shape) at the next sweep, so that what the list keeps
// is the solids still in use, not the last few thousand made.
class KnownSolids {
public:
  bool AllKnown(const TopoDS_Shape& iShape)
  {
    for (TopExp_Explorer e(iShape, TopAbs_SOLID); e.More(); e.Next()) {
      if (_known.count(e.Current().TShape().get())) continue;
      if (BOPTools_AlgoTools::IsInvertedSolid(TopoDS::Solid(e.Current()))) return false;
      Add(e.Current());
    }
    return true;
  }
  void AddAll(const TopoDS_Shape& iShape)
  {
    for (TopExp_Explorer e(iShape, TopAbs_SOLID); e.More(); e.Next()) Add(e.Current());
  }

private:
  void Add(const TopoDS_Shape& iSolid)
  {
    if (!_known.insert(iSolid.TShape().get()).second) return;
    _held.push_back(iSolid.TShape());
    if (_held.size() >= _sweepAt) Sweep();
    if (_held.size() > kHeld) {
      _known.erase(_held.front().get());
      _held.pop_front();
    }
  }
  // Drops the solids held by nothing but this list; the next sweep comes kSweep solids later, so that no more than
  // kSweep solids (whole parts' shapes, where a part is assembled) wait for it, at a cost of a look at each solid
  // held per kSweep added.
  void Sweep()
  {
    std::deque<Handle(TopoDS_TShape)> inUse;
    for (Handle(TopoDS_TShape)& h : _held) {
      if (h->GetRefCount() > 1) inUse.push_back(std::move(h));
      else _known.erase(h.get());
    }
    _held.swap(inUse);
    _sweepAt = _held.size() + kSweep;
  }
  static constexpr size_t kHeld = 4096, kSweep = 16;
  size_t _sweepAt = kSweep;
  std::unordered_set<const TopoDS_TShape*> _known;
  std::deque<Handle(TopoDS_TShape)> _held;
};

KnownSolids& Known()
{
  static auto* known = new KnownSolids;
  return *known;
}

// Whether the kernel's unification of faces may never end on a shape. Where it merges faces of a periodic surface,
// it walks each contour of the merged face from vertex to vertex, in the surface's parameters, taking the next edge
// whose pcurve starts within a tenth of the contour's shortest edge of where the last one ended: where no edge does,
// the walk never ends. A face of such a surface whose edges' pcurves meet at a vertex that far apart (a vertex
// whose tolerance is large next to a tiny edge, as a bend of a tiny radius leaves) may be merged so. Faces of other
// surfaces, and vertices of degenerated edges (where the pcurves meet a pole's line), are not looked at.
bool FaceUnificationMayNotEnd(const TopoDS_Shape& iShape)
{
  double shortest = std::numeric_limits<double>::max(), widest = 0;
  for (TopExp_Explorer f(iShape, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face face = TopoDS::Face(f.Current().Oriented(TopAbs_FORWARD));
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    while (!surface.IsNull() && surface->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
      surface = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)->BasisSurface();
    if (surface.IsNull() || (!surface->IsUPeriodic() && !surface->IsVPeriodic())) continue;
    const double period[2] = {surface->IsUPeriodic() ? surface->UPeriod() : 0.,
                              surface->IsVPeriodic() ? surface->VPeriod() : 0.};
    // The pcurves' ends at each vertex, brought within half a period of the first end met there.
    std::unordered_map<const TopoDS_TShape*, std::vector<gp_Pnt2d>> ends;
    std::unordered_set<const TopoDS_TShape*> poles;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      TopoDS_Vertex v[2];
      TopExp::Vertices(edge, v[0], v[1], Standard_True);
      if (v[0].IsNull() || v[1].IsNull()) continue;
      if (BRep_Tool::Degenerated(edge)) {
        poles.insert(v[0].TShape().get());
        continue;
      }
      double first = 0, last = 0;
      const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
      if (pcurve.IsNull()) continue;
      if (edge.Orientation() == TopAbs_REVERSED) std::swap(first, last);
      const gp_Pnt2d p[2] = {pcurve->Value(first), pcurve->Value(last)};
      shortest = std::min(shortest, v[0].IsSame(v[1]) ? p[0].Distance(pcurve->Value(0.5 * (first + last)))
                                                      : p[0].Distance(p[1]));
      for (int k = 0; k < 2; ++k) {
        std::vector<gp_Pnt2d>& at = ends[v[k].TShape().get()];
        gp_Pnt2d q = p[k];
        for (int c = 1; c <= 2 && !at.empty(); ++c)
          if (period[c - 1] > 0)
            q.SetCoord(c, q.Coord(c) - period[c - 1] * std::round((q.Coord(c) - at.front().Coord(c)) / period[c - 1]));
        at.push_back(q);
      }
    }
    for (const auto& [vertex, at] : ends) {
      if (poles.count(vertex)) continue;
      for (const gp_Pnt2d& p : at)
        for (int c = 1; c <= 2; ++c) widest = std::max(widest, std::fabs(p.Coord(c) - at.front().Coord(c)));
    }
  }
  // Half the kernel's tolerance, as the contour's shortest edge may be another face's.
  return widest > 0 && widest >= 0.5 * std::max(shortest / 10., Precision::Confusion());
}

// The same-domain unification of a boolean's result, its history merged into the boolean's; the faces across
// the edges iKeep stay apart. Where the unification of faces may never end, the edges only are unified.
TopoDS_Shape Unified(TopoDS_Shape r, BRepTools_History& hist, const TopTools_MapOfShape* iKeep = nullptr)
{
  if (QorOps::IsEmpty(r)) return r;
  if (MayUnify(r)) {
    const bool faces = !FaceUnificationMayNotEnd(r);
    ShapeUpgrade_UnifySameDomain u(r, Standard_True, faces ? Standard_True : Standard_False, Standard_False);
    if (iKeep && !iKeep->IsEmpty()) u.KeepShapes(*iKeep);
    u.Build();
    r = u.Shape();
    if (!u.History().IsNull()) hist.Merge(u.History());
  }
  return r;
}

// The edges one unification left split on one curve at a vertex where pieces met (the faces there merged in the
// same pass) joined: a unification of edges alone, then the curves it does not join (JoinEdgesOnOneCurve).
TopoDS_Shape JoinedSplitEdges(TopoDS_Shape r, BRepTools_History& hist)
{
  if (r.IsNull() || QorOps::IsEmpty(r) || !MayJoinEdges(r)) return r;
  ShapeUpgrade_UnifySameDomain u(r, Standard_True, Standard_False, Standard_False);
  u.Build();
  r = u.Shape();
  if (!u.History().IsNull()) hist.Merge(u.History());
  return JoinEdgesOnOneCurve(r, hist);
}

// The kernel's cut of a shape by tools whose solids hold no face of the shape or of each other, told so: it
// classifies the faces in the shape's solids as it does, and none in the tools' solids. The kernel classifies,
// for every solid, each face whose box meets the solid's, walking the faces that box meets and their edges: a
// pattern's tool through a sheet face holding the pattern's holes walks every hole there, so that the cut of n
// holes costs n squared. Where the tools only touch the shape at their caps, whatever the kernel would find in
// them is nothing, and the rest of its cut (the splits, the solids built from them, the result and its history)
// is the same, face for face and in the same order.
class CutOfToolsHoldingNothing : public BOPAlgo_BOP {
public:
  explicit CutOfToolsHoldingNothing(const TopTools_ListOfShape& iTools)
  {
    for (TopTools_ListOfShape::Iterator t(iTools); t.More(); t.Next())
      for (TopExp_Explorer s(t.Value(), TopAbs_SOLID); s.More(); s.Next()) _holdNothing.Add(s.Current());
  }

protected:
  void FillIn3DParts(TopTools_DataMapOfShapeShape& oDrafts, const Message_ProgressRange&) override
  {
    // The faces to classify: every argument face's splits, or the face itself where it has none.
    TopTools_ListOfShape faces;
    TopTools_MapOfShape listed;
    TopTools_DataMapOfShapeBox boxes;
    const int count = myDS->NbSourceShapes();
    for (int i = 0; i < count; ++i) {
      const BOPDS_ShapeInfo& info = myDS->ShapeInfo(i);
      if (info.ShapeType() != TopAbs_FACE) continue;
      if (const TopTools_ListOfShape* splits = myImages.Seek(info.Shape())) {
        for (TopTools_ListOfShape::Iterator it(*splits); it.More(); it.Next())
          if (listed.Add(it.Value())) faces.Append(it.Value());
      } else {
        faces.Append(info.Shape());
        boxes.Bind(info.Shape(), info.Box());
      }
    }
    // Each solid rebuilt from its faces' splits (its draft), those of the shape classified against.
    TopTools_IndexedDataMapOfShapeShape drafts;
    TopTools_DataMapOfShapeListOfShape internal;
    TopTools_ListOfShape classified;
    BRep_Builder builder;
    for (int i = 0; i < count; ++i) {
      BOPDS_ShapeInfo& info = myDS->ChangeShapeInfo(i);
      if (info.ShapeType() != TopAbs_SOLID) continue;
      Bnd_Box& box = info.ChangeBox();
      if (box.IsVoid()) myDS->BuildBndBoxSolid(i, box, myCheckInverted);
      TopoDS_Solid draft;
      builder.MakeSolid(draft);
      TopTools_ListOfShape own;
      BuildDraftSolid(info.Shape(), draft, own);
      internal.Bind(draft, own);
      drafts.Add(info.Shape(), draft);
      if (_holdNothing.Contains(info.Shape())) continue;
      classified.Append(draft);
      boxes.Bind(draft, box);
    }
    TopTools_IndexedDataMapOfShapeListOfShape in;
    BOPAlgo_Tools::ClassifyFaces(faces, classified, myRunParallel, myContext, in, boxes, internal);
    // A solid is split where faces lie in it or its shells have splits; its faces inside, then its own
    // internal faces.
    const TopTools_ListOfShape none;
    for (int i = 1; i <= drafts.Extent(); ++i) {
      const TopoDS_Shape& solid = drafts.FindKey(i);
      const TopoDS_Shape& draft = drafts(i);
      const TopTools_ListOfShape* inside = in.Seek(draft);
      if (!inside) inside = &none;
      if (inside->IsEmpty()) {
        bool split = false;
        for (TopoDS_Iterator shell(solid); shell.More() && !split; shell.Next())
          split = myImages.IsBound(shell.Value());
        if (!split) continue;
      }
      oDrafts.Bind(solid, draft);
      const TopTools_ListOfShape& own = internal.Find(draft);
      if (inside->IsEmpty() && own.IsEmpty()) continue;
      TopTools_ListOfShape* parts = myInParts.Bound(solid, TopTools_ListOfShape());
      for (TopTools_ListOfShape::Iterator it(*inside); it.More(); it.Next()) parts->Append(it.Value());
      for (TopTools_ListOfShape::Iterator it(own); it.More(); it.Next()) parts->Append(it.Value());
    }
  }

private:
  TopTools_MapOfShape _holdNothing;
};

// Runs one boolean of a shape with tools (all applied at once; the kernel splits the work among threads
// when asked); answers the result and fills the history (boolean, then unification). iToolsKnown: the tools
// are known not to be inside out (a pattern's copies of a tool checked once). iToolsHoldNothing: a cut whose
// tools' solids are known to hold no face of the shape or of each other (CutOfToolsHoldingNothing). oBoolean,
// when asked: the boolean's result before the unification, and the history then.
struct BooleanBeforeUnification {
  TopoDS_Shape shape;
  BRepTools_History history;
};
TopoDS_Shape RunBoolean(int type, const TopoDS_Shape& a, const TopTools_ListOfShape& tools, bool unify, bool parallel,
                        BRepTools_History& hist, bool glue = false, bool iToolsKnown = false,
                        bool iToolsHoldNothing = false, BooleanBeforeUnification* oBoolean = nullptr)
{
  QorOps::StorePlaneCurves(a);
  for (TopTools_ListOfShape::Iterator t(tools); t.More(); t.Next()) QorOps::StorePlaneCurves(t.Value());
  TopTools_ListOfShape args;
  args.Append(a);
  // Arguments none of which is inside out: the kernel's own check would find nothing.
  bool known = Known().AllKnown(a);
  for (TopTools_ListOfShape::Iterator t(tools); known && !iToolsKnown && t.More(); t.Next())
    known = Known().AllKnown(t.Value());
  TopoDS_Shape r;
  if (iToolsHoldNothing && type == QorBooleanSubtraction) {
    // The steps the kernel's cut takes, with the builder told where no face lies.
    TopTools_ListOfShape all = args;
    for (TopTools_ListOfShape::Iterator t(tools); t.More(); t.Next()) all.Append(t.Value());
    BOPAlgo_PaveFiller filler;
    filler.SetArguments(all);
    filler.SetRunParallel(parallel ? Standard_True : Standard_False);
    filler.SetFuzzyValue(QorOps::kFuzzy);
    filler.SetNonDestructive(Standard_True);
    if (glue) filler.SetGlue(BOPAlgo_GlueShift);
    filler.Perform();
    if (filler.HasErrors()) return TopoDS_Shape();
    CutOfToolsHoldingNothing cut(tools);
    cut.SetArguments(args);
    cut.SetTools(tools);
    cut.SetOperation(BOPAlgo_CUT);
    cut.SetRunParallel(parallel ? Standard_True : Standard_False);
    cut.SetCheckInverted(known ? Standard_False : Standard_True);
    cut.SetToFillHistory(Standard_True);
    cut.PerformWithFiller(filler);
    if (cut.HasErrors()) return TopoDS_Shape();
    r = cut.Shape();
    if (!cut.History().IsNull()) hist.Merge(cut.History());
  } else {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (type == QorBooleanUnion)
      op = std::make_unique<BRepAlgoAPI_Fuse>();
    else if (type == QorBooleanIntersection)
      op = std::make_unique<BRepAlgoAPI_Common>();
    else
      op = std::make_unique<BRepAlgoAPI_Cut>();
    op->SetArguments(args);
    op->SetTools(tools);
    op->SetNonDestructive(Standard_True);
    op->SetFuzzyValue(QorOps::kFuzzy);
    op->SetToFillHistory(Standard_True);
    op->SetCheckInverted(known ? Standard_False : Standard_True);
    // The kernel's parallel mode splits the same intersections and faces among threads and gathers them in
    // the same order: the result and its history are those of the sequential run.
    op->SetRunParallel(parallel ? Standard_True : Standard_False);
    if (glue) op->SetGlue(BOPAlgo_GlueShift);
    op->Build();
    if (!op->IsDone() || op->HasErrors()) return TopoDS_Shape();
    r = op->Shape();
    if (!op->History().IsNull()) hist.Merge(op->History());
  }
  QorOps::StorePlaneCurves(r);
  if (oBoolean) *oBoolean = {r, hist};
  if (unify) r = Unified(r, hist);
  if (known) Known().AddAll(r);
  return r;
}

// The shapes as a kernel list, in order.
TopTools_ListOfShape ListOf(const std::vector<TopoDS_Shape>& iShapes)
{
  TopTools_ListOfShape list;
  for (const TopoDS_Shape& s : iShapes) list.Append(s);
  return list;
}

// Whether every edge of the faces but degenerated ones bounds them once each way: one closed shell.
bool EachEdgeTwice(const TopoDS_Shape& iShape)
{
  std::unordered_map<const TopoDS_TShape*, std::pair<int, int>> uses;
  for (TopExp_Explorer f(iShape, TopAbs_FACE); f.More(); f.Next())
    for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) {
      if (BRep_Tool::Degenerated(TopoDS::Edge(e.Current()))) continue;
      auto& [forward, reversed] = uses[e.Current().TShape().get()];
      if (e.Current().Orientation() == TopAbs_FORWARD) ++forward;
      else if (e.Current().Orientation() == TopAbs_REVERSED) ++reversed;
      else return false;
    }
  for (const auto& [edge, counts] : uses)
    if (counts.first != 1 || counts.second != 1) return false;
  return true;
}

// The solid of a closed shell, in a compound.
TopoDS_Shape ClosedSolid(TopoDS_Shell& ioShell)
{
  BRep_Builder b;
  ioShell.Closed(Standard_True);
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, ioShell);
  TopoDS_Compound result;
  b.MakeCompound(result);
  b.Add(result, solid);
  return result;
}

// The cut of one solid by tools that reach a few of its faces, rebuilt where they reach only: the faces whose
// boxes meet the tools' box are split with the tools (one general fuse, which intersects those faces with the
// tools as the cut does and no more), their parts outside the tools and the tools' parts inside the solid join
// its other faces, kept as they are, in one closed shell. The cut of the whole solid builds every face and the
// shell again and classifies the solid, a cost that grows with the solid, paid again at every cut of it (the
// base of a tray cut by each bend's negative). The same faces, edges and history as the whole cut; the faces in
// another order (the solid's, each split face's parts in its place, the tools' parts last). A null shape where
// the shortcut does not apply (most faces reached, not one closed shell of one solid, a part of a face on the
// tools' boundary but as a face they share, the cut leaving other than one solid): the caller cuts the whole.
// A reached planar face of many edges goes through the fuse as its window about the tools (QorOps::FaceWindow),
// its part beyond the window put back after; where that does not come out as expected, the cut is made again
// without windows. iFuse: the fuse of the solid and tools that touch it without sharing volume instead, made
// alike: the solid's parts outside the tools and the tools' parts outside the solid, the parts they share gone;
// the tools' solids become the result's too.
TopoDS_Shape LocalCut(const TopoDS_Shape& iSolid, const TopTools_ListOfShape& iTools, BRepTools_History& oHistory,
                      bool iWindows = true, bool iFuse = false)
{
  TopoDS_Shape solid = iSolid;
  if (solid.ShapeType() == TopAbs_COMPOUND) {
    TopoDS_Iterator it(solid);
    if (!it.More()) return TopoDS_Shape();
    solid = it.Value();
    it.Next();
    if (it.More()) return TopoDS_Shape();
  }
  if (solid.ShapeType() != TopAbs_SOLID) return TopoDS_Shape();
  TopoDS_Iterator shells(solid);
  if (!shells.More() || shells.Value().ShapeType() != TopAbs_SHELL) return TopoDS_Shape();
  shells.Next();
  if (shells.More()) return TopoDS_Shape();

  // The tools: solids and nothing else, apart from each other.
  Bnd_Box reach;
  std::vector<Bnd_Box> toolBoxes;
  for (TopTools_ListOfShape::Iterator t(iTools); t.More(); t.Next()) {
    if (TopExp_Explorer(t.Value(), TopAbs_FACE, TopAbs_SOLID).More()) return TopoDS_Shape();
    for (TopExp_Explorer s(t.Value(), TopAbs_SOLID); s.More(); s.Next()) {
      Bnd_Box box;
      BRepBndLib::Add(s.Current(), box, Standard_False);
      box.Enlarge(1.0e-2);
      for (const Bnd_Box& other : toolBoxes)
        if (!box.IsOut(other)) return TopoDS_Shape();
      toolBoxes.push_back(box);
      reach.Add(box);
    }
  }
  if (reach.IsVoid()) return TopoDS_Shape();
  // The shell's faces, oriented in the solid, and those the tools may reach.
  std::vector<TopoDS_Face> faces;
  std::vector<bool> near;
  int nearCount = 0;
  for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) {
    faces.push_back(TopoDS::Face(f.Current()));
    Bnd_Box box;
    BRepBndLib::Add(faces.back(), box, Standard_False);
    near.push_back(!box.IsOut(reach));
    nearCount += near.back() ? 1 : 0;
  }
  if (nearCount == 0 || nearCount * 4 > static_cast<int>(faces.size())) return TopoDS_Shape();

  BRep_Builder b;
  TopoDS_Compound reached, reachedFaces;
  b.MakeCompound(reached);
  b.MakeCompound(reachedFaces);
  std::unordered_map<size_t, QorOps::FaceWindow> windows;  // by face
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!near[i]) continue;
    b.Add(reachedFaces, faces[i]);
    QorOps::FaceWindow window;
    if (iWindows && QorOps::MakeFaceWindow(faces[i], reach, window)) {
      b.Add(reached, window.window);
      windows.emplace(i, std::move(window));
    } else {
      b.Add(reached, faces[i]);
    }
  }
  auto withoutWindows = [&] {
    return windows.empty() ? TopoDS_Shape() : LocalCut(iSolid, iTools, oHistory, false, iFuse);
  };
  QorOps::StorePlaneCurves(reached);
  for (TopTools_ListOfShape::Iterator t(iTools); t.More(); t.Next()) QorOps::StorePlaneCurves(t.Value());
  BRepAlgoAPI_BuilderAlgo gf;
  TopTools_ListOfShape args;
  args.Append(reached);
  for (TopTools_ListOfShape::Iterator t(iTools); t.More(); t.Next()) args.Append(t.Value());
  gf.SetArguments(args);
  gf.SetNonDestructive(Standard_True);
  gf.SetFuzzyValue(QorOps::kFuzzy);
  gf.SetToFillHistory(Standard_True);
  gf.SetRunParallel(Standard_False);
  gf.Build();
  if (!gf.IsDone() || gf.HasErrors()) return withoutWindows();
  const Handle(IntTools_Context)& context = gf.Builder()->Context();
  const double tolerance = QorOps::kFuzzy;
  auto imagesOf = [&](const TopoDS_Shape& iFace) {
    TopTools_ListOfShape images = gf.Modified(iFace);
    if (images.IsEmpty() && !gf.IsDeleted(iFace)) images.Append(iFace);
    return images;
  };
  // A part oriented as the face it comes from.
  auto orientedAs = [&](const TopoDS_Shape& iPart, const TopoDS_Shape& iFace) {
    TopoDS_Shape part = iPart.Oriented(TopAbs_FORWARD);
    if (part.IsSame(iFace)) return iFace;
    return BOPTools_AlgoTools::IsSplitToReverse(part, iFace, context) ? part.Reversed() : part;
  };
  auto stateIn = [&](const TopoDS_Face& iPart, const TopoDS_Shape& iBody) {
    gp_Pnt p;
    gp_Pnt2d uv;
    if (BOPTools_AlgoTools3D::PointInFace(iPart, p, uv, context) != 0) return TopAbs_UNKNOWN;
    TopAbs_State state = TopAbs_OUT;
    for (TopExp_Explorer s(iBody, TopAbs_SOLID); s.More(); s.Next()) {
      BRepClass3d_SolidClassifier& classifier = context->SolidClassifier(TopoDS::Solid(s.Current()));
      classifier.Perform(p, tolerance);
      const TopAbs_State st = classifier.State();
      if (st == TopAbs_IN || st == TopAbs_ON || st == TopAbs_UNKNOWN) return st;
    }
    return state;
  };
  TopoDS_Compound tools;
  b.MakeCompound(tools);
  for (TopTools_ListOfShape::Iterator t(iTools); t.More(); t.Next()) b.Add(tools, t.Value());

  // The tools' faces, outward, and the parts of each.
  TopTools_DataMapOfShapeShape toolFaceOf;  // a part -> the tool's face it comes from
  std::vector<std::pair<TopoDS_Shape, TopTools_ListOfShape>> toolParts;
  for (TopExp_Explorer s(tools, TopAbs_SOLID); s.More(); s.Next())
    for (TopExp_Explorer f(s.Current(), TopAbs_FACE); f.More(); f.Next()) {
      toolParts.emplace_back(f.Current(), imagesOf(f.Current()));
      for (TopTools_ListOfShape::Iterator p(toolParts.back().second); p.More(); p.Next())
        toolFaceOf.Bind(p.Value(), f.Current());
    }

  std::vector<TopoDS_Shape> kept;
  TopTools_MapOfShape shared;  // parts of the solid's faces the tools share: never taken again as the tools'
  TopTools_IndexedDataMapOfShapeListOfShape nearEdges;  // an edge of the reached faces' parts: those parts
  TopTools_DataMapOfShapeInteger faceOf;                 // a reached face's part: the face's index
  TopTools_DataMapOfShapeShape faceOfPart;               // a window's part: the face's part it stands for
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!near[i]) {
      kept.push_back(faces[i]);
      continue;
    }
    const auto w = windows.find(i);
    const QorOps::FaceWindow* window = w == windows.end() ? nullptr : &w->second;
    const TopoDS_Shape& source = window ? window->window : faces[i];
    const TopTools_ListOfShape parts = imagesOf(source);
    // A face the tools split no edge through is rebuilt by the fuse from its own wires, in their order, which
    // the window's do not keep.
    if (window && !QorOps::WindowCutThrough(*window, parts, [&](const TopoDS_Shape& e) { return gf.Modified(e); }))
      return withoutWindows();
    int restored = 0;
    for (TopTools_ListOfShape::Iterator p(parts); p.More(); p.Next()) {
      const TopoDS_Shape part = orientedAs(p.Value(), source);
      TopoDS_Shape real = part;
      if (window) {
        if (part.IsSame(source)) {
          real = faces[i];
          ++restored;
        } else if (QorOps::HoldsEdge(part, window->path.front())) {
          real = QorOps::RestoreFromWindow(*window, TopoDS::Face(part), gf.Modified(window->first));
          if (real.IsNull()) return withoutWindows();
          faceOfPart.Bind(p.Value(), real);
          ++restored;
        }
      }
      faceOf.Bind(real, static_cast<int>(i));
      for (TopExp_Explorer e(real, TopAbs_EDGE); e.More(); e.Next()) {
        if (!nearEdges.Contains(e.Current())) nearEdges.Add(e.Current(), TopTools_ListOfShape());
        TopTools_ListOfShape& around = nearEdges.ChangeFromKey(e.Current());
        if (around.IsEmpty() || !around.Last().IsSame(real)) around.Append(real);
      }
      // Of a window's parts the one put back is kept and the others go: a part kept as the window's split made it
      // may start its wire elsewhere than the face's split would.
      const bool putBack = !real.IsSame(part) || part.IsSame(source);
      if (toolFaceOf.IsBound(p.Value())) {
        // On a tool's face: in a cut, gone where the tool's outside is the solid's, kept where the tool lies
        // beyond it; in a fuse, gone between the two, kept where the tool lies inside.
        shared.Add(p.Value());
        const TopoDS_Shape asTool = orientedAs(p.Value(), toolFaceOf.Find(p.Value()));
        const bool keep = (asTool.Orientation() != part.Orientation()) != iFuse;
        if (window && keep != putBack) return withoutWindows();
        if (keep) kept.push_back(real);
        continue;
      }
      const TopAbs_State state = stateIn(TopoDS::Face(part), tools);
      if (state != TopAbs_IN && state != TopAbs_OUT) return TopoDS_Shape();
      if (window && (state == TopAbs_OUT) != putBack) return withoutWindows();
      if (state == TopAbs_OUT) kept.push_back(real);
    }
    if (window && restored != 1) return withoutWindows();
  }
  // The tools' parts inside the solid. A part meeting the parts of one reached face on an edge lies inside where
  // it leaves that edge against the face's outward normal; parts joined by an edge that bounds no reached face
  // lie on the same side; the solid is classified only for parts that neither decides.
  std::vector<std::pair<TopoDS_Shape, TopAbs_State>> inner;
  for (const auto& [face, parts] : toolParts)
    for (TopTools_ListOfShape::Iterator p(parts); p.More(); p.Next()) {
      if (shared.Contains(p.Value())) continue;
      inner.emplace_back(orientedAs(p.Value(), face), TopAbs_UNKNOWN);
    }
  std::vector<size_t> decided;
  for (size_t k = 0; k < inner.size(); ++k) {
    auto& [part, state] = inner[k];
    const TopoDS_Face& q = TopoDS::Face(part);
    for (TopExp_Explorer e(part, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      const TopTools_ListOfShape* around = nearEdges.Seek(edge);
      if (!around || BRep_Tool::Degenerated(edge)) continue;
      const int face = faceOf.Find(around->First());
      bool one = true;
      for (TopTools_ListOfShape::Iterator a(*around); one && a.More(); a.Next()) one = faceOf.Find(a.Value()) == face;
      if (!one) continue;
      double first = 0.0, last = 0.0;
      BRep_Tool::Range(edge, first, last);
      const double t = 0.5 * (first + last);
      gp_Pnt2d uv;
      gp_Pnt inside;
      if (BOPTools_AlgoTools3D::PointNearEdge(edge, q, t, uv, inside, context) != 0) continue;
      // The reached face's outward normal where the edge is.
      const TopoDS_Face& reachedPart = TopoDS::Face(around->First());
      double f2 = 0.0, l2 = 0.0;
      const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(edge, reachedPart, f2, l2);
      if (onFace.IsNull()) continue;
      const gp_Pnt2d at = onFace->Value(t);
      gp_Pnt onEdge;
      gp_Vec du, dv;
      BRep_Tool::Surface(reachedPart)->D1(at.X(), at.Y(), onEdge, du, dv);
      gp_Vec normal = du.Crossed(dv);
      if (normal.Magnitude() < 1.0e-12) continue;
      if (reachedPart.Orientation() == TopAbs_REVERSED) normal.Reverse();
      const double side = gp_Vec(onEdge, inside).Dot(normal.Normalized());
      if (std::fabs(side) < 1.0e-10) continue;
      const TopAbs_State found = side < 0.0 ? TopAbs_IN : TopAbs_OUT;
      if (state != TopAbs_UNKNOWN && state != found) return TopoDS_Shape();
      state = found;
    }
    if (state != TopAbs_UNKNOWN) decided.push_back(k);
  }
  if (decided.size() < inner.size()) {
    std::unordered_map<const TopoDS_TShape*, std::vector<size_t>> byEdge;
    for (size_t k = 0; k < inner.size(); ++k)
      for (TopExp_Explorer e(inner[k].first, TopAbs_EDGE); e.More(); e.Next())
        if (!nearEdges.Contains(e.Current())) byEdge[e.Current().TShape().get()].push_back(k);
    for (size_t d = 0; d < decided.size(); ++d) {
      const size_t k = decided[d];
      for (TopExp_Explorer e(inner[k].first, TopAbs_EDGE); e.More(); e.Next()) {
        const auto it = byEdge.find(e.Current().TShape().get());
        if (it == byEdge.end()) continue;
        for (size_t n : it->second)
          if (inner[n].second == TopAbs_UNKNOWN) {
            inner[n].second = inner[k].second;
            decided.push_back(n);
          }
      }
    }
  }
  for (auto& [part, state] : inner) {
    if (state == TopAbs_UNKNOWN) state = stateIn(TopoDS::Face(part), solid);
    if (state != TopAbs_IN && state != TopAbs_OUT) return TopoDS_Shape();
    if (iFuse && state == TopAbs_OUT) kept.push_back(part);
    if (!iFuse && state == TopAbs_IN) kept.push_back(part.Reversed());
  }

  // One closed shell, connected: each edge bounds it once each way.
  if (kept.empty()) return TopoDS_Shape();
  TopoDS_Shell newShell;
  b.MakeShell(newShell);
  for (const TopoDS_Shape& f : kept) b.Add(newShell, f);
  if (!EachEdgeTwice(newShell)) return TopoDS_Shape();
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  QorOps::MapUniqueAncestors(newShell, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  {
    TopTools_MapOfShape reachedFaces;
    std::vector<TopoDS_Shape> stack{kept.front()};
    reachedFaces.Add(kept.front());
    while (!stack.empty()) {
      const TopoDS_Shape f = stack.back();
      stack.pop_back();
      for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next())
        if (const TopTools_ListOfShape* around = edgeFaces.Seek(e.Current()))
          for (TopTools_ListOfShape::Iterator n(*around); n.More(); n.Next())
            if (reachedFaces.Add(n.Value())) stack.push_back(n.Value());
    }
    if (reachedFaces.Extent() != static_cast<int>(kept.size())) return TopoDS_Shape();
  }
  const TopoDS_Shape result = ClosedSolid(newShell);
  const TopoDS_Shape newSolid = TopoDS_Iterator(result).Value();

  // The history of the general fuse kept to what the result holds, and the solid's image.
  TopTools_IndexedMapOfShape inResult;
  QorOps::MapShapes(result, inResult);
  TopTools_IndexedMapOfShape origins;
  QorOps::MapShapes(reachedFaces, origins);
  QorOps::MapShapes(tools, origins);
  TopTools_DataMapOfShapeShape windowOf;  // a face: its window, which the fuse's history knows
  for (const auto& [i, window] : windows) windowOf.Bind(faces[i], window.window);
  const Handle(BRepTools_History) gfHistory = gf.History();
  for (int i = 1; i <= origins.Extent(); ++i) {
    const TopoDS_Shape& s = origins(i);
    if (!BRepTools_History::IsSupportedType(s)) continue;
    const TopoDS_Shape* asked = windowOf.Seek(s);
    const TopoDS_Shape& q = asked ? *asked : s;
    bool any = inResult.Contains(s);
    if (!gfHistory.IsNull()) {
      for (TopTools_ListOfShape::Iterator m(gfHistory->Modified(q)); m.More(); m.Next()) {
        const TopoDS_Shape* real = faceOfPart.Seek(m.Value());
        const TopoDS_Shape& image = real ? *real : m.Value();
        if (inResult.Contains(image) && !image.IsSame(s)) {
          oHistory.AddModified(s, image);
          any = true;
        }
      }
      for (TopTools_ListOfShape::Iterator g(gfHistory->Generated(q)); g.More(); g.Next())
        if (inResult.Contains(g.Value())) oHistory.AddGenerated(s, g.Value());
    }
    if (!any) oHistory.Remove(s);
  }
  oHistory.AddModified(solid, newSolid);
  if (iFuse)
    for (TopExp_Explorer t(tools, TopAbs_SOLID); t.More(); t.Next()) oHistory.AddModified(t.Current(), newSolid);
  return result;
}

// LocalCut of the first shape by the second, unified as the whole cut is, for solids none of which is inside out;
// null where it does not apply.
TopoDS_Shape LocalCutOf(const TopoDS_Shape& a, const TopoDS_Shape& b, bool unify, BRepTools_History& hist)
{
  if (!Known().AllKnown(a) || !Known().AllKnown(b)) return TopoDS_Shape();
  TopTools_ListOfShape tools;
  tools.Append(b);
  BRepTools_History local;
  TopoDS_Shape r = LocalCut(a, tools, local);
  if (r.IsNull()) return r;
  QorOps::StorePlaneCurves(r);
  if (unify) r = Unified(r, local);
  hist.Merge(local);
  Known().AddAll(r);
  return r;
}

// The edges of iFirst between two faces that may be one domain (a face split on purpose, which the unification
// would merge again), as they reach the boolean's result r: themselves or their images.
TopTools_MapOfShape SplitEdges(const TopoDS_Shape& iFirst, const TopoDS_Shape& r, const BRepTools_History& hist)
{
  TopTools_MapOfShape keep;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  QorOps::MapUniqueAncestors(iFirst, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopTools_IndexedMapOfShape inResult;
  TopExp::MapShapes(r, TopAbs_EDGE, inResult);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(i));
    const TopTools_ListOfShape& faces = edgeFaces(i);
    if (BRep_Tool::Degenerated(e) || faces.Extent() != 2) continue;
    if (!MaySameDomain(TopoDS::Face(faces.First()), TopoDS::Face(faces.Last()))) continue;
    if (inResult.Contains(e)) keep.Add(e);
    for (TopTools_ListOfShape::Iterator m(hist.Modified(e)); m.More(); m.Next())
      if (inResult.Contains(m.Value())) keep.Add(m.Value());
  }
  return keep;
}

// The edges of iFirst between two faces that may be one domain where one face holds them in one of its holes (an
// outline traced inside a face, which the unification would merge again), as they reach r: themselves or their
// images. Faces split across from side to side are not looked at.
TopTools_MapOfShape TracedEdges(const TopoDS_Shape& iFirst, const TopoDS_Shape& r, const BRepTools_History& hist)
{
  TopTools_MapOfShape keep;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  QorOps::MapUniqueAncestors(iFirst, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopTools_IndexedMapOfShape inResult;
  if (!r.IsSame(iFirst)) TopExp::MapShapes(r, TopAbs_EDGE, inResult);
  for (TopExp_Explorer f(iFirst, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
      if (w.Value().ShapeType() != TopAbs_WIRE || w.Value().IsSame(outer)) continue;
      for (TopExp_Explorer x(w.Value(), TopAbs_EDGE); x.More(); x.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(x.Current());
        const TopTools_ListOfShape* faces = edgeFaces.Seek(e);
        if (BRep_Tool::Degenerated(e) || !faces || faces->Extent() != 2) continue;
        if (!MaySameDomain(TopoDS::Face(faces->First()), TopoDS::Face(faces->Last()))) continue;
        if (r.IsSame(iFirst) || inResult.Contains(e)) keep.Add(e);
        for (TopTools_ListOfShape::Iterator m(hist.Modified(e)); m.More(); m.Next())
          if (inResult.Contains(m.Value())) keep.Add(m.Value());
      }
    }
  }
  return keep;
}

// Sets the operator's result for a kernel result (an empty body when it holds nothing) and reports the
// history of the arguments into the operator's journal.
template <class Set>
void StoreResult(QorTopOperator& iOperator, Set&& iSet, const TopoDS_Shape& iResult,
                 const std::vector<TopoDS_Shape>& iArguments, const BRepTools_History& iHistory, bool iEdges)
{
  if (QorOps::IsEmpty(iResult)) {
    iSet(QorOps::MakeResult(iOperator.GetFactory(), TopoDS_Shape(), 1));
    return;
  }
  iSet(QorOps::MakeResult(iOperator.GetFactory(), iResult, iOperator.GetFreezeMode()));
  QorOps::ReportHistory(iOperator.GetJournal(), iOperator.GetFactory(), iArguments, iHistory, iResult, true, iEdges);
}

// Whether the shapes hold at least that many faces together.
bool Large(const TopoDS_Shape& a, const TopoDS_Shape& b, int faces)
{
  for (const TopoDS_Shape* s : {&a, &b})
    for (TopExp_Explorer f(*s, TopAbs_FACE); f.More() && faces > 0; f.Next()) --faces;
  return faces <= 0;
}

// Whether the shape holds at least that many solids.
bool ManySolids(const TopoDS_Shape& s, int solids)
{
  for (TopExp_Explorer e(s, TopAbs_SOLID); e.More() && solids > 0; e.Next()) --solids;
  return solids <= 0;
}

// Two shapes with a few hundred faces between them (a part of some tens of walls and bends) are combined in
// parallel; smaller ones, where threads cost more than they save, are not, nor a body and a second shape of
// hundreds of solids (the holes of a pattern as one body): the kernel's threads then classify every solid
// against the same faces and wait on each other (a 1,000-hole pattern's flat views: twice the processor
// time of one thread, the wait no shorter).
TopoDS_Shape RunBoolean(int type, const TopoDS_Shape& a, const TopoDS_Shape& b, bool unify, BRepTools_History& hist)
{
  TopTools_ListOfShape tools;
  tools.Append(b);
  return RunBoolean(type, a, tools, unify, Large(a, b, 200) && !ManySolids(b, 100), hist);
}

// Whether every move keeps shapes as they are (no mirror, no scaling by a negative factor).
bool Rigid(const std::vector<gp_Trsf>& iMoves)
{
  return std::all_of(iMoves.begin(), iMoves.end(),
                     [](const gp_Trsf& iMove) { return !iMove.IsNegative() && iMove.ScaleFactor() > 0.0; });
}

// Copies of a shape moved by each move, each a compound as a moved tool body's shape is (the shape itself
// when a compound, else a compound of it); made on several threads, in the moves' order. A copy whose move
// fails is null.
std::vector<TopoDS_Shape> MovedCopies(const TopoDS_Shape& iShape, const std::vector<gp_Trsf>& iMoves)
{
  const bool compound = iShape.ShapeType() == TopAbs_COMPOUND;
  std::vector<TopoDS_Shape> moved(iMoves.size());
  QorOcct::ParallelFor(iMoves.size(), [&](size_t i) {
    BRepBuilderAPI_Transform mover(iShape, iMoves[i], Standard_True);
    if (!mover.IsDone()) return;
    if (compound) {
      moved[i] = mover.Shape();
    } else {
      BRep_Builder builder;
      TopoDS_Compound copy;
      builder.MakeCompound(copy);
      builder.Add(copy, mover.Shape());
      moved[i] = copy;
    }
  });
  return moved;
}

// The faces of a shape in the explorer's order (a moved copy keeps it), as oriented there.
std::vector<TopoDS_Face> FacesOf(const TopoDS_Shape& iShape)
{
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer f(iShape, TopAbs_FACE); f.More(); f.Next()) faces.push_back(TopoDS::Face(f.Current()));
  return faces;
}

// The plane of a planar face, placed; false for another surface.
bool PlaneOf(const TopoDS_Face& iFace, gp_Pln& oPlane)
{
  TopLoc_Location loc;
  auto plane = Handle(Geom_Plane)::DownCast(BasisSurface(iFace, loc));
  if (plane.IsNull()) return false;
  oPlane = plane->Pln().Transformed(loc.Transformation());
  return true;
}

// The normal of a planar face as it is oriented (out of its solid).
gp_Dir Outward(const TopoDS_Face& iFace, const gp_Pln& iPlane)
{
  const gp_Ax3& p = iPlane.Position();
  gp_Dir n = p.XDirection().Crossed(p.YDirection());
  return iFace.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
}

// The planar faces of a body with their planes, outward normals, boxes and their edges' boxes; the
// classification of points in a face is made on first need.
class SheetFaces {
public:
  explicit SheetFaces(const TopoDS_Shape& iSheet)
  {
    for (TopExp_Explorer f(iSheet, TopAbs_FACE); f.More(); f.Next()) {
      Face face;
      face.face = TopoDS::Face(f.Current());
      if (!PlaneOf(face.face, face.plane)) {
        _others.emplace_back();
        BRepBndLib::Add(face.face, _others.back(), Standard_False);
        continue;
      }
      face.outward = Outward(face.face, face.plane);
      BRepBndLib::Add(face.face, face.box, Standard_False);
      for (TopExp_Explorer e(face.face, TopAbs_EDGE); e.More(); e.Next()) {
        Bnd_Box box;
        BRepBndLib::Add(e.Current(), box, Standard_False);
        face.edgeBoxes.push_back(box);
      }
      _faces.push_back(std::move(face));
    }
  }

  // Whether a planar face of a copy lies on one planar face of the body, facing the same way, and strictly
  // inside it: no edge of that face comes near it, and a point of it is inside the face (oFace: its rank).
  bool Holds(const TopoDS_Face& iCap, size_t* oFace = nullptr)
  {
    gp_Pln plane;
    if (!PlaneOf(iCap, plane)) return false;
    const gp_Dir outward = Outward(iCap, plane);
    TopExp_Explorer v(iCap, TopAbs_VERTEX);
    if (!v.More()) return false;
    const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
    Bnd_Box box;
    BRepBndLib::Add(iCap, box, Standard_False);
    box.Enlarge(10.0 * QorOps::kFuzzy);
    Face* found = nullptr;
    for (Face& f : _faces) {
      if (!f.outward.IsEqual(outward, Precision::Angular()) || f.plane.Distance(point) > Precision::Confusion() ||
          f.box.IsOut(box))
        continue;
      if (found) return false;
      found = &f;
    }
    if (!found) return false;
    for (const Bnd_Box& e : found->edgeBoxes)
      if (!e.IsOut(box)) return false;
    if (!found->classifier) found->classifier = std::make_unique<BRepTopAdaptor_FClass2d>(found->face, Precision::Confusion());
    double u = 0, v2 = 0;
    ElSLib::Parameters(found->plane, point, u, v2);
    if (oFace) *oFace = size_t(found - _faces.data());
    return found->classifier->Perform(gp_Pnt2d(u, v2)) == TopAbs_IN;
  }

  // Whether the box lies apart from the boxes of every face of the body (planar or not) but the ranked ones.
  bool Apart(const Bnd_Box& iBox, const std::vector<size_t>& iBut) const
  {
    for (size_t k = 0; k < _others.size(); ++k)
      if (!_others[k].IsOut(iBox)) return false;
    for (size_t k = 0; k < _faces.size(); ++k)
      if (std::find(iBut.begin(), iBut.end(), k) == iBut.end() && !_faces[k].box.IsOut(iBox)) return false;
    return true;
  }

private:
  struct Face {
    TopoDS_Face face;
    gp_Pln plane;
    gp_Dir outward;
    Bnd_Box box;
    std::vector<Bnd_Box> edgeBoxes;
    std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;
  };
  std::vector<Face> _faces;
  std::vector<Bnd_Box> _others;  // the boxes of the faces that are not planar
};

// A solid of a tool as a prism: two planar caps facing away from each other (ranks among the tool's faces),
// every other face along the direction from the bottom cap to the top and bounded by both: a plane, a cylinder
// or a surface of linear extrusion, without degenerate edge.
struct Prism {
  int bottom = 0, top = 0;
  gp_Dir direction;
  double height = 0;
};

// The ways a tool's solid (its faces from rank iFirst on) is a prism.
std::vector<Prism> Prisms(const TopoDS_Solid& iSolid, int iFirst)
{
  std::vector<Prism> prisms;
  const std::vector<TopoDS_Face> faces = FacesOf(iSolid);
  for (TopExp_Explorer e(iSolid, TopAbs_EDGE); e.More(); e.Next())
    if (BRep_Tool::Degenerated(TopoDS::Edge(e.Current()))) return prisms;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  QorOps::MapUniqueAncestors(iSolid, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  // Whether two faces share an edge.
  auto adjacent = [&](const TopoDS_Face& iA, const TopoDS_Face& iB) {
    for (TopExp_Explorer e(iA, TopAbs_EDGE); e.More(); e.Next())
      for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(e.Current())); f.More(); f.Next())
        if (f.Value().IsSame(iB)) return true;
    return false;
  };
  for (size_t i = 0; i < faces.size(); ++i) {
    gp_Pln pi;
    if (!PlaneOf(faces[i], pi)) continue;
    for (size_t j = 0; j < faces.size(); ++j) {
      gp_Pln pj;
      if (i == j || !PlaneOf(faces[j], pj)) continue;
      const gp_Dir d = Outward(faces[j], pj);
      if (!Outward(faces[i], pi).IsOpposite(d, Precision::Angular())) continue;
      const double height = gp_Vec(pi.Location(), pj.Location()).Dot(gp_Vec(d));
      if (height <= Precision::Confusion()) continue;
      bool lateral = true;
      for (size_t k = 0; k < faces.size() && lateral; ++k) {
        if (k == i || k == j) continue;
        lateral = adjacent(faces[k], faces[i]) && adjacent(faces[k], faces[j]);
        TopLoc_Location loc;
        const Handle(Geom_Surface) s = BasisSurface(faces[k], loc);
        const gp_Trsf place = loc.Transformation();
        if (auto p = Handle(Geom_Plane)::DownCast(s))
          lateral = lateral && p->Pln().Transformed(place).Axis().Direction().IsNormal(d, Precision::Angular());
        else if (auto c = Handle(Geom_CylindricalSurface)::DownCast(s))
          lateral = lateral && c->Cylinder().Transformed(place).Axis().Direction().IsParallel(d, Precision::Angular());
        else if (auto x = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s))
          lateral = lateral && x->Direction().Transformed(place).IsParallel(d, Precision::Angular());
        else
          lateral = false;
      }
      if (lateral) prisms.push_back({iFirst + int(i), iFirst + int(j), d, height});
    }
  }
  return prisms;
}

// A tool made longer past both caps of each of its solids, and how its faces stand to the tool's (ranks
// among the faces of the tool's copy and of the longer copy).
struct LongerTool {
  TopoDS_Shape shape;
  std::vector<int> longerCaps;
  struct Lateral {
    int flush, longer;
  };
  std::vector<Lateral> laterals;
};

// The share of a cap-to-cap height that a longer tool reaches past each cap.
constexpr double kLongerReach = 0.25;

// The natural normal of a face's surface (that of the face taken forward) at the middle of its parameters.
gp_Vec NaturalNormal(const TopoDS_Face& iFace, gp_Pnt& oPoint)
{
  return QorOps::MidNormal(TopoDS::Face(iFace.Oriented(TopAbs_FORWARD)), oPoint);
}

// The tool (a copy's faces, iFaces) with each solid made longer as the chosen prism: its bottom cap moved
// back by a share of the height, swept over the height and twice that share. False when a longer lateral
// face does not lie on the surface of the tool's face it stands for.
bool MakeLonger(const TopoDS_Shape& iCopy, const std::vector<TopoDS_Face>& iFaces, const std::vector<Prism>& iPrisms,
                LongerTool& oLonger)
{
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  QorOps::MapUniqueAncestors(iCopy, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  struct Pending {
    int flush;
    TopoDS_Shape longer;
  };
  std::vector<Pending> laterals;
  std::vector<TopoDS_Shape> caps;
  for (const Prism& p : iPrisms) {
    const TopoDS_Face& bottom = iFaces[p.bottom];
    const double reach = kLongerReach * p.height;
    gp_Trsf back;
    back.SetTranslation(gp_Vec(p.direction) * -reach);
    BRepBuilderAPI_Transform moved(bottom, back, Standard_True);
    if (!moved.IsDone()) return false;
    BRepPrimAPI_MakePrism prism(moved.Shape(), gp_Vec(p.direction) * (p.height + 2.0 * reach), Standard_True, Standard_True);
    if (!prism.IsDone()) return false;
    TopExp_Explorer solid(prism.Shape(), TopAbs_SOLID);
    if (!solid.More()) return false;
    builder.Add(all, solid.Current());
    caps.push_back(prism.FirstShape());
    caps.push_back(prism.LastShape());
    TopTools_IndexedMapOfShape bottomEdges;
    TopExp::MapShapes(bottom, TopAbs_EDGE, bottomEdges);
    for (int k = 1; k <= bottomEdges.Extent(); ++k) {
      const TopTools_ListOfShape& made = prism.Generated(moved.ModifiedShape(bottomEdges(k)));
      int flush = -1;
      for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(bottomEdges(k))); f.More(); f.Next())
        if (!f.Value().IsSame(bottom))
          for (size_t r = 0; r < iFaces.size(); ++r)
            if (iFaces[r].IsSame(f.Value())) flush = int(r);
      if (made.Extent() != 1 || flush < 0) return false;
      laterals.push_back({flush, made.First()});
    }
  }
  // Every face of the tool but the caps stands for one longer face.
  if (laterals.size() + 2 * iPrisms.size() != iFaces.size()) return false;
  const std::vector<TopoDS_Face> longerFaces = FacesOf(all);
  auto rank = [&](const TopoDS_Shape& iFace) {
    for (size_t r = 0; r < longerFaces.size(); ++r)
      if (longerFaces[r].IsSame(iFace)) return int(r);
    return -1;
  };
  oLonger = LongerTool();
  for (const TopoDS_Shape& cap : caps) {
    oLonger.longerCaps.push_back(rank(cap));
    if (oLonger.longerCaps.back() < 0) return false;
  }
  for (const Pending& l : laterals) {
    const int longer = rank(l.longer);
    if (longer < 0) return false;
    for (const LongerTool::Lateral& other : oLonger.laterals)
      if (other.flush == l.flush) return false;
    // The tool's face lies on the longer face's surface (its middle and its vertices).
    const TopoDS_Face& flush = iFaces[l.flush];
    gp_Pnt middle;
    const gp_Vec n = NaturalNormal(flush, middle);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(longerFaces[longer]);
    GeomAPI_ProjectPointOnSurf on(middle, surface);
    if (!on.IsDone() || on.NbPoints() == 0 || on.LowerDistance() > Precision::Confusion()) return false;
    double u = 0, v = 0;
    on.LowerDistanceParameters(u, v);
    gp_Pnt p;
    gp_Vec du, dv;
    surface->D1(u, v, p, du, dv);
    const gp_Vec m = du.Crossed(dv);
    if (n.Magnitude() <= gp::Resolution() || m.Magnitude() <= gp::Resolution() || !n.IsParallel(m, Precision::Angular()))
      return false;
    for (TopExp_Explorer e(flush, TopAbs_VERTEX); e.More(); e.Next()) {
      GeomAPI_ProjectPointOnSurf at(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())), surface);
      if (!at.IsDone() || at.NbPoints() == 0 || at.LowerDistance() > Precision::Confusion()) return false;
    }
    // Surfaces running the same way: the faces cut from the longer ones take their wires as they are.
    if (n.Dot(m) < 0) return false;
    oLonger.laterals.push_back({l.flush, longer});
  }
  oLonger.shape = all;
  GProp_GProps volume;
  BRepGProp::VolumeProperties(all, volume);
  return volume.Mass() > 0.0;
}

// An edge's ends, middle and direction there.
struct EdgeProbe {
  gp_Pnt first, last, middle;
  gp_Vec tangent;
  double tolerance;
  explicit EdgeProbe(const TopoDS_Edge& iEdge)
  {
    BRepAdaptor_Curve c(iEdge);
    const double f = c.FirstParameter(), l = c.LastParameter();
    first = c.Value(f);
    last = c.Value(l);
    c.D1(0.5 * (f + l), middle, tangent);
    tolerance = BRep_Tool::Tolerance(iEdge);
  }
  // Whether the edges run through the same points (either way).
  bool Same(const EdgeProbe& o) const
  {
    const double tol = std::max(1e-6, tolerance + o.tolerance);
    return middle.Distance(o.middle) <= tol &&
           ((first.Distance(o.first) <= tol && last.Distance(o.last) <= tol) ||
            (first.Distance(o.last) <= tol && last.Distance(o.first) <= tol));
  }
};

// How the cut through the copies makes a copy's lateral faces anew, read on the first copy cut from a piece of
// the sheet around it (one small kernel cut): the new faces, in the lateral faces' order, and for each
// sub-shape of the copy (its rank) the ranks of its images among theirs. Copies moved from the first give
// the others': the kernel stores a new face's edges, and a new edge's vertices, in an order of its own.
struct FlushFaces {
  TopoDS_Shape faces;
  std::vector<std::pair<int, int>> images;
};

bool ProbeFlushFaces(const TopoDS_Shape& iCopy, const std::vector<TopoDS_Face>& iFaces, const std::vector<Prism>& iPrisms,
                     const LongerTool& iLonger, FlushFaces& oFlush)
{
  // The piece: the sheet's thickness under the copy's box, grown by its size, between the caps' planes.
  const Prism& first = iPrisms.front();
  gp_Pln bottom;
  if (!PlaneOf(iFaces[first.bottom], bottom)) return false;
  for (const Prism& p : iPrisms) {
    gp_Pln other;
    if (!PlaneOf(iFaces[p.bottom], other) || !p.direction.IsEqual(first.direction, Precision::Angular()) ||
        other.Distance(bottom.Location()) > Precision::Confusion() || std::fabs(p.height - first.height) > Precision::Confusion())
      return false;
  }
  const gp_Pln base(gp_Ax3(bottom.Location(), first.direction));
  Bnd_Box box;
  BRepBndLib::Add(iCopy, box, Standard_False);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
  for (double x : {x0, x1})
    for (double y : {y0, y1})
      for (double z : {z0, z1}) {
        double u = 0, v = 0;
        ElSLib::Parameters(base, gp_Pnt(x, y, z), u, v);
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
  const double grow = std::max(u1 - u0, v1 - v0);
  BRepBuilderAPI_MakeFace face(base, u0 - grow, u1 + grow, v0 - grow, v1 + grow);
  if (!face.IsDone()) return false;
  BRepPrimAPI_MakePrism piece(face.Face(), gp_Vec(first.direction) * first.height);
  if (!piece.IsDone()) return false;
  TopTools_ListOfShape tools;
  tools.Append(iCopy);
  BRepTools_History history;
  const TopoDS_Shape cut = RunBoolean(QorBooleanSubtraction, piece.Shape(), tools, true, false, history);
  if (cut.IsNull()) return false;
  TopTools_IndexedMapOfShape cutFaces;
  TopExp::MapShapes(cut, TopAbs_FACE, cutFaces);
  BRep_Builder builder;
  TopoDS_Compound faces;
  builder.MakeCompound(faces);
  for (const LongerTool::Lateral& l : iLonger.laterals) {
    TopoDS_Shape made;
    for (TopTools_ListOfShape::Iterator m(history.Modified(iFaces[l.flush])); m.More(); m.Next()) {
      if (!cutFaces.Contains(m.Value())) continue;
      if (!made.IsNull()) return false;
      made = m.Value();
    }
    if (made.IsNull()) return false;
    builder.Add(faces, made);
  }
  TopTools_IndexedMapOfShape copySubs, madeSubs;
  QorOps::MapShapes(iCopy, copySubs);
  QorOps::MapShapes(faces, madeSubs);
  oFlush = FlushFaces();
  oFlush.faces = faces;
  for (int k = 1; k <= copySubs.Extent(); ++k) {
    if (!BRepTools_History::IsSupportedType(copySubs(k))) continue;
    for (TopTools_ListOfShape::Iterator m(history.Modified(copySubs(k))); m.More(); m.Next())
      if (const int index = madeSubs.FindIndex(m.Value())) oFlush.images.emplace_back(k, index);
  }
  return true;
}

// The cut through longer copies made the cut through the copies: in its result, each face cut from a
// longer lateral face becomes the copy's lateral face as that cut makes it anew (iFlush moved to the copy),
// each edge of it the new face's edge on the same points (in its own direction); the history goes on through
// that replacement and tells each copy's sub-shapes modified into their new ones, no edge generated from the
// sheet's faces. Null when the result is not as a cut through copies inside the sheet gives: a longer lateral
// face not ending as one face on its surface (the same way round as the new face), a longer cap in the result,
// an edge without its counterpart, or other counts of faces, edges or vertices after the replacement.
TopoDS_Shape AsFlush(const TopoDS_Shape& iFirst, const TopoDS_Shape& iResult, BRepTools_History& ioHistory, const LongerTool& iLonger,
                     const FlushFaces& iFlush, const std::vector<gp_Trsf>& iMoves, const std::vector<TopoDS_Shape>& iCopies,
                     const std::vector<TopoDS_Shape>& iLongerCopies)
{
  TopTools_IndexedMapOfShape faces, edges, vertices;
  TopExp::MapShapes(iResult, TopAbs_FACE, faces);
  TopExp::MapShapes(iResult, TopAbs_EDGE, edges);
  TopExp::MapShapes(iResult, TopAbs_VERTEX, vertices);
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
  TopTools_DataMapOfShapeShape edgeImages;
  // The copies' lateral faces made anew as the cut through the copies makes them (the first copy's moved),
  // each of their sub-shapes told modified into its new one.
  std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> anew;
  const gp_Trsf back = iMoves.front().Inverted();
  for (size_t i = 0; i < iCopies.size(); ++i) {
    const std::vector<TopoDS_Face> longer = FacesOf(iLongerCopies[i]);
    BRepBuilderAPI_Transform moved(iFlush.faces, iMoves[i] * back, Standard_True);
    if (!moved.IsDone()) return TopoDS_Shape();
    const std::vector<TopoDS_Face> made = FacesOf(moved.Shape());
    if (made.size() != iLonger.laterals.size()) return TopoDS_Shape();
    TopTools_IndexedMapOfShape copySubs, madeSubs;
    QorOps::MapShapes(iCopies[i], copySubs);
    QorOps::MapShapes(moved.Shape(), madeSubs);
    for (const auto& [k, m] : iFlush.images) {
      if (k > copySubs.Extent() || m > madeSubs.Extent()) return TopoDS_Shape();
      anew.emplace_back(copySubs(k), madeSubs(m));
    }
    for (int c : iLonger.longerCaps) {
      if (c >= int(longer.size()) || faces.Contains(longer[c])) return TopoDS_Shape();
      for (TopTools_ListOfShape::Iterator m(ioHistory.Modified(longer[c])); m.More(); m.Next())
        if (faces.Contains(m.Value())) return TopoDS_Shape();
    }
    for (size_t n = 0; n < iLonger.laterals.size(); ++n) {
      const LongerTool::Lateral& l = iLonger.laterals[n];
      if (l.longer >= int(longer.size())) return TopoDS_Shape();
      const TopoDS_Face& from = longer[l.longer];
      const TopoDS_Face& to = made[n];
      if (faces.Contains(from)) return TopoDS_Shape();
      TopoDS_Shape cut;
      for (TopTools_ListOfShape::Iterator m(ioHistory.Modified(from)); m.More(); m.Next()) {
        if (!faces.Contains(m.Value())) continue;
        if (!cut.IsNull()) return TopoDS_Shape();
        cut = m.Value();
      }
      if (cut.IsNull()) return TopoDS_Shape();
      TopLoc_Location l1, l2;
      if (BRep_Tool::Surface(TopoDS::Face(cut), l1) != BRep_Tool::Surface(from, l2) || !l1.IsEqual(l2)) return TopoDS_Shape();
      TopTools_IndexedMapOfShape cutEdges, toEdges;
      TopExp::MapShapes(cut, TopAbs_EDGE, cutEdges);
      TopExp::MapShapes(to, TopAbs_EDGE, toEdges);
      if (cutEdges.Extent() != toEdges.Extent()) return TopoDS_Shape();
      std::vector<EdgeProbe> toProbes;
      for (int k = 1; k <= toEdges.Extent(); ++k) toProbes.emplace_back(TopoDS::Edge(toEdges(k)));
      std::vector<bool> taken(toProbes.size(), false);
      for (int k = 1; k <= cutEdges.Extent(); ++k) {
        const TopoDS_Edge e = TopoDS::Edge(cutEdges(k).Oriented(TopAbs_FORWARD));
        const EdgeProbe probe(e);
        size_t match = toProbes.size();
        for (size_t t = 0; t < toProbes.size() && match == toProbes.size(); ++t)
          if (!taken[t] && probe.Same(toProbes[t])) match = t;
        if (match == toProbes.size()) return TopoDS_Shape();
        taken[match] = true;
        const TopoDS_Shape image = toEdges(int(match) + 1).Oriented(
            probe.tangent.Dot(toProbes[match].tangent) >= 0 ? TopAbs_FORWARD : TopAbs_REVERSED);
        if (const TopoDS_Shape* bound = edgeImages.Seek(e)) {
          if (!bound->IsEqual(image)) return TopoDS_Shape();
        } else {
          edgeImages.Bind(e, image);
        }
      }
      gp_Pnt p1, p2;
      if (NaturalNormal(TopoDS::Face(cut), p1).Dot(NaturalNormal(to, p2)) <= 0) return TopoDS_Shape();
      reshape->Replace(cut.Oriented(TopAbs_FORWARD), to.Oriented(TopAbs_FORWARD));
    }
  }
  for (TopTools_DataMapOfShapeShape::Iterator e(edgeImages); e.More(); e.Next()) reshape->Replace(e.Key(), e.Value());
  const TopoDS_Shape result = reshape->Apply(iResult);
  TopTools_IndexedMapOfShape made;
  const std::pair<TopAbs_ShapeEnum, int> counts[] = {
      {TopAbs_FACE, faces.Extent()}, {TopAbs_EDGE, edges.Extent()}, {TopAbs_VERTEX, vertices.Extent()}};
  for (const auto& [kind, count] : counts) {
    made.Clear();
    TopExp::MapShapes(result, kind, made);
    if (made.Extent() != count) return TopoDS_Shape();
  }
  ioHistory.Merge(reshape->History());
  // The history of the first shape's sub-shapes, without the edges and vertices generated on its faces that
  // became the copies' (the cut through the copies generates none), and the copies' sub-shapes made anew.
  TopTools_MapOfShape copied;
  for (const auto& fromTo : anew) copied.Add(fromTo.second);
  TopTools_IndexedMapOfShape firstSubs;
  QorOps::MapShapes(iFirst, firstSubs);
  BRepTools_History history;
  for (int k = 1; k <= firstSubs.Extent(); ++k) {
    const TopoDS_Shape& sub = firstSubs(k);
    if (!BRepTools_History::IsSupportedType(sub)) continue;
    for (TopTools_ListOfShape::Iterator m(ioHistory.Modified(sub)); m.More(); m.Next()) history.AddModified(sub, m.Value());
    for (TopTools_ListOfShape::Iterator g(ioHistory.Generated(sub)); g.More(); g.Next())
      if (!copied.Contains(g.Value())) history.AddGenerated(sub, g.Value());
    if (ioHistory.IsRemoved(sub)) history.Remove(sub);
  }
  for (const auto& [from, to] : anew) history.AddModified(from, to);
  ioHistory = history;
  return result;
}

// Whether each wire of a face is one edge (a round profile's cap): the kernel orders the edges of a hole's
// wire in a sheet face otherwise for section edges than for a copy's own edges.
bool OneEdgeWires(const TopoDS_Face& iFace)
{
  for (TopoDS_Iterator w(iFace); w.More(); w.Next()) {
    int edges = 0;
    for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) ++edges;
    if (edges != 1) return false;
  }
  return true;
}


// The tool's solids as prisms whose caps lie inside planar faces of the sheet, the caps chosen on the first
// copy (with one-edge wires only when asked); empty when a solid is no such prism.
std::vector<Prism> HeldPrisms(SheetFaces& ioSheet, const std::vector<TopoDS_Face>& iFaces, const TopoDS_Shape& iCopy,
                              bool iOneEdgeCaps)
{
  std::vector<Prism> chosen;
  int rank = 0, solids = 0;
  for (TopExp_Explorer s(iCopy, TopAbs_SOLID); s.More(); s.Next(), ++solids) {
    const TopoDS_Solid& solid = TopoDS::Solid(s.Current());
    int count = 0;
    for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) ++count;
    bool found = false;
    for (const Prism& p : Prisms(solid, rank)) {
      if ((iOneEdgeCaps && (!OneEdgeWires(iFaces[p.bottom]) || !OneEdgeWires(iFaces[p.top]))) ||
          !ioSheet.Holds(iFaces[p.bottom]) || !ioSheet.Holds(iFaces[p.top]))
        continue;
      chosen.push_back(p);
      found = true;
      break;
    }
    if (!found) return {};
    rank += count;
  }
  if (solids == 0 || rank != int(iFaces.size())) return {};
  return chosen;
}

// Whether the boxes lie apart from each other.
bool BoxesApart(std::vector<Bnd_Box> ioBoxes)
{
  std::sort(ioBoxes.begin(), ioBoxes.end(), [](const Bnd_Box& a, const Bnd_Box& b) { return a.CornerMin().X() < b.CornerMin().X(); });
  for (size_t i = 0; i < ioBoxes.size(); ++i)
    for (size_t j = i + 1; j < ioBoxes.size() && ioBoxes[j].CornerMin().X() <= ioBoxes[i].CornerMax().X(); ++j)
      if (!ioBoxes[i].IsOut(ioBoxes[j])) return false;
  return true;
}

// The cut by copies that only touch the sheet where their caps lie: each solid of each copy a prism whose
// caps lie strictly inside two planar faces of the sheet (facing the same way), its box apart from every other
// face of the sheet and from every other solid's box. Such a solid meets the sheet's boundary at its caps only
// and lies inside the sheet between them, so the kernel's glue, which leaves out the intersection of faces
// that only touch, gives the cut the kernel gives without it: the same result and history. Null otherwise.
// iPrisms: a copy's solids as such prisms (ranks among the copy's faces), given the copy and its faces; empty
// when they are not.
TopoDS_Shape CutThroughTouchingCopies(
    const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iCopies, SheetFaces& ioSheet,
    const std::function<std::vector<Prism>(const TopoDS_Shape&, const std::vector<TopoDS_Face>&)>& iPrisms,
    bool iToolsKnown, BRepTools_History& oHistory)
{
  std::vector<Bnd_Box> boxes;
  TopTools_ListOfShape tools;
  for (const TopoDS_Shape& copy : iCopies) {
    const std::vector<TopoDS_Face> faces = FacesOf(copy);
    const std::vector<Prism> prisms = iPrisms(copy, faces);
    size_t solid = 0;
    for (TopExp_Explorer s(copy, TopAbs_SOLID); s.More(); s.Next(), ++solid) {
      if (solid >= prisms.size()) return TopoDS_Shape();
      const Prism& p = prisms[solid];
      if (p.bottom >= int(faces.size()) || p.top >= int(faces.size())) return TopoDS_Shape();
      std::vector<size_t> caps(2);
      if (!ioSheet.Holds(faces[p.bottom], &caps[0]) || !ioSheet.Holds(faces[p.top], &caps[1])) return TopoDS_Shape();
      Bnd_Box box;
      BRepBndLib::Add(s.Current(), box, Standard_False);
      box.Enlarge(10.0 * QorOps::kFuzzy);
      if (!ioSheet.Apart(box, caps)) return TopoDS_Shape();
      boxes.push_back(box);
    }
    if (solid == 0 || solid != prisms.size()) return TopoDS_Shape();
    tools.Append(copy);
  }
  if (!BoxesApart(std::move(boxes))) return TopoDS_Shape();
  BRepTools_History history;
  const TopoDS_Shape r = RunBoolean(QorBooleanSubtraction, iFirst, tools, true, true, history, true, iToolsKnown, true);
  if (r.IsNull() || QorOps::IsEmpty(r)) return TopoDS_Shape();
  oHistory.Merge(history);
  return r;
}

// The cut by tools that only touch the sheet at their caps (CutThroughTouchingCopies), each solid of each tool
// found to be such a prism on its own (with caps of one edge each when asked).
TopoDS_Shape CutThroughTouchingSolids(const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iTools,
                                      bool iOneEdgeCaps, BRepTools_History& oHistory)
{
  for (const TopoDS_Shape& t : iTools)
    if (t.IsNull()) return TopoDS_Shape();
  SheetFaces sheet(iFirst);
  const auto own = [&](const TopoDS_Shape& iTool, const std::vector<TopoDS_Face>& iFaces) {
    return HeldPrisms(sheet, iFaces, iTool, iOneEdgeCaps);
  };
  return CutThroughTouchingCopies(iFirst, iTools, sheet, own, false, oHistory);
}

// The cut by copies without the kernel's quadratic walk of caps on the sheet's faces: the copies moved
// without mirror, the tool's solids prisms whose caps lie, on every copy, inside one planar face of the shape
// each (facing the same way). Copies that only touch the sheet at their caps are cut with the glue
// (CutThroughTouchingCopies); else, with caps of one edge each, through longer copies, made the cut through the
// copies (AsFlush). Null otherwise, or when the result is not as expected. iOneEdgeCaps: only caps of one edge
// each (a pattern's last copy cut with the others orders its cells as cut after them only with such caps).
TopoDS_Shape QuickCutByCopies(const TopoDS_Shape& iFirst, const std::vector<gp_Trsf>& iMoves,
                              const std::vector<TopoDS_Shape>& iCopies, BRepTools_History& oHistory, bool iToolsKnown,
                              bool iOneEdgeCaps, bool iTouching = true, bool iLonger = true)
{
  if (iCopies.empty() || iCopies.size() != iMoves.size() || !Rigid(iMoves)) return TopoDS_Shape();
  for (const TopoDS_Shape& c : iCopies)
    if (c.IsNull()) return TopoDS_Shape();
  SheetFaces sheet(iFirst);
  const std::vector<TopoDS_Face> firstFaces = FacesOf(iCopies.front());
  std::vector<Prism> chosen = HeldPrisms(sheet, firstFaces, iCopies.front(), iOneEdgeCaps);
  if (chosen.empty()) return TopoDS_Shape();
  if (iTouching) {
    // Copies moved without mirror from the first: their faces and solids in its order.
    const auto moved = [&](const TopoDS_Shape&, const std::vector<TopoDS_Face>& iFaces) {
      return iFaces.size() == firstFaces.size() ? chosen : std::vector<Prism>();
    };
    const TopoDS_Shape touching = CutThroughTouchingCopies(iFirst, iCopies, sheet, moved, iToolsKnown, oHistory);
    if (!touching.IsNull() || !iLonger) return touching;
  }
  // The longer copies take caps of one edge only.
  if (!iOneEdgeCaps) chosen = HeldPrisms(sheet, firstFaces, iCopies.front(), true);
  if (chosen.empty()) return TopoDS_Shape();
  // Every copy's caps inside the sheet's faces.
  for (size_t i = 1; i < iCopies.size(); ++i) {
    const std::vector<TopoDS_Face> faces = FacesOf(iCopies[i]);
    if (faces.size() != firstFaces.size()) return TopoDS_Shape();
    for (const Prism& p : chosen)
      if (!sheet.Holds(faces[p.bottom]) || !sheet.Holds(faces[p.top])) return TopoDS_Shape();
  }
  // The longer tool, made on the first copy and moved back to the tool's place: its copies are then moved
  // as the tool's are.
  LongerTool longer;
  if (!MakeLonger(iCopies.front(), firstFaces, chosen, longer)) return TopoDS_Shape();
  FlushFaces flushFaces;
  if (!ProbeFlushFaces(iCopies.front(), firstFaces, chosen, longer, flushFaces)) return TopoDS_Shape();
  BRepBuilderAPI_Transform back(longer.shape, iMoves.front().Inverted(), Standard_True);
  if (!back.IsDone()) return TopoDS_Shape();
  const TopoDS_Shape longerTool = back.Shape();
  QorOps::StorePlaneCurves(longerTool);
  const std::vector<TopoDS_Shape> longerCopies = MovedCopies(longerTool, iMoves);
  TopTools_ListOfShape tools;
  for (const TopoDS_Shape& c : longerCopies) {
    if (c.IsNull()) return TopoDS_Shape();
    tools.Append(c);
  }
  const bool known = Known().AllKnown(longerTool);
  BRepTools_History history;
  TopoDS_Shape r = RunBoolean(QorBooleanSubtraction, iFirst, tools, false, true, history, false, known);
  if (r.IsNull() || QorOps::IsEmpty(r)) return TopoDS_Shape();
  // The unification first: what it rebuilds depends on the order of the edges in the wires.
  r = Unified(r, history);
  r = AsFlush(iFirst, r, history, longer, flushFaces, iMoves, iCopies, longerCopies);
  if (r.IsNull()) return r;
  if (known) Known().AddAll(r);
  oHistory.Merge(history);
  return r;
}

// A staged boolean's first stage run otherwise than the kernel's boolean of the tools as they are: given the
// first shape and the number of tools it takes, its result with the history merged, or null to run the
// kernel's boolean.
using FirstStage = std::function<TopoDS_Shape(const TopoDS_Shape&, size_t, BRepTools_History&)>;

// Applies the tools to the shape as applying them one after the other would order the result's faces and
// edges: every tool but the last in one boolean, run in parallel, the last in a second one; or, for a cut, a
// first stage that takes every tool in one. A union into nothing starts from the first tool. Null when the
// kernel fails. iToolsKnown: as RunBoolean's.
TopoDS_Shape RunStaged(int type, TopoDS_Shape a, const std::vector<TopoDS_Shape>& tools, BRepTools_History& hist,
                       bool iToolsKnown, const FirstStage& iFirstStage = {})
{
  TopTools_ListOfShape most, last;
  for (const TopoDS_Shape& t : tools) {
    if (!last.IsEmpty()) most.Append(last.First());
    last.Clear();
    last.Append(t);
  }
  if (last.IsEmpty()) return TopoDS_Shape();
  if (QorOps::IsEmpty(a) && type == QorBooleanUnion) {
    if (most.IsEmpty()) {
      most = last;
      last.Clear();
    }
    a = most.First();
    most.RemoveFirst();
  }
  TopoDS_Shape r = a;
  // The first stage tried on every tool first: when it takes them, its result is ordered as applying them one
  // after the other orders it.
  if (iFirstStage && type == QorBooleanSubtraction && !most.IsEmpty() && !QorOps::IsEmpty(r)) {
    const TopoDS_Shape all = iFirstStage(r, tools.size(), hist);
    if (!all.IsNull()) return all;
  }
  if (!most.IsEmpty() && !QorOps::IsEmpty(r)) {
    TopoDS_Shape staged;
    if (iFirstStage && type == QorBooleanSubtraction) staged = iFirstStage(r, tools.size() - 1, hist);
    r = staged.IsNull() ? RunBoolean(type, r, most, true, true, hist, false, iToolsKnown) : staged;
  }
  if (!last.IsEmpty() && !r.IsNull() && !QorOps::IsEmpty(r))
    r = RunBoolean(type, r, last, true, false, hist, false, iToolsKnown);
  return r;
}

// The last pattern boolean: its first shape, its copies, its result and history. A staged boolean whose first
// shape and tools are those shapes made anew (the same sub-shapes in the same order, at the same places, with
// the same tolerances) takes that result (RecordedRun::Replay) instead of running the kernel again: the flat
// views of a cut-out pattern cut the same copies from the same part.
class RecordedRun {
public:
  void Record(int iType, const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iCopies,
              const TopoDS_Shape& iResult, const BRepTools_History& iHistory)
  {
    _type = iType;
    _first = iFirst;
    _copies = iCopies;
    _result = iResult;
    _history = iHistory;
  }
  void Clear() { Record(0, TopoDS_Shape(), {}, TopoDS_Shape(), BRepTools_History()); }

  // The recorded result for these arguments, with its history from them: every sub-shape of the result that
  // the recorded run kept from its arguments becomes its counterpart in these arguments, and the others are
  // made anew (their geometry shared). Null when the arguments are not the recorded ones made anew. A run is
  // replayed once: the record is then let go.
  TopoDS_Shape Replay(int iType, const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iTools,
                      BRepTools_History& oHistory)
  {
    if (_type == 0 || iType != _type || iTools.size() != _copies.size()) return TopoDS_Shape();
    // The recorded arguments' sub-shapes and their counterparts.
    TopTools_DataMapOfShapeShape toArgument;
    if (!Pair(_first, iFirst, toArgument)) return TopoDS_Shape();
    for (size_t i = 0; i < iTools.size(); ++i)
      if (!Pair(_copies[i], iTools[i], toArgument)) return TopoDS_Shape();
    TopTools_IndexedMapOfShape resultSubs;
    QorOps::MapShapes(_result, resultSubs);
    BRepBuilderAPI_Copy copy(_result, Standard_False, Standard_False);
    if (!copy.IsDone()) return TopoDS_Shape();
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
    for (int i = 1; i <= resultSubs.Extent(); ++i)
      if (const TopoDS_Shape* argument = toArgument.Seek(resultSubs(i)))
        reshape->Replace(copy.ModifiedShape(resultSubs(i)).Oriented(resultSubs(i).Orientation()),
                         argument->Oriented(resultSubs(i).Orientation()));
    const TopoDS_Shape result = reshape->Apply(copy.Shape());
    TopTools_IndexedMapOfShape made;
    QorOps::MapShapes(result, made);
    // The replayed image of a sub-shape of the recorded result; null when the replay lost it.
    auto image = [&](const TopoDS_Shape& iSub) {
      const TopoDS_Shape* argument = toArgument.Seek(iSub);
      const TopoDS_Shape m = argument ? argument->Oriented(iSub.Orientation())
                                      : reshape->Value(copy.ModifiedShape(iSub).Oriented(iSub.Orientation()));
      return made.Contains(m) ? m : TopoDS_Shape();
    };
    // The images of a recorded argument's sub-shape given to its counterpart, those outside the result passed
    // over (the history reports the result's cells only).
    BRepTools_History history;
    bool whole = true;
    for (TopTools_DataMapOfShapeShape::Iterator p(toArgument); p.More() && whole; p.Next()) {
      if (!BRepTools_History::IsSupportedType(p.Key())) continue;
      for (const bool generated : {false, true}) {
        const TopTools_ListOfShape& images = generated ? _history.Generated(p.Key()) : _history.Modified(p.Key());
        for (TopTools_ListOfShape::Iterator m(images); m.More() && whole; m.Next()) {
          if (!resultSubs.Contains(m.Value())) continue;
          const TopoDS_Shape im = image(m.Value());
          whole = !im.IsNull();
          if (whole && generated) history.AddGenerated(p.Value(), im);
          else if (whole) history.AddModified(p.Value(), im);
        }
      }
    }
    if (!whole) return TopoDS_Shape();
    oHistory = history;
    Clear();
    return result;
  }

private:
  // Whether two points are one.
  static bool Same(const gp_Pnt& iA, const gp_Pnt& iB) { return iA.Distance(iB) <= Precision::Confusion(); }
  // Whether two tolerances are one but for the rounding of the operations that set them.
  static bool Same(double iA, double iB) { return std::fabs(iA - iB) <= 1e-9 * std::max(iA, iB); }
  // Pairs the sub-shapes of a recorded argument with the argument's when the argument is the recorded one
  // made anew: as many sub-shapes, each of the same kind, the same way round and with the same tolerance (to a
  // billionth),
  // vertices at the same points, edges through the same points at their ends, middle and quarters, faces
  // through the same point with the same normal at the middle of their parameters.
  static bool Pair(const TopoDS_Shape& iRecorded, const TopoDS_Shape& iArgument, TopTools_DataMapOfShapeShape& ioPairs)
  {
    TopTools_IndexedMapOfShape c, t;
    QorOps::MapShapes(iRecorded, c);
    QorOps::MapShapes(iArgument, t);
    if (c.Extent() != t.Extent() || c.Extent() == 0) return false;
    for (int i = 1; i <= c.Extent(); ++i) {
      const TopoDS_Shape &a = c(i), &b = t(i);
      if (a.ShapeType() != b.ShapeType() || a.Orientation() != b.Orientation()) return false;
      if (a.IsSame(b)) {
        ioPairs.Bind(a, b);
        continue;
      }
      if (a.ShapeType() == TopAbs_VERTEX) {
        const TopoDS_Vertex &va = TopoDS::Vertex(a), &vb = TopoDS::Vertex(b);
        if (!Same(BRep_Tool::Pnt(va), BRep_Tool::Pnt(vb)) || !Same(BRep_Tool::Tolerance(va), BRep_Tool::Tolerance(vb)))
          return false;
      } else if (a.ShapeType() == TopAbs_EDGE) {
        const TopoDS_Edge &ea = TopoDS::Edge(a), &eb = TopoDS::Edge(b);
        if (!Same(BRep_Tool::Tolerance(ea), BRep_Tool::Tolerance(eb)) || BRep_Tool::Degenerated(ea) != BRep_Tool::Degenerated(eb))
          return false;
        double fa = 0, la = 0, fb = 0, lb = 0;
        Handle(Geom_Curve) ca = BRep_Tool::Curve(ea, fa, la), cb = BRep_Tool::Curve(eb, fb, lb);
        if (ca.IsNull() != cb.IsNull()) return false;
        if (!ca.IsNull()) {
          if (ca->DynamicType() != cb->DynamicType() || std::fabs(fa - fb) > Precision::PConfusion() ||
              std::fabs(la - lb) > Precision::PConfusion())
            return false;
          for (double k : {0.0, 0.25, 0.5, 0.75, 1.0})
            if (!Same(ca->Value(fa + k * (la - fa)), cb->Value(fb + k * (lb - fb)))) return false;
        }
      } else if (a.ShapeType() == TopAbs_FACE) {
        const TopoDS_Face &fa = TopoDS::Face(a), &fb = TopoDS::Face(b);
        if (!Same(BRep_Tool::Tolerance(fa), BRep_Tool::Tolerance(fb))) return false;
        Handle(Geom_Surface) sa = BRep_Tool::Surface(fa), sb = BRep_Tool::Surface(fb);
        if (sa.IsNull() != sb.IsNull() || (!sa.IsNull() && sa->DynamicType() != sb->DynamicType())) return false;
        if (!sa.IsNull()) {
          gp_Pnt pa, pb;
          const gp_Vec na = QorOps::MidNormal(fa, pa), nb = QorOps::MidNormal(fb, pb);
          if (!Same(pa, pb) || na.Magnitude() <= gp::Resolution() || nb.Magnitude() <= gp::Resolution() ||
              !na.IsParallel(nb, Precision::Angular()) || na.Dot(nb) <= 0)
            return false;
        }
      }
      ioPairs.Bind(a, b);
    }
    return true;
  }

  int _type = 0;
  TopoDS_Shape _first, _result;
  std::vector<TopoDS_Shape> _copies;
  BRepTools_History _history;
};

RecordedRun& LastPatternRun()
{
  static auto* run = new RecordedRun;
  return *run;
}

// How a staged operator stands to the last pattern boolean: it records its run (the pattern boolean), or it
// takes that run's result when its arguments are the same.
enum class Recorded { Record, Replay };

// Runs an operator's staged boolean: its first shape and tools as iArguments makes them (false: nothing to
// run; its last argument set when the tools are known not to be inside out), the result set and the history
// of every argument reported. 1 when there is nothing to run or the kernel fails; out of memory,
// std::bad_alloc.
int RunStagedOperator(QorTopOperator& iOperator, const std::function<void(QorBody*)>& iSet, int iType, bool iEdges,
                      const std::function<bool(TopoDS_Shape&, std::vector<TopoDS_Shape>&, bool&)>& iArguments,
                      Recorded iRecorded, const FirstStage& iFirstStage = {})
{
  iSet(nullptr);
  try {
    TopoDS_Shape a;
    std::vector<TopoDS_Shape> tools;
    bool toolsKnown = false;
    if (iRecorded == Recorded::Record) LastPatternRun().Clear();
    if (!iArguments(a, tools, toolsKnown)) return 1;
    BRepTools_History hist;
    TopoDS_Shape r;
    if (iRecorded == Recorded::Replay) r = LastPatternRun().Replay(iType, a, tools, hist);
    if (r.IsNull()) {
      hist = BRepTools_History();
      r = RunStaged(iType, a, tools, hist, toolsKnown, iFirstStage);
      if (r.IsNull()) return 1;
      if (iRecorded == Recorded::Record) LastPatternRun().Record(iType, a, tools, r, hist);
    }
    tools.insert(tools.begin(), a);
    StoreResult(iOperator, iSet, r, tools, hist, iEdges);
    return 0;
  } catch (Standard_OutOfMemory&) {
    iSet(nullptr);
    throw std::bad_alloc();
  } catch (Standard_Failure&) {
    iSet(nullptr);
    return 1;
  }
}
} // namespace

QorDynCreateBoolean::QorDynCreateBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iSecond,
                                         QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _type(iType), _first(iFirst), _second(iSecond)
{
  if (_first) _first->AddRef();
  if (_second) _second->AddRef();
}

QorDynCreateBoolean::~QorDynCreateBoolean()
{
  if (_first) _first->Release();
  if (_second) _second->Release();
}

int QorDynCreateBoolean::Run()
{
  SetResult(nullptr);
  if (!_first || !_second || _type < 1 || _type > 3) return 1;
  try {
    TopoDS_Shape a = QorOcct::BodyShape(_first), b = QorOcct::BodyShape(_second);
    BRepTools_History hist;
    TopoDS_Shape r;
    if (QorOps::IsEmpty(a) || QorOps::IsEmpty(b)) {
      // Nothing to combine: union gives the other body's shape, subtraction the first.
      if (_type == QorBooleanUnion) r = QorOps::IsEmpty(a) ? b : a;
      else if (_type == QorBooleanSubtraction) r = a;
    } else {
      // Keeping the first body's split faces, the boolean's result is unified here, those faces' edges kept.
      const bool unify = _unify != 0 && _keepSplitFaces == 0;
      if (_local && _type == QorBooleanSubtraction) r = LocalCutOf(a, b, unify, hist);
      if (r.IsNull()) r = RunBoolean(_type, a, b, unify, hist);
      if (r.IsNull()) return 1;
      if (_unify != 0 && !unify) {
        const TopTools_MapOfShape keep = SplitEdges(a, r, hist);
        r = Unified(r, hist, &keep);
      }
    }
    StoreResult(*this, [this](QorBody* iBody) { SetResult(iBody); }, r, {a, b}, hist, _edgeReporting != 0);
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorDynCreatePatternBoolean::QorDynCreatePatternBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst,
                                                       QorBody* iTool, std::vector<QorMathTransformation> iPlacements,
                                                       QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _type(iType), _first(iFirst), _tool(iTool), _placements(std::move(iPlacements))
{
  if (_first) _first->AddRef();
  if (_tool) _tool->AddRef();
}

QorDynCreatePatternBoolean::~QorDynCreatePatternBoolean()
{
  if (_first) _first->Release();
  if (_tool) _tool->Release();
}

namespace {
// The tool moved to each placement, each copy as the shape of a moved copy of the tool body: a compound of
// its domains' shapes (the kernel orders a union's faces by the kind of its arguments). A copy whose move
// fails is left out. The copies are made on several threads when there are many (each reads the tool only
// and makes its own geometry: the same copies, in the placements' order). oKnown, when asked: whether the
// copies are known not to be inside out (the tool checked once, every placement a move without mirror).
// oMoves, when asked: the move of each copy.
std::vector<TopoDS_Shape> PlacedCopies(QorBody* iTool, const std::vector<QorMathTransformation>& iPlacements,
                                       bool* oKnown = nullptr, std::vector<gp_Trsf>* oMoves = nullptr)
{
  const TopoDS_Shape tool = QorOcct::BodyShape(iTool);
  QorOps::StorePlaneCurves(tool);
  std::vector<gp_Trsf> moves;
  moves.reserve(iPlacements.size());
  for (const QorMathTransformation& placement : iPlacements) moves.push_back(QorOcct::Trsf(placement));
  std::vector<TopoDS_Shape> moved = MovedCopies(tool, moves);
  std::vector<TopoDS_Shape> copies;
  copies.reserve(moved.size());
  if (oMoves) oMoves->clear();
  for (size_t i = 0; i < moved.size(); ++i) {
    if (moved[i].IsNull()) continue;
    copies.push_back(std::move(moved[i]));
    if (oMoves) oMoves->push_back(moves[i]);
  }
  if (oKnown) *oKnown = Rigid(moves) && Known().AllKnown(tool);
  return copies;
}
}  // namespace

int QorDynCreatePatternBoolean::Run()
{
  if (!_first || !_tool || _placements.empty() || (_type != QorBooleanUnion && _type != QorBooleanSubtraction)) {
    SetResult(nullptr);
    return 1;
  }
  // A cut's first stage runs as a quick cut (QuickCutByCopies) when the tool's caps lie inside the first body's
  // faces.
  std::vector<gp_Trsf> moves;
  std::vector<TopoDS_Shape> copies;
  bool known = false;
  const FirstStage quick = [&](const TopoDS_Shape& iFirst, size_t iCount, BRepTools_History& ioHistory) {
    if (iCount > copies.size() || moves.size() != copies.size()) return TopoDS_Shape();
    // All the copies at once only when the last lies apart from the others (boxes apart): a last copy across
    // another would only fail the longer cut after the kernel's boolean.
    if (iCount == copies.size() && iCount > 1) {
      Bnd_Box last;
      BRepBndLib::Add(copies.back(), last, false);
      last.Enlarge(Precision::Confusion());
      for (size_t i = 0; i + 1 < copies.size(); ++i) {
        Bnd_Box box;
        BRepBndLib::Add(copies[i], box, false);
        if (!last.IsOut(box)) return TopoDS_Shape();
      }
    }
    return QuickCutByCopies(iFirst, std::vector<gp_Trsf>(moves.begin(), moves.begin() + long(iCount)),
                            std::vector<TopoDS_Shape>(copies.begin(), copies.begin() + long(iCount)), ioHistory, known,
                            iCount == copies.size());
  };
  return RunStagedOperator(*this, [this](QorBody* iBody) { SetResult(iBody); }, _type, _edgeReporting != 0,
                           [&](TopoDS_Shape& oFirst, std::vector<TopoDS_Shape>& oCopies, bool& oKnown) {
                             oFirst = QorOcct::BodyShape(_first);
                             oCopies = PlacedCopies(_tool, _placements, &oKnown, &moves);
                             copies = oCopies;
                             known = oKnown;
                             return true;
                           },
                           Recorded::Record, quick);
}

QorBody* QorDynCreatePatternBoolean::MakeCopies()
{
  if (!_tool || _placements.empty()) return nullptr;
  try {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const TopoDS_Shape& copy : PlacedCopies(_tool, _placements))
      for (TopoDS_Iterator part(copy); part.More(); part.Next()) builder.Add(all, part.Value());
    return QorOps::MakeResult(GetFactory(), all, 1);
  } catch (Standard_OutOfMemory&) {
    throw std::bad_alloc();
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------------

QorDynCreateMultiBoolean::QorDynCreateMultiBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst,
                                                   std::vector<QorBody*> iOthers, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _type(iType), _first(iFirst), _others(std::move(iOthers))
{
  if (_first) _first->AddRef();
  for (QorBody* b : _others)
    if (b) b->AddRef();
}

QorDynCreateMultiBoolean::~QorDynCreateMultiBoolean()
{
  if (_first) _first->Release();
  for (QorBody* b : _others)
    if (b) b->Release();
}

int QorDynCreateMultiBoolean::Run()
{
  if (!_first || (_type != QorBooleanUnion && _type != QorBooleanSubtraction)) {
    SetResult(nullptr);
    return 1;
  }
  // A cut's first stage runs with the kernel's glue when the others only touch the first body at their caps,
  // each solid of each found to be such a prism on its own.
  std::vector<TopoDS_Shape> others;
  const FirstStage touching = [&](const TopoDS_Shape& iFirst, size_t iCount, BRepTools_History& ioHistory) {
    if (iCount > others.size()) return TopoDS_Shape();
    return CutThroughTouchingSolids(iFirst, std::vector<TopoDS_Shape>(others.begin(), others.begin() + long(iCount)),
                                    iCount == others.size(), ioHistory);
  };
  return RunStagedOperator(*this, [this](QorBody* iBody) { SetResult(iBody); }, _type, _edgeReporting != 0,
                           [&](TopoDS_Shape& oFirst, std::vector<TopoDS_Shape>& oOthers, bool&) {
                             oFirst = QorOcct::BodyShape(_first);
                             for (QorBody* b : _others)
                               if (b) oOthers.push_back(QorOcct::BodyShape(b));
                             others = oOthers;
                             return !oOthers.empty();
                           },
                           Recorded::Replay, touching);
}

// ---------------------------------------------------------------------------------------------------

namespace {
double SolidVolume(const TopoDS_Shape& iShape)
{
  GProp_GProps g;
  BRepGProp::VolumeProperties(iShape, g);
  return g.Mass();
}

// Whether two of the solids share volume, which the glued fuse cannot handle (it would keep both, their
// volumes summed). Only pairs whose boxes overlap by more than the tolerance in every direction can: each such
// pair's common part is measured. iFirst: only the pairs with one of the first iFirst solids (those that
// changed) are looked at.
bool ShareVolume(const std::vector<TopoDS_Shape>& iSolids, const std::vector<double>& iVolumes, double iTolerance,
                 size_t iFirst = std::numeric_limits<size_t>::max())
{
  std::vector<Bnd_Box> boxes(iSolids.size());
  for (size_t i = 0; i < iSolids.size(); ++i) BRepBndLib::Add(iSolids[i], boxes[i], false);
  for (size_t i = 0; i < iSolids.size() && i < iFirst; ++i) {
    if (boxes[i].IsVoid()) continue;
    double a[6];
    boxes[i].Get(a[0], a[1], a[2], a[3], a[4], a[5]);
    for (size_t j = i + 1; j < iSolids.size(); ++j) {
      if (boxes[j].IsVoid()) continue;
      double b[6];
      boxes[j].Get(b[0], b[1], b[2], b[3], b[4], b[5]);
      bool inside = true;
      for (int k = 0; k < 3 && inside; ++k) inside = std::min(a[k + 3], b[k + 3]) - std::max(a[k], b[k]) > iTolerance;
      if (!inside) continue;
      BRepAlgoAPI_Common common(iSolids[i], iSolids[j]);
      if (!common.IsDone()) return true;
      // Touching pieces have a common part of no volume (faces at most).
      const double shared = SolidVolume(common.Shape());
      if (shared > 1e-9 * std::max(1.0, std::min(iVolumes[i], iVolumes[j]))) return true;
    }
  }
  return false;
}
}  // namespace

struct QorTopAssemblyKept {
  std::vector<TopoDS_Shape> pieces;     // the solids given, in the run's order
  std::vector<double> volumes;          // each one's
  std::vector<TopoDS_Shape> negatives;  // the solids given to be cut
  TopoDS_Shape result;                  // the body's made of it: a run building on it takes a copy
  double volume = 0;
  BRepTools_History history;            // the pieces' and negatives' sub-shapes to the result's
  // Each piece's faces, in their order, ranked where the whole run's fuse listed them first (the order its
  // unification merges in): what a run from this one orders the faces it unifies by.
  std::vector<std::vector<int>> ranks;
};

std::shared_ptr<QorTopAssemblyKept> QorTopNewAssemblyKept() { return std::make_shared<QorTopAssemblyKept>(); }

namespace {
constexpr double kAlike = 1e-9;

bool AlikeCurves(const TopoDS_Edge& iA, const TopoDS_Edge& iB)
{
  if (BRep_Tool::Degenerated(iA) != BRep_Tool::Degenerated(iB)) return false;
  double f1 = 0, l1 = 0, f2 = 0, l2 = 0;
  const Handle(Geom_Curve) a = BRep_Tool::Curve(iA, f1, l1), b = BRep_Tool::Curve(iB, f2, l2);
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  for (double t : {0.25, 0.5, 0.75})
    if (a->Value(f1 + t * (l1 - f1)).Distance(b->Value(f2 + t * (l2 - f2))) > kAlike) return false;
  return true;
}

bool AlikeSurfaces(const TopoDS_Face& iA, const TopoDS_Face& iB)
{
  const Handle(Geom_Surface) a = BRep_Tool::Surface(iA), b = BRep_Tool::Surface(iB);
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  if (a == b) return true;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(iA, u0, u1, v0, v1);
  for (double s : {0.25, 0.5})
    for (double t : {0.25, 0.75})
      if (a->Value(u0 + s * (u1 - u0), v0 + t * (v1 - v0)).Distance(b->Value(u0 + s * (u1 - u0), v0 + t * (v1 - v0))) >
          kAlike)
        return false;
  return true;
}

// Whether two solids are alike: the same sub-shapes in the same order (the kernel's walk), each holding the
// ones of the same ranks in the same orientations, at the same points, on the same curves and surfaces where
// sampled. oMap: the first one's sub-shapes, then the second's, rank for rank.
bool Alike(const TopoDS_Shape& iA, const TopoDS_Shape& iB, TopTools_IndexedMapOfShape& oA, TopTools_IndexedMapOfShape& oB)
{
  oA.Clear();
  oB.Clear();
  QorOps::MapShapes(iA, oA);
  QorOps::MapShapes(iB, oB);
  if (oA.Extent() != oB.Extent()) return false;
  for (int i = 1; i <= oA.Extent(); ++i) {
    const TopoDS_Shape& a = oA(i);
    const TopoDS_Shape& b = oB(i);
    if (a.ShapeType() != b.ShapeType()) return false;
    TopoDS_Iterator ia(a, Standard_False, Standard_False), ib(b, Standard_False, Standard_False);
    for (; ia.More() && ib.More(); ia.Next(), ib.Next())
      if (oA.FindIndex(ia.Value()) != oB.FindIndex(ib.Value()) || ia.Value().Orientation() != ib.Value().Orientation())
        return false;
    if (ia.More() || ib.More()) return false;
    if (a.ShapeType() == TopAbs_VERTEX &&
        BRep_Tool::Pnt(TopoDS::Vertex(a)).Distance(BRep_Tool::Pnt(TopoDS::Vertex(b))) > kAlike)
      return false;
    if (a.ShapeType() == TopAbs_EDGE && !AlikeCurves(TopoDS::Edge(a), TopoDS::Edge(b))) return false;
    if (a.ShapeType() == TopAbs_FACE && !AlikeSurfaces(TopoDS::Face(a), TopoDS::Face(b))) return false;
  }
  return true;
}

// A key alike solids share: their vertices' mean point and their count of sub-shapes.
std::size_t AlikeKey(const TopoDS_Shape& iSolid)
{
  gp_XYZ sum(0, 0, 0);
  std::size_t count = 0, vertices = 0;
  TopTools_IndexedMapOfShape all;
  QorOps::MapShapes(iSolid, all);
  for (int i = 1; i <= all.Extent(); ++i, ++count)
    if (all(i).ShapeType() == TopAbs_VERTEX) sum += BRep_Tool::Pnt(TopoDS::Vertex(all(i))).XYZ(), ++vertices;
  if (vertices) sum /= double(vertices);
  std::size_t key = count;
  for (double c : {sum.X(), sum.Y(), sum.Z()})
    key = key * 1000003u ^ std::hash<long long>()(std::llround(c * 1e6));
  return key;
}

// The history's entries for the sub-shapes of the shapes only.
BRepTools_History Restricted(const BRepTools_History& iHistory, const std::vector<TopoDS_Shape>& iShapes)
{
  BRepTools_History out;
  TopTools_IndexedMapOfShape all;
  for (const TopoDS_Shape& s : iShapes) QorOps::MapShapes(s, all);
  for (int i = 1; i <= all.Extent(); ++i) {
    const TopoDS_Shape& s = all(i);
    if (!BRepTools_History::IsSupportedType(s)) continue;
    if (iHistory.IsRemoved(s)) {
      out.Remove(s);
      continue;
    }
    for (TopTools_ListOfShape::Iterator m(iHistory.Modified(s)); m.More(); m.Next()) out.AddModified(s, m.Value());
    for (TopTools_ListOfShape::Iterator g(iHistory.Generated(s)); g.More(); g.Next()) out.AddGenerated(s, g.Value());
  }
  return out;
}

// Each piece face's rank in a fused solid's faces (FaceRanks), by the face.
using RankOfFace = std::unordered_map<const TopoDS_TShape*, int>;
constexpr int kUnranked = std::numeric_limits<int>::max();

// The rank of each face of each piece (iPieces' faces in their order) in iFused, a solid iHistory made from
// them: the first of the fused faces it went to.
std::vector<std::vector<int>> FaceRanks(const std::vector<TopoDS_Shape>& iPieces, const TopoDS_Shape& iFused,
                                        const BRepTools_History& iHistory)
{
  RankOfFace fused;
  int n = 0;
  for (TopExp_Explorer f(iFused, TopAbs_FACE); f.More(); f.Next(), ++n) fused.emplace(f.Current().TShape().get(), n);
  std::vector<std::vector<int>> ranks(iPieces.size());
  for (std::size_t i = 0; i < iPieces.size(); ++i)
    for (TopExp_Explorer f(iPieces[i], TopAbs_FACE); f.More(); f.Next()) {
      int rank = kUnranked;
      const auto rankOf = [&](const TopoDS_Shape& iFace) {
        if (const auto at = fused.find(iFace.TShape().get()); at != fused.end()) rank = std::min(rank, at->second);
      };
      if (!iHistory.IsRemoved(f.Current())) rankOf(f.Current());
      for (TopTools_ListOfShape::Iterator m(iHistory.Modified(f.Current())); m.More(); m.Next()) rankOf(m.Value());
      ranks[i].push_back(rank);
    }
  return ranks;
}

// The faces iHistory made from the pieces' faces ranked (iRanks, the pieces' faces in their order), each ranked
// as the first of the piece faces it comes from.
RankOfFace RanksOfImages(const std::vector<TopoDS_Shape>& iPieces, const std::vector<std::vector<int>>& iRanks,
                         const BRepTools_History& iHistory)
{
  RankOfFace ranks;
  const auto rank = [&](const TopoDS_Shape& iImage, int iRank) {
    auto [at, added] = ranks.emplace(iImage.TShape().get(), iRank);
    if (!added) at->second = std::min(at->second, iRank);
  };
  for (std::size_t i = 0; i < iPieces.size() && i < iRanks.size(); ++i) {
    std::size_t k = 0;
    for (TopExp_Explorer f(iPieces[i], TopAbs_FACE); f.More() && k < iRanks[i].size(); f.Next(), ++k) {
      if (iRanks[i][k] == kUnranked) continue;
      if (!iHistory.IsRemoved(f.Current())) rank(f.Current(), iRanks[i][k]);
      for (TopTools_ListOfShape::Iterator m(iHistory.Modified(f.Current())); m.More(); m.Next())
        rank(m.Value(), iRanks[i][k]);
    }
  }
  return ranks;
}

// The faces in the order the whole run's unification meets them: the unification gives a merged face the surface
// (and the parametrisation) of the first face of its group, which the whole run takes from the face its fuse
// listed first. Ranked faces by their rank (iRanks: the ranks the whole run gave the pieces' faces they come
// from, RanksOfImages); where ranks tie or lack, those lying on a surface of iBefore's faces first, each group in
// its order, so that a face merged again keeps the surface it had in iBefore.
std::vector<TopoDS_Shape> InTheWholeRunsOrder(const TopoDS_Shape& iBefore, std::vector<TopoDS_Shape> iFaces,
                                              const RankOfFace* iRanks)
{
  std::unordered_set<const Geom_Surface*> surfaces;
  for (TopExp_Explorer f(iBefore, TopAbs_FACE); f.More(); f.Next())
    surfaces.insert(BRep_Tool::Surface(TopoDS::Face(f.Current())).get());
  std::stable_partition(iFaces.begin(), iFaces.end(), [&](const TopoDS_Shape& iFace) {
    return surfaces.count(BRep_Tool::Surface(TopoDS::Face(iFace)).get()) > 0;
  });
  if (!iRanks || iRanks->empty()) return iFaces;
  const auto rank = [&](const TopoDS_Shape& iFace) {
    const auto at = iRanks->find(iFace.TShape().get());
    return at == iRanks->end() ? kUnranked : at->second;
  };
  std::stable_sort(iFaces.begin(), iFaces.end(),
                   [&](const TopoDS_Shape& a, const TopoDS_Shape& b) { return rank(a) < rank(b); });
  return iFaces;
}

// The same-domain unification of a solid a boolean made from iBefore, its faces met in the whole run's order
// (InTheWholeRunsOrder); a shape of other than one solid of one shell as the unification takes it.
TopoDS_Shape UnifiedKeepingSurfaces(const TopoDS_Shape& iBefore, const TopoDS_Shape& iAfter,
                                    BRepTools_History& ioHistory, const RankOfFace* iRanks = nullptr)
{
  TopExp_Explorer solids(iAfter, TopAbs_SOLID);
  if (!solids.More()) return Unified(iAfter, ioHistory);
  const TopoDS_Shape solid = solids.Current();
  solids.Next();
  TopExp_Explorer shells(solid, TopAbs_SHELL);
  shells.Next();
  if (solids.More() || shells.More()) return Unified(iAfter, ioHistory);
  std::vector<TopoDS_Shape> faces;
  for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next()) faces.push_back(f.Current());
  const std::vector<TopoDS_Shape> ordered = InTheWholeRunsOrder(iBefore, faces, iRanks);
  if (std::equal(ordered.begin(), ordered.end(), faces.begin(), [](const TopoDS_Shape& a, const TopoDS_Shape& b) {
        return a.IsEqual(b);
      }))
    return Unified(iAfter, ioHistory);
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (const TopoDS_Shape& f : ordered) b.Add(shell, f);
  const TopoDS_Shape r = ClosedSolid(shell);
  BRepTools_History toSolid;
  toSolid.AddModified(solid, TopoDS_Iterator(r).Value());
  ioHistory.Merge(toSolid);
  return Unified(r, ioHistory);
}

// The same-domain unification of a solid that LocalCut changed from a unified one in a few faces, made among
// those faces and their neighbours, as an open shell: the other faces merged with none of them before and keep
// their edges and vertices. The whole unification where many faces changed, the faces made do not close the
// shell or the unification of faces may never end. The faces are unified in the whole run's order
// (InTheWholeRunsOrder).
TopoDS_Shape LocallyUnified(const TopoDS_Shape& iBefore, const TopoDS_Shape& iAfter, BRepTools_History& ioHistory,
                            const RankOfFace* iRanks = nullptr)
{
  TopTools_IndexedMapOfShape before;
  TopExp::MapShapes(iBefore, TopAbs_FACE, before);
  std::vector<TopoDS_Shape> faces;
  for (TopExp_Explorer f(iAfter, TopAbs_FACE); f.More(); f.Next()) faces.push_back(f.Current());
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(iAfter, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopTools_IndexedMapOfShape near;
  for (const TopoDS_Shape& f : faces)
    if (!before.Contains(f)) near.Add(f);
  const int changed = near.Extent();
  for (int i = 1; i <= changed; ++i)
    for (TopExp_Explorer e(near(i), TopAbs_EDGE); e.More(); e.Next())
      if (const TopTools_ListOfShape* around = edgeFaces.Seek(e.Current()))
        for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next()) near.Add(f.Value());
  TopExp_Explorer solids(iAfter, TopAbs_SOLID);
  // Where the whole unification would unify the edges only, so does this one (through it).
  if (changed == 0 || near.Extent() * 2 > int(faces.size()) || !solids.More() || FaceUnificationMayNotEnd(iAfter))
    return UnifiedKeepingSurfaces(iBefore, iAfter, ioHistory, iRanks);
  const TopoDS_Shape solid = solids.Current();
  BRep_Builder b;
  TopoDS_Shell nearShell;
  b.MakeShell(nearShell);
  std::vector<TopoDS_Shape> nearFaces;
  for (const TopoDS_Shape& f : faces)
    if (near.Contains(f)) nearFaces.push_back(f);
  for (const TopoDS_Shape& f : InTheWholeRunsOrder(iBefore, nearFaces, iRanks)) b.Add(nearShell, f);
  TopTools_MapOfShape keep;
  std::vector<TopoDS_Shape> far;
  for (const TopoDS_Shape& f : faces) {
    if (near.Contains(f)) continue;
    far.push_back(f);
    for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next()) keep.Add(e.Current());
    for (TopExp_Explorer v(f, TopAbs_VERTEX); v.More(); v.Next()) keep.Add(v.Current());
  }
  ShapeUpgrade_UnifySameDomain u(nearShell, Standard_True, Standard_True, Standard_False);
  u.KeepShapes(keep);
  u.Build();
  if (u.History().IsNull()) return UnifiedKeepingSurfaces(iBefore, iAfter, ioHistory, iRanks);
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (const TopoDS_Shape& f : far) b.Add(shell, f);
  for (TopExp_Explorer f(u.Shape(), TopAbs_FACE); f.More(); f.Next()) b.Add(shell, f.Current());
  if (!EachEdgeTwice(shell)) return UnifiedKeepingSurfaces(iBefore, iAfter, ioHistory, iRanks);
  const TopoDS_Shape r = ClosedSolid(shell);
  ioHistory.Merge(u.History());
  BRepTools_History toSolid;
  toSolid.AddModified(solid, TopoDS_Iterator(r).Value());
  ioHistory.Merge(toSolid);
  return r;
}

// Copies of the shapes sharing their geometry, in order, the history from them to the copies merged into ioHistory:
// what an assembly works on, so that its result shares no shape with its inputs (nor with earlier results).
std::vector<TopoDS_Shape> Copies(const std::vector<TopoDS_Shape>& iShapes, BRepTools_History& ioHistory)
{
  if (iShapes.empty()) return {};
  BRep_Builder b;
  TopoDS_Compound all;
  b.MakeCompound(all);
  for (const TopoDS_Shape& s : iShapes) b.Add(all, s);
  BRepBuilderAPI_Copy copy(all, Standard_False, Standard_False);
  ioHistory.Merge(ListOf(iShapes), copy);
  std::vector<TopoDS_Shape> out;
  for (const TopoDS_Shape& s : iShapes) out.push_back(copy.Modified(s).First());
  return out;
}

// Whether the edge lies on the other one: points of it on the other's curve, within its bounds.
bool EdgeOnEdge(const TopoDS_Edge& iEdge, const TopoDS_Edge& iOn, double iTolerance)
{
  double f1 = 0, l1 = 0, f2 = 0, l2 = 0;
  const Handle(Geom_Curve) c = BRep_Tool::Curve(iEdge, f1, l1), on = BRep_Tool::Curve(iOn, f2, l2);
  if (c.IsNull() || on.IsNull()) return false;
  const double tol = iTolerance + BRep_Tool::Tolerance(iEdge) + BRep_Tool::Tolerance(iOn);
  const double slack = (l2 - f2) * 1e-9;
  for (double t : {0.25, 0.5, 0.75}) {
    GeomAPI_ProjectPointOnCurve project(c->Value(f1 + t * (l1 - f1)), on, f2, l2);
    if (project.NbPoints() == 0 || project.LowerDistance() > tol) return false;
    const double u = project.LowerDistanceParameter();
    if (u < f2 - slack || u > l2 + slack) return false;
  }
  return true;
}

// The edges a cut of gone pieces out of the kept result laid bare again (iBefore: the result before the cut, r
// after it) that lie on edges of pieces that stay, traced back to those edges, as the whole run's fuse traces
// the parts it splits them into: an edge of a staying piece that a gone piece covered, and the kept result lost
// in merged faces, keeps its identity when the cut brings it back. iInputs: the shapes whose sub-shapes the
// history starts from (the pieces and negatives), through which it is made again where a staying edge it
// traces was removed.
void TraceBareEdges(const std::vector<TopoDS_Shape>& iStaying, const std::vector<TopoDS_Shape>& iInputs,
                    const TopoDS_Shape& iBefore, const TopoDS_Shape& r, double iTolerance,
                    BRepTools_History& ioHistory)
{
  TopTools_IndexedMapOfShape before, traced;
  TopExp::MapShapes(iBefore, TopAbs_EDGE, before);
  std::vector<TopoDS_Edge> staying;
  for (const TopoDS_Shape& piece : iStaying) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(piece, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
      staying.push_back(TopoDS::Edge(edges(i)));
      for (TopTools_ListOfShape::Iterator m(ioHistory.Modified(edges(i))); m.More(); m.Next()) traced.Add(m.Value());
    }
  }
  std::vector<TopoDS_Edge> bare;
  TopTools_IndexedMapOfShape after;
  TopExp::MapShapes(r, TopAbs_EDGE, after);
  for (int i = 1; i <= after.Extent(); ++i)
    if (!before.Contains(after(i)) && !traced.Contains(after(i)) && !BRep_Tool::Degenerated(TopoDS::Edge(after(i))))
      bare.push_back(TopoDS::Edge(after(i)));
  if (bare.empty()) return;
  std::vector<Bnd_Box> boxes;
  for (const TopoDS_Edge& e : staying) {
    Bnd_Box box;
    BRepBndLib::Add(e, box, Standard_False);
    box.Enlarge(iTolerance + BRep_Tool::Tolerance(e));
    boxes.push_back(box);
  }
  TopTools_IndexedDataMapOfShapeListOfShape traces;  // a staying edge: the bare edges on it
  bool removed = false;
  for (const TopoDS_Edge& e : bare) {
    Bnd_Box box;
    BRepBndLib::Add(e, box, Standard_False);
    for (std::size_t j = 0; j < staying.size(); ++j)
      if (!box.IsOut(boxes[j]) && EdgeOnEdge(e, staying[j], iTolerance)) {
        int at = traces.FindIndex(staying[j]);
        if (at == 0) at = traces.Add(staying[j], TopTools_ListOfShape());
        traces(at).Append(e);
        removed = removed || ioHistory.IsRemoved(staying[j]);
      }
  }
  if (!removed) {
    for (int i = 1; i <= traces.Extent(); ++i)
      for (TopTools_ListOfShape::Iterator e(traces(i)); e.More(); e.Next()) ioHistory.AddModified(traces.FindKey(i), e.Value());
    return;
  }
  // A removed shape cannot be given images: the history made again, those edges modified instead.
  BRepTools_History out;
  TopTools_IndexedMapOfShape all;
  for (const TopoDS_Shape& s : iInputs) QorOps::MapShapes(s, all);
  for (int i = 1; i <= all.Extent(); ++i) {
    const TopoDS_Shape& s = all(i);
    if (!BRepTools_History::IsSupportedType(s)) continue;
    const TopTools_ListOfShape* onIt = traces.Seek(s);
    if (ioHistory.IsRemoved(s) && !onIt) out.Remove(s);
    for (TopTools_ListOfShape::Iterator m(ioHistory.Modified(s)); m.More(); m.Next()) out.AddModified(s, m.Value());
    if (onIt)
      for (TopTools_ListOfShape::Iterator e(*onIt); e.More(); e.Next()) out.AddModified(s, e.Value());
    for (TopTools_ListOfShape::Iterator g(ioHistory.Generated(s)); g.More(); g.Next()) out.AddGenerated(s, g.Value());
  }
  ioHistory = out;
}

// The run kept for the next: the pieces as given, the result and the history from the one to the other,
// restricted to the pieces. The result's shapes are those of the body made of it, the pieces' those of theirs:
// the next run builds on copies.
void Keep(QorTopAssemblyKept& oKept, const std::vector<TopoDS_Shape>& iPieces, std::vector<double> iVolumes,
          const std::vector<TopoDS_Shape>& iNegatives, const TopoDS_Shape& iResult, double iVolume,
          const BRepTools_History& iHistory, std::vector<std::vector<int>> iRanks)
{
  std::vector<TopoDS_Shape> inputs = iPieces;
  inputs.insert(inputs.end(), iNegatives.begin(), iNegatives.end());
  oKept.history = Restricted(iHistory, inputs);
  oKept.pieces = iPieces;
  oKept.volumes = std::move(iVolumes);
  oKept.negatives = iNegatives;
  oKept.result = iResult;
  oKept.volume = iVolume;
  oKept.ranks = std::move(iRanks);
}

// The assembly of the pieces from the kept run, where it applies (QorDynCreateAssembly::SetKept): the result
// and the history from the pieces' and negatives' sub-shapes; oFused the pieces cut out and fused in; oVolumes
// each piece's volume, oVolume the result's; oRanks the ranks of the pieces' faces in the whole run (those of the
// kept piece each stands for: the one it is alike, else the one it replaces at its place). iTolerance: the
// resolution pieces that merely touch may overlap by.
bool FromKept(const QorTopAssemblyKept& iKept, double iTolerance, const std::vector<TopoDS_Shape>& iPieces,
              const std::vector<TopoDS_Shape>& iNegatives, TopoDS_Shape& oResult, BRepTools_History& oHistory,
              int& oFused, std::vector<double>& oVolumes, double& oVolume, std::vector<std::vector<int>>& oRanks)
{
  if (iKept.result.IsNull() || iPieces.empty() || iNegatives.size() != iKept.negatives.size()) return false;
  // Each piece and negative matched with an alike one of the kept run: its sub-shapes stand for theirs (the same
  // shapes stand for themselves).
  BRepTools_History alike;
  TopTools_IndexedMapOfShape a, b;
  auto match = [&](const TopoDS_Shape& iNew, const TopoDS_Shape& iOld) {
    if (iNew.IsSame(iOld) && iNew.Orientation() == iOld.Orientation()) return true;
    if (!Alike(iNew, iOld, a, b)) return false;
    for (int i = 1; i <= a.Extent(); ++i)
      if (BRepTools_History::IsSupportedType(a(i)) && a(i).ShapeType() != TopAbs_VERTEX) alike.AddModified(a(i), b(i));
    return true;
  };
  for (std::size_t i = 0; i < iNegatives.size(); ++i)
    if (!match(iNegatives[i], iKept.negatives[i])) return false;
  std::unordered_multimap<std::size_t, std::size_t> kept;
  for (std::size_t j = 0; j < iKept.pieces.size(); ++j) kept.emplace(AlikeKey(iKept.pieces[j]), j);
  std::vector<bool> staying(iKept.pieces.size(), false);
  std::vector<std::size_t> added, unchanged;  // the pieces that changed, and those the kept run holds
  oVolumes.assign(iPieces.size(), 0.0);
  std::vector<std::vector<int>> ranks(iPieces.size());
  for (std::size_t i = 0; i < iPieces.size(); ++i) {
    const auto [from, to] = kept.equal_range(AlikeKey(iPieces[i]));
    auto found = from;
    while (found != to && (staying[found->second] || !match(iPieces[i], iKept.pieces[found->second]))) ++found;
    if (found == to) {
      added.push_back(i);
      continue;
    }
    staying[found->second] = true;
    unchanged.push_back(i);
    oVolumes[i] = iKept.volumes[found->second];
    if (found->second < iKept.ranks.size()) ranks[i] = iKept.ranks[found->second];
  }
  // A piece that changed stands where the one it replaces stood, its faces in the same order.
  for (std::size_t i : added)
    if (i < iKept.pieces.size() && !staying[i] && i < iKept.ranks.size()) {
      std::size_t faces = 0;
      for (TopExp_Explorer f(iPieces[i], TopAbs_FACE); f.More(); f.Next()) ++faces;
      if (faces == iKept.ranks[i].size()) ranks[i] = iKept.ranks[i];
    }
  std::vector<TopoDS_Shape> gone, fusedIn;
  double volume = iKept.volume;
  for (std::size_t j = 0; j < iKept.pieces.size(); ++j)
    if (!staying[j]) gone.push_back(iKept.pieces[j]), volume -= iKept.volumes[j];
  // Where more than half of the pieces changed, the whole run costs less.
  const std::size_t changed = added.size() + gone.size();
  if (std::max(added.size(), gone.size()) * 2 > iPieces.size()) return false;
  for (std::size_t i : added) {
    fusedIn.push_back(iPieces[i]);
    volume += oVolumes[i] = SolidVolume(iPieces[i]);
  }
  BRepTools_History unused;
  fusedIn = Copies(fusedIn, alike);
  gone = Copies(gone, unused);
  // A negative reaching a piece that changed would cut it: the whole run.
  Bnd_Box reach;
  for (const std::vector<TopoDS_Shape>* pieces : {&fusedIn, &gone})
    for (const TopoDS_Shape& p : *pieces) BRepBndLib::Add(p, reach, Standard_False);
  reach.Enlarge(1e-3);
  for (const TopoDS_Shape& n : iNegatives) {
    Bnd_Box box;
    BRepBndLib::Add(n, box, Standard_False);
    if (!reach.IsVoid() && !box.IsOut(reach)) return false;
  }
  // A copy of the kept result, whose shapes are a body's.
  BRepTools_History history = alike;
  history.Merge(iKept.history);
  BRepBuilderAPI_Copy copy(iKept.result, Standard_False, Standard_False);
  TopTools_ListOfShape copied;
  copied.Append(iKept.result);
  history.Merge(copied, copy);
  TopoDS_Shape r = copy.Shape();
  // Cut and fused where the pieces reach (LocalCut), else by the whole glued boolean, whose volume is then checked;
  // unified once, in the whole run's order.
  bool whole = false;
  auto apply = [&](int iType, const std::vector<TopoDS_Shape>& iTools, bool iUnify) {
    BRepTools_History local;
    const TopoDS_Shape done = LocalCut(r, ListOf(iTools), local, true, iType == QorBooleanUnion);
    whole = whole || done.IsNull();
    if (done.IsNull()) {
      const TopoDS_Shape made = RunBoolean(iType, r, ListOf(iTools), false, true, history, true);
      if (!iUnify || made.IsNull()) return made;
      const RankOfFace ranked = RanksOfImages(iPieces, ranks, history);
      return UnifiedKeepingSurfaces(r, made, history, &ranked);
    }
    QorOps::StorePlaneCurves(done);
    history.Merge(local);
    if (!iUnify) return done;
    const RankOfFace ranked = RanksOfImages(iPieces, ranks, history);
    return LocallyUnified(r, done, history, &ranked);
  };
  if (!gone.empty()) {
    const TopoDS_Shape before = r;
    r = apply(QorBooleanSubtraction, gone, fusedIn.empty());
    if (!r.IsNull()) {
      std::vector<TopoDS_Shape> stay;
      for (std::size_t i : unchanged) stay.push_back(iPieces[i]);
      std::vector<TopoDS_Shape> inputs = iPieces;
      inputs.insert(inputs.end(), iNegatives.begin(), iNegatives.end());
      TraceBareEdges(stay, inputs, before, r, iTolerance, history);
    }
  }
  if (!r.IsNull() && !fusedIn.empty()) r = apply(QorBooleanUnion, fusedIn, true);
  if (r.IsNull() || QorOps::IsEmpty(r)) return false;
  // The kept run glued pieces that only touch; a piece fused in that shares volume with another (a wall now
  // leaning into the one it stands on) comes out of the glued fuse with the wrong volume, or as solids apart
  // where they cross: then the whole run. The pairs of pieces are looked at only in the second case, with a
  // piece that changed.
  const double made = SolidVolume(r);
  if (std::fabs(made - volume) > 1e-6 * std::max(1.0, std::fabs(volume))) return false;
  if (whole) volume = made;
  if (!added.empty()) {
    int count = 0;
    for (TopExp_Explorer e(r, TopAbs_SOLID); e.More() && count < 2; e.Next()) ++count;
    if (count > 1) {
      std::vector<TopoDS_Shape> solids;
      std::vector<double> volumes;
      for (const std::vector<std::size_t>* which : {&added, &unchanged})
        for (std::size_t i : *which) solids.push_back(iPieces[i]), volumes.push_back(oVolumes[i]);
      if (ShareVolume(solids, volumes, iTolerance, added.size())) return false;
    }
  }
  oVolume = volume;
  oResult = r;
  oHistory = std::move(history);
  oFused = int(changed);
  oRanks = std::move(ranks);
  return true;
}
}  // namespace

QorDynCreateAssembly::QorDynCreateAssembly(QorGeoFactory* iFactory, std::vector<QorBody*> iPieces,
                                           QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _pieces(std::move(iPieces))
{
}

QorDynCreateAssembly::~QorDynCreateAssembly() = default;

int QorDynCreateAssembly::Run()
{
  SetResult(nullptr);
  _glued = 0;
  _fusedAgain = -1;
  try {
    std::vector<TopoDS_Shape> arguments, solids, negatives;
    for (QorBody* b : _pieces) {
      if (!b) continue;
      const TopoDS_Shape s = QorOcct::BodyShape(b);
      arguments.push_back(s);
      for (TopExp_Explorer e(s, TopAbs_SOLID); e.More(); e.Next()) solids.push_back(e.Current());
    }
    for (QorBody* b : _negatives) {
      if (!b) continue;
      const TopoDS_Shape s = QorOcct::BodyShape(b);
      arguments.push_back(s);
      for (TopExp_Explorer e(s, TopAbs_SOLID); e.More(); e.Next()) negatives.push_back(e.Current());
    }
    if (solids.empty()) return 1;
    BRepTools_History hist;
    TopoDS_Shape r;
    std::vector<double> volumes;
    std::vector<TopoDS_Shape> negativeCopies;
    double volume = 0;  // the result's
    std::vector<std::vector<int>> ranks;  // the pieces' faces' in the fuse
    // Pieces with outlines traced inside faces (a stamp's trace) keeping them: unified once, after the fuse and the
    // cut, those outlines' edges kept; the kept run, whose unification would merge them, is not used nor kept.
    bool keepTraces = false;
    if (_keepTraces)
      for (std::size_t i = 0; i < solids.size() && !keepTraces; ++i) keepTraces = !TracedEdges(solids[i], solids[i], hist).IsEmpty();
    const bool unify = !keepTraces;
    if (keepTraces && _kept) *_kept = QorTopAssemblyKept();
    // A glued fuse may turn a shell inside out where pieces meet on faces bounded by tiny arcs (the flat of a
    // bend of a tiny radius): such a result, from the kept run or not, is no assembly; the pieces are fused again.
    bool fromKept = _kept && !keepTraces && FromKept(*_kept, QorOps::Resolution(GetFactory()), solids, negatives, r,
                                                      hist, _fusedAgain, volumes, volume, ranks);
    if (fromKept && !QorOps::SolidsSound(r)) {
      fromKept = false;
      hist = BRepTools_History();
      r.Nullify();
      _fusedAgain = -1;
      volumes.clear();
      volume = 0;
      ranks.clear();
    }
    if (fromKept) {
      _glued = 1;
    } else {
      // The run works on copies of the pieces and negatives.
      const std::vector<TopoDS_Shape> pieces = Copies(solids, hist);
      negativeCopies = Copies(negatives, hist);
      const BRepTools_History copied = hist;
      if (pieces.size() == 1) {
        r = pieces.front();
        volumes = {volume = SolidVolume(r)};
      } else {
        // Every solid an argument of its own: the kernel intersects and splits them symmetrically.
        TopTools_ListOfShape tools;
        for (size_t i = 1; i < pieces.size(); ++i) tools.Append(pieces[i]);
        double sum = 0;
        for (const TopoDS_Shape& s : pieces) sum += volumes.emplace_back(SolidVolume(s));
        BooleanBeforeUnification fused;
        r = RunBoolean(QorBooleanUnion, pieces.front(), tools, unify, true, hist, true, false, false,
                       _kept ? &fused : nullptr);
        if (_kept && !fused.shape.IsNull()) ranks = FaceRanks(solids, fused.shape, fused.history);
        _glued = 1;
        // Pieces sharing volume come out of the glued fuse with the wrong volume, or as solids apart where
        // they cross: a result of several solids is accepted once no two pieces share volume.
        volume = r.IsNull() ? 0.0 : SolidVolume(r);
        bool wrong = r.IsNull() || std::fabs(volume - sum) > 1e-6 * std::max(1.0, std::fabs(sum));
        if (!wrong) {
          int count = 0;
          for (TopExp_Explorer e(r, TopAbs_SOLID); e.More() && count < 2; e.Next()) ++count;
          wrong = count > 1 && ShareVolume(pieces, volumes, QorOps::Resolution(GetFactory()));
        }
        if (!wrong) wrong = !QorOps::SolidsSound(r);
        if (wrong) {
          hist = copied;
          r = RunBoolean(QorBooleanUnion, pieces.front(), tools, unify, true, hist);
          _glued = 0;
        }
      }
    }
    // The negatives cut from the fused pieces (those of a run from the kept one are cut already).
    if (_fusedAgain < 0 && !r.IsNull() && !negatives.empty()) {
      r = RunBoolean(QorBooleanSubtraction, r, ListOf(negativeCopies), unify, true, hist);
      if (_kept && !r.IsNull()) volume = SolidVolume(r);
    }
    if (keepTraces && !r.IsNull() && (solids.size() > 1 || !negatives.empty())) {
      TopTools_MapOfShape keep;
      for (const TopoDS_Shape& s : solids) {
        const TopTools_MapOfShape split = TracedEdges(s, r, hist);
        for (TopTools_MapOfShape::Iterator e(split); e.More(); e.Next()) keep.Add(e.Key());
      }
      r = Unified(r, hist, &keep);
    }
    if (_joiningSplitEdges && (solids.size() > 1 || !negatives.empty())) r = JoinedSplitEdges(r, hist);
    // A fuse of solids that gives none (the kernel could not intersect two pieces, as where a tiny arc of one's
    // face touches the edge of the other's face lying on it) is no assembly.
    if (r.IsNull() || !TopExp_Explorer(r, TopAbs_SOLID).More()) return 1;
    if (_kept && !keepTraces) {
      if (_glued && solids.size() > 1)
        Keep(*_kept, solids, std::move(volumes), negatives, r, volume, hist, std::move(ranks));
      else *_kept = QorTopAssemblyKept();
    }
    StoreResult(*this, [this](QorBody* iBody) { SetResult(iBody); }, r, arguments, hist, _edgeReporting != 0);
    return 0;
  } catch (Standard_OutOfMemory&) {
    SetResult(nullptr);
    throw std::bad_alloc();
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

QorBody* QorTopUnifiedCopy(QorGeoFactory* iFactory, QorBody* iBody)
{
  if (!iFactory || !iBody) return nullptr;
  try {
    BRepTools_History unused;
    const TopoDS_Shape r = JoinedSplitEdges(Unified(QorOcct::BodyShape(iBody), unused), unused);
    return r.IsNull() ? nullptr : QorOps::MakeResult(iFactory, r, 1);
  } catch (Standard_OutOfMemory&) {
    throw std::bad_alloc();
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorTopologicalOperator::QorTopologicalOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal, QorBody*)
    : QorTopOperator(iFactory, iJournal)
{
}

static QorBody* Combine(QorTopOperator* op, int type, QorBody* a, QorBody* b, int edges)
{
  if (!a || !b) return nullptr;
  try {
    TopoDS_Shape sa = QorOcct::BodyShape(a), sb = QorOcct::BodyShape(b);
    BRepTools_History hist;
    TopoDS_Shape r = RunBoolean(type, sa, sb, true, hist);
    if (r.IsNull()) return nullptr;
    QorBody* body = QorOps::MakeResult(op->GetFactory(), r, 1);
    QorOps::ReportHistory(op->GetJournal(), op->GetFactory(), {sa, sb}, hist, r, true, edges != 0);
    return body;
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorBody* QorTopologicalOperator::Union(QorBody* iFirst, QorBody* iSecond)
{
  return Combine(this, QorBooleanUnion, iFirst, iSecond, _edgeReporting);
}

QorBody* QorTopologicalOperator::Inter(QorBody* iFirst, QorBody* iSecond)
{
  return Combine(this, QorBooleanIntersection, iFirst, iSecond, _edgeReporting);
}

bool QorTopologicalOperator::IsIntersecting(QorBody* iFirst, QorBody* iSecond)
{
  if (!iFirst || !iSecond) return false;
  try {
    TopoDS_Shape a = QorOcct::BodyShape(iFirst), b = QorOcct::BodyShape(iSecond);
    if (QorOps::IsEmpty(a) || QorOps::IsEmpty(b)) return false;
    double res = QorOps::Resolution(GetFactory());
    Bnd_Box ba, bb;
    BRepBndLib::Add(a, ba);
    BRepBndLib::Add(b, bb);
    ba.Enlarge(res);
    if (ba.IsOut(bb)) return false;
    BRepExtrema_DistShapeShape d(a, b);
    if (!d.IsDone()) return false;
    if (d.Value() <= res) return true;
    // One body inside the other (a solid around a skin or a solid) counts as sharing points.
    BRepAlgoAPI_Common c(a, b);
    return c.IsDone() && !QorOps::IsEmpty(c.Shape());
  } catch (Standard_Failure&) {
    return false;
  }
}

QorBody* QorTopologicalOperator::RelimitSkin(QorBody* iBody, QorBody* iSkin, int iInside)
{
  return Combine(this, iInside ? QorBooleanIntersection : QorBooleanSubtraction, iSkin, iBody, _edgeReporting);
}

QorTopBooleanOperator::QorTopBooleanOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal)
{
}

QorBody* QorTopBooleanOperator::RelimitBody(QorBody* iFirst, QorBody* iSecond, int iSide)
{
  return Combine(this, iSide > 0 ? QorBooleanIntersection : QorBooleanSubtraction, iSecond, iFirst, _edgeReporting);
}

TopoDS_Shape QorOps::CutByTools(const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iTools,
                                BRepTools_History& oHistory, bool iTouching)
{
  for (const TopoDS_Shape& t : iTools) QorOps::StorePlaneCurves(t);
  if (iTouching) return CutThroughTouchingSolids(iFirst, iTools, false, oHistory);
  return RunBoolean(QorBooleanSubtraction, iFirst, ListOf(iTools), true, true, oHistory);
}

TopoDS_Shape QorOps::CutByCopies(const TopoDS_Shape& iFirst, const TopoDS_Shape& iTool, const std::vector<gp_Trsf>& iMoves,
                                 std::vector<TopoDS_Shape>& oCopies, BRepTools_History& oHistory, QorOps::CopiesCut iHow)
{
  QorOps::StorePlaneCurves(iTool);
  oCopies = MovedCopies(iTool, iMoves);
  TopTools_ListOfShape tools;
  for (const TopoDS_Shape& c : oCopies) {
    if (c.IsNull()) return TopoDS_Shape();
    tools.Append(c);
  }
  if (iHow != QorOps::CopiesCut::AsTheyAre)
    return QuickCutByCopies(iFirst, iMoves, oCopies, oHistory, false, false, iHow == QorOps::CopiesCut::Touching,
                            iHow == QorOps::CopiesCut::Longer);
  return RunBoolean(QorBooleanSubtraction, iFirst, tools, true, true, oHistory);
}
