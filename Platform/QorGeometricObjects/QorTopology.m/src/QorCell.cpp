// Cells over kernel shapes: identity per (shape, location) in a factory, bounding domains made from
// the shape on first need, hand-built cells made into shapes when their body is frozen.
#include "QorGeometricObjects/QorOcct.h"
#include "QorTopologyInternal.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom2d_Curve.hxx>
#include <gp.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <ShapeFix_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>

// Turns kernel shapes into cells on request, and hand-edited cells back into kernel shapes.
// QorEnsureBounds reads a cell's bounding domains top down, creating the cells below through the
// factory's map; BuildCell and BuildDomainShape go the other way, bottom up. The setters for
// points, curves, surfaces, vertices and loops mark a cell dirty and advance a shared edit stamp,
// so the next CellShape call rebuilds it and cached boxes expire. Cells hold references on their
// domains and domains on the cells they use; the links back, from map to cell and from domain to
// owner, are plain pointers cleared by the cell's destructor.
QOR_IMPLEMENT_CLASS_NOCREATE(QorCell, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorVertex, QorCell, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorEdge, QorCell, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorFace, QorCell, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorVolume, QorCell, QorKindClass, "QorNull", "QorGeometricObjects")

static unsigned long gCellEdits = 1;
// The stamp is one counter for the whole program, compared for equality only. A result stored
// together with it (unchangedAt, tightAt) holds until some cell, in whatever factory, is edited by
// hand.
unsigned long QorCellEditStamp() { return gCellEdits; }
// A setter that changes what a cell is built from has to call this, or BuildCell and
// GetBoundingBox would go on trusting results kept under the old stamp.
void QorCellEdited() { ++gCellEdits; }

// ---------------------------------------------------------------------------------------------------
// Identity.

static TopAbs_Orientation Plain(TopAbs_Orientation o) { return o == TopAbs_REVERSED ? TopAbs_REVERSED : TopAbs_FORWARD; }

// Looks up without creating: null means that no cell stands for the shape yet, or that an argument
// was null.
QorCell* QorOcct::FindCell(QorGeoFactory* iFactory, const TopoDS_Shape& iShape)
{
  if (!iFactory || iShape.IsNull()) return nullptr;
  QorCell* const* c = iFactory->GetFactoryData()->cells.Seek(iShape);
  return c ? *c : nullptr;
}

// Finds the cell or makes one of the matching class. Shapes in between, such as wires, shells and
// compounds, are domains rather than cells and give an empty handle.
QorCell_var QorOcct::Cell(QorGeoFactory* iFactory, const TopoDS_Shape& iShape)
{
  if (!iFactory || iShape.IsNull()) return QorCell_var();
  auto& m = iFactory->GetFactoryData()->cells;
  if (QorCell* const* found = m.Seek(iShape)) return QorCell_var(*found);
  QorCell* c = nullptr;
  switch (iShape.ShapeType()) {
    case TopAbs_VERTEX: c = new QorVertex(iFactory); break;
    case TopAbs_EDGE: c = new QorEdge(iFactory); break;
    case TopAbs_FACE: c = new QorFace(iFactory); break;
    case TopAbs_SOLID: c = new QorVolume(iFactory); break;
    default: return QorCell_var();
  }
  // The cell keeps the forward shape, whichever occurrence was met first. The sense of an
  // occurrence is then told apart by UseOrientation: 1 for a forward one, -1 for a reversed one.
  c->GetCellData()->shape = iShape.Oriented(TopAbs_FORWARD);
  // The map takes no reference here. The cell's destructor removes the entry, so a dead cell is
  // not found again.
  m.Bind(c->GetCellData()->shape, c);
  QorCell_var h(c);
  // The handle already holds the cell, so dropping the creation reference leaves the caller's
  // handle as what keeps a new cell alive.
  c->Release();
  return h;
}

short QorOcct::UseOrientation(const QorCell* iCell, const TopoDS_Shape& iOccurrence)
{
  if (!iCell) return 1;
  // The sense is relative to the cell's own shape, which is reversed for a hand-built edge or face
  // lying against its geometry: a reversed occurrence of such a cell gives 1. Plain counts
  // INTERNAL and EXTERNAL as forward, so the answer is 1 or -1.
  return Plain(iOccurrence.Orientation()) == Plain(iCell->GetCellData()->shape.Orientation()) ? 1 : -1;
}

// The reverse of UseOrientation: the cell's shape as a domain uses it. It goes through CellShape,
// so a hand-made or dirty cell is built on the way, and the result is null when that fails.
TopoDS_Shape QorOcct::UseShape(const QorCell* iCell, short iOrientation)
{
  TopoDS_Shape s = CellShape(iCell);
  if (s.IsNull()) return s;
  return iOrientation == -1 ? s.Reversed() : s;
}

// Rebinds a cell under a new shape.
static void SetCellShape(QorCell* c, const TopoDS_Shape& s)
{
  // The map entry and the stored shape have to change together. The old key is removed while
  // d->shape still holds it, then the new one is bound, and only then is the field overwritten.
  QorCellData* d = c->GetCellData();
  if (QorGeoFactory* f = c->GetContainer()) {
    auto& m = f->GetFactoryData()->cells;
    if (!d->shape.IsNull()) {
      QorCell* const* cur = m.Seek(d->shape);
      // The entry for the old shape may by now belong to another cell, which must keep it.
      if (cur && *cur == c) m.UnBind(d->shape);
    }
    if (!s.IsNull()) {
      // A shape already bound to another cell goes over to this one, so a lookup from here on
      // finds the rebuilt cell.
      if (m.IsBound(s)) m.UnBind(s);
      m.Bind(s, c);
    }
  }
  d->shape = s;
  d->tolerancesInLine = false;
  // Geometry handed out for the former shape no longer stands for it.
  if (d->geometry && !d->handMade) {
    // Only a wrapper read from the kernel shape is dropped, and GetCurve, GetSurface or GetPoint
    // makes a new one when asked. A hand-made cell keeps its wrapper, since that came from what
    // the caller set.
    d->geometry->Release();
    d->geometry = nullptr;
  }
}

// ---------------------------------------------------------------------------------------------------
// Bounding domains from the shape.

static QorDomain* NewBoundDomain(QorCell* owner, int dim, const TopoDS_Shape& shape)
{
  QorGeoFactory* f = owner->GetContainer();
  QorDomain* d;
  if (dim == 1) d = new QorLoop(f);
  else if (dim == 2) d = new QorShell(f);
  else d = new QorDomain(f, dim);
  // The link to the owner carries no reference, as the owner already holds the domain and a second
  // one would make a cycle. The owner's destructor sets it to null.
  d->GetDomainData()->owner = owner;
  d->GetDomainData()->shape = shape;
  // Marks the stored shape as matching the uses, which lets BuildDomainShape hand it back
  // unchanged. Editing the domain by hand clears the flag.
  d->GetDomainData()->fromKernel = true;
  return d; // creation reference, taken by the owner's list
}

// A domain holds one reference for each entry in its uses, so a cell used twice, such as a seam
// edge, is held twice. Whoever removes an entry has to release it, as AddVertex does.
static void AddUse(QorDomain* d, QorCell* c, short o)
{
  if (!c) return;
  c->AddRef();
  d->GetDomainData()->uses.emplace_back(c, o);
}

static void LoopUses(QorDomain* loop, QorGeoFactory* f, const TopoDS_Wire& w, const TopoDS_Face& face)
{
  // Counts the wire's edges first, because the wire explorer walks from edge to connected edge and
  // can stop early on a wire with gaps. If it reaches 3 of 4 edges, the counts differ and the
  // edges are taken in stored order instead: the running order is lost, but no edge is.
  int count = 0;
  for (TopoDS_Iterator it(w); it.More(); it.Next()) ++count;
  std::vector<TopoDS_Shape> ordered;
  for (BRepTools_WireExplorer ex(w, face); ex.More(); ex.Next()) ordered.push_back(ex.Current());
  if (static_cast<int>(ordered.size()) != count) {
    ordered.clear();
    for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) ordered.push_back(ex.Current());
  }
  for (const TopoDS_Shape& e : ordered) {
    QorCell_var c = QorOcct::Cell(f, e);
    AddUse(loop, c, QorOcct::UseOrientation(c, e));
  }
}

// Fills the list of bounding domains on first need, which is why it works on a const cell. A
// hand-made cell is left alone, as its list is what the caller put there.
void QorEnsureBounds(const QorCell* iCell)
{
  QorCell* c = const_cast<QorCell*>(iCell);
  QorCellData* d = c->GetCellData();
  if (d->boundsBuilt || d->handMade) return;
  // Set before the reading starts, so a cell with no shape, no factory or a kernel failure is not
  // tried again at the next query. It then keeps the domains gathered up to that point, perhaps
  // none.
  d->boundsBuilt = true;
  if (d->shape.IsNull()) return;
  QorGeoFactory* f = c->GetContainer();
  if (!f) return;
  try {
    switch (d->shape.ShapeType()) {
      case TopAbs_EDGE: {
        TopoDS_Vertex v1, v2;
        // The last argument makes the edge's orientation count, so v1 is where the edge starts as
        // it runs, even when its shape is reversed.
        TopExp::Vertices(TopoDS::Edge(d->shape), v1, v2, Standard_True);
        // An edge without vertices gets no domain at all, so GetVertex answers null for it.
        if (v1.IsNull() && v2.IsNull()) break;
        // The kernel has no shape for a pair of end vertices, so the domain starts with a null
        // one; BuildDomainShape makes a compound when it is needed.
        QorDomain* dom = NewBoundDomain(c, 0, TopoDS_Shape());
        // 1 marks the start and -1 the end. A closed edge lists the same vertex twice, once with
        // each sign.
        if (!v1.IsNull()) AddUse(dom, QorOcct::Cell(f, v1), 1);
        if (!v2.IsNull()) AddUse(dom, QorOcct::Cell(f, v2), -1);
        d->bounds.push_back(dom);
        break;
      }
      case TopAbs_FACE: {
        // Loops run about the surface normal whatever the face's orientation: read the forward face.
        TopoDS_Face face = TopoDS::Face(d->shape.Oriented(TopAbs_FORWARD));
        // The outer wire goes to the front of the list, so domain 1 is the outer loop and the
        // holes follow in stored order. If the kernel names no outer wire, the stored order
        // stands.
        TopoDS_Wire outer = BRepTools::OuterWire(face);
        std::vector<TopoDS_Wire> wires;
        for (TopoDS_Iterator it(face); it.More(); it.Next())
          if (it.Value().ShapeType() == TopAbs_WIRE) {
            if (!outer.IsNull() && it.Value().IsSame(outer)) wires.insert(wires.begin(), TopoDS::Wire(it.Value()));
            else wires.push_back(TopoDS::Wire(it.Value()));
          }
        for (const TopoDS_Wire& w : wires) {
          QorDomain* loop = NewBoundDomain(c, 1, w);
          // The loop is not in the bounds list yet, so its creation reference has to be dropped
          // here when reading fails. Loops finished before it stay in the list.
          try {
            LoopUses(loop, f, w, face);
          } catch (...) {
            loop->Release();
            throw;
          }
          d->bounds.push_back(loop);
        }
        break;
      }
      case TopAbs_SOLID: {
        TopoDS_Solid solid = TopoDS::Solid(d->shape.Oriented(TopAbs_FORWARD));
        TopoDS_Shell outer;
        // A failure to tell the outer shell is caught here, on its own, so the shells are still
        // read, in their stored order. Otherwise the outer shell comes first and the cavities
        // after it.
        try {
          outer = BRepClass3d::OuterShell(solid);
        } catch (Standard_Failure&) {
        }
        std::vector<TopoDS_Shape> shells;
        for (TopoDS_Iterator it(solid); it.More(); it.Next())
          if (it.Value().ShapeType() == TopAbs_SHELL) {
            if (!outer.IsNull() && it.Value().IsSame(outer)) shells.insert(shells.begin(), it.Value());
            else shells.push_back(it.Value());
          }
        for (const TopoDS_Shape& s : shells) {
          QorDomain* sh = NewBoundDomain(c, 2, s);
          for (TopoDS_Iterator it(s); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_FACE) continue;
            QorCell_var fc = QorOcct::Cell(f, it.Value());
            // Faces of a volume point into the matter: the kernel's point out of it.
            AddUse(sh, fc, static_cast<short>(-QorOcct::UseOrientation(fc, it.Value())));
          }
          d->bounds.push_back(sh);
        }
        break;
      }
      default: break;
    }
  } catch (Standard_Failure&) {
  }
}

// ---------------------------------------------------------------------------------------------------
// Shapes of hand-built cells.

namespace
{
// A cell shared by several domains is reached from each of them. The first visit clears its dirty
// flag, so without this record the second visitor would be told that nothing changed and would
// keep its old wire or shell.
struct BuildPass {
  std::unordered_map<const QorCell*, bool> done; // cell -> its shape changed in this pass
};
} // namespace

static bool BuildCell(QorCell* c, BuildPass& pass);

static TopoDS_Shape BuildDomainShape(QorDomain* dom, BuildPass& pass, bool& changed)
{
  // Cells below are built first, because the shape is put together from their finished shapes.
  // With none of them changed and the domain unedited, the stored shape is returned as it is,
  // which keeps its identity in the kernel.
  QorDomainData* dd = dom->GetDomainData();
  changed = false;
  for (auto& u : dd->uses)
    if (BuildCell(u.first, pass)) changed = true;
  if (!changed && !dd->shape.IsNull() && dd->fromKernel) return dd->shape;
  BRep_Builder b;
  TopoDS_Shape s;
  // A volume's shell stores its uses pointing into the matter, the opposite of the kernel. The
  // sign is turned back for the build: a face the kernel has forward is stored as -1 and goes into
  // the shell as -(-1) = 1.
  bool volumeShell = dd->owner && dd->owner->GetDimension() == 3;
  switch (dd->dimension) {
    case 0: {
      TopoDS_Compound comp;
      b.MakeCompound(comp);
      // Vertices go in unreversed whatever their sign; the signs are read from the uses when the
      // edge itself is built.
      for (auto& u : dd->uses) b.Add(comp, QorOcct::UseShape(u.first, 1));
      s = comp;
      break;
    }
    case 1: {
      TopoDS_Wire w;
      b.MakeWire(w);
      for (auto& u : dd->uses) {
        TopoDS_Shape e = QorOcct::UseShape(u.first, u.second);
        // An edge that could not be built is left out, and the wire is made from the rest.
        if (!e.IsNull()) b.Add(w, e);
      }
      TopoDS_Vertex v1, v2;
      TopExp::Vertices(w, v1, v2);
      // The builder does not work out the closed flag itself. The wire counts as closed when its
      // two end vertices are the same vertex, not merely at the same place.
      w.Closed(!v1.IsNull() && v1.IsSame(v2));
      s = w;
      break;
    }
    case 2: {
      TopoDS_Shell sh;
      b.MakeShell(sh);
      for (auto& u : dd->uses) {
        short o = volumeShell ? static_cast<short>(-u.second) : u.second;
        TopoDS_Shape fs = QorOcct::UseShape(u.first, o);
        if (!fs.IsNull()) b.Add(sh, fs);
      }
      sh.Closed(BRep_Tool::IsClosed(sh));
      s = sh;
      break;
    }
    case 3: {
      // A single volume stands for the domain by itself; several, or none, are wrapped in a
      // compound.
      if (dd->uses.size() == 1) {
        s = QorOcct::UseShape(dd->uses[0].first, dd->uses[0].second);
      } else {
        TopoDS_Compound comp;
        b.MakeCompound(comp);
        for (auto& u : dd->uses) b.Add(comp, QorOcct::UseShape(u.first, u.second));
        s = comp;
      }
      break;
    }
    default: break;
  }
  // From here the stored shape matches the uses again, so the next pass can reuse it until a cell
  // below changes or the domain is edited.
  dd->shape = s;
  dd->fromKernel = true;
  changed = true;
  return s;
}

static void EnsurePCurves(const TopoDS_Face& face)
{
  BRepAdaptor_Surface a(face, Standard_False);
  // On a plane the kernel derives an edge's parameter curve when it is asked for. On other
  // surfaces it has to be stored with the edge, and face classification and meshing depend on it,
  // so missing ones are added.
  if (a.GetType() == GeomAbs_Plane) return;
  ShapeFix_Edge fix;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    double f, l;
    if (BRep_Tool::CurveOnSurface(e, face, f, l).IsNull()) fix.FixAddPCurve(e, face, Standard_False);
  }
}

// Builds the shape of a cell when needed; answers true when its shape changed.
static bool BuildCell(QorCell* c, BuildPass& pass)
{
  // A cell is handled once per pass, and later visitors get the first answer.
  auto it = pass.done.find(c);
  if (it != pass.done.end()) return it->second;
  // Entered as unchanged before going down, so the paths that leave early or fail need not record
  // anything.
  pass.done[c] = false;
  QorCellData* d = c->GetCellData();
  if (!d->handMade && !d->dirty) {
    // A kernel cell changes only when a bounding domain was edited by hand below it: looked at once per
    // generation of hand edits.
    if (!d->boundsBuilt || d->unchangedAt == QorCellEditStamp()) return false;
    bool sub = false;
    for (QorDomain* dom : d->bounds) {
      for (auto& u : dom->GetDomainData()->uses)
        if (BuildCell(u.first, pass)) sub = true;
      // A domain that lost its kernel flag was edited directly, so it counts as changed even when
      // its cells did not.
      if (!dom->GetDomainData()->fromKernel) sub = true;
    }
    if (!sub) {
      // Stored only when the whole walk found nothing. If something did change, the cell goes on
      // to be rebuilt below.
      d->unchangedAt = QorCellEditStamp();
      return false;
    }
  }
  bool changedSub = false;
  std::vector<TopoDS_Shape> subShapes;
  // Domains are built before the cell, both for their shapes and because the edge case below reads
  // vertices that must already be built.
  for (QorDomain* dom : d->bounds) {
    bool ch = false;
    subShapes.push_back(BuildDomainShape(dom, pass, ch));
    changedSub = changedSub || ch;
  }
  // A hand-made cell that is already built, with nothing new in it or under it, keeps its shape.
  if (!d->dirty && !changedSub && !d->shape.IsNull()) return false;
  BRep_Builder b;
  TopoDS_Shape result;
  try {
    switch (c->GetDimension()) {
      case 0: {
        QorMathPoint p = static_cast<QorVertex*>(c)->GetMathPoint();
        // The point set by hand decides the position while the vertex is being built.
        if (d->handPoint) p = d->handPoint->GetMathPoint();
        TopoDS_Vertex v;
        b.MakeVertex(v, QorOcct::Pnt(p), Precision::Confusion());
        result = v;
        break;
      }
      case 1: {
        Handle(Geom_Curve) curve = d->handCurve ? QorOcct::Curve(d->handCurve) : Handle(Geom_Curve)();
        QorVertex* vs = nullptr;
        QorVertex* ve = nullptr;
        // The first use of each sign gives the start and the end vertex; any further ones are
        // ignored.
        if (!d->bounds.empty()) {
          for (auto& u : d->bounds[0]->GetDomainData()->uses) {
            if (u.second == 1 && !vs) vs = static_cast<QorVertex*>(u.first);
            else if (u.second == -1 && !ve) ve = static_cast<QorVertex*>(u.first);
          }
        }
        // A kernel edge whose vertices changed has no curve set by hand, so it is rebuilt on the
        // curve of its former shape.
        if (curve.IsNull() && !d->shape.IsNull()) {
          double f0, f1;
          curve = BRep_Tool::Curve(TopoDS::Edge(d->shape), f0, f1);
        }
        // Without a curve or one of the two ends the result stays null. The cell then remains
        // dirty, and the next CellShape call tries again.
        if (curve.IsNull() || !vs || !ve) break;
        short oc = d->geometryOrientation;
        // Taken forward because the edge builder gives the two ends their orientation itself.
        TopoDS_Vertex tvs = TopoDS::Vertex(QorOcct::CellShape(vs).Oriented(TopAbs_FORWARD));
        TopoDS_Vertex tve = TopoDS::Vertex(QorOcct::CellShape(ve).Oriented(TopAbs_FORWARD));
        double t0 = d->handCurve ? d->handCurve->GetCurveData()->t0 : curve->FirstParameter();
        double t1 = d->handCurve ? d->handCurve->GetCurveData()->t1 : curve->LastParameter();
        QorCrvParam ps, pe;
        double ds = 0.0, de = 0.0;
        QorCurve* qc = d->handCurve;
        // The curve's limits are narrowed to the parameters at the two vertices; if either lookup
        // fails, the limits stand.
        if (qc && qc->GetParam(vs->GetMathPoint(), ps, &ds) && qc->GetParam(ve->GetMathPoint(), pe, &de)) {
          double a = ps.GetParam(), e = pe.GetParam();
          // A closed edge has one vertex, so both lookups may give the same parameter and an empty
          // range. The full limits are used instead. With limits 0 and 6.28 and orientation -1, a
          // and e become 6.28 and 0, and the lines below turn them into t0 = 0 and t1 = 6.28.
          if (tvs.IsSame(tve)) {
            a = t0;
            e = t1;
            if (oc == -1) std::swap(a, e);
          }
          t0 = oc == 1 ? a : e;
          t1 = oc == 1 ? e : a;
        }
        if (t1 < t0) std::swap(t0, t1);
        // The kernel edge is made along the curve and reversed afterwards if the cell runs against
        // it. With orientation -1, start at parameter 5 and end at 2, the range is 2 to 5 with the
        // end vertex first; after the reversal the edge runs from the start vertex to the end
        // vertex.
        TopoDS_Vertex first = oc == 1 ? tvs : tve, last = oc == 1 ? tve : tvs;
        BRepBuilderAPI_MakeEdge mk(curve, first, last, t0, t1);
        if (!mk.IsDone()) break;
        result = mk.Edge();
        if (oc == -1) result.Reverse();
        if (d->handCurve) d->handCurve->GetCurveData()->cellUses++;
        break;
      }
      case 2: {
        Handle(Geom_Surface) surface = d->handSurface ? QorOcct::Surface(d->handSurface) : Handle(Geom_Surface)();
        TopoDS_Face face;
        // A kernel face without a surface set by hand keeps its own surface, location and
        // tolerance: the empty copy drops the wires alone, and the rebuilt ones go in below.
        if (!d->shape.IsNull() && d->handSurface == nullptr) {
          face = TopoDS::Face(d->shape.Oriented(TopAbs_FORWARD).EmptyCopied());
        } else {
          if (surface.IsNull()) break;
          b.MakeFace(face, surface, Precision::Confusion());
          if (d->handSurface) d->handSurface->GetSurfaceData()->faceUses++;
        }
        // Wires are added while the face is forward, as loops run about the surface normal. The
        // face is reversed as a whole only after that, so the loops need no turning.
        for (const TopoDS_Shape& w : subShapes)
          if (!w.IsNull()) b.Add(face, w);
        // Has to follow the wires, since it looks at the edges the face now holds.
        EnsurePCurves(face);
        result = face;
        if (d->geometryOrientation == -1) result.Reverse();
        break;
      }
      case 3: {
        TopoDS_Solid solid;
        b.MakeSolid(solid);
        for (const TopoDS_Shape& s : subShapes)
          if (!s.IsNull()) b.Add(solid, s);
        result = solid;
        break;
      }
      default: break;
    }
  } catch (Standard_Failure&) {
    // A kernel failure is treated like a cell that cannot be built yet: the old shape and the
    // dirty flag stay, and the caller is told that nothing changed.
    result.Nullify();
  }
  if (result.IsNull()) return false;
  // Brings the edge's curves into step with one another within tolerance before the shape is bound
  // and used by faces.
  if (c->GetDimension() == 1) BRepLib::SameParameter(result, Precision::Confusion());
  SetCellShape(c, result);
  d->dirty = false;
  // The domains used for the build are the cell's bounds. Without this, QorEnsureBounds could read
  // the new shape and add the same domains again.
  d->boundsBuilt = true;
  pass.done[c] = true;
  return true;
}

// Gives the cell's shape, building it when it is missing or dirty. A cell that is neither is
// answered as it stands, without a look for edits further down; BuildDomainShape does that look.
// The result can be null, or the former shape, when a build fails, so callers test it.
TopoDS_Shape QorOcct::CellShape(const QorCell* iCell)
{
  if (!iCell) return TopoDS_Shape();
  QorCellData* d = iCell->GetCellData();
  if (d->shape.IsNull() || d->dirty) {
    BuildPass pass;
    BuildCell(const_cast<QorCell*>(iCell), pass);
  }
  return d->shape;
}

// Rebuilds what hand edits changed below the domains (used by the body's freeze).
TopoDS_Shape QorBuildDomainShape(QorDomain* iDomain)
{
  // A fresh pass for each call: the record of what changed is valid only while nothing is edited.
  BuildPass pass;
  bool changed = false;
  return BuildDomainShape(iDomain, pass, changed);
}

TopoDS_Shape QorOcct::DomainShape(QorDomain* iDomain) { return QorBuildDomainShape(iDomain); }

// ---------------------------------------------------------------------------------------------------
// QorCell.

QorCell::QorCell(QorGeoFactory* iFactory) : QorGeometry(iFactory), _cd(new QorCellData) {}

QorCell::~QorCell()
{
  QorCellData* d = _cd;
  if (QorGeoFactory* f = GetContainer())
    if (!d->shape.IsNull()) {
      auto& m = f->GetFactoryData()->cells;
      QorCell* const* cur = m.Seek(d->shape);
      // After a rebind the entry may belong to another cell, so it is removed only when it still
      // points here.
      if (cur && *cur == this) m.UnBind(d->shape);
    }
  for (QorDomain* dom : d->bounds) {
    // Others may hold the domain longer than this cell lives, so its link back is cleared before
    // the reference is given up.
    dom->GetDomainData()->owner = nullptr;
    dom->Release();
  }
  if (d->geometry) d->geometry->Release();
  if (d->sourceCurve) d->sourceCurve->Release();
  if (d->handCurve) d->handCurve->Release();
  if (d->handSurface) d->handSurface->Release();
  if (d->handPoint) d->handPoint->Release();
  delete d;
}

int QorCell::IsATypeOf(unsigned int iType) const { return iType == QorCellType || QorGeometry::IsATypeOf(iType); }

int QorCell::GetNumberOfBoundingDomains() const
{
  QorEnsureBounds(this);
  return static_cast<int>(_cd->bounds.size());
}

QorDomain* QorCell::GetBoundingDomain(int iIndex) const
{
  QorEnsureBounds(this);
  // Indices run from 1 to the number of domains; others give null. The domain is returned without
  // an added reference, so the cell still owns it.
  if (iIndex < 1 || iIndex > static_cast<int>(_cd->bounds.size())) return nullptr;
  return _cd->bounds[iIndex - 1];
}

// Appends to the list without emptying it first.
void QorCell::GetBoundingDomains(QorListPtrQorDomain& oDomains) const
{
  QorEnsureBounds(this);
  for (QorDomain* d : _cd->bounds) oDomains.Append(d);
}

int QorCell::GetBoundedCells(QorBody* iBody, QorListPtrQorCell& oCells, QorRawCollint* oOrientations) const
{
  if (!iBody) return 0;
  // The answer comes from the body's cache of which cells each cell bounds. The cells are appended
  // to what the list holds, and the orientations, when wanted, are appended in the same order, so
  // the two lists match entry by entry.
  const QorBoundedCells::Range cells = QorGetBodyCache(iBody).GetBounded().Of(this);
  for (auto& p : cells) {
    oCells.Append(p.first);
    if (oOrientations) oOrientations->Append(p.second);
  }
  return static_cast<int>(cells.size());
}

int QorCell::GetNumberOfBoundedCells(QorBody* iBody) const
{
  if (!iBody) return 0;
  return static_cast<int>(QorGetBodyCache(iBody).GetBounded().Of(this).size());
}

void QorCell::GetUsingDomains(QorBody* iBody, QorListPtrQorDomain& oDomains) const
{
  // Goes up to the cells this one bounds in the body, then down into their domains to pick those
  // that contain it. Locate keeps a domain from being listed twice if its cell comes up more than
  // once.
  QorListPtrQorCell up;
  GetBoundedCells(iBody, up);
  for (QorCell* c : up) {
    QorEnsureBounds(c);
    for (QorDomain* d : c->GetCellData()->bounds)
      if (d->Contains(this) && !oDomains.Locate(d)) oDomains.Append(d);
  }
}

// The kernel's tight box, kept by the cell until a cell is edited by hand (a bend pairs the cells of its wall's
// piece by their boxes at every build, and most of them were there at the build before).
void QorCell::GetBoundingBox(QorMathBox& oBox) const
{
  // Emptied first, so a cell without a shape, or one on which the kernel fails, gives an empty box
  // rather than the caller's old values.
  oBox.SetToEmpty();
  const unsigned long stamp = QorCellEditStamp();
  // An edit to an unrelated cell also makes the kept box count as old. That costs a recomputation,
  // but spares a search for what the edit touched.
  if (_cd && _cd->tightAt == stamp) {
    oBox = QorOcct::Box(_cd->tightBox);
    return;
  }
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return;
  try {
    Bnd_Box b;
    // The two flags leave out triangulation and tolerances, so the box follows the exact geometry
    // and does not depend on whether the shape has been meshed.
    BRepBndLib::AddOptimal(s, b, Standard_False, Standard_False);
    oBox = QorOcct::Box(b);
    if (_cd) {
      _cd->tightBox = b;
      _cd->tightAt = stamp;
    }
  } catch (Standard_Failure&) {
  }
}

void QorCell::GetAllLinks(QorListPtrQorGeometry& oLinks) const
{
  QorEnsureBounds(this);
  for (QorDomain* d : _cd->bounds) oLinks.Append(d);
  if (_cd->geometry) oLinks.Append(_cd->geometry);
}

// 0 means the kernel finds the shape valid. A missing shape or a failing check gives 1, the same
// as an invalid one.
int QorCell::Check() const
{
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return 1;
  try {
    BRepCheck_Analyzer a(s);
    return a.IsValid() ? 0 : 1;
  } catch (Standard_Failure&) {
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------
// Vertices.

QorPoint* QorVertex::GetPoint() const
{
  if (_cd->handPoint) return _cd->handPoint;
  // Made once and then kept, so repeated calls return the same point object. The cell owns it, and
  // SetCellShape drops it when a kernel vertex gets another shape.
  if (!_cd->geometry) {
    QorMathPoint p = GetMathPoint();
    QorCartesianPoint* cp = new QorCartesianPoint(GetContainer(), p);
    _cd->geometry = cp; // creation reference
  }
  return static_cast<QorPoint*>(_cd->geometry);
}

QorMathPoint QorVertex::GetMathPoint() const
{
  // While the vertex is unbuilt or dirty, the point set by hand gives the position; once built,
  // the shape does. This lets BuildCell and edge building ask for the position at either stage.
  if (_cd->handPoint && (_cd->shape.IsNull() || _cd->dirty)) return _cd->handPoint->GetMathPoint();
  if (_cd->shape.IsNull()) return _cd->handPoint ? _cd->handPoint->GetMathPoint() : QorMathPoint();
  return QorOcct::Point(BRep_Tool::Pnt(TopoDS::Vertex(_cd->shape)));
}

int QorVertex::SetPoint(QorPoint* iPoint)
{
  if (!iPoint) return 0;
  // The new point is referenced before the old one is released, so setting the same point again
  // cannot destroy it in between.
  iPoint->AddRef();
  if (_cd->handPoint) _cd->handPoint->Release();
  _cd->handPoint = iPoint;
  if (!_cd->handMade) {
    _cd->handMade = true;
    // A vertex has no bounding domains, so there is nothing to read from a former shape.
    _cd->boundsBuilt = true;
  }
  _cd->dirty = true;
  QorCellEdited();
  return 1;
}

int QorVertex::SetPointOnEdge(QorEdge* iEdge, QorPointOnEdgeCurve* iPoint, short)
{
  if (!iEdge || !iPoint) return 0;
  // The vertex lies where the point is; the edge takes its parameter from it when built.
  if (_cd->handMade || _cd->shape.IsNull()) return SetPoint(iPoint);
  return 1;
}

int QorVertex::IsIdentical(const QorVertex* iOther) const
{
  if (!iOther) return 0;
  if (iOther == this) return 1;
  // Two different vertices count as identical when closer than the factory's resolution, or than
  // 1e-3 without a factory. A distance equal to the resolution is not enough.
  double res = GetContainer() ? GetContainer()->GetResolution(0) : 1e-3;
  return GetMathPoint().DistanceTo(iOther->GetMathPoint()) < res ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Edges.

QorVertex* QorEdge::GetVertex(int iIndex) const
{
  QorEnsureBounds(this);
  if (_cd->bounds.empty()) return nullptr;
  // Index 0 asks for the start vertex, whose use is 1; other indices give the end vertex, whose
  // use is -1.
  short want = iIndex == 0 ? 1 : -1;
  for (auto& u : _cd->bounds[0]->GetDomainData()->uses)
    if (u.second == want) return static_cast<QorVertex*>(u.first);
  return nullptr;
}

QorEdgeCurve* QorEdge::GetCurve(short* oOrientation) const
{
  if (oOrientation) *oOrientation = 1;
  TopoDS_Shape s = _cd->handMade ? _cd->shape : _cd->shape;
  // The kept wrapper comes first, so repeated calls give the same curve object, together with the
  // orientation stored beside it.
  if (_cd->geometry) {
    if (oOrientation) *oOrientation = _cd->geometryOrientation;
    return static_cast<QorEdgeCurve*>(_cd->geometry);
  }
  QorGeoFactory* f = GetContainer();
  if (!f) return nullptr;
  // A hand-made edge not yet built has no trimmed range, so the wrapper takes the limits of the
  // curve that was set. It is kept as the edge's geometry.
  if (_cd->handMade && (_cd->shape.IsNull() || _cd->dirty)) {
    if (!_cd->handCurve) return nullptr;
    QorEdgeCurve* ec = new QorEdgeCurve(f, _cd->handCurve, _cd->handCurve->GetLimits());
    _cd->geometry = ec;
    if (oOrientation) *oOrientation = _cd->geometryOrientation;
    return ec;
  }
  if (s.IsNull()) return nullptr;
  double t0, t1;
  TopLoc_Location loc;
  Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(s), loc, t0, t1);
  if (c.IsNull()) return nullptr;
  // The location is worked into a copy of the curve, so the wrapper's points lie where the edge
  // does. The parameters t0 and t1 stay valid for the copy.
  if (!loc.IsIdentity()) c = Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
  // If the source curve holds the very same kernel curve, it is used itself instead of a second
  // wrapper, so the caller gets back an object it knows. A curve moved by a location is a new
  // object and does not match.
  QorCurve_var c3 = _cd->sourceCurve && QorOcct::Curve(_cd->sourceCurve) == c ? QorCurve_var(_cd->sourceCurve)
                                                                           : QorOcct::WrapCurve(f, c, t0, t1, false);
  if (!c3) return nullptr;
  c3->GetCurveData()->cellUses++;
  QorEdgeCurve* ec = new QorEdgeCurve(f, c3, QorCrvLimits(t0, t1));
  _cd->geometry = ec;
  short o = s.Orientation() == TopAbs_REVERSED ? -1 : 1;
  _cd->geometryOrientation = o;
  if (oOrientation) *oOrientation = o;
  return ec;
}

QorCrvParam QorEdge::GetStartParam() const
{
  short o = 1;
  QorEdgeCurve* c = GetCurve(&o);
  if (!c) return QorCrvParam();
  // The edge's start, not the curve's. For limits 2 to 5 and orientation -1 the edge starts at 5,
  // and GetEndParam gives 2.
  return o == 1 ? c->GetStartParam() : c->GetEndParam();
}

QorCrvParam QorEdge::GetEndParam() const
{
  short o = 1;
  QorEdgeCurve* c = GetCurve(&o);
  if (!c) return QorCrvParam();
  return o == 1 ? c->GetEndParam() : c->GetStartParam();
}

double QorEdge::GetLength() const
{
  // Measured on the built shape, so a hand-made edge is built first; one that cannot be built has
  // length 0.
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return 0.0;
  GProp_GProps g;
  BRepGProp::LinearProperties(s, g);
  return g.Mass();
}

static void MakeHandEdge(QorCellData* d)
{
  // Marking the bounds as built keeps QorEnsureBounds from filling the list, which from now on
  // belongs to AddVertex.
  if (!d->handMade) {
    d->handMade = true;
    d->boundsBuilt = true;
  }
}

int QorEdge::AddVertex(QorVertex* iVertex, short iSide)
{
  if (!iVertex || (iSide != 1 && iSide != -1)) return 0;
  MakeHandEdge(_cd);
  // An edge has one vertex domain for both ends, made with the first vertex.
  if (_cd->bounds.empty()) {
    QorDomain* dom = new QorDomain(GetContainer(), 0);
    dom->GetDomainData()->owner = this;
    _cd->bounds.push_back(dom);
  }
  QorDomainData* dd = _cd->bounds[0]->GetDomainData();
  // One vertex per side: a former one on the same side is released and removed before the new one
  // goes in.
  for (auto it = dd->uses.begin(); it != dd->uses.end(); ++it)
    if (it->second == iSide) {
      it->first->Release();
      dd->uses.erase(it);
      break;
    }
  // The edge's own reference is taken before the factory hands the vertex over, so the vertex is
  // held throughout.
  iVertex->AddRef();
  QorTransferFromFactory(iVertex);
  // The start vertex goes to the front, so the uses read start, then end, in whichever order they
  // were added.
  if (iSide == 1) dd->uses.insert(dd->uses.begin(), {iVertex, iSide});
  else dd->uses.emplace_back(iVertex, iSide);
  // Tells BuildDomainShape that a stored shape no longer matches the uses.
  dd->fromKernel = false;
  _cd->dirty = true;
  QorCellEdited();
  return 1;
}

int QorEdge::SetCurve(QorCurve* iCurve, short iOrientation)
{
  if (!iCurve) return 0;
  MakeHandEdge(_cd);
  QorCurve* c3 = iCurve;
  // The edge is built from the space curve, so an edge curve is unwrapped to it. One that has no
  // such curve is used itself.
  if (auto* ec = dynamic_cast<QorEdgeCurve*>(iCurve)) c3 = ec->GetCurve3D() ? ec->GetCurve3D() : iCurve;
  c3->AddRef();
  if (_cd->handCurve) _cd->handCurve->Release();
  _cd->handCurve = c3;
  _cd->geometryOrientation = iOrientation == -1 ? -1 : 1;
  if (_cd->geometry) _cd->geometry->Release();
  _cd->geometry = nullptr;
  // An edge curve given by the caller is kept as the edge's geometry, so GetCurve returns that
  // very object instead of making a wrapper.
  if (auto* ec = dynamic_cast<QorEdgeCurve*>(iCurve)) {
    ec->AddRef();
    _cd->geometry = ec;
  }
  _cd->dirty = true;
  QorCellEdited();
  return 1;
}

int QorEdge::IsBoundingFace(const QorFace* iFace) const
{
  if (!iFace) return 0;
  for (int i = 1; i <= iFace->GetNumberOfBoundingDomains(); ++i)
    if (iFace->GetBoundingDomain(i)->Contains(this)) return 1;
  return 0;
}

QorCurve* QorEdge::GetSourceCurve() const { return _cd->sourceCurve; }

void QorEdge::SetSourceCurve(QorCurve* iCurve)
{
  // Null is allowed and clears the source curve. The new curve is referenced first, so setting the
  // same one again is harmless.
  if (iCurve) iCurve->AddRef();
  if (_cd->sourceCurve) _cd->sourceCurve->Release();
  _cd->sourceCurve = iCurve;
}

// ---------------------------------------------------------------------------------------------------
// Faces.

namespace
{
// QorIOrientation of a face, made on request.
class QorFaceOrientationAdapter : public QorIOrientation {
public:
  // The adapter holds the face, so the interface stays usable after the caller has let go of the
  // face itself.
  explicit QorFaceOrientationAdapter(QorFace* f) : _f(f) { _f->AddRef(); }
  ~QorFaceOrientationAdapter() override { _f->Release(); }
  int GetOrientation(QorBody* iBody) const override { return _f->GetOrientation(iBody); }
  QorBaseUnknown* GetImpl() const override { return _f; }

private:
  QorFace* _f;
};
} // namespace

HRESULT QorFace::QueryInterface(const IID& iid, void** out)
{
  // Each request makes a new adapter whose creation reference passes to the caller, so two
  // requests give two different pointers. Other interfaces are left to the base class.
  if (out && iid == IID_QorIOrientation) {
    *out = static_cast<QorBaseUnknown*>(new QorFaceOrientationAdapter(this));
    return S_OK;
  }
  return QorCell::QueryInterface(iid, out);
}

QorSurface* QorFace::GetSurface(short* oOrientation) const
{
  short o = GetOrientationOnSurface();
  if (oOrientation) *oOrientation = o;
  // While the face is unbuilt or dirty its shape is missing or out of date, so the surface set by
  // hand answers.
  if (_cd->handSurface && (_cd->shape.IsNull() || _cd->dirty)) return _cd->handSurface;
  if (_cd->geometry) return static_cast<QorSurface*>(_cd->geometry);
  if (_cd->shape.IsNull()) return _cd->handSurface;
  QorGeoFactory* f = GetContainer();
  if (!f) return nullptr;
  TopLoc_Location loc;
  Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(_cd->shape), loc);
  if (s.IsNull()) return nullptr;
  // A face built on the hand-set surface returns that object itself rather than a second wrapper
  // around the same geometry.
  if (_cd->handSurface && QorOcct::Surface(_cd->handSurface) == s && loc.IsIdentity()) return _cd->handSurface;
  if (!loc.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
  QorSurface_var h = QorOcct::WrapSurface(f, s, false);
  if (!h) return nullptr;
  h->GetSurfaceData()->faceUses++;
  // This reference belongs to the cell's cache. The local handle drops its own on return, and the
  // pointer given out stays valid through the cached one.
  h->AddRef();
  _cd->geometry = h.Ptr();
  return h.Ptr();
}

short QorFace::GetOrientationOnSurface() const
{
  // Before the build the orientation passed to SetSurface counts; afterwards it is read from the
  // shape, which BuildCell reversed for -1.
  if (_cd->shape.IsNull() || _cd->dirty) return _cd->geometryOrientation;
  return _cd->shape.Orientation() == TopAbs_REVERSED ? -1 : 1;
}

QorLoop* QorFace::GetLoop(int iIndex) const { return dynamic_cast<QorLoop*>(GetBoundingDomain(iIndex)); }

namespace {
// A point inside a face (FORWARD) found from its edges, longest first: from an edge's middle, a step into
// the matter (on the left of the edge as the face uses it), then the middle of the run of the line inside the
// face from there. False when no edge gives one. iSize is the diagonal of the face's parameter box.
bool InnerPointFromEdges(const TopoDS_Face& iFace, double iSize, gp_Pnt2d& oUV)
{
  // Written as a negation so that a size that is not a number is turned away together with zero
  // and negative ones.
  if (!(iSize > 0.0)) return false;
  struct Start {
    double length;
    gp_Pnt2d at;
    gp_Vec2d inward;
  };
  std::vector<Start> starts;
  for (TopExp_Explorer x(iFace, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(x.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    double first = 0, last = 0;
    Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, iFace, first, last);
    if (curve.IsNull()) continue;
    gp_Pnt2d middle;
    gp_Vec2d tangent;
    curve->D1(0.5 * (first + last), middle, tangent);
    // With the face forward, matter lies to the left of an edge as the face uses it, so the
    // tangent is turned for a reversed use before the left side is taken from it.
    if (edge.Orientation() == TopAbs_REVERSED) tangent.Reverse();
    if (tangent.Magnitude() <= gp::Resolution()) continue;
    // The length is taken as two chords through the middle, because a closed edge has no distance
    // between its ends. A circle of radius 1 gives 2 + 2 = 4 instead of 0.
    const double length = curve->Value(first).Distance(middle) + middle.Distance(curve->Value(last));
    // The tangent turned a quarter to the left: (1, 0) gives (0, 1).
    starts.push_back({length, middle, gp_Vec2d(-tangent.Y(), tangent.X()).Normalized()});
  }
  std::stable_sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.length > b.length; });
  const auto inside = [&](const Start& s, double t) {
    return BRepClass_FaceClassifier(iFace, s.at.Translated(t * s.inward), 1e-7).State() == TopAbs_IN;
  };
  for (const Start& s : starts) {
    // The first step inside, from a sixty-fourth of the box down to a ten-millionth.
    double in = iSize / 64;
    while (in > iSize * 1e-7 && !inside(s, in)) in /= 2;
    if (!(in > iSize * 1e-7)) continue;
    // Where the line leaves the face: past the last step inside, then bisected.
    double out = in;
    while (out < 2 * iSize && inside(s, out)) in = out, out *= 2;
    for (int k = 0; k < 40 && out - in > iSize * 1e-9; ++k) {
      const double t = 0.5 * (in + out);
      (inside(s, t) ? in : out) = t;
    }
    const double middle = 0.5 * in;
    // Doubling can step over a hole or notch, so the middle is tested again. If it falls outside
    // the matter, the last step found inside is used.
    oUV = s.at.Translated((inside(s, middle) ? middle : in) * s.inward);
    return true;
  }
  return false;
}
}  // namespace

int QorFace::GetSamplePoint(QorMathPoint& oPoint, QorSurParam* oParam) const
{
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return 0;
  try {
    // Read forward, so that the left-hand rule in InnerPointFromEdges holds. The point found does
    // not depend on the orientation.
    TopoDS_Face face = TopoDS::Face(s.Oriented(TopAbs_FORWARD));
    double u1, u2, v1, v2;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
    double tol = BRep_Tool::Tolerance(face);
    // The first inner point of a grid searched from the middle outwards.
    const int n = 9;
    std::vector<std::pair<double, std::pair<double, double>>> cand;
    // Runs over 1/9 to 8/9 in both directions, which leaves out the border of the parameter box.
    // The tries nearest the centre lie at 4/9 and 5/9.
    for (int i = 1; i < n; ++i)
      for (int j = 1; j < n; ++j) {
        double a = double(i) / n, b = double(j) / n;
        cand.push_back({(a - 0.5) * (a - 0.5) + (b - 0.5) * (b - 0.5), {u1 + a * (u2 - u1), v1 + b * (v2 - v1)}});
      }
    std::stable_sort(cand.begin(), cand.end(), [](auto& x, auto& y) { return x.first < y.first; });
    auto found = [&](const gp_Pnt2d& uv) {
      oPoint = QorOcct::Point(surf->Value(uv.X(), uv.Y()));
      if (oParam) *oParam = QorSurParam(uv.X(), uv.Y());
      return 1;
    };
    for (auto& c : cand) {
      gp_Pnt2d uv(c.second.first, c.second.second);
      BRepClass_FaceClassifier fc(face, uv, tol);
      // A point on the boundary is not accepted. The outputs are written only when a point is
      // found, so they keep their values when the method returns 0.
      if (fc.State() == TopAbs_IN) return found(uv);
    }
    // A face thinner than that grid's step (the end face of a bent wall): finer grids, the inner point
    // nearest the middle of the first grid that has one.
    for (int m : {1, 8, 32}) {
      double best = -1;
      gp_Pnt2d bestUV;
      for (int i = 0; i <= 2 * m; ++i)
        for (int j = 0; j <= 2 * m; ++j) {
          if (m > 1 && (i == 0 || j == 0 || i == 2 * m || j == 2 * m)) continue;
          const double a = double(i) / (2 * m), b = double(j) / (2 * m);
          gp_Pnt2d uv(u1 + a * (u2 - u1), v1 + b * (v2 - v1));
          BRepClass_FaceClassifier fc(face, uv, 1e-7);
          if (fc.State() != TopAbs_IN) continue;
          const double d = (a - 0.5) * (a - 0.5) + (b - 0.5) * (b - 0.5);
          // Ties keep the earlier point, so the same face gives the same sample at each call.
          if (best < 0 || d < best) best = d, bestUV = uv;
        }
      if (best >= 0) return found(bestUV);
    }
    // A face no grid point falls in (an L of two strips each thinner than the finest step, as the end face of
    // a thin wall standing on another's end): a point inside from its boundary.
    gp_Pnt2d uv;
    if (InnerPointFromEdges(face, std::hypot(u2 - u1, v2 - v1), uv)) return found(uv);
  } catch (Standard_Failure&) {
  }
  return 0;
}

double QorFace::GetArea() const
{
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return 0.0;
  GProp_GProps g;
  BRepGProp::SurfaceProperties(s, g);
  return g.Mass();
}

void QorFace::GetParamBox(QorSurLimits& oBox) const
{
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return;
  double u1, u2, v1, v2;
  BRepTools::UVBounds(TopoDS::Face(s), u1, u2, v1, v2);
  oBox = QorSurLimits(u1, u2, v1, v2);
}

QorFace* QorFace::GetNeighbourFace(QorEdge* iEdge, QorBody* iOther, int) const
{
  if (!iEdge || !iOther) return nullptr;
  QorListPtrQorCell faces;
  // The first other face on the edge within that body is returned. Where more than two faces meet
  // at the edge, the order in the body's cache decides.
  iEdge->GetBoundedCells(iOther, faces);
  for (QorCell* c : faces)
    if (c != this && c->GetDimension() == 2) return static_cast<QorFace*>(c);
  return nullptr;
}

// -1 is inside, 0 on the boundary, 1 outside. A missing shape, a failed projection and a kernel
// failure count as outside.
int QorFace::ClassifyPoint(const QorMathPoint& iPoint) const
{
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return 1;
  double res = GetContainer() ? GetContainer()->GetResolution(0) : 1e-3;
  try {
    TopoDS_Face face = TopoDS::Face(s.Oriented(TopAbs_FORWARD));
    Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
    GeomAPI_ProjectPointOnSurf pr(QorOcct::Pnt(iPoint), surf);
    // A point further from the surface than the resolution is outside, even if its projection
    // falls within the loops.
    if (!pr.IsDone() || pr.NbPoints() == 0 || pr.LowerDistance() > res) return 1;
    double u, v;
    pr.LowerDistanceParameters(u, v);
    BRepClass_FaceClassifier fc(face, gp_Pnt2d(u, v), res);
    switch (fc.State()) {
      case TopAbs_IN: return -1;
      case TopAbs_ON: return 0;
      default: return 1;
    }
  } catch (Standard_Failure&) {
    return 1;
  }
}

int QorFace::GetOrientedNormal(QorBody* iBody, const QorMathPoint& iPoint, QorMathDirection& oNormal) const
{
  short use = QorFaceUseInBody(this, iBody);
  // 2 is the answer for no single use in the body. It has to be caught before the product below,
  // which needs 1 or -1.
  if (use == 2) return 0;
  short os = 1;
  QorSurface* s = GetSurface(&os);
  if (!s) return 0;
  QorSurParam uv;
  if (!s->GetParam(iPoint, uv)) return 0;
  QorMathVector n = s->EvalNormal(uv);
  // The normal has length 1 where it exists; a value near 0 marks a point where the surface has
  // none, such as the tip of a cone.
  if (n.SquareNorm() < 0.5) return 0;
  // Two reversals cancel: use -1 with a face lying against its surface, also -1, leaves the
  // surface normal as it is.
  n *= double(use * os);
  oNormal = QorMathDirection(QorMathDirection::Unit{}, n.GetX(), n.GetY(), n.GetZ());
  return 1;
}

int QorFace::GetOrientation(QorBody* iBody) const
{
  short use = QorFaceUseInBody(this, iBody);
  if (use == 2) return 1;
  // The opposite sign of the factor GetOrientedNormal puts on the surface normal: use -1 on a face
  // that agrees with its surface gives 1. Without a single use in the body the answer is 1.
  return -(use * GetOrientationOnSurface());
}

int QorFace::SetSurface(QorSurface* iSurface, short iOrientation)
{
  if (!iSurface) return 0;
  if (!_cd->handMade) {
    _cd->handMade = true;
    // The loops of a face made by hand come from AddLoop, so QorEnsureBounds must not fill the
    // list.
    _cd->boundsBuilt = true;
  }
  iSurface->AddRef();
  if (_cd->handSurface) _cd->handSurface->Release();
  _cd->handSurface = iSurface;
  // Values other than -1 count as 1, so the sign can be multiplied and compared directly.
  _cd->geometryOrientation = iOrientation == -1 ? -1 : 1;
  _cd->dirty = true;
  QorCellEdited();
  return 1;
}

QorLoop* QorFace::CreateLoop()
{
  // The new loop is not yet among the face's bounds: it takes effect once it is passed to AddLoop.
  QorLoop* l = new QorLoop(GetContainer());
  QorGeoFactoryAdopt(GetContainer(), l, 1); // the factory holds it until the face takes it
  return l;
}

int QorFace::AddLoop(QorLoop* iLoop)
{
  if (!iLoop) return 0;
  if (!_cd->handMade) {
    // A kernel face keeps its kind and its loops. They have to be read before the new one is
    // added, so the outer loop stays first and the build finds the full set.
    QorEnsureBounds(this);
    _cd->dirty = true;
  }
  // Referenced before the factory gives up its hold, which may be the last one on a loop fresh
  // from CreateLoop.
  iLoop->AddRef();
  QorTransferFromFactory(iLoop);
  iLoop->GetDomainData()->owner = this;
  // Makes BuildDomainShape put together a new wire from the loop's uses, even if it holds a shape
  // already.
  iLoop->GetDomainData()->fromKernel = false;
  _cd->bounds.push_back(iLoop);
  _cd->dirty = true;
  QorCellEdited();
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Volumes.

QorShell* QorVolume::GetShell(int iIndex) const { return dynamic_cast<QorShell*>(GetBoundingDomain(iIndex)); }

double QorVolume::GetVolume() const
{
  // Computed from the built solid, so a volume that cannot be built gives 0.
  TopoDS_Shape s = QorOcct::CellShape(this);
  if (s.IsNull()) return 0.0;
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}
