// Bodies: domains, the walk of their cells, freeze and completion, queries.
#include "QorTopologyInternal.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>
#include <gp_Torus.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

QOR_IMPLEMENT_CLASS_NOCREATE(QorBody, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")

void QorTransferFromFactory(QorGeometry* iObject)
{
  QorGeoFactory* f = iObject ? iObject->GetContainer() : nullptr;
  if (f && f->Owns(iObject)) f->Remove(iObject, 0);
}

QorBody::QorBody(QorGeoFactory* iFactory) : QorGeometry(iFactory), _bd(new QorBodyData) {}

QorBody::~QorBody()
{
  for (QorDomain* d : _bd->domains) {
    if (d->GetDomainData()->body == this) d->GetDomainData()->body = nullptr;
    d->Release();
  }
  delete _bd->cache;
  delete _bd;
}

int QorBody::IsATypeOf(unsigned int iType) const { return iType == QorBodyType || QorGeometry::IsATypeOf(iType); }

int QorBody::GetNumberOfDomains() const { return static_cast<int>(_bd->domains.size()); }

QorDomain* QorBody::GetDomain(int iIndex) const
{
  if (iIndex < 1 || iIndex > static_cast<int>(_bd->domains.size())) return nullptr;
  return _bd->domains[iIndex - 1];
}

int QorBody::AddDomain(QorDomain* iDomain)
{
  if (!iDomain || _bd->frozen) return 0;
  if (std::find(_bd->domains.begin(), _bd->domains.end(), iDomain) != _bd->domains.end()) return 0;
  iDomain->AddRef();
  QorTransferFromFactory(iDomain);
  iDomain->GetDomainData()->body = this;
  _bd->domains.push_back(iDomain);
  _bd->edits++;
  return 1;
}

int QorBody::RemoveDomain(QorDomain* iDomain)
{
  if (_bd->frozen) return 0;
  auto it = std::find(_bd->domains.begin(), _bd->domains.end(), iDomain);
  if (it == _bd->domains.end()) return 0;
  _bd->domains.erase(it);
  if (iDomain->GetDomainData()->body == this) iDomain->GetDomainData()->body = nullptr;
  iDomain->Release();
  _bd->edits++;
  return 1;
}

QorDomain* QorBody::CreateDomain(int iDimension, int iKind1, int iKind2)
{
  QorGeoFactory* f = GetContainer();
  QorDomain* d;
  switch (iDimension) {
    case 1: d = new QorWire(f, iKind1, iKind2); break;
    case 2: d = new QorShell(f, iKind1, iKind2); break;
    case 3: d = new QorLump(f, iKind1, iKind2); break;
    default: d = new QorDomain(f, iDimension, iKind1, iKind2); break;
  }
  QorGeoFactoryAdopt(f, d, 1);
  return d;
}

QorDomain* QorBody::CreateDomain(int iKind) { return CreateDomain(2, iKind, iKind); }
QorWire* QorBody::CreateWire() { return static_cast<QorWire*>(CreateDomain(1, 3, 3)); }
QorShell* QorBody::CreateShell() { return static_cast<QorShell*>(CreateDomain(2, 3, 3)); }

QorVertex* QorBody::CreateVertex(QorPoint* iPoint)
{
  QorVertex* v = new QorVertex(GetContainer());
  v->GetCellData()->handMade = true;
  v->GetCellData()->boundsBuilt = true;
  v->GetCellData()->dirty = true;
  QorGeoFactoryAdopt(GetContainer(), v, 1);
  if (iPoint) v->SetPoint(iPoint);
  return v;
}

QorEdge* QorBody::CreateEdge()
{
  QorEdge* e = new QorEdge(GetContainer());
  e->GetCellData()->handMade = true;
  e->GetCellData()->boundsBuilt = true;
  e->GetCellData()->dirty = true;
  QorGeoFactoryAdopt(GetContainer(), e, 1);
  return e;
}

QorFace* QorBody::CreateFace()
{
  QorFace* f = new QorFace(GetContainer());
  f->GetCellData()->handMade = true;
  f->GetCellData()->boundsBuilt = true;
  f->GetCellData()->dirty = true;
  QorGeoFactoryAdopt(GetContainer(), f, 1);
  return f;
}

// ---------------------------------------------------------------------------------------------------
// The walk.

static void Visit(QorBodyCache& c, QorCell* cell)
{
  if (!c.all.insert(cell)) return;
  int dim = cell->GetDimension();
  if (dim >= 0 && dim <= 3) c.cells[dim].push_back(cell);
  QorEnsureBounds(cell);
  for (QorDomain* d : cell->GetCellData()->bounds)
    for (auto& u : d->GetDomainData()->uses) {
      c.uses.push_back({u.first, cell, u.second});
      Visit(c, u.first);
    }
}

static const std::shared_ptr<const QorCellWalk>& WalkOf(QorCell* iVolume)
{
  QorCellData* d = iVolume->GetCellData();
  if (!d->walk || d->walk->cellStamp != QorCellEditStamp()) {
    QorBodyCache alone;
    Visit(alone, iVolume);
    auto walk = std::make_shared<QorCellWalk>();
    walk->cellStamp = QorCellEditStamp();
    for (int dim = 0; dim <= 3; ++dim) walk->cells[dim] = std::move(alone.cells[dim]);
    walk->uses = std::move(alone.uses);
    d->walk = std::move(walk);
  }
  return d->walk;
}

// A volume's walk added to a body's: what the body's own walk would add on reaching the volume. The cells met
// before are left out, and so are the uses of the cells below them (all of which were met before too): the
// uses are read from the shared walk when first needed.
static void Merge(QorBodyCache& c, QorCell* iVolume)
{
  if (c.all.count(iVolume)) return;
  QorBodyCache::Run run;
  run.walk = WalkOf(iVolume);
  for (int dim = 0; dim <= 3; ++dim)
    for (QorCell* cell : run.walk->cells[dim]) {
      if (c.all.insert(cell)) c.cells[dim].push_back(cell);
      else run.before.insert(cell);
    }
  c.runs.push_back(std::move(run));
}

const QorBodyCache::Bounded& QorBodyCache::GetBounded() const
{
  if (!boundedMade) {
    bounded.Make([&](const auto& add) {
      for (const Run& run : runs) {
        if (!run.walk) {
          for (std::size_t k = run.ownBegin; k < run.ownEnd; ++k) add(uses[k].cell, uses[k].by, uses[k].orientation);
          continue;
        }
        for (const Use& u : run.walk->uses)
          if (run.before.empty() || !run.before.count(u.by)) add(u.cell, u.by, u.orientation);
      }
    });
    boundedMade = true;
  }
  return bounded;
}

const QorBodyCache& QorGetBodyCache(const QorBody* iBody)
{
  QorBodyData* bd = iBody->GetBodyData();
  if (bd->cache && bd->cache->edits == bd->edits && bd->cache->cellStamp == QorCellEditStamp()) return *bd->cache;
  delete bd->cache;
  bd->cache = new QorBodyCache;
  QorBodyCache& c = *bd->cache;
  c.edits = bd->edits;
  c.cellStamp = QorCellEditStamp();
  // Volumes are walked once for all the bodies holding them (the views of a part share most of their pieces).
  std::size_t size = 0;
  for (QorDomain* d : bd->domains)
    for (auto& u : d->GetDomainData()->uses)
      if (u.first->GetDimension() == 3) {
        const QorCellWalk& w = *WalkOf(u.first);
        for (int dim = 0; dim <= 3; ++dim) size += w.cells[dim].size();
      }
  c.all.reserve(size);
  for (QorDomain* d : bd->domains)
    for (auto& u : d->GetDomainData()->uses) {
      const int dim = u.first->GetDimension();
      if (dim == 2 && !c.skinUse.count(u.first)) c.skinUse[u.first] = u.second;
      if (dim == 3) {
        Merge(c, u.first);
        continue;
      }
      QorBodyCache::Run run;
      run.ownBegin = c.uses.size();
      Visit(c, u.first);
      run.ownEnd = c.uses.size();
      if (run.ownEnd > run.ownBegin) c.runs.push_back(std::move(run));
    }
  return c;
}

short QorFaceUseInBody(const QorFace* iFace, const QorBody* iBody)
{
  if (!iFace || !iBody) return 2;
  const QorBodyCache& c = QorGetBodyCache(iBody);
  const QorBodyCache::Bounded& bounded = c.GetBounded();
  for (auto& p : bounded.Of(iFace))
    if (p.first->GetDimension() == 3) return p.second;
  auto s = c.skinUse.find(iFace);
  return s == c.skinUse.end() ? 2 : s->second;
}

int QorBody::GetAllCells(QorListPtrQorCell& oCells, int iDimension) const
{
  if (iDimension < 0 || iDimension > 3) return 0;
  const QorBodyCache& c = QorGetBodyCache(this);
  oCells.Reserve(oCells.Size() + static_cast<int>(c.cells[iDimension].size()));
  for (QorCell* cell : c.cells[iDimension]) oCells.Append(cell);
  return static_cast<int>(c.cells[iDimension].size());
}

int QorBody::GetNumberOfCells(int iDimension) const
{
  if (iDimension < 0 || iDimension > 3) return 0;
  return static_cast<int>(QorGetBodyCache(this).cells[iDimension].size());
}

int QorBody::Contains(const QorCell* iCell) const { return QorGetBodyCache(this).all.count(iCell) ? 1 : 0; }

int QorBody::GetHighestDimension() const
{
  int d = -1;
  for (QorDomain* dom : _bd->domains) d = std::max(d, dom->GetDimension());
  return d;
}

// ---------------------------------------------------------------------------------------------------
// Shape, freeze, completion.

static TopoDS_Shape BuildBodyShape(QorBody* b)
{
  QorBodyData* bd = b->GetBodyData();
  if (!bd->shape.IsNull() && bd->shapeEdits == bd->edits && bd->shapeCellStamp == QorCellEditStamp()) return bd->shape;
  // A shape given with the body stays valid while no hand edit happened anywhere.
  if (!bd->shape.IsNull() && bd->shapeEdits == bd->edits) {
    bool handEdited = false;
    for (QorDomain* d : bd->domains) {
      TopoDS_Shape before = d->GetDomainData()->shape;
      TopoDS_Shape after = QorBuildDomainShape(d);
      if (!before.IsSame(after)) handEdited = true;
    }
    bd->shapeCellStamp = QorCellEditStamp();
    if (!handEdited) return bd->shape;
  }
  BRep_Builder builder;
  TopoDS_Compound comp;
  builder.MakeCompound(comp);
  for (QorDomain* d : bd->domains) {
    TopoDS_Shape s = QorBuildDomainShape(d);
    if (!s.IsNull()) builder.Add(comp, s);
  }
  bd->shape = comp;
  bd->shapeEdits = bd->edits;
  bd->shapeCellStamp = QorCellEditStamp();
  return comp;
}

TopoDS_Shape QorOcct::BodyShape(QorBody* iBody)
{
  if (!iBody) return TopoDS_Shape();
  iBody->Freeze();
  return BuildBodyShape(iBody);
}

int QorBody::Freeze()
{
  try {
    BuildBodyShape(this);
  } catch (Standard_Failure&) {
    return 0;
  }
  _bd->frozen = true;
  return 1;
}

int QorBody::Complete()
{
  if (_bd->completed && _bd->frozen) return 1;
  if (!Freeze()) return 0;
  // Tolerances of hand-built parts are brought in line; shapes keep their identity. Once per shape of a cell:
  // a hand edit below a cell builds it a new shape, and a cell already brought in line (a piece another body
  // shares) is left as it is. A volume's faces already brought in line are left out: tolerances only grow, so
  // bringing its other faces in line brings the whole in line.
  for (QorDomain* d : _bd->domains)
    for (auto& use : d->GetDomainData()->uses) {
      QorCell* cell = use.first;
      QorCellData* cd = cell->GetCellData();
      if (cd->tolerancesInLine || cd->shape.IsNull()) continue;
      std::vector<QorCellData*> faces;
      TopoDS_Shape toBring = cd->shape;
      if (cd->shape.ShapeType() == TopAbs_SOLID && cell->GetContainer()) {
        BRep_Builder b;
        TopoDS_Compound rest;
        b.MakeCompound(rest);
        for (TopExp_Explorer e(cd->shape, TopAbs_FACE); e.More(); e.Next()) {
          QorCell* fc = QorOcct::FindCell(cell->GetContainer(), e.Current());
          QorCellData* fd = fc ? fc->GetCellData() : nullptr;
          if (fd && fd->tolerancesInLine && fd->shape.IsSame(e.Current()))
            continue;
          b.Add(rest, e.Current());
          if (fd) faces.push_back(fd);
        }
        toBring = rest;
      }
      try {
        BRepLib::UpdateTolerances(toBring, Standard_False);
      } catch (Standard_Failure&) {
        faces.clear();
      }
      for (QorCellData* fd : faces) fd->tolerancesInLine = true;
      cd->tolerancesInLine = true;
    }
  _bd->completed = true;
  return 1;
}

int QorBody::IsFrozen() const { return _bd->frozen ? 1 : 0; }
int QorBody::IsModifiable() const { return _bd->frozen ? 0 : 1; }

int QorBody::Completed(unsigned char, const char*)
{
  Complete();
  return 1;
}

int QorBody::Check() const
{
  TopoDS_Shape s = QorOcct::BodyShape(const_cast<QorBody*>(this));
  if (s.IsNull()) return 0;
  try {
    BRepCheck_Analyzer a(s);
    if (a.IsValid()) return 0;
    int n = 0;
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, m);
    for (int i = 1; i <= m.Extent(); ++i)
      if (m(i).ShapeType() != TopAbs_COMPOUND && !a.IsValid(m(i))) ++n;
    return n ? n : 1;
  } catch (Standard_Failure&) {
    return 1;
  }
}

namespace {
// Whether the kernel's tight box of a face searches its surface (a torus, a free-form face: some tens of
// milliseconds a face) rather than taking it from its edges or a formula (planes, cylinders, cones, spheres).
bool SearchedBox(const TopoDS_Face& iFace)
{
  const GeomAbs_SurfaceType type = BRepAdaptor_Surface(iFace, Standard_False).GetType();
  return type != GeomAbs_Plane && type != GeomAbs_Cylinder && type != GeomAbs_Cone && type != GeomAbs_Sphere;
}

// ioBox widened by a box, as the kernel's box of a whole shape takes each part's (its extremes).
void Widen(const Bnd_Box& iBox, Bnd_Box& ioBox)
{
  if (iBox.IsVoid()) return;
  double x0, y0, z0, x1, y1, z1;
  iBox.Get(x0, y0, z0, x1, y1, z1);
  ioBox.Update(x0, y0, z0, x1, y1, z1);
}

// The kernel's tight box of one face, edge or vertex, widening ioBox as the whole shape's box takes it. The
// cell is put in a compound, so that a face's edges count as a face's, not as edges outside faces.
void AddTight(const TopoDS_Shape& iShape, Bnd_Box& ioBox)
{
  TopoDS_Compound one;
  BRep_Builder builder;
  builder.MakeCompound(one);
  builder.Add(one, iShape);
  Bnd_Box b;
  BRepBndLib::AddOptimal(one, b, Standard_False, Standard_False);
  Widen(b, ioBox);
}

// Whether a face lies inside iOuter by iMargin on every side, judged by a box that surely holds it: a torus
// whose axis lies along a coordinate axis (a stamp's rim), its tube over the face's v parameters (their range
// from its curves on the surface, a little wider) about the whole ring, grown by the face's tolerance. Any
// other face is not judged (the kernel's own loose boxes of tori and free-form faces are approximations).
bool SurelyInside(const TopoDS_Face& iFace, const Bnd_Box& iOuter, double iMargin)
{
  if (iOuter.IsVoid() || iOuter.IsOpen() || iOuter.IsWhole()) return false;
  BRepAdaptor_Surface surface(iFace, Standard_False);
  if (surface.GetType() != GeomAbs_Torus) return false;
  const gp_Torus torus = surface.Torus();
  const gp_Dir axis = torus.Axis().Direction();
  int along = -1;
  for (int k = 0; k < 3; ++k) {
    const double c = std::fabs(axis.Coord(k + 1));
    if (c >= 1.0 - 1e-12) along = k;
    else if (c > 1e-12) return false;
  }
  if (along < 0) return false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(iFace, u0, u1, v0, v1);
  if (!std::isfinite(v0) || !std::isfinite(v1) || v1 < v0) return false;
  v0 -= 1e-6;
  v1 += 1e-6;
  // The least and greatest cosine of v - iPhase over [v0, v1].
  auto cosines = [&](double iPhase, double& oLow, double& oHigh) {
    const double a = v0 - iPhase, b = v1 - iPhase, turn = 2.0 * M_PI;
    oLow = std::min(std::cos(a), std::cos(b));
    oHigh = std::max(std::cos(a), std::cos(b));
    if (std::ceil(a / turn) * turn <= b) oHigh = 1.0;
    if (std::ceil((a - M_PI) / turn) * turn + M_PI <= b) oLow = -1.0;
  };
  double c0, c1, s0, s1;
  cosines(0.0, c0, c1);
  cosines(M_PI / 2, s0, s1);
  const double ra = torus.MajorRadius(), ri = torus.MinorRadius();
  const double ring = std::max(std::fabs(ra + ri * c0), std::fabs(ra + ri * c1));
  const double sign = axis.Coord(along + 1) > 0 ? 1.0 : -1.0;
  const double grow = BRep_Tool::Tolerance(iFace) + ri * 1e-12 + ring * 1e-12;
  double outer[6];
  iOuter.Get(outer[0], outer[1], outer[2], outer[3], outer[4], outer[5]);
  const gp_Pnt centre = torus.Location();
  for (int k = 0; k < 3; ++k) {
    double low = centre.Coord(k + 1) - ring, high = centre.Coord(k + 1) + ring;
    if (k == along) {
      const double h0 = sign * ri * s0, h1 = sign * ri * s1;
      low = centre.Coord(k + 1) + std::min(h0, h1);
      high = centre.Coord(k + 1) + std::max(h0, h1);
    }
    if (!(low - grow >= outer[k] + iMargin && high + grow <= outer[k + 3] - iMargin)) return false;
  }
  return true;
}
}  // namespace

namespace {
// The searched faces whose tight boxes are still to be found, gathered from several shapes so that they run in
// parallel together (one face a cell holds is found once); each box is kept by its face's cell once found.
class SearchedFaces {
public:
  SearchedFaces(QorGeoFactory* iFactory, unsigned long iStamp) : _factory(iFactory), _stamp(iStamp) {}

  // The cell data of a face, null when it has no cell.
  QorCellData* Kept(const TopoDS_Face& iFace) const
  {
    QorCell* cell = QorOcct::FindCell(_factory, iFace);
    return cell ? cell->GetCellData() : nullptr;
  }
  void Keep(QorCellData* iData, const Bnd_Box& iBox) const
  {
    if (!iData) return;
    iData->tightBox = iBox;
    iData->tightAt = _stamp;
  }
  unsigned long Stamp() const { return _stamp; }

  // The index of the face's box to be found.
  std::size_t Add(const TopoDS_Face& iFace, QorCellData* iData)
  {
    if (iData) {
      const auto [at, added] = _byCell.emplace(iData, _faces.size());
      if (!added) return at->second;
    }
    _faces.push_back(iFace);
    _cells.push_back(iData);
    return _faces.size() - 1;
  }
  // The boxes found, on several threads when there are a few, each kept by its cell.
  void Find()
  {
    _boxes.assign(_faces.size(), Bnd_Box());
    QorOcct::ParallelFor(_faces.size(), [&](size_t i) { AddTight(_faces[i], _boxes[i]); }, 4);
    for (std::size_t i = 0; i < _boxes.size(); ++i) Keep(_cells[i], _boxes[i]);
  }
  const Bnd_Box& Box(std::size_t iIndex) const { return _boxes[iIndex]; }
  const TopoDS_Face& Face(std::size_t iIndex) const { return _faces[iIndex]; }

private:
  QorGeoFactory* _factory;
  unsigned long _stamp;
  std::vector<TopoDS_Face> _faces;
  std::vector<QorCellData*> _cells;
  std::vector<Bnd_Box> _boxes;
  std::unordered_map<const QorCellData*, std::size_t> _byCell;
};

// A shape's tight box as far as it is known before its searched faces are found: the box of its other cells,
// the kept boxes of its searched faces and the searched faces it waits for (their indices in SearchedFaces).
struct WaitingBox {
  Bnd_Box box;
  std::vector<std::pair<TopoDS_Face, Bnd_Box>> known;
  std::vector<std::size_t> waiting;
};

// The kernel's tight box of a shape, built as it builds it: the union of the tight boxes of its faces, of its
// edges outside faces and of its vertices outside edges (a union of extremes: the order does not count). A
// face's tight box is kept by its cell until a cell is edited by hand (the views of a part share most of their
// faces). A searched face that surely lies well inside the box of the other cells cannot widen it and is passed
// over; the remaining searched faces go to ioSearched, the shape's box waiting for them (FinishBox).
void StartBox(const TopoDS_Shape& s, SearchedFaces& ioSearched, WaitingBox& ioBox)
{
  Bnd_Box& b = ioBox.box;
  std::vector<TopoDS_Face> searched;
  for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& f = TopoDS::Face(e.Current());
    if (SearchedBox(f)) {
      searched.push_back(f);
      continue;
    }
    QorCellData* d = ioSearched.Kept(f);
    if (d && d->tightAt == ioSearched.Stamp()) {
      Widen(d->tightBox, b);
      continue;
    }
    Bnd_Box one;
    AddTight(f, one);
    ioSearched.Keep(d, one);
    Widen(one, b);
  }
  for (TopExp_Explorer e(s, TopAbs_EDGE, TopAbs_FACE); e.More(); e.Next()) AddTight(e.Current(), b);
  for (TopExp_Explorer e(s, TopAbs_VERTEX, TopAbs_EDGE); e.More(); e.Next()) AddTight(e.Current(), b);
  if (searched.empty()) return;
  double margin = 0.0;
  if (!b.IsVoid() && !b.IsOpen() && !b.IsWhole()) margin = 1e-6 * (1.0 + std::sqrt(b.SquareExtent()));
  for (const TopoDS_Face& f : searched) {
    if (SurelyInside(f, b, margin)) continue;
    QorCellData* d = ioSearched.Kept(f);
    if (d && d->tightAt == ioSearched.Stamp()) {
      ioBox.known.emplace_back(f, d->tightBox);
      continue;
    }
    ioBox.waiting.push_back(ioSearched.Add(f, d));
  }
}

// How far a face reaches along one side of an axis (iAxis 0 to 2, iHigh the greater side), the face as trimmed
// by its boundary: the distance to it from a plane across that axis beyond its box, as the kernel's extrema find
// it over the face's inside, its edges and its vertices. False when they find none.
bool TrimmedReach(const TopoDS_Face& iFace, const Bnd_Box& iLoose, int iAxis, bool iHigh, double& oReach)
{
  double b[6];
  iLoose.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
  const double size = std::sqrt(iLoose.SquareExtent()) + 1.0;
  gp_Pnt origin(0.5 * (b[0] + b[3]), 0.5 * (b[1] + b[4]), 0.5 * (b[2] + b[5]));
  const double at = iHigh ? b[iAxis + 3] + size : b[iAxis] - size;
  origin.SetCoord(iAxis + 1, at);
  const gp_Dir normal(iAxis == 0 ? 1 : 0, iAxis == 1 ? 1 : 0, iAxis == 2 ? 1 : 0);
  const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(origin, normal), -2 * size, 2 * size, -2 * size, 2 * size).Face();
  BRepExtrema_DistShapeShape distance(iFace, plane);
  if (!distance.IsDone() || distance.NbSolution() == 0) return false;
  oReach = iHigh ? at - distance.Value() : at + distance.Value();
  return std::isfinite(oReach);
}

// The box of a searched face as trimmed: the kernel's box of such a face spans its surface over the whole
// rectangle of its parameters, past the boundary that trims it (a stamp's form cut by the wall's end). Where that
// box reaches past iOthers (the box of the shape's other cells), the face's own reach on that side is measured.
Bnd_Box Trimmed(const TopoDS_Face& iFace, const Bnd_Box& iLoose, const Bnd_Box& iOthers)
{
  if (iLoose.IsVoid() || iLoose.IsOpen() || iLoose.IsWhole()) return iLoose;
  double f[6], o[6] = {0, 0, 0, 0, 0, 0};
  iLoose.Get(f[0], f[1], f[2], f[3], f[4], f[5]);
  const bool others = !iOthers.IsVoid() && !iOthers.IsOpen() && !iOthers.IsWhole();
  if (others) iOthers.Get(o[0], o[1], o[2], o[3], o[4], o[5]);
  const double margin = 1e-9 * (1.0 + std::sqrt(iLoose.SquareExtent()));
  double t[6] = {f[0], f[1], f[2], f[3], f[4], f[5]};
  try {
    for (int k = 0; k < 3; ++k)
      for (bool high : {false, true}) {
        const int side = high ? k + 3 : k;
        if (others && (high ? f[side] <= o[side] + margin : f[side] >= o[side] - margin)) continue;
        double reach = 0.0;
        if (!TrimmedReach(iFace, iLoose, k, high, reach)) continue;
        // The kernel's side stands unless the face falls short of it by more than the face's tolerance (an
        // untrimmed face reaches it); a reach outside the loose box is no answer.
        if (reach < f[k] || reach > f[k + 3]) continue;
        const double shortBy = high ? f[side] - reach : reach - f[side];
        if (shortBy > std::max(BRep_Tool::Tolerance(iFace), 1e-7 * (1.0 + std::sqrt(iLoose.SquareExtent())))) t[side] = reach;
      }
  } catch (Standard_Failure&) {
    return iLoose;
  }
  if (t[0] > t[3] || t[1] > t[4] || t[2] > t[5]) return iLoose;
  Bnd_Box trimmed;
  trimmed.Update(t[0], t[1], t[2], t[3], t[4], t[5]);
  return trimmed;
}

// The shape's box once its searched faces are found, each as trimmed where it would widen the box.
const Bnd_Box& FinishBox(const SearchedFaces& iSearched, WaitingBox& ioBox)
{
  const Bnd_Box others = ioBox.box;
  for (std::size_t i : ioBox.waiting) Widen(Trimmed(iSearched.Face(i), iSearched.Box(i), others), ioBox.box);
  for (const auto& [face, box] : ioBox.known) Widen(Trimmed(face, box, others), ioBox.box);
  ioBox.waiting.clear();
  ioBox.known.clear();
  return ioBox.box;
}

void WidenByShape(const TopoDS_Shape& s, QorGeoFactory* factory, unsigned long stamp, Bnd_Box& b)
{
  SearchedFaces searched(factory, stamp);
  WaitingBox box;
  box.box = b;
  StartBox(s, searched, box);
  searched.Find();
  b = FinishBox(searched, box);
}
}  // namespace

// The union of the tight boxes of the body's solids, each kept by its volume's cell as its faces' are, and of
// what lies outside solids. The searched faces of all the solids not kept are found together.
void QorBody::GetBoundingBox(QorMathBox& oBox) const
{
  oBox.SetToEmpty();
  TopoDS_Shape s = QorOcct::BodyShape(const_cast<QorBody*>(this));
  if (s.IsNull()) return;
  try {
    QorGeoFactory* factory = GetContainer();
    const unsigned long stamp = QorCellEditStamp();
    Bnd_Box b;
    SearchedFaces searched(factory, stamp);
    std::vector<std::pair<QorCellData*, WaitingBox>> solids;
    // The solids found through the compounds holding them; what stands outside solids gathered for one walk.
    TopoDS_Compound rest;
    BRep_Builder builder;
    builder.MakeCompound(rest);
    bool restEmpty = true;
    std::vector<TopoDS_Shape> stack{s};
    while (!stack.empty()) {
      const TopoDS_Shape shape = stack.back();
      stack.pop_back();
      if (shape.ShapeType() == TopAbs_COMPOUND || shape.ShapeType() == TopAbs_COMPSOLID) {
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) stack.push_back(it.Value());
        continue;
      }
      if (shape.ShapeType() != TopAbs_SOLID) {
        builder.Add(rest, shape);
        restEmpty = false;
        continue;
      }
      QorCell* cell = QorOcct::FindCell(factory, shape);
      QorCellData* d = cell ? cell->GetCellData() : nullptr;
      if (d && d->tightAt == stamp) {
        Widen(d->tightBox, b);
        continue;
      }
      solids.emplace_back(d, WaitingBox());
      StartBox(shape, searched, solids.back().second);
    }
    searched.Find();
    for (auto& [d, waiting] : solids) {
      const Bnd_Box& one = FinishBox(searched, waiting);
      if (d) {
        d->tightBox = one;
        d->tightAt = stamp;
      }
      Widen(one, b);
    }
    // What stands outside solids last, its searched faces passed over when inside the solids' box.
    if (!restEmpty) WidenByShape(rest, factory, stamp, b);
    oBox = QorOcct::Box(b);
  } catch (Standard_Failure&) {
  }
}

namespace {
// Faces from which a solid's volume is measured on several threads.
constexpr std::size_t kFacesMeasuredApart = 64;
} // namespace

double QorOcct::SolidVolume(const TopoDS_Shape& iSolid)
{
  // The kernel integrates each face taken forward or reversed about the mean of the solid's vertices as its
  // explorer lists them, then adds the faces in their order; a face without a surface (measured by its
  // triangulation) is left to it, as is a solid of few faces.
  std::vector<TopoDS_Face> faces;
  TopLoc_Location unused;
  bool kernel = false;
  for (TopExp_Explorer f(iSolid, TopAbs_FACE); f.More() && !kernel; f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    kernel = BRep_Tool::Surface(face, unused).IsNull();
    if (face.Orientation() == TopAbs_FORWARD || face.Orientation() == TopAbs_REVERSED) faces.push_back(face);
  }
  gp_XYZ mean(0, 0, 0);
  int vertices = 0;
  if (!kernel && faces.size() >= kFacesMeasuredApart)
    for (TopExp_Explorer v(iSolid, TopAbs_VERTEX); v.More(); v.Next(), ++vertices)
      mean += BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).XYZ();
  if (vertices == 0) {
    GProp_GProps g;
    BRepGProp::VolumeProperties(iSolid, g);
    return g.Mass();
  }
  const gp_Pnt about(mean / vertices);
  std::vector<BRepGProp_Vinert> parts(faces.size());
  QorOcct::ParallelFor(faces.size(), [&](size_t i) {
    BRepGProp_Face face;
    face.Load(faces[i]);
    BRepGProp_Vinert& part = parts[i];
    part.SetLocation(about);
    if (faces[i].NbChildren() == 0) {
      part.Perform(face);
    } else {
      BRepGProp_Domain domain;
      domain.Init(faces[i]);
      part.Perform(face, domain);
    }
  });
  gp_Pnt origin(0, 0, 0);
  origin.Transform(iSolid.Location());
  GProp_GProps total(origin);
  for (const BRepGProp_Vinert& part : parts) total.Add(part);
  return total.Mass();
}

double QorBody::GetVolume() const
{
  TopoDS_Shape s = QorOcct::BodyShape(const_cast<QorBody*>(this));
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) solids.push_back(ex.Current());
  // Each solid measured alone (on several threads when there are many: a pattern's copies; a solid of many
  // faces, a sheet holding a pattern's holes, on several threads face by face), the volumes then added in the
  // solids' order: the sum is the one a single thread makes.
  std::vector<double> volumes(solids.size(), 0.0);
  QorOcct::ParallelFor(solids.size(), [&](size_t i) { volumes[i] = QorOcct::SolidVolume(solids[i]); });
  double v = 0.0;
  for (double volume : volumes) v += volume;
  return v;
}

namespace {
// Each face of the shape's solids, in place and orientation, with the number of times it bounds them.
NCollection_DataMap<TopoDS_Shape, int, TopTools_OrientedShapeMapHasher> SolidFaces(const TopoDS_Shape& iShape)
{
  NCollection_DataMap<TopoDS_Shape, int, TopTools_OrientedShapeMapHasher> faces;
  for (TopExp_Explorer solid(iShape, TopAbs_SOLID); solid.More(); solid.Next())
    for (TopExp_Explorer f(solid.Current(), TopAbs_FACE); f.More(); f.Next())
      if (int* n = faces.ChangeSeek(f.Current())) ++*n;
      else faces.Bind(f.Current(), 1);
  return faces;
}

// The volume of the cone from the origin to the face, signed by the face's orientation: over the faces of
// a solid, these add up to its volume.
double ConeVolume(const TopoDS_Face& iFace)
{
  const gp_Pnt origin(0.0, 0.0, 0.0);
  BRepGProp_Face face(iFace);
  if (face.NaturalRestriction()) return BRepGProp_Vinert(face, origin, origin).Mass();
  BRepGProp_Domain domain(iFace);
  return BRepGProp_Vinert(face, domain, origin, origin).Mass();
}

// What the faces of the first map add to a volume beyond the same faces of the second.
double VolumeBeyond(const NCollection_DataMap<TopoDS_Shape, int, TopTools_OrientedShapeMapHasher>& iFaces,
                    const NCollection_DataMap<TopoDS_Shape, int, TopTools_OrientedShapeMapHasher>& iOthers)
{
  double volume = 0.0;
  for (NCollection_DataMap<TopoDS_Shape, int, TopTools_OrientedShapeMapHasher>::Iterator it(iFaces); it.More(); it.Next()) {
    const int* others = iOthers.Seek(it.Key());
    const int extra = it.Value() - (others ? *others : 0);
    if (extra > 0) volume += extra * ConeVolume(TopoDS::Face(it.Key()));
  }
  return volume;
}
}  // namespace

double QorBody::GetVolumeRemovedFrom(const QorBody* iBefore) const
{
  if (!iBefore) return -GetVolume();
  const auto before = SolidFaces(QorOcct::BodyShape(const_cast<QorBody*>(iBefore)));
  const auto after = SolidFaces(QorOcct::BodyShape(const_cast<QorBody*>(this)));
  return VolumeBeyond(before, after) - VolumeBeyond(after, before);
}

double QorBody::GetArea() const
{
  TopoDS_Shape s = QorOcct::BodyShape(const_cast<QorBody*>(this));
  GProp_GProps g;
  BRepGProp::SurfaceProperties(s, g);
  return g.Mass();
}

void QorBody::GetAllLinks(QorListPtrQorGeometry& oLinks) const
{
  for (QorDomain* d : _bd->domains) oLinks.Append(d);
}

// ---------------------------------------------------------------------------------------------------
// Queries.

int QorBody::GetCommonEdges(const QorListPtrQorCell& iFaces1, const QorListPtrQorCell& iFaces2,
                            QorListPtrQorCell& oEdges, QorRawCollint& oPositions1, QorRawCollint& oPositions2) const
{
  const QorBodyCache& c = QorGetBodyCache(this);
  std::unordered_map<const QorCell*, int> p1, p2;
  for (int i = 1; i <= iFaces1.Size(); ++i) p1.emplace(iFaces1[i], i);
  for (int i = 1; i <= iFaces2.Size(); ++i) p2.emplace(iFaces2[i], i);
  const QorBodyCache::Bounded& bounded = c.GetBounded();
  int n = 0;
  for (QorCell* e : c.cells[1]) {
    int a = 0, b = 0;
    for (auto& f : bounded.Of(e)) {
      auto x = p1.find(f.first);
      if (x != p1.end() && !a) a = x->second;
      auto y = p2.find(f.first);
      if (y != p2.end() && !b) b = y->second;
    }
    if (a && b) {
      oEdges.Append(e);
      oPositions1.Append(a);
      oPositions2.Append(b);
      ++n;
    }
  }
  return n;
}

int QorBody::GetRelatedFaces(const QorListPtrQorCell& iSupport, QorListPtrQorCell& oFaces) const
{
  if (iSupport.Size() == 0 || iSupport[1]->GetDimension() != 2) return 0;
  QorFace* support = static_cast<QorFace*>(iSupport[1]);
  QorSurface* ss = support->GetSurface();
  if (!ss) return 0;
  const QorBodyCache::Bounded& bounded = QorGetBodyCache(this).GetBounded();
  std::vector<QorFace*> todo{support};
  std::unordered_set<const QorCell*> seen{support};
  int n = 0;
  while (!todo.empty()) {
    QorFace* f = todo.back();
    todo.pop_back();
    for (QorDomain* loop : f->GetCellData()->bounds)
      for (auto& u : loop->GetDomainData()->uses) {
        for (auto& g : bounded.Of(u.first)) {
          if (g.first->GetDimension() != 2 || seen.count(g.first)) continue;
          seen.insert(g.first);
          QorFace* gf = static_cast<QorFace*>(g.first);
          QorSurface* gs = gf->GetSurface();
          if (gs && (gs == ss || gs->IsConfused(ss))) {
            oFaces.Append(gf);
            todo.push_back(gf);
            ++n;
          }
        }
      }
  }
  return n;
}

int QorBody::OrderEdges(const QorListPtrQorCell& iEdges, QorListPtrQorCell& oOrdered, QorRawCollint& oCounts,
                        QorRawCollint* oOrientations) const
{
  std::vector<QorEdge*> left;
  for (QorCell* c : iEdges)
    if (c && c->GetDimension() == 1) left.push_back(static_cast<QorEdge*>(c));
  int chains = 0;
  while (!left.empty()) {
    std::vector<std::pair<QorEdge*, short>> chain{{left.front(), 1}};
    left.erase(left.begin());
    bool grown = true;
    while (grown) {
      grown = false;
      QorVertex* tail = chain.back().second == 1 ? chain.back().first->GetEndVertex() : chain.back().first->GetStartVertex();
      QorVertex* head = chain.front().second == 1 ? chain.front().first->GetStartVertex() : chain.front().first->GetEndVertex();
      for (auto it = left.begin(); it != left.end(); ++it) {
        QorEdge* e = *it;
        QorVertex* s = e->GetStartVertex();
        QorVertex* t = e->GetEndVertex();
        if (tail && s && tail->IsIdentical(s)) chain.push_back({e, 1});
        else if (tail && t && tail->IsIdentical(t)) chain.push_back({e, -1});
        else if (head && t && head->IsIdentical(t)) chain.insert(chain.begin(), {e, 1});
        else if (head && s && head->IsIdentical(s)) chain.insert(chain.begin(), {e, -1});
        else continue;
        left.erase(it);
        grown = true;
        break;
      }
    }
    for (auto& p : chain) {
      oOrdered.Append(p.first);
      if (oOrientations) oOrientations->Append(p.second);
    }
    oCounts.Append(static_cast<int>(chain.size()));
    ++chains;
  }
  return chains;
}

QorSmartBodyDuplicator* QorBody::CreateSmartDuplicator(QorBody* iSource, QorTpkJournalList* iJournal)
{
  return new QorSmartBodyDuplicator(this, iSource, iJournal);
}

// ---------------------------------------------------------------------------------------------------
// Bodies from kernel shapes.

static QorDomain* NewBodyDomain(QorBody* b, int dim)
{
  QorGeoFactory* f = b->GetContainer();
  QorDomain* d;
  switch (dim) {
    case 1: d = new QorWire(f); break;
    case 2: d = new QorShell(f); break;
    case 3: d = new QorLump(f); break;
    default: d = new QorDomain(f, 0); break;
  }
  d->GetDomainData()->body = b;
  b->GetBodyData()->domains.push_back(d); // creation reference
  return d;
}

static void Use(QorDomain* d, const QorCell_var& c, short o)
{
  if (!c) return;
  c->AddRef();
  d->GetDomainData()->uses.emplace_back(c.Ptr(), o);
}

namespace
{
struct Pending {
  Pending(QorBody* iBody, QorGeoFactory* iFactory) : body(iBody), f(iFactory) {}
  QorBody* body;
  QorGeoFactory* f;
  QorDomain* faces = nullptr;
  QorDomain* edges = nullptr;
  QorDomain* vertices = nullptr;
  BRep_Builder b;
  TopoDS_Shell faceShell;
  TopoDS_Wire edgeWire;
  TopoDS_Compound vertexComp;
  void Close()
  {
    if (faces) {
      faceShell.Closed(BRep_Tool::IsClosed(faceShell));
      faces->GetDomainData()->shape = faceShell;
      faces->GetDomainData()->fromKernel = true;
    }
    if (edges) {
      edges->GetDomainData()->shape = edgeWire;
      edges->GetDomainData()->fromKernel = true;
    }
    if (vertices) {
      vertices->GetDomainData()->shape = vertexComp;
      vertices->GetDomainData()->fromKernel = true;
    }
    faces = edges = vertices = nullptr;
  }
  void Add(const TopoDS_Shape& s)
  {
    switch (s.ShapeType()) {
      case TopAbs_COMPOUND:
        for (TopoDS_Iterator it(s); it.More(); it.Next()) Add(it.Value());
        break;
      case TopAbs_COMPSOLID: {
        Close();
        QorDomain* d = NewBodyDomain(body, 3);
        for (TopoDS_Iterator it(s); it.More(); it.Next()) {
          QorCell_var c = QorOcct::Cell(f, it.Value());
          Use(d, c, QorOcct::UseOrientation(c, it.Value()));
        }
        d->GetDomainData()->shape = s;
        d->GetDomainData()->fromKernel = true;
        break;
      }
      case TopAbs_SOLID: {
        Close();
        QorDomain* d = NewBodyDomain(body, 3);
        QorCell_var c = QorOcct::Cell(f, s);
        Use(d, c, QorOcct::UseOrientation(c, s));
        d->GetDomainData()->shape = s;
        d->GetDomainData()->fromKernel = true;
        break;
      }
      case TopAbs_SHELL: {
        Close();
        QorDomain* d = NewBodyDomain(body, 2);
        for (TopoDS_Iterator it(s); it.More(); it.Next()) {
          if (it.Value().ShapeType() != TopAbs_FACE) continue;
          QorCell_var c = QorOcct::Cell(f, it.Value());
          Use(d, c, QorOcct::UseOrientation(c, it.Value()));
        }
        d->GetDomainData()->shape = s;
        d->GetDomainData()->fromKernel = true;
        break;
      }
      case TopAbs_FACE: {
        if (!faces) {
          Close();
          faces = NewBodyDomain(body, 2);
          b.MakeShell(faceShell);
        }
        QorCell_var c = QorOcct::Cell(f, s);
        Use(faces, c, QorOcct::UseOrientation(c, s));
        b.Add(faceShell, s);
        break;
      }
      case TopAbs_WIRE: {
        Close();
        QorDomain* d = NewBodyDomain(body, 1);
        std::vector<TopoDS_Shape> ordered;
        int count = 0;
        for (TopoDS_Iterator it(s); it.More(); it.Next()) ++count;
        for (BRepTools_WireExplorer ex(TopoDS::Wire(s)); ex.More(); ex.Next()) ordered.push_back(ex.Current());
        if (static_cast<int>(ordered.size()) != count) {
          ordered.clear();
          for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) ordered.push_back(ex.Current());
        }
        for (const TopoDS_Shape& e : ordered) {
          QorCell_var c = QorOcct::Cell(f, e);
          Use(d, c, QorOcct::UseOrientation(c, e));
        }
        d->GetDomainData()->shape = s;
        d->GetDomainData()->fromKernel = true;
        break;
      }
      case TopAbs_EDGE: {
        if (!edges) {
          Close();
          edges = NewBodyDomain(body, 1);
          b.MakeWire(edgeWire);
        }
        QorCell_var c = QorOcct::Cell(f, s);
        Use(edges, c, QorOcct::UseOrientation(c, s));
        b.Add(edgeWire, s);
        break;
      }
      case TopAbs_VERTEX: {
        if (!vertices) {
          Close();
          vertices = NewBodyDomain(body, 0);
          b.MakeCompound(vertexComp);
        }
        QorCell_var c = QorOcct::Cell(f, s);
        Use(vertices, c, 1);
        b.Add(vertexComp, s);
        break;
      }
      default: break;
    }
  }
};
} // namespace

void QorOcct::AddDomains(QorBody* iBody, const TopoDS_Shape& iShape)
{
  if (!iBody || iShape.IsNull()) return;
  QorBodyData* bd = iBody->GetBodyData();
  Pending p{iBody, iBody->GetContainer()};
  p.Add(iShape);
  p.Close();
  bd->edits++;
}

QorBody* QorOcct::MakeBody(QorGeoFactory* iFactory, const TopoDS_Shape& iShape, bool iComplete)
{
  QorBody* b = iFactory->CreateBody();
  if (iShape.IsNull()) {
    if (iComplete) b->Complete();
    return b;
  }
  AddDomains(b, iShape);
  QorBodyData* bd = b->GetBodyData();
  // The body's shape is the given one: nothing to rebuild.
  bd->shape = iShape;
  bd->shapeEdits = bd->edits;
  bd->shapeCellStamp = QorCellEditStamp();
  if (iComplete) {
    bd->frozen = true;
    bd->completed = true;
  }
  return b;
}
