// Copies: smart duplicator, clone manager, transformation manager.
#include "QorTopologyInternal.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Builder.hxx>
#include <BRep_PointOnCurve.hxx>
#include <BRep_PointOnCurveOnSurface.hxx>
#include <BRep_PointOnSurface.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Precision.hxx>
#include <ShapeFix_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <unordered_map>

// Copies bodies, curves, surfaces and points and remembers which image each source received. The
// smart duplicator fills a given body, while the clone and transformation managers queue objects
// with Add, make the images in Run and answer ReadImage afterwards. For a body, each of them wraps
// a copier in a function from a source shape to its image; CopyDomains calls it to rebuild the
// domains and record every cell. The images go into a QorCopyData, which holds references until
// its owner is destroyed. Run gives 0 on success and 1 when a target is null or the kernel throws
// Standard_Failure.
class QorCopyData {
public:
  std::vector<QorGeometry*> inputs; // one reference each
  std::unordered_map<const QorGeometry*, QorGeometry*> images; // image: one reference
  std::vector<std::pair<QorSurface*, QorSurface*>> prescribed; // references
  std::vector<const QorGeometry*> order; // copied objects in report order
  // The key is the TShape, so occurrences of one sub-shape at different locations or orientations
  // find the same entry.
  std::unordered_map<const TopoDS_TShape*, TopoDS_Shape> kept; // shapes a topology copy shares, as replaced
  ~QorCopyData()
  {
    for (QorGeometry* g : inputs) g->Release();
    for (auto& p : images) p.second->Release();
    for (auto& p : prescribed) {
      p.first->Release();
      p.second->Release();
    }
  }
  // Records or replaces the image of a source. A null image is ignored, so callers may pass the
  // result of a failed wrap. The source itself gets no reference here; only the image does.
  void SetImage(const QorGeometry* src, QorGeometry* img)
  {
    if (!img) return;
    auto it = images.find(src);
    if (it != images.end()) {
      // Setting the same image again must stop here, since the Release below could drop its last
      // reference before AddRef runs.
      if (it->second == img) return;
      it->second->Release();
      img->AddRef();
      it->second = img;
      return;
    }
    img->AddRef();
    images.emplace(src, img);
    // Reached only for a new source, so each source is listed once and keeps its first place when
    // its image is replaced.
    order.push_back(src);
  }
  QorGeometry* Image(const QorGeometry* src) const
  {
    auto it = images.find(src);
    return it == images.end() ? nullptr : it->second;
  }
};

// The copy of a body's domains into a target body, given the copier of the source's shape.
template <class Mod>
static void CopyDomains(QorBody* source, QorBody* target, Mod modified, QorCopyData& d)
{
  QorGeoFactory* f = target->GetContainer();
  for (int i = 1; i <= source->GetNumberOfDomains(); ++i) {
    QorDomain* sd = source->GetDomain(i);
    int dim, k1, k2;
    sd->GetDefinition(dim, k1, k2);
    QorDomain* td = target->CreateDomain(dim, k1, k2);
    for (int j = 1; j <= sd->GetNumberOfCells(); ++j) {
      short o = 1;
      QorCell* c = sd->GetCell(j, &o);
      TopoDS_Shape img = modified(QorOcct::CellShape(c));
      QorCell_var ic = QorOcct::Cell(f, img);
      // A use whose shape has no cell in the target is left out, so the new domain can hold fewer
      // cells than the source domain.
      if (!ic) continue;
      // The orientation of the use is carried over from the source domain, not read from the
      // copied shape.
      td->AddCell(ic, o);
    }
    target->AddDomain(td);
  }
  // Every cell of the source gets its image.
  for (int dim = 0; dim <= 3; ++dim) {
    // The domains list only their direct cells; this walk also records the cells below them, such
    // as the edges and vertices of a face. Dimensions rise from 0 to 3, so new vertices enter the
    // report order before edges, faces and volumes.
    QorListPtrQorCell cells;
    source->GetAllCells(cells, dim);
    for (QorCell* c : cells) {
      TopoDS_Shape img = modified(QorOcct::CellShape(c));
      QorCell_var ic = QorOcct::Cell(f, img);
      if (ic) d.SetImage(c, ic);
    }
  }
}

namespace {
// A copy of a shape's topology on the shape's own geometry but for the kept sub-shapes, which it holds as they
// are; a shape above a copied one is copied too. Each sub-shape is copied once, whatever its occurrences.
class SharingCopier {
public:
  explicit SharingCopier(const std::unordered_map<const TopoDS_TShape*, TopoDS_Shape>& iKept) : _kept(iKept) {}
  TopoDS_Shape Copy(const TopoDS_Shape& iShape)
  {
    if (iShape.IsNull()) return iShape;
    // Kept shapes are looked up before anything is copied, so neither they nor what lies below
    // them is duplicated.
    if (auto kept = _kept.find(iShape.TShape().get()); kept != _kept.end()) {
      TopoDS_Shape replaced = iShape;
      // IsSame compares TShape and location but not orientation. A cell kept as itself passes
      // unchanged; otherwise the replacement's TShape is put under this occurrence's own location
      // and orientation, provided SameGeometry agrees. A mismatch throws, and QorCloneManager::Run
      // turns that into a return of 1.
      if (!kept->second.IsSame(iShape)) {
        if (!SameGeometry(iShape, kept->second)) throw Standard_Failure("replacement off the geometry");
        replaced.TShape(kept->second.TShape());
      }
      return replaced;
    }
    // An edge shared by two faces is copied for the first face and found here for the second, so
    // the copied faces share one edge as the originals do.
    auto found = _copies.find(iShape.TShape().get());
    if (found == _copies.end()) {
      // The stored copy is made without placement and facing forward, because the last line puts
      // back the location and orientation of each occurrence. Keeping those of the first
      // occurrence would apply them to the others as well.
      const TopoDS_Shape bare = iShape.Located(TopLoc_Location()).Oriented(TopAbs_FORWARD);
      // The empty copy is a new TShape on the same geometry, without children; these are added
      // below through recursion.
      TopoDS_Shape copy = bare.EmptyCopied();
      if (bare.ShapeType() == TopAbs_VERTEX) CopyPoints(bare, copy);
      BRep_Builder builder;
      for (TopoDS_Iterator it(bare, Standard_False, Standard_False); it.More(); it.Next())
        builder.Add(copy, Copy(it.Value()));
      // These flags belong to the TShape and an empty copy starts with default ones, so they are
      // set from the source.
      copy.Closed(bare.Closed());
      copy.Orientable(bare.Orientable());
      copy.Infinite(bare.Infinite());
      copy.Convex(bare.Convex());
      // The iterator is taken from this insertion because the recursive calls may have added
      // entries and rehashed the map.
      found = _copies.emplace(iShape.TShape().get(), copy).first;
    }
    return found->second.Located(iShape.Location()).Oriented(iShape.Orientation());
  }

private:
  // Whether a replacement lies on the shape's own geometry: a face on the same surface, an edge on the same curve
  // between the same parameters, a vertex at the same point; another kind of shape is taken as it is.
  static bool SameGeometry(const TopoDS_Shape& iShape, const TopoDS_Shape& iBy)
  {
    if (iShape.ShapeType() != iBy.ShapeType()) return false;
    TopLoc_Location a, b;
    switch (iShape.ShapeType()) {
      case TopAbs_FACE:
        // The surface handles must be the same object: two equal planes held in separate objects
        // do not match.
        return BRep_Tool::Surface(TopoDS::Face(iShape), a) == BRep_Tool::Surface(TopoDS::Face(iBy), b) &&
               a.IsEqual(b);
      case TopAbs_EDGE: {
        double f1 = 0, l1 = 0, f2 = 0, l2 = 0;
        // Both ends of the parameter range are compared exactly, with no tolerance.
        return BRep_Tool::Curve(TopoDS::Edge(iShape), a, f1, l1) == BRep_Tool::Curve(TopoDS::Edge(iBy), b, f2, l2) &&
               a.IsEqual(b) && f1 == f2 && l1 == l2;
      }
      case TopAbs_VERTEX:
        // Precision::Confusion() is 1e-7, so the points must lie within 1e-10 of each other.
        return BRep_Tool::Pnt(TopoDS::Vertex(iShape)).Distance(BRep_Tool::Pnt(TopoDS::Vertex(iBy))) <=
               Precision::Confusion() * 1e-3;
      default: return true;
    }
  }

  // A vertex's parameters on the curves and surfaces of its edges and faces, which an empty copy leaves out.
  static void CopyPoints(const TopoDS_Shape& iVertex, TopoDS_Shape& ioCopy)
  {
    // The casts rely on the caller, which comes here only for shapes of type TopAbs_VERTEX.
    const auto* from = static_cast<const BRep_TVertex*>(iVertex.TShape().get());
    auto* to = static_cast<BRep_TVertex*>(ioCopy.TShape().get());
    // A copy that already has its points is left alone, so that none is appended twice.
    if (!to->Points().IsEmpty()) return;
    // New representation objects are made for the known kinds, so changing a parameter on one
    // vertex does not reach the other. The curves and surfaces they refer to stay shared.
    for (BRep_ListIteratorOfListOfPointRepresentation it(from->Points()); it.More(); it.Next()) {
      const Handle(BRep_PointRepresentation)& p = it.Value();
      Handle(BRep_PointRepresentation) copy;
      if (p->IsPointOnCurve())
        copy = new BRep_PointOnCurve(p->Parameter(), p->Curve(), p->Location());
      else if (p->IsPointOnCurveOnSurface())
        copy = new BRep_PointOnCurveOnSurface(p->Parameter(), p->PCurve(), p->Surface(), p->Location());
      else if (p->IsPointOnSurface())
        copy = new BRep_PointOnSurface(p->Parameter(), p->Parameter2(), p->Surface(), p->Location());
      else
        copy = p;
      to->ChangePoints().Append(copy);
    }
  }

  // Held by reference, so the map must outlive the copier; QorCloneManager::Run passes the one in
  // its own QorCopyData.
  const std::unordered_map<const TopoDS_TShape*, TopoDS_Shape>& _kept;
  std::unordered_map<const TopoDS_TShape*, TopoDS_Shape> _copies;
};
}  // namespace

// ---------------------------------------------------------------------------------------------------

QorSmartBodyDuplicator::QorSmartBodyDuplicator(QorBody* iTarget, QorBody* iSource, QorTpkJournalList* iJournal)
    : _target(iTarget), _source(iSource), _journal(iJournal), _d(new QorCopyData)
{
  if (_target) _target->AddRef();
  if (_source) _source->AddRef();
}

QorSmartBodyDuplicator::~QorSmartBodyDuplicator()
{
  // The recorded images are released while the two bodies are still held.
  delete _d;
  if (_target) _target->Release();
  if (_source) _source->Release();
}

int QorSmartBodyDuplicator::Run()
{
  if (!_target || !_source) return 1;
  try {
    TopoDS_Shape s = QorOcct::BodyShape(_source);
    // The first flag duplicates the geometry along with the topology, the second leaves the
    // triangulation out.
    BRepBuilderAPI_Copy copier(s, Standard_True, Standard_False);
    auto modified = [&](const TopoDS_Shape& x) {
      if (x.IsNull()) return x;
      TopoDS_Shape m = copier.ModifiedShape(x);
      return m.Oriented(x.Orientation());
    };
    CopyDomains(_source, _target, modified, *_d);
    // Reporting comes after the whole copy, so a copy that throws leaves no entries in the
    // journal.
    if (_journal)
      for (const QorGeometry* src : _d->order)
        _journal->Report(QorTpkModification, const_cast<QorGeometry*>(src), _d->Image(src));
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

// Finds the image of a cell, even one that is not in the source body itself. If Run recorded none,
// the journal is asked for the last descendants of the cell and then for its first ancestors, and
// the first of these with an image wins. Without a journal or a match the result is null.
QorCell* QorSmartBodyDuplicator::GetImage(QorCell* iCell) const
{
  if (!iCell) return nullptr;
  if (QorGeometry* g = _d->Image(iCell)) return static_cast<QorCell*>(g);
  if (_journal) {
    QorListPtrQorGeometry lasts;
    _journal->FindLasts(iCell, lasts, 0);
    for (QorGeometry* l : lasts)
      if (QorGeometry* g = _d->Image(l)) return static_cast<QorCell*>(g);
    QorListPtrQorGeometry firsts;
    _journal->FindFirsts(iCell, firsts, 0);
    for (QorGeometry* l : firsts)
      if (QorGeometry* g = _d->Image(l)) return static_cast<QorCell*>(g);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------

QorCloneManager::QorCloneManager(QorGeoFactory* iTarget, int iCloneType)
    : _target(iTarget), _d(new QorCopyData), _type(iCloneType == 0 ? 0 : 1)
{
  if (_target) _target->AddRef();
}

QorCloneManager::~QorCloneManager()
{
  delete _d;
  if (_target) _target->Release();
}

void QorCloneManager::Add(QorGeometry* iObject, QorGeometry*)
{
  if (!iObject) return;
  iObject->AddRef();
  _d->inputs.push_back(iObject);
}

// Makes a type 0 clone share this cell's shape, or that of iBy when given, in place of copying it.
// It must be called before Run; a second call for the same cell replaces the first.
void QorCloneManager::Keep(QorCell* iCell, QorCell* iBy)
{
  if (iCell) _d->kept[QorOcct::CellShape(iCell).TShape().get()] = QorOcct::CellShape(iBy ? iBy : iCell);
}

int QorCloneManager::Run()
{
  if (!_target) return 1;
  try {
    for (QorGeometry* g : _d->inputs) {
      // An object added twice is queued twice but copied once.
      if (_d->Image(g)) continue;
      if (QorBody* b = dynamic_cast<QorBody*>(g)) {
        TopoDS_Shape s = QorOcct::BodyShape(b);
        QorBody* nb = _target->CreateBody();
        if (_type == 0 && !_d->kept.empty()) {
          SharingCopier copier(_d->kept);
          // A refused replacement throws in the middle of the copy, so the partly filled body is
          // removed from the factory before returning. The body itself has no image yet, as that
          // is set only at the end.
          try {
            CopyDomains(b, nb, [&](const TopoDS_Shape& x) { return copier.Copy(x); }, *_d);
          } catch (Standard_Failure&) {
            _target->Remove(nb, 1);
            return 1;
          }
        } else {
          // Type 1 duplicates curves and surfaces with the topology; type 0 duplicates the
          // topology alone and keeps the geometry shared. The constructor turns every nonzero type
          // into 1.
          BRepBuilderAPI_Copy copier(s, _type == 1 ? Standard_True : Standard_False, Standard_False);
          auto modified = [&](const TopoDS_Shape& x) {
            if (x.IsNull()) return x;
            return copier.ModifiedShape(x).Oriented(x.Orientation());
          };
          CopyDomains(b, nb, modified, *_d);
        }
        // Complete comes after the domains are filled, because a domain of a frozen body refuses
        // new cells.
        nb->Complete();
        _d->SetImage(b, nb);
      } else if (QorCurve* c = dynamic_cast<QorCurve*>(g)) {
        Handle(Geom_Curve) gc = QorOcct::Curve(c);
        // An object without a kernel curve is passed over: it gets no image and Run can still
        // return 0.
        if (gc.IsNull()) continue;
        // Single curves, surfaces and points are duplicated for both clone types; the type matters
        // to bodies only.
        QorCurve_var nc = QorOcct::WrapCurve(_target, Handle(Geom_Curve)::DownCast(gc->Copy()), c->GetCurveData()->t0,
                                             c->GetCurveData()->t1, true);
        _d->SetImage(c, nc);
      } else if (QorSurface* s = dynamic_cast<QorSurface*>(g)) {
        QorSurface_var ns = QorOcct::WrapSurface(_target, Handle(Geom_Surface)::DownCast(QorOcct::Surface(s)->Copy()), true);
        if (ns) ns->SetLimits(s->GetLimits());
        _d->SetImage(s, ns);
      } else if (QorPoint* p = dynamic_cast<QorPoint*>(g)) {
        _d->SetImage(p, _target->CreateCartesianPoint(p->GetMathPoint()));
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

// Gives null for an object that has no image, which includes everything before Run.
QorGeometry* QorCloneManager::ReadImage(QorGeometry* iObject) const { return _d->Image(iObject); }

void QorCloneManager::WriteReport(QorTpkJournalList* iJournal, int iType, int iFlag) const
{
  if (!iJournal) return;
  // Faces first, then the other cells (flag 1), then the other objects.
  int dims[4] = {2, 1, 0, 3};
  // With none kept, a box of 6 faces, 12 edges, 8 vertices and 1 volume gives 27 cell reports
  // under flag 1, in that order, and only the 6 faces under another flag. A cell that is its own
  // image is not reported.
  for (int di = 0; di < 4; ++di) {
    if (iFlag != 1 && dims[di] != 2) continue;
    for (const QorGeometry* src : _d->order)
      if (src->IsACell() && src->GetDimension() == dims[di] && _d->Image(src) != src)
        iJournal->Report(iType, const_cast<QorGeometry*>(src), _d->Image(src));
  }
  for (const QorGeometry* src : _d->order)
    if (!src->IsACell()) iJournal->Report(iType, const_cast<QorGeometry*>(src), _d->Image(src));
}

// ---------------------------------------------------------------------------------------------------

QorTransfoManager::QorTransfoManager(const QorMathTransformation& iTransformation, QorGeoFactory* iFactory, int)
    : _t(iTransformation), _factory(iFactory), _d(new QorCopyData)
{
  if (_factory) _factory->AddRef();
}

QorTransfoManager::~QorTransfoManager()
{
  delete _d;
  if (_factory) _factory->Release();
}

void QorTransfoManager::Add(QorGeometry* iObject)
{
  if (!iObject) return;
  iObject->AddRef();
  _d->inputs.push_back(iObject);
}

// Prescribes the image of a surface. Run then uses iImage as given, without moving it, so it must
// already be in its final position. The pair has to be added before Run.
void QorTransfoManager::Add(QorSurface* iSurface, QorSurface* iImage)
{
  if (!iSurface || !iImage) return;
  iSurface->AddRef();
  iImage->AddRef();
  _d->prescribed.emplace_back(iSurface, iImage);
}

int QorTransfoManager::Run()
{
  if (!_factory) return 1;
  gp_Trsf tr = QorOcct::Trsf(_t);
  try {
    for (QorGeometry* g : _d->inputs) {
      if (_d->Image(g)) continue;
      if (QorBody* b = dynamic_cast<QorBody*>(g)) {
        TopoDS_Shape s = QorOcct::BodyShape(b);
        // The last flag asks for moved copies of the geometry, so the source's curves and surfaces
        // are neither changed nor shared.
        BRepBuilderAPI_Transform mover(s, tr, Standard_True);
        if (!mover.IsDone()) return 1;
        QorBody* nb = _factory->CreateBody();
        auto modified = [&](const TopoDS_Shape& x) {
          if (x.IsNull()) return x;
          return mover.ModifiedShape(x).Oriented(x.Orientation());
        };
        CopyDomains(b, nb, modified, *_d);
        // Faces whose support has a prescribed image are put on it.
        if (!_d->prescribed.empty()) {
          QorListPtrQorCell faces;
          b->GetAllCells(faces, 2);
          BRep_Builder builder;
          for (QorCell* fc : faces) {
            QorSurface* support = static_cast<QorFace*>(fc)->GetSurface();
            for (auto& p : _d->prescribed) {
              // A support matches when it is the prescribed surface itself or is confused with it.
              // A face without a support matches nothing.
              if (p.first != support && !(support && support->IsConfused(p.first))) continue;
              QorCell* img = static_cast<QorCell*>(_d->Image(fc));
              if (!img) continue;
              TopoDS_Face nf = TopoDS::Face(QorOcct::CellShape(img));
              TopLoc_Location loc;
              // This changes the surface in the TShape that the image cell shares with nf, so no
              // new face has to be put into the body. The face tolerance is kept.
              builder.UpdateFace(nf, QorOcct::Surface(p.second), loc, BRep_Tool::Tolerance(nf));
              BRepAdaptor_Surface a(nf, Standard_False);
              // The kernel can work out parameter curves on a plane when asked, but needs them
              // stored on other surfaces. Those made for the former surface do not serve the new
              // one, so only edges lacking a curve on it get one.
              if (a.GetType() != GeomAbs_Plane) {
                ShapeFix_Edge fix;
                for (TopExp_Explorer ex(nf, TopAbs_EDGE); ex.More(); ex.Next()) {
                  double f0, f1;
                  if (BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current()), nf, f0, f1).IsNull())
                    fix.FixAddPCurve(TopoDS::Edge(ex.Current()), nf, Standard_False);
                }
              }
              // The geometry object held by the cell belongs to the former support, so its
              // reference is dropped and the pointer cleared.
              if (img->GetCellData()->geometry) {
                img->GetCellData()->geometry->Release();
                img->GetCellData()->geometry = nullptr;
              }
              // The first matching pair decides for a face.
              break;
            }
          }
        }
        nb->Complete();
        _d->SetImage(b, nb);
      } else if (QorCurve* c = dynamic_cast<QorCurve*>(g)) {
        Handle(Geom_Curve) gc = QorOcct::Curve(c);
        if (gc.IsNull()) continue;
        Handle(Geom_Curve) moved = Handle(Geom_Curve)::DownCast(gc->Transformed(tr));
        // Rigid moves keep the parametrisation of lines and circles.
        QorCurve_var nc = QorOcct::WrapCurve(_factory, moved, c->GetCurveData()->t0, c->GetCurveData()->t1, true);
        _d->SetImage(c, nc);
      } else if (QorSurface* s = dynamic_cast<QorSurface*>(g)) {
        QorSurface* image = nullptr;
        for (auto& p : _d->prescribed)
          if (p.first == s) image = p.second;
        if (image) {
          _d->SetImage(s, image);
          continue;
        }
        Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(QorOcct::Surface(s)->Transformed(tr));
        QorSurface_var ns = QorOcct::WrapSurface(_factory, moved, true);
        if (ns) ns->SetLimits(s->GetLimits());
        _d->SetImage(s, ns);
      } else if (QorPoint* p = dynamic_cast<QorPoint*>(g)) {
        // Points are moved by the given transformation directly, without going through the
        // kernel's form of it.
        _d->SetImage(p, _factory->CreateCartesianPoint(_t * p->GetMathPoint()));
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorGeometry* QorTransfoManager::ReadImage(QorGeometry* iObject) const { return _d->Image(iObject); }
