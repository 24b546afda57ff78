// Prisms (with up-to limits), revolutions and sweeps.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax1.hxx>

#include <cmath>

namespace
{
// One end of a prism. It has no destructor, so the references it holds are given back by Clear
// alone, and a copied Limit would release them twice if both were cleared.
struct Limit {
  int kind = 0; // 0 offset, 2 up to body, 3 up to geometry, 4 up to cells
  // Read for planes of kind 3, where 1 makes LimitTool shift the plane by offset.
  int flag = 0;
  double offset = 0.0;
  QorGeometry* geometry = nullptr; // one reference
  QorBody* body = nullptr;         // one reference
  std::vector<QorCell*> cells;     // one reference each
  void Clear()
  {
    if (geometry) geometry->Release();
    if (body) body->Release();
    for (QorCell* c : cells) c->Release();
    geometry = nullptr;
    body = nullptr;
    cells.clear();
  }
};

// Unique sub-shapes of a type, in exploration order.
std::vector<TopoDS_Shape> SubShapes(const TopoDS_Shape& s, TopAbs_ShapeEnum type)
{
  // The map drops repeats, compared without orientation: exploring a box meets 24 edges, this
  // returns 12.
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, type, m);
  std::vector<TopoDS_Shape> r;
  for (int i = 1; i <= m.Extent(); ++i) r.push_back(m(i));
  return r;
}

// Length of the bounding box's diagonal, or 0 when the box is void.
double Diagonal(const TopoDS_Shape& s)
{
  Bnd_Box b;
  BRepBndLib::Add(s, b);
  if (b.IsVoid()) return 0.0;
  return std::sqrt(b.SquareExtent());
}

// Images of a shape through the splitter's history kept in the result (the shape itself when kept).
std::vector<TopoDS_Shape> ImagesIn(const TopoDS_Shape& s, const BRepTools_History* h, const TopTools_IndexedMapOfShape& in)
{
  std::vector<TopoDS_Shape> r;
  // A shape found unchanged is its own single image, and the history isn't consulted.
  if (in.Contains(s)) {
    r.push_back(s);
    return r;
  }
  if (!h) return r;
  for (TopTools_ListOfShape::Iterator it(h->Modified(s)); it.More(); it.Next())
    if (in.Contains(it.Value())) r.push_back(it.Value());
  return r;
}
} // namespace

// Holds the limits of the start, index 0, and of the end, index 1; deleting it gives back their
// references.
class QorSweepData {
public:
  Limit limits[2];
  ~QorSweepData()
  {
    limits[0].Clear();
    limits[1].Clear();
  }
};

QorTopCreatePrism::QorTopCreatePrism(QorGeoFactory* iFactory, QorBody* iProfile, const QorMathDirection& iDirection,
                                     double iStart, double iEnd, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _profile(iProfile), _dir(iDirection), _start(iStart), _end(iEnd),
      _d(new QorSweepData)
{
  if (_profile) _profile->AddRef();
}

QorTopCreatePrism::~QorTopCreatePrism()
{
  delete _d;
  if (_profile) _profile->Release();
}

HRESULT QorTopCreatePrism::SetLimit(int iWhich, int iKind, int iFlag, double iOffset, QorGeometry* iGeometry,
                                    QorBody* iBody, int, int)
{
  if (iWhich != 0 && iWhich != 1) return E_INVALIDARG;
  Limit& l = _d->limits[iWhich];
  // Calling again for the same end replaces the earlier limit, cells included.
  l.Clear();
  l.kind = iKind;
  l.flag = iFlag;
  l.offset = iOffset;
  // Plain offsets also go to _start or _end. An up-to limit leaves those as they were, and Run
  // still uses them to choose the side on which the prism grows.
  if (iKind == 0) {
    if (iWhich == 0) _start = iOffset;
    else _end = iOffset;
  }
  if (iGeometry) {
    iGeometry->AddRef();
    l.geometry = iGeometry;
  }
  if (iBody) {
    iBody->AddRef();
    l.body = iBody;
  }
  return S_OK;
}

// SetLimit runs first because it clears the cells held for this end. The body stored with them
// counts towards the prism's length in Run, while the cutting faces come from the cells.
HRESULT QorTopCreatePrism::SetLimitCells(int iWhich, const QorListPtrQorCell& iCells, QorBody* iBody, int iPropagation)
{
  if (HRESULT hr = SetLimit(iWhich, 4, 0, 0.0, nullptr, iBody, iPropagation); FAILED(hr)) return hr;
  for (QorCell* c : iCells)
    if (c) {
      c->AddRef();
      _d->limits[iWhich].cells.push_back(c);
    }
  return S_OK;
}

// The tool shape of an up-to limit and the objects its faces come from.
static TopoDS_Shape LimitTool(const Limit& l, double size, std::vector<std::pair<TopoDS_Shape, QorGeometry*>>& origins,
                              const gp_Vec& dir, int which)
{
  BRep_Builder b;
  TopoDS_Compound comp;
  b.MakeCompound(comp);
  if (l.kind == 3 && l.geometry) {
    QorSurface* s = dynamic_cast<QorSurface*>(l.geometry);
    // Geometry other than a surface can't cut, and the null shape makes Run return 1.
    if (!s) return TopoDS_Shape();
    Handle(Geom_Surface) gs = QorOcct::Surface(s);
    TopoDS_Face f;
    if (auto pl = Handle(Geom_Plane)::DownCast(gs)) {
      gp_Pln p = pl->Pln();
      // A positive offset moves either plane outwards, lengthening the prism. With the direction
      // along +z and an offset of 5, an end plane at z = 50 goes to 55 and a start plane at z = 0
      // goes to -5.
      if (l.flag == 1 && l.offset != 0.0) p.Translate(dir * (which == 1 ? l.offset : -l.offset));
      f = BRepBuilderAPI_MakeFace(p, -size, size, -size, size).Face();
    } else {
      QorSurLimits lim = s->GetLimits();
      f = BRepBuilderAPI_MakeFace(gs, lim.GetLowU(), lim.GetHighU(), lim.GetLowV(), lim.GetHighV(), Precision::Confusion()).Face();
    }
    b.Add(comp, f);
    origins.emplace_back(f, s);
  } else if (l.kind == 2 && l.body) {
    TopoDS_Shape s = QorOcct::BodyShape(l.body);
    for (const TopoDS_Shape& f : SubShapes(s, TopAbs_FACE)) {
      b.Add(comp, f);
      origins.emplace_back(f, QorOps::InputCell(l.body, f));
    }
  } else if (l.kind == 4) {
    for (QorCell* c : l.cells) {
      TopoDS_Shape s = QorOcct::CellShape(c);
      for (const TopoDS_Shape& f : SubShapes(s, TopAbs_FACE)) {
        b.Add(comp, f);
        origins.emplace_back(f, c);
      }
    }
  } else {
    return TopoDS_Shape();
  }
  return comp;
}

// Copies the profile to the start position, extrudes it, cuts it by any up-to limits and keeps the
// pieces at the reference point. The journal then follows each profile cell through the same
// chain: placement, prism, split.
int QorTopCreatePrism::Run()
{
  SetResult(nullptr);
  if (!_profile) return 1;
  try {
    TopoDS_Shape profile = QorOcct::BodyShape(_profile);
    if (QorOps::IsEmpty(profile)) return 1;
    gp_Vec d = QorOcct::Vec(_dir);
    if (d.Magnitude() < 1e-12) return 1;
    d.Normalize();
    const Limit& ls = _d->limits[0];
    const Limit& le = _d->limits[1];
    bool upStart = ls.kind >= 2, upEnd = le.kind >= 2;
    double s = _start, e = _end;
    double far = 0.0;
    if (upStart || upEnd) {
      double size = Diagonal(profile);
      for (const Limit* l : {&ls, &le})
        if (l->body) size = std::max(size, Diagonal(QorOcct::BodyShape(l->body)));
      for (const Limit* l : {&ls, &le})
        for (QorCell* c : l->cells) size = std::max(size, Diagonal(QorOcct::CellShape(c)));
      // The overrun grows with the largest diagonal involved. With a diagonal of 100, start 0 and
      // end 20, far is 400 + 0 + 20 = 420.
      far = 4.0 * std::max(size, 1.0) + std::abs(s) + std::abs(e);
      // An up-to end runs past its limit; the other end keeps its offset.
      if (upEnd) e = (upStart ? far : (e >= s ? std::max(e, 0.0) + far : std::min(e, 0.0) - far));
      // In that example an up-to end alone gives e = 20 + 420 = 440, an up-to start alone gives s
      // = 0 - 420 = -420, and both together run from -420 to 420. With the end below the start the
      // signs turn, so the prism grows the other way.
      if (upStart) s = (upEnd ? -far : (e >= s ? std::min(s, 0.0) - far : std::max(s, 0.0) + far));
      if (upEnd && !upStart && std::abs(e - s) < 1e-9) e = s + far;
    }
    if (std::abs(e - s) <= Precision::Confusion()) return 1;
    gp_Trsf move;
    move.SetTranslation(d * s);
    // The transformer is kept, not just its shape: it maps a profile cell to the moved one that mk
    // knows.
    BRepBuilderAPI_Transform placed(profile, move, Standard_True);
    TopoDS_Shape base = placed.Shape();
    // The last flag lets OCCT use planes and cylinders for swept lines and circles instead of
    // general extrusion surfaces.
    BRepPrimAPI_MakePrism mk(base, d * (e - s), Standard_False, Standard_True);
    if (!mk.IsDone()) return 1;
    TopoDS_Shape result = QorOps::OrientSolids(mk.Shape());

    // Up-to limits: split by the limiting faces and keep the piece holding the profile's side.
    std::unique_ptr<BRepAlgoAPI_Splitter> splitter;
    // Pairs each limiting face with its source. Both this and the splitter outlive the block
    // below, since the journal reads them at the end.
    std::vector<std::pair<TopoDS_Shape, QorGeometry*>> limitOrigins;
    if (upStart || upEnd) {
      TopTools_ListOfShape tools;
      double size = far * 2.0;
      for (int w = 0; w < 2; ++w) {
        const Limit& l = _d->limits[w];
        if (l.kind < 2) continue;
        TopoDS_Shape t = LimitTool(l, size, limitOrigins, d, w);
        if (t.IsNull()) return 1;
        tools.Append(t);
      }
      splitter = std::make_unique<BRepAlgoAPI_Splitter>();
      TopTools_ListOfShape args;
      args.Append(result);
      splitter->SetArguments(args);
      splitter->SetTools(tools);
      splitter->SetFuzzyValue(QorOps::kFuzzy);
      splitter->SetNonDestructive(Standard_True);
      splitter->Build();
      if (!splitter->IsDone() || splitter->HasErrors()) return 1;
      // The reference point: inside the prism next to its plain end, or on the profile.
      TopoDS_Shape refFace;
      gp_Pnt ref;
      bool haveRef = false;
      std::vector<TopoDS_Shape> faces = SubShapes(profile, TopAbs_FACE);
      // Distance from the profile to the plain end: _end when the start is up-to, _start when the
      // end is, 0 when both are.
      double along = upStart && upEnd ? 0.0 : (upStart ? _end : _start);
      double step = (upStart && !upEnd) ? -1.0 : 1.0;
      if (upStart && upEnd) step = 0.0;
      if (!faces.empty()) {
        GProp_GProps g;
        BRepGProp::SurfaceProperties(faces.front(), g);
        ref = g.CentreOfMass().Translated(d * along);
        double eps = std::min(std::abs(e - s), 1.0) * 1e-3;
        // A thousandth of the length, at most 0.001, moves the point off the cap into the prism.
        // For a plain start of 5 it lands at 5.001, for a plain end of 20 at 19.999, when the end
        // lies above the start.
        ref.Translate(d * (step * eps * (e >= s ? 1 : -1)));
        haveRef = true;
      }
      BRep_Builder b;
      TopoDS_Compound kept;
      b.MakeCompound(kept);
      int nkept = 0;
      for (TopExp_Explorer ex(splitter->Shape(), TopAbs_SOLID); ex.More(); ex.Next()) {
        bool keep = true;
        if (haveRef) {
          BRepClass3d_SolidClassifier cl(ex.Current(), ref, Precision::Confusion());
          // A point on the boundary counts too, since with two up-to limits it lies on the profile
          // itself, where a limit may pass.
          keep = cl.State() == TopAbs_IN || cl.State() == TopAbs_ON;
        }
        if (keep) {
          b.Add(kept, ex.Current());
          ++nkept;
        }
      }
      if (!nkept) QOR_TOPO_FAILURE("the prism never reaches its limit");
      result = nkept == 1 ? TopoDS_Shape(TopoDS_Iterator(kept).Value()) : TopoDS_Shape(kept);
      // A limit never met leaves the prism whole.
      bool limited = false;
      // The kept piece is searched for the limiting faces or their images; finding none means no
      // limit bounds it.
      TopTools_IndexedMapOfShape in;
      QorOps::MapShapes(result, in);
      for (auto& lo : limitOrigins)
        if (!ImagesIn(lo.first, splitter->History().get(), in).empty()) limited = true;
      if (!limited) QOR_TOPO_FAILURE("the prism never reaches its limit");
    }

    QorBody* body = QorOps::MakeResult(GetFactory(), result, GetFreezeMode());
    SetResult(body);
    QorTpkJournalList* j = GetJournal();
    if (!j) return 0;
    TopTools_IndexedMapOfShape in;
    QorOps::MapShapes(result, in);
    // Null without up-to limits, in which case ImagesIn accepts a shape just when the result has
    // it unchanged.
    const BRepTools_History* sh = splitter ? splitter->History().get() : nullptr;
    QorGeoFactory* f = GetFactory();
    // The split may have cut one made shape into several, and each surviving image gets an entry.
    // Info is 1 for the start cap, 2 for the end cap and 0 for the sides.
    auto report = [&](QorGeometry* origin, const TopoDS_Shape& made, int info) {
      for (const TopoDS_Shape& img : ImagesIn(made, sh, in)) {
        QorCell_var c = QorOcct::Cell(f, img);
        j->ReportCreation(QorOps::List({origin}), c.Ptr(), info >= 0 ? new QorTpkJournalInfo(info) : nullptr);
      }
    };
    std::vector<TopoDS_Shape> pfaces = SubShapes(profile, TopAbs_FACE);
    // A profile without faces sweeps to a skin, whose ends are edges.
    TopAbs_ShapeEnum capType = pfaces.empty() ? TopAbs_EDGE : TopAbs_FACE;
    for (const TopoDS_Shape& pf : SubShapes(profile, capType)) {
      QorCell* origin = QorOps::InputCell(_profile, pf);
      TopoDS_Shape moved = placed.ModifiedShape(pf);
      // An up-to end has no cap of its own, because the overrun was cut off; its limiting faces
      // are journalled further down.
      if (!upStart) report(origin, mk.FirstShape(moved), 1);
      if (!upEnd) report(origin, mk.LastShape(moved), 2);
    }
    for (const TopoDS_Shape& pe : SubShapes(profile, TopAbs_EDGE)) {
      QorCell* edge = QorOps::InputCell(_profile, pe);
      TopoDS_Shape moved = placed.ModifiedShape(pe);
      for (TopTools_ListOfShape::Iterator it(mk.Generated(moved)); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_FACE) report(QorOps::SweepOrigin(edge), it.Value(), 0);
    }
    // Caps on the limits come from the limiting cells or surfaces, without information.
    if (sh) {
      for (auto& lo : limitOrigins) {
        std::vector<TopoDS_Shape> made;
        for (TopTools_ListOfShape::Iterator it(sh->Modified(lo.first)); it.More(); it.Next())
          if (in.Contains(it.Value())) made.push_back(it.Value());
        for (const TopoDS_Shape& m : made) {
          QorCell_var c = QorOcct::Cell(f, m);
          j->ReportCreation(QorOps::List({lo.second}), c.Ptr());
        }
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorTopCreateRevol::QorTopCreateRevol(QorGeoFactory* iFactory, QorBody* iProfile, const QorMathAxis& iAxis, double iStart,
                                     double iEnd, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _profile(iProfile), _axis(iAxis), _start(iStart), _end(iEnd)
{
  if (_profile) _profile->AddRef();
}

QorTopCreateRevol::~QorTopCreateRevol()
{
  if (_profile) _profile->Release();
}

// Turns the profile to the start angle, then revolves it by the difference, with angles in
// degrees. Start 30 and end 120 place the copy at 30 and sweep 90.
int QorTopCreateRevol::Run()
{
  SetResult(nullptr);
  if (!_profile) return 1;
  try {
    TopoDS_Shape profile = QorOcct::BodyShape(_profile);
    if (QorOps::IsEmpty(profile)) return 1;
    gp_Ax1 ax(QorOcct::Pnt(_axis.GetOrigin()), QorOcct::Dir(_axis.GetThirdDirection()));
    double sweep = _end - _start;
    if (std::abs(sweep) <= 1e-9) return 1;
    // From 360 degrees on, the OCCT constructor without an angle is used, which closes the shape
    // and leaves no caps; -10 to 350 counts as full.
    bool full = std::abs(sweep) >= 360.0 - 1e-9;
    gp_Trsf rot;
    rot.SetRotation(ax, _start * M_PI / 180.0);
    BRepBuilderAPI_Transform placed(profile, rot, Standard_True);
    TopoDS_Shape base = placed.Shape();
    std::unique_ptr<BRepPrimAPI_MakeRevol> mk;
    if (full) mk = std::make_unique<BRepPrimAPI_MakeRevol>(base, ax, Standard_False);
    else mk = std::make_unique<BRepPrimAPI_MakeRevol>(base, ax, sweep * M_PI / 180.0, Standard_False);
    if (!mk->IsDone()) return 1;
    TopoDS_Shape result = QorOps::OrientSolids(mk->Shape());
    SetResult(QorOps::MakeResult(GetFactory(), result, GetFreezeMode()));
    QorTpkJournalList* j = GetJournal();
    if (!j) return 0;
    TopTools_IndexedMapOfShape in;
    QorOps::MapShapes(result, in);
    QorGeoFactory* f = GetFactory();
    auto report = [&](QorGeometry* origin, const TopoDS_Shape& made, int info) {
      // An edge on the axis, for instance, makes no face; shapes that are missing from the result
      // are passed over.
      if (made.IsNull() || !in.Contains(made)) return;
      QorCell_var c = QorOcct::Cell(f, made);
      j->ReportCreation(QorOps::List({origin}), c.Ptr(), new QorTpkJournalInfo(info));
    };
    if (!full) {
      std::vector<TopoDS_Shape> pfaces = SubShapes(profile, TopAbs_FACE);
      TopAbs_ShapeEnum capType = pfaces.empty() ? TopAbs_EDGE : TopAbs_FACE;
      for (const TopoDS_Shape& pf : SubShapes(profile, capType)) {
        QorCell* origin = QorOps::InputCell(_profile, pf);
        TopoDS_Shape moved = placed.ModifiedShape(pf);
        report(origin, mk->FirstShape(moved), 1);
        report(origin, mk->LastShape(moved), 2);
      }
    }
    TopTools_IndexedMapOfShape reported;
    for (const TopoDS_Shape& pe : SubShapes(profile, TopAbs_EDGE)) {
      QorCell* edge = QorOps::InputCell(_profile, pe);
      TopoDS_Shape moved = placed.ModifiedShape(pe);
      for (TopTools_ListOfShape::Iterator it(mk->Generated(moved)); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_FACE) {
          report(QorOps::SweepOrigin(edge), it.Value(), 0);
          // Remembered so that the search after a full turn deals just with faces that no edge has
          // claimed.
          reported.Add(it.Value());
        }
    }
    if (full) {
      // A full turn may leave faces without history: each holds its generating edge as its seam.
      for (const TopoDS_Shape& rf : SubShapes(result, TopAbs_FACE)) {
        if (reported.Contains(rf)) continue;
        for (const TopoDS_Shape& pe : SubShapes(profile, TopAbs_EDGE)) {
          TopoDS_Shape moved = placed.ModifiedShape(pe);
          double t0, t1;
          Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(moved), t0, t1);
          // A degenerated edge has no 3D curve to take a point from.
          if (c.IsNull()) continue;
          Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(rf));
          // The middle of the placed edge is tested against the face's whole surface within 1e-6,
          // and the first edge that fits is named as the origin.
          GeomAPI_ProjectPointOnSurf pr(c->Value(0.5 * (t0 + t1)), s);
          if (pr.NbPoints() == 0 || pr.LowerDistance() > 1e-6) continue;
          report(QorOps::SweepOrigin(QorOps::InputCell(_profile, pe)), rf, 0);
          break;
        }
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorFrFSweepOperator::QorFrFSweepOperator(QorGeoFactory* iFactory, QorBody* iGuide, QorBody* iProfile,
                                         QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _guide(iGuide), _profile(iProfile)
{
  if (_guide) _guide->AddRef();
  if (_profile) _profile->AddRef();
}

QorFrFSweepOperator::~QorFrFSweepOperator()
{
  if (_guide) _guide->Release();
  if (_profile) _profile->Release();
  if (_reference) _reference->Release();
}

void QorFrFSweepOperator::SetReferenceSurface(QorBody* iFaceBody)
{
  // Retained first, in case the same body is set again.
  if (iFaceBody) iFaceBody->AddRef();
  if (_reference) _reference->Release();
  _reference = iFaceBody;
}

static TopoDS_Wire FirstWire(const TopoDS_Shape& s)
{
  // The loop returns on its first pass, so further wires are ignored.
  for (TopExp_Explorer ex(s, TopAbs_WIRE); ex.More(); ex.Next()) return TopoDS::Wire(ex.Current());
  // Loose edges make one wire.
  BRep_Builder b;
  TopoDS_Wire w;
  b.MakeWire(w);
  // Edges go in as explored, neither sorted nor joined; a shape without edges gives a null wire,
  // which Run refuses.
  bool any = false;
  for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
    b.Add(w, ex.Current());
    any = true;
  }
  return any ? w : TopoDS_Wire();
}

int QorFrFSweepOperator::Run()
{
  SetResult(nullptr);
  if (!_guide || !_profile) return 1;
  try {
    TopoDS_Wire spine = FirstWire(QorOcct::BodyShape(_guide));
    TopoDS_Wire prof = FirstWire(QorOcct::BodyShape(_profile));
    if (spine.IsNull() || prof.IsNull()) return 1;
    BRepOffsetAPI_MakePipeShell pipe(spine);
    if (_reference) {
      TopoDS_Shape support = QorOcct::BodyShape(_reference);
      // SetMode fails when the support can't guide the spine; the sweep then falls back to the
      // corrected Frenet trihedron, as it does without a reference.
      if (!pipe.SetMode(support)) pipe.SetMode(Standard_False);
    } else {
      pipe.SetMode(Standard_False);
    }
    // With both flags false the profile is swept from where it stands, neither moved to touch the
    // spine nor turned square to it.
    pipe.Add(prof, Standard_False, Standard_False);
    // No MakeSolid follows, so a closed profile still gives a skin.
    pipe.Build();
    if (!pipe.IsDone()) return 1;
    TopoDS_Shape result = pipe.Shape();
    SetResult(QorOps::MakeResult(GetFactory(), result, GetFreezeMode()));
    QorTpkJournalList* j = GetJournal();
    if (!j) return 0;
    TopTools_IndexedMapOfShape in;
    QorOps::MapShapes(result, in);
    // The edges are taken from prof, the wire handed to the pipe, because Generated answers for
    // those.
    for (const TopoDS_Shape& pe : SubShapes(prof, TopAbs_EDGE)) {
      QorCell* edge = QorOps::InputCell(_profile, pe);
      for (TopTools_ListOfShape::Iterator it(pipe.Generated(pe)); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_FACE && in.Contains(it.Value())) {
          QorCell_var c = QorOcct::Cell(GetFactory(), it.Value());
          j->ReportCreation(QorOps::List({edge}), c.Ptr());
        }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

QorFrFSweepOperator* CreateFrFTopologicalSweep(QorGeoFactory* iFactory, QorBody* iGuide, QorBody* iProfile, int,
                                               QorTpkJournalList* iJournal)
{
  // The unnamed int plays no part here, and the caller still has to call Run.
  return new QorFrFSweepOperator(iFactory, iGuide, iProfile, iJournal);
}
