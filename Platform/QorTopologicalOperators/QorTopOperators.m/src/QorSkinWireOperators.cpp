// Skins, faces from wires, wires from curves, assemblies and parallels.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_OffsetCurve.hxx>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>

namespace
{
// A planar face of a plane over a parameter box.
TopoDS_Face PlaneFace(const Handle(Geom_Surface)& s, double u1, double u2, double v1, double v2)
{
  // The surface can be of any type, as form 1 passes on the caller's surface unchecked. Face()
  // throws when no face could be made, and the handler in Run turns that into a return of 1.
  return BRepBuilderAPI_MakeFace(s, u1, u2, v1, v2, Precision::Confusion()).Face();
}

// Walks the 1-based domains from the last to the first, so a body with several shells gives its
// last one; null when it has none.
QorShell* ShellOf(QorBody* b)
{
  for (int i = b->GetNumberOfDomains(); i >= 1; --i)
    if (b->GetDomain(i)->IsAShell()) return static_cast<QorShell*>(b->GetDomain(i));
  return nullptr;
}
} // namespace

// _form picks the branch taken by Run: 1 is the surface within its own limits, 2 a plane over a
// box, 3 a planar face bounded by curves.
QorSkinOperator::QorSkinOperator(QorGeoFactory* iFactory, QorSurface* iSurface, QorBody*, int iFreeze,
                                 QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _form(1), _surface(iSurface)
{
  // This reference is held until the destructor releases it, so the surface outlives the operator
  // even if the caller drops its own.
  if (_surface) _surface->AddRef();
  SetFreezeMode(iFreeze);
}

QorSkinOperator::QorSkinOperator(QorGeoFactory* iFactory, QorPlane* iPlane, const QorMathBox& iBox, QorBody* iTarget,
                                 int iFreeze, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _form(2), _surface(iPlane), _target(iTarget), _box(iBox)
{
  if (_surface) _surface->AddRef();
  if (_target) _target->AddRef();
  SetFreezeMode(iFreeze);
}

// iLimits is a plain array counted from 0 and needs one entry for each curve, while the curve list
// counts from 1; a null array means each curve's own limits. The curves must not be null, as each
// is dereferenced here.
QorSkinOperator::QorSkinOperator(QorGeoFactory* iFactory, const QorListPtrQorCurve& iCurves, const QorCrvLimits* iLimits,
                                 const QorRawCollint& iOrientations, int iFreeze, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _form(3), _curves(iCurves), _orientations(iOrientations)
{
  for (int i = 1; i <= _curves.Size(); ++i) {
    _curves[i]->AddRef();
    _limits.push_back(iLimits ? iLimits[i - 1] : _curves[i]->GetLimits());
  }
  SetFreezeMode(iFreeze);
}

QorSkinOperator::~QorSkinOperator()
{
  if (_surface) _surface->Release();
  if (_target) _target->Release();
  for (QorCurve* c : _curves) c->Release();
}

// Builds one kernel face by form, wraps it in a new body or adds it to the target as a domain,
// then journals it as created from the surface or from all the curves. Returns 0 on success, 1 on
// bad input or a kernel failure.
int QorSkinOperator::Run()
{
  // Clearing the former result first means that an early return of 1 never leaves the result of an
  // earlier run in place.
  SetResult(nullptr);
  _shell = nullptr;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Face face;
    QorListPtrQorGeometry origins;
    if (_form == 1 || _form == 2) {
      if (!_surface) return 1;
      Handle(Geom_Surface) s = QorOcct::Surface(_surface);
      QorSurLimits l = _surface->GetLimits();
      double u1 = l.GetLowU(), u2 = l.GetHighU(), v1 = l.GetLowV(), v2 = l.GetHighV();
      auto pl = Handle(Geom_Plane)::DownCast(s);
      if (_form == 2) {
        // The box is measured along the plane's own axes below, so any other kind of surface is
        // refused here.
        if (pl.IsNull() || _box.IsEmpty()) return 1;
        // The box's corners in the plane's parameters, enlarged by a tenth.
        const QorMathPoint& a = _box.GetLow();
        const QorMathPoint& b = _box.GetHigh();
        double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
        for (int i = 0; i < 8; ++i) {
          // The three bits of i choose low or high on X, Y and Z: i = 5 (binary 101) is the corner
          // with high X, low Y and high Z, and the eight values visit each corner once.
          gp_Pnt p(i & 1 ? b.GetX() : a.GetX(), i & 2 ? b.GetY() : a.GetY(), i & 4 ? b.GetZ() : a.GetZ());
          gp_Pln pln = pl->Pln();
          gp_Vec op(pln.Location(), p);
          // A plane's parameters are lengths along its unit X and Y directions from its location,
          // so these dot products are directly the corner's u and v.
          double u = op.Dot(gp_Vec(pln.Position().XDirection()));
          double v = op.Dot(gp_Vec(pln.Position().YDirection()));
          umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v), vmax = std::max(vmax, v);
        }
        // The span counts as at least 1, so a box seen edge-on still gives a face with some width.
        // A span of 50 gets a margin of 5 on each side, a span of 0 gets 0.1.
        double mu = 0.1 * std::max(umax - umin, 1.0), mv = 0.1 * std::max(vmax - vmin, 1.0);
        u1 = umin - mu, u2 = umax + mu, v1 = vmin - mv, v2 = vmax + mv;
      } else if (!pl.IsNull() && (std::abs(u1) >= 1e9 || std::abs(u2) >= 1e9 || std::abs(v1) >= 1e9 || std::abs(v2) >= 1e9)) {
        // One huge bound is enough to replace all four, finite ones included: the face is then a
        // square of side 20000 centred on the plane's location. Surfaces that are not planes keep
        // their limits.
        u1 = v1 = -1.0e4;
        u2 = v2 = 1.0e4;
      }
      face = PlaneFace(s, u1, u2, v1, v2);
      origins.Append(_surface);
    } else {
      // The wire grows edge by edge and each new edge has to meet what is already there, so the
      // curves must come in an order that joins up.
      BRepBuilderAPI_MakeWire mw;
      for (int i = 1; i <= _curves.Size(); ++i) {
        Handle(Geom_Curve) c = QorOcct::Curve(_curves[i]);
        if (c.IsNull()) return 1;
        TopoDS_Edge e = BRepBuilderAPI_MakeEdge(c, _limits[i - 1].GetLow(), _limits[i - 1].GetHigh()).Edge();
        // Only -1 reverses an edge; a curve beyond the end of the orientation list keeps its own
        // direction.
        if (i <= _orientations.Size() && _orientations[i] == -1) e.Reverse();
        mw.Add(e);
        if (!mw.IsDone()) return 1;
        origins.Append(_curves[i]);
      }
      // The flag accepts only a planar surface, so curves that close a loop out of one plane make
      // the run return 1.
      BRepBuilderAPI_MakeFace mf(mw.Wire(), Standard_True);
      if (!mf.IsDone()) return 1;
      face = mf.Face();
    }
    QorBody* body;
    if (_form == 2 && _target) {
      body = _target;
      // The face's cells are made in a temporary body, left uncompleted by freeze mode 0, and are
      // then added with their orientations to a new domain of the target.
      QorBody_var tmp = QorOps::MakeResult(f, face, 0);
      QorDomain* d = tmp->GetDomain(1);
      QorDomain* nd = body->CreateDomain(2, 3, 3);
      for (int i = 1; i <= d->GetNumberOfCells(); ++i) {
        short o = 1;
        QorCell* c = d->GetCell(i, &o);
        nd->AddCell(c, o);
      }
      body->AddDomain(nd);
      // The temporary body goes only after its cells have been added to the target's domain.
      f->Remove(tmp, 0);
      // Taken from the new domain itself, since the target may already hold other shells.
      _shell = static_cast<QorShell*>(nd);
      // MakeResult was given freeze mode 0 above, so the completion the caller asked for is done
      // here, on the target as a whole.
      if (GetFreezeMode()) body->Complete();
      SetResult(body, false); // the target stays the caller's
    } else {
      body = QorOps::MakeResult(f, face, GetFreezeMode());
      SetResult(body);
      _shell = ShellOf(body);
    }
    if (QorTpkJournalList* j = GetJournal()) {
      // The cell is looked up from the kernel face, so the same lines serve both a new body and a
      // target.
      QorCell_var c = QorOcct::Cell(f, face);
      j->ReportCreation(origins, c.Ptr());
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorShellFromWireOperator::QorShellFromWireOperator(QorGeoFactory* iFactory, QorBody* iWires, QorSurface* iSurface,
                                                   QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _wires(iWires), _surface(iSurface)
{
  if (_wires) _wires->AddRef();
  if (_surface) _surface->AddRef();
}

QorShellFromWireOperator::~QorShellFromWireOperator()
{
  if (_wires) _wires->Release();
  if (_surface) _surface->Release();
}

// Finds the outer wire by area, builds the face on the given surface with the other wires as
// holes, and lets the shape fixer orient them. The journal gets one creation, from all the edges
// of the wire body.
int QorShellFromWireOperator::Run()
{
  SetResult(nullptr);
  if (!_wires || !_surface) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape ws = QorOcct::BodyShape(_wires);
    Handle(Geom_Surface) s = QorOcct::Surface(_surface);
    std::vector<TopoDS_Wire> wires;
    // The order met here numbers the wires: areas uses the same indices, and so does outer.
    for (TopExp_Explorer ex(ws, TopAbs_WIRE); ex.More(); ex.Next()) wires.push_back(TopoDS::Wire(ex.Current()));
    if (wires.empty()) return 1;
    // The largest closed wire is the outer one.
    std::vector<double> areas;
    for (const TopoDS_Wire& w : wires) {
      // A trial face for each wire alone, used only for its area; the flag has the wire bound the
      // finite side of the surface. A wire that gives no face counts as area 0.
      BRepBuilderAPI_MakeFace mf(s, w, Standard_True);
      double a = 0.0;
      if (mf.IsDone()) {
        GProp_GProps g;
        BRepGProp::SurfaceProperties(mf.Face(), g);
        a = std::abs(g.Mass());
      }
      areas.push_back(a);
    }
    // Ties keep the earlier wire. With areas 4, 100 and 9, index 1 becomes the outer wire and the
    // other two become holes.
    std::size_t outer = 0;
    for (std::size_t i = 1; i < wires.size(); ++i)
      if (areas[i] > areas[outer]) outer = i;
    BRepBuilderAPI_MakeFace mf(s, wires[outer], Standard_True);
    if (!mf.IsDone()) return 1;
    for (std::size_t i = 0; i < wires.size(); ++i)
      if (i != outer) mf.Add(wires[i]);
    TopoDS_Face face = mf.Face();
    // Wires oriented on the surface (outer counter-clockwise, holes clockwise).
    ShapeFix_Face fix(face);
    // The holes were added in whatever direction they had, so the orientation has to be settled
    // before the face is used.
    fix.FixOrientation();
    fix.Perform();
    face = fix.Face();
    // Along the surface normal.
    face.Orientation(TopAbs_FORWARD);
    QorBody* body = QorOps::MakeResult(f, face, GetFreezeMode());
    SetResult(body);
    if (QorTpkJournalList* j = GetJournal()) {
      QorListPtrQorGeometry origins;
      QorListPtrQorCell edges;
      _wires->GetAllCells(edges, 1);
      for (QorCell* e : edges) origins.Append(e);
      QorCell_var c = QorOcct::Cell(f, face);
      j->ReportCreation(origins, c.Ptr());
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// Only makes the operator, which the caller then owns; nothing is computed before Run.
QorShellFromWireOperator* CreateShellFromClosedWire(QorGeoFactory* iFactory, QorBody* iWires, QorSurface* iSurface,
                                                    QorTpkJournalList* iJournal)
{
  return new QorShellFromWireOperator(iFactory, iWires, iSurface, iJournal);
}

// ---------------------------------------------------------------------------------------------------

QorWireOperator::QorWireOperator(QorGeoFactory* iFactory, int iCount, QorCurve* const* iCurves, const int* iOrientations,
                                 QorBody* iBody, int iFreeze, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _into(iBody)
{
  if (_into) _into->AddRef();
  for (int i = 0; i < iCount; ++i) {
    // Null curves are skipped in all three vectors together, so one index always means the same
    // curve, its limits and its orientation.
    if (!iCurves[i]) continue;
    iCurves[i]->AddRef();
    _curves.push_back(iCurves[i]);
    _limits.push_back(iCurves[i]->GetLimits());
    _orientations.push_back(iOrientations ? iOrientations[i] : 1);
  }
  SetFreezeMode(iFreeze);
}

QorWireOperator::QorWireOperator(QorGeoFactory* iFactory, const QorListPtrQorCurve& iCurves, const QorRawCollint& iOrientations,
                                 QorBody* iBody, int iFreeze, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _into(iBody)
{
  if (_into) _into->AddRef();
  for (int i = 1; i <= iCurves.Size(); ++i) {
    if (!iCurves[i]) continue;
    iCurves[i]->AddRef();
    _curves.push_back(iCurves[i]);
    _limits.push_back(iCurves[i]->GetLimits());
    // i still counts the skipped null curves, so each orientation stays with the curve at its own
    // place in the caller's lists; missing entries count as 1.
    _orientations.push_back(i <= iOrientations.Size() ? iOrientations[i] : 1);
  }
  SetFreezeMode(iFreeze);
}

QorWireOperator::QorWireOperator(QorGeoFactory* iFactory, QorCurve* iCurve, const QorCrvLimits& iLimits, int iOrientation,
                                 QorBody* iBody, int iFreeze, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _into(iBody)
{
  if (_into) _into->AddRef();
  if (iCurve) {
    iCurve->AddRef();
    _curves.push_back(iCurve);
    // The caller's limits are used here, where the two list constructors take the curves' own.
    _limits.push_back(iLimits);
    _orientations.push_back(iOrientation);
  }
  SetFreezeMode(iFreeze);
}

QorWireOperator::~QorWireOperator()
{
  for (QorCurve* c : _curves) c->Release();
  if (_into) _into->Release();
}

// Makes one edge per curve, joins them into a wire, closes it when _close is set, and builds the
// body with the wires of _into placed first. Last, it ties the body's edges back to the caller's
// curves, which SweepOrigin relies on to report a swept face's origin.
int QorWireOperator::Run()
{
  SetResult(nullptr);
  if (_curves.empty()) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    std::vector<TopoDS_Edge> edges;
    std::vector<Handle(Geom_Curve)> built;  // the 3D curve of each caller's curve
    for (std::size_t i = 0; i < _curves.size(); ++i) {
      Handle(Geom_Curve) c = QorOcct::Curve(_curves[i]);
      TopoDS_Edge e;
      if (c.IsNull()) {
        // A curve on a surface: the edge is made on the surface and given its 3D curve.
        QorPCurve* pc = dynamic_cast<QorPCurve*>(_curves[i]);
        // Both the parameter curve and its surface are needed to make the edge; a curve of any
        // other class without a 3D form ends the run here.
        Handle(Geom2d_Curve) c2 = pc ? pc->GetCurveData()->pcurve : Handle(Geom2d_Curve)();
        Handle(Geom_Surface) s = pc ? QorOcct::Surface(pc->GetSurface()) : Handle(Geom_Surface)();
        if (c2.IsNull() || s.IsNull()) return 1;
        BRepBuilderAPI_MakeEdge me(c2, s, _limits[i].GetLow(), _limits[i].GetHigh());
        if (!me.IsDone()) return 1;
        e = me.Edge();
        // An edge made from a 2D curve has no 3D curve yet, and the matching of edges to source
        // curves further down needs one.
        if (!BRepLib::BuildCurves3d(e)) return 1;
        double t0, t1;
        c = BRep_Tool::Curve(e, t0, t1);
      } else {
        BRepBuilderAPI_MakeEdge me(c, _limits[i].GetLow(), _limits[i].GetHigh());
        if (!me.IsDone()) return 1;
        e = me.Edge();
      }
      // Kept in step with _curves: this handle is what later recognises the edge made from curve
      // i.
      built.push_back(c);
      // Reversing changes only the direction of travel; the edge keeps its curve and parameters,
      // so the handle still matches.
      if (_orientations[i] == -1) e.Reverse();
      edges.push_back(e);
    }
    BRepBuilderAPI_MakeWire mw;
    std::vector<TopoDS_Edge> made;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      mw.Add(edges[i]);
      // Each edge must meet the wire made so far; without _close, the first that does not ends the
      // run.
      if (!mw.IsDone() && !_close) return 1;
      made.push_back(mw.Edge());
    }
    TopoDS_Wire w = mw.Wire();
    if (_close) {
      // Bridge gaps and add the closing segment when missing.
      ShapeFix_Wire sfw;
      sfw.Load(w);
      sfw.ClosedWireMode() = Standard_True;
      // Confusion is 1e-7, so this works with a tolerance of 1e-3, much looser than that of the
      // wire builder.
      sfw.FixConnected(Precision::Confusion() * 1e4);
      TopoDS_Vertex v1, v2;
      TopExp::Vertices(sfw.Wire(), v1, v2);
      w = sfw.Wire();
      // The end vertices are compared as shapes, not by position: a wire that already closes has
      // the same vertex at both ends and needs nothing more.
      if (!v1.IsNull() && !v2.IsNull() && !v1.IsSame(v2)) {
        gp_Pnt p1 = BRep_Tool::Pnt(v1), p2 = BRep_Tool::Pnt(v2);
        BRepBuilderAPI_MakeWire close(w);
        // The segment runs from the wire's end back to its start. Ends closer than the confusion
        // distance get none, as the kernel makes no line edge between coincident points.
        if (p1.Distance(p2) > Precision::Confusion()) close.Add(BRepBuilderAPI_MakeEdge(v2, v1).Edge());
        if (close.IsDone()) w = close.Wire();
      }
      w.Closed(Standard_True);
    }
    // The given body's wires come first; their edges keep their source curves.
    TopoDS_Shape shape = w;
    std::vector<std::pair<TopoDS_Shape, QorCurve*>> kept;
    if (_into) {
      BRep_Builder builder;
      TopoDS_Compound all;
      builder.MakeCompound(all);
      for (TopExp_Explorer ex(QorOcct::BodyShape(_into), TopAbs_WIRE); ex.More(); ex.Next()) builder.Add(all, ex.Current());
      builder.Add(all, w);
      shape = all;
      QorListPtrQorCell former;
      _into->GetAllCells(former, 1);
      // Source curves belong to cells, not to kernel shapes, so they are noted beside each former
      // edge's shape to be set again on the result's edge with that shape.
      for (QorCell* c : former) kept.push_back({QorOcct::CellShape(c), static_cast<QorEdge*>(c)->GetSourceCurve()});
    }
    QorBody* body = QorOps::MakeResult(f, shape, GetFreezeMode());
    SetResult(body);
    // Each edge made from a caller's curve keeps that curve as its source.
    QorListPtrQorCell cells;
    body->GetAllCells(cells, 1);
    for (QorCell* c : cells) {
      QorEdge* e = static_cast<QorEdge*>(c);
      const TopoDS_Shape& es = QorOcct::CellShape(e);
      Handle(Geom_Curve) ec;
      double t0, t1;
      ec = BRep_Tool::Curve(TopoDS::Edge(es), t0, t1);
      // Handles are compared, not geometry: an edge matches only the very curve it was made with,
      // so an added closing segment gets no source curve.
      for (std::size_t i = 0; i < _curves.size(); ++i)
        if (built[i] == ec) e->SetSourceCurve(_curves[i]);
      // IsSame ignores orientation, so a former edge is found again whichever way it runs in the
      // result.
      for (const auto& k : kept)
        if (k.second && k.first.IsSame(es)) e->SetSourceCurve(k.second);
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorWireAssemblyOperator::QorWireAssemblyOperator(QorGeoFactory* iFactory, const QorListPtrQorBody& iWires,
                                                 QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal)
{
  // Null bodies are left out, so Run can use every entry without testing it.
  for (QorBody* b : iWires)
    if (b) {
      b->AddRef();
      _wires.push_back(b);
    }
}

QorWireAssemblyOperator::~QorWireAssemblyOperator()
{
  for (QorBody* b : _wires) b->Release();
}

// Pools the edges of all the bodies, lets the kernel chain them by the distance between their
// ends, and journals the pieces that had to be remade.
int QorWireAssemblyOperator::Run()
{
  SetResult(nullptr);
  if (_wires.empty()) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
    // The same edges are kept a second time, as the untouched originals that the journal compares
    // with the finished wire.
    std::vector<TopoDS_Shape> pieces;
    for (QorBody* b : _wires)
      for (TopExp_Explorer ex(QorOcct::BodyShape(b), TopAbs_EDGE); ex.More(); ex.Next()) {
        edges->Append(ex.Current());
        pieces.push_back(ex.Current());
      }
    Handle(TopTools_HSequenceOfShape) wires;
    // The false flag joins ends lying within the factory's resolution even when they share no
    // vertex. Doing so can replace an edge by a copy with another vertex, hence the comparison
    // below.
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, QorOps::Resolution(f), Standard_False, wires);
    if (wires.IsNull() || wires->Length() == 0) return 1;
    // Only the first wire becomes the result, even when the pieces chain into several.
    TopoDS_Shape w = wires->Value(1);
    SetResult(QorOps::MakeResult(f, w, GetFreezeMode()));
    if (QorTpkJournalList* j = GetJournal()) {
      // Pieces re-made by the connection are reported replaced by their edge in the wire.
      std::vector<TopoDS_Shape> made;
      for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) made.push_back(ex.Current());
      for (const TopoDS_Shape& p : pieces) {
        // A piece found in the wire, in either direction, was not remade and is not reported.
        bool same = false;
        for (const TopoDS_Shape& m : made) same = same || m.IsSame(p);
        if (same) continue;
        double t0, t1;
        Handle(Geom_Curve) pc = BRep_Tool::Curve(TopoDS::Edge(p), t0, t1);
        for (const TopoDS_Shape& m : made) {
          double u0, u1;
          Handle(Geom_Curve) mc = BRep_Tool::Curve(TopoDS::Edge(m), u0, u1);
          // A remade edge has new vertices but still refers to the same curve object, so equal
          // handles pair it with its piece. The first match ends the search, giving at most one
          // report per piece.
          if (mc == pc) {
            QorCell_var a = QorOcct::Cell(f, p), b = QorOcct::Cell(f, m);
            j->Report(QorTpkModification, a.Ptr(), b.Ptr());
            break;
          }
        }
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

QorWireAssemblyOperator* CreateHybWireAssembly(QorGeoFactory* iFactory, const QorListPtrQorBody& iWires,
                                               QorTpkJournalList* iJournal)
{
  return new QorWireAssemblyOperator(iFactory, iWires, iJournal);
}

// ---------------------------------------------------------------------------------------------------

QorParallelOperator::QorParallelOperator(QorGeoFactory* iFactory, QorBody* iWire, QorBody* iSkin, QorLaw* iLaw, int iSide,
                                         QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _wire(iWire), _skin(iSkin), _law(iLaw), _side(iSide)
{
  if (_wire) _wire->AddRef();
  if (_skin) _skin->AddRef();
  if (_law) _law->AddRef();
}

QorParallelOperator::~QorParallelOperator()
{
  if (_wire) _wire->Release();
  if (_skin) _skin->Release();
  if (_law) _law->Release();
}

// Offsets the first wire of the wire body in the plane of the skin's first face. An open wire is
// offset edge by edge with a sign worked out beforehand; a closed one is offset by the kernel both
// ways until a result lies on the wanted side.
int QorParallelOperator::Run()
{
  SetResult(nullptr);
  if (!_wire || !_skin || !_law) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape ws = QorOcct::BodyShape(_wire);
    TopoDS_Shape ss = QorOcct::BodyShape(_skin);
    TopoDS_Face face;
    for (TopExp_Explorer ex(ss, TopAbs_FACE); ex.More(); ex.Next()) {
      face = TopoDS::Face(ex.Current());
      break;
    }
    TopoDS_Wire w;
    for (TopExp_Explorer ex(ws, TopAbs_WIRE); ex.More(); ex.Next()) {
      w = TopoDS::Wire(ex.Current());
      break;
    }
    if (face.IsNull() || w.IsNull()) return 1;
    BRepAdaptor_Surface a(face);
    // The offset direction and both methods below rely on one constant normal, so only a planar
    // skin is accepted.
    if (a.GetType() != GeomAbs_Plane) return 1;
    // Oriented normal of the skin and the side wanted: N x t for +1.
    gp_Dir n = a.Plane().Axis().Direction();
    // The adaptor gives the plane without regard to the face's orientation, so a reversed face has
    // its normal turned here; otherwise the two sides would swap.
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    // A single value is read from the law, so the distance is the same all along the wire.
    double dist = _law->GetConstantValue();
    BRepTools_WireExplorer wex(w);
    if (!wex.More()) return 1;
    TopoDS_Edge e0 = wex.Current();
    double t0, t1;
    Handle(Geom_Curve) c0 = BRep_Tool::Curve(e0, t0, t1);
    gp_Pnt p0;
    gp_Vec tg;
    // The middle of the first edge is the probe point: its position and tangent decide the side
    // for the whole wire.
    c0->D1(0.5 * (t0 + t1), p0, tg);
    if (e0.Orientation() == TopAbs_REVERSED) tg.Reverse();
    // With n along +Z and travel along +X, side +1 gives +Y, the left of the travel, and -1 gives
    // -Y. A side of 0 counts as +1.
    gp_Vec want = gp_Vec(n).Crossed(tg) * double(_side >= 0 ? 1 : -1);
    bool open = !w.Closed() && !BRep_Tool::IsClosed(w);
    TopoDS_Shape best;
    if (open) {
      // An open wire: each edge's curve offset within the skin's plane towards the wanted side, over the
      // same parameters (a chain of tangent edges stays joined).
      BRepBuilderAPI_MakeWire made;
      // The wire explorer visits the edges in connected order, which the wire builder needs to
      // join the offset edges one after another.
      for (BRepTools_WireExplorer ex(w); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = ex.Current();
        // Inside this loop a is the edge's first parameter and hides the surface adaptor of the
        // same name.
        double a, b;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
        if (c.IsNull()) return 1;
        // Geom_OffsetCurve moves along T x N; the side +1 is N x t with t the tangent as traversed.
        const double d = (e.Orientation() == TopAbs_REVERSED ? 1.0 : -1.0) * (_side >= 0 ? 1.0 : -1.0) * dist;
        // For a forward edge along +X with n along +Z, side +1 and distance 2, d is -2; T x N is
        // -Y, so the edge moves 2 towards +Y, as wanted. A reversed edge flips d, because its
        // curve runs against the travel.
        Handle(Geom_Curve) o = new Geom_OffsetCurve(new Geom_TrimmedCurve(c, a, b), d, n);
        TopoDS_Edge oe = BRepBuilderAPI_MakeEdge(o, a, b).Edge();
        if (e.Orientation() == TopAbs_REVERSED) oe.Reverse();
        made.Add(oe);
        // At a sharp corner the offset ends separate and the run returns 1: a right angle offset
        // by 2 leaves them about 2.83 apart.
        if (!made.IsDone()) return 1;
      }
      best = made.Wire();
    }
    for (double sgn : {1.0, -1.0}) {
      // The open wire's result is already in best, so the two trials are for closed wires only.
      if (open) break;
      BRepOffsetAPI_MakeOffset off(w, GeomAbs_Intersection, open ? Standard_True : Standard_False);
      off.Perform(sgn * dist);
      // One direction may fail while the other works, so a failure only moves on to the next sign.
      if (!off.IsDone()) continue;
      TopoDS_Shape r = off.Shape();
      // Keep the offset lying on the wanted side: the side of its point nearest to the source's middle
      // point (a closed offset's centre of mass tells nothing: a circle's offsets share it).
      gp_Pnt q;
      // The nearest vertex is only a fallback, for when the distance computation below finds no
      // solution.
      double dmin = 1e300;
      for (TopExp_Explorer ex(r, TopAbs_VERTEX); ex.More(); ex.Next()) {
        gp_Pnt v = BRep_Tool::Pnt(TopoDS::Vertex(ex.Current()));
        if (v.Distance(p0) < dmin) dmin = v.Distance(p0), q = v;
      }
      BRepExtrema_DistShapeShape nearest(BRepBuilderAPI_MakeVertex(p0).Vertex(), r);
      if (nearest.IsDone() && nearest.NbSolution() > 0) q = nearest.PointOnShape2(1);
      gp_Vec side(p0, q);
      // Take a circle of radius 10 run counter-clockwise about +Z, side +1, distance 2. At (-10,
      // 0, 0) want points to the centre; the radius 12 offset is nearest at (-12, 0, 0) and gives
      // a negative product, the radius 8 one at (-8, 0, 0) a positive one and is kept.
      if (side.Dot(want) > 0.0) {
        best = r;
        break;
      }
      // The first offset that succeeded is kept in reserve, and becomes the result when neither
      // direction passes the side test.
      if (best.IsNull()) best = r;
    }
    if (best.IsNull()) return 1;
    SetResult(QorOps::MakeResult(f, best, GetFreezeMode()));
    if (QorTpkJournalList* j = GetJournal()) {
      QorListPtrQorCell src;
      _wire->GetAllCells(src, 1);
      QorListPtrQorCell made;
      PeekResult()->GetAllCells(made, 1);
      // Each offset edge from the source edge nearest to it.
      for (QorCell* m : made) {
        QorCell* from = nullptr;
        double dmin = 1e300;
        QorMathBox mb = m->GetBoundingBox();
        for (QorCell* s : src) {
          // Nearness is judged between the centres of the bounding boxes, not between the curves;
          // on equal distances the earlier source edge stays.
          double dd = mb.GetCenter().DistanceTo(s->GetBoundingBox().GetCenter());
          if (dd < dmin) dmin = dd, from = s;
        }
        if (from) j->ReportCreation(QorOps::List({from}), m);
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

QorParallelOperator* CreateTopParallel(QorGeoFactory* iFactory, QorBody* iWire, QorBody* iSkin, QorLaw* iLaw, int iSide,
                                       QorTpkJournalList* iJournal)
{
  return new QorParallelOperator(iFactory, iWire, iSkin, iLaw, iSide, iJournal);
}

// A second entry point to the same operator, so a change to CreateTopParallel also reaches the
// callers of this one.
QorParallelOperator* CreateTopOpParallel(QorGeoFactory* iFactory, QorBody* iWire, QorBody* iSkin, QorLaw* iLaw, int iSide,
                                         QorTpkJournalList* iJournal)
{
  return CreateTopParallel(iFactory, iWire, iSkin, iLaw, iSide, iJournal);
}
