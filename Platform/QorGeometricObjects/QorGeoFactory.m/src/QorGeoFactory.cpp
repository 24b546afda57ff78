// The geometry factory: tags, ownership, lookup and creation of geometric objects.
#include "QorGeometricObjects/QorOcct.h"
#include "QorMathematics/QorMathConstants.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorError.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GCE2d_MakeArcOfCircle.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Circ.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Pln.hxx>

#include <cmath>

// Creates points, curves, surfaces, bodies and laws, and holds a reference on those it owns until
// they are removed or the factory goes. New objects are either adopted directly or come from the
// QorOcct wrap functions, which build them around an OCCT curve or surface. Adoption gives an
// object without a factory its tag, and an owned one a slot in owned; ownedIndex maps the object
// to that slot, so the two must change together. A Scope collects what is adopted while it is
// open, and the end of the outermost one passes the leftovers to Remove.
QOR_IMPLEMENT_CLASS(QorGeoFactory, QorITpkContainer, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_COMMAND(QorGeoFactory)

void QorGeoFactoryAdopt(QorGeoFactory* iFactory, QorGeometry* iObject, int iOwned)
{
  // No AddRef is made here: an owned object's creation reference passes to the factory, and Remove
  // or the destructor releases it. Adopting the same object twice changes nothing.
  if (!iFactory || !iObject) return;
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  QorGeometryData* gd = iObject->GetGeometryData();
  // The first factory to adopt an object stays its factory. The object keeps that tag, even if
  // another factory later takes ownership.
  if (!gd->factory) {
    gd->factory = iFactory;
    gd->tag = fd->nextTag++;
    fd->byTag[gd->tag] = iObject;
  }
  if (iOwned && !fd->ownedIndex.count(iObject)) {
    fd->ownedIndex[iObject] = fd->owned.size();
    fd->owned.push_back(iObject);
    // Only objects adopted as owned while a scope is open are candidates for clean-up.
    if (fd->scopes) fd->scoped.push_back(iObject);
  }
}

QorGeoFactory::Scope::Scope(QorGeoFactory* iFactory) : _factory(iFactory)
{
  if (!_factory) return;
  // Keeps the factory alive until the destructor of this scope has finished with its data.
  _factory->AddRef();
  ++_factory->GetFactoryData()->scopes;
}

QorGeoFactory::Scope::~Scope()
{
  if (!_factory) return;
  QorGeoFactoryData* fd = _factory->GetFactoryData();
  // Scopes nest by count: with two open, the inner one takes the count from 2 to 1 and cleans
  // nothing, and the outer one then handles the objects of both.
  if (--fd->scopes == 0) {
    std::vector<QorGeometry*> made;
    // Emptying the shared list first leaves it ready for the next scope, while the passes below
    // work on a private copy.
    made.swap(fd->scoped);
    // A body stays while something else holds it (a result); any other object is left to its holders (a result's
    // edges hold their curves), so that it goes with them. Latest first: a body that goes lets go of what it held,
    // which the next pass finds held by the factory alone.
    for (bool removed = true; removed;) {
      // Suppose body A, made first, holds body B. The first pass skips B at count 2 and removes A;
      // the second finds B at count 1 and removes it; the third removes nothing and ends the loop.
      // Each repeat has cleared at least one entry, so the loop must end.
      removed = false;
      for (std::size_t i = made.size(); i-- > 0;) {
        // An entry the factory no longer owns may have been freed: it is looked up, never read.
        QorGeometry* g = made[i];
        if (!g || !fd->ownedIndex.count(g)) {
          made[i] = nullptr;
          continue;
        }
        // A count of 1 is the factory's own reference, so a higher count means someone else still
        // uses the body.
        if (g->IsABody() && g->GetRefCount() != 1) continue;
        made[i] = nullptr;
        _factory->Remove(g);
        removed = true;
      }
    }
  }
  // Must stay last, since it may destroy the factory and with it the data used above.
  _factory->Release();
}

QorGeoFactory::QorGeoFactory() : _fd(new QorGeoFactoryData) {}

QorGeoFactory::~QorGeoFactory()
{
  _fd->dying = true;
  _fd->kept.clear();
  std::vector<QorGeometry*> owned;
  // Both ownership records are emptied before the first release, so a call back into Remove or
  // Owns during the loop finds nothing and cannot release an object twice.
  owned.swap(_fd->owned);
  _fd->ownedIndex.clear();
  for (QorGeometry* g : owned)
    if (g) g->Release();
  // Objects still alive (held by handles or journals) outlive the factory without it.
  for (auto& e : _fd->byTag) e.second->GetGeometryData()->factory = nullptr;
  // The loop above dereferences each entry, so an object that dies must have left byTag before
  // this point.
  _fd->byTag.clear();
  delete _fd;
}

int QorGeoFactory::IsAKindOf(const char* iName) const
{
  // Adds one more accepted name to those of the base class; a null name goes straight to the base.
  if (iName && std::string(iName) == "TpkGeom") return 1;
  return QorITpkContainer::IsAKindOf(iName);
}

QorITpkObject* QorGeoFactory::FindObjectFromTag(unsigned long iTag) const { return FindGeometryFromTag(iTag); }

QorGeometry* QorGeoFactory::FindGeometryFromTag(unsigned long iTag) const
{
  if (!iTag) return nullptr;
  auto it = _fd->byTag.find(iTag);
  return it == _fd->byTag.end() ? nullptr : it->second;
}

double QorGeoFactory::GetResolution(int) const { return _fd->resolution; }
void QorGeoFactory::SetResolution(double iResolution)
{
  // Zero, negative and NaN values fail this test and leave the old resolution in place.
  if (iResolution > 0.0) _fd->resolution = iResolution;
}

namespace {
// One switch for all factories in the process, not one for each.
bool gKeeping = true;
}

// Switching off does not free what is already kept. GetKept hides it, and it shows again after
// switching on unless SetKept has erased it meanwhile.
void QorGeoFactory::SetKeeping(bool iKeeping) { gKeeping = iKeeping; }

// The factory keeps ownership of the result, which is valid until SetKept is called for the same
// key or the factory is destroyed. The key is only compared, never dereferenced.
QorGeoFactory::Kept* QorGeoFactory::GetKept(const void* iKey) const
{
  if (!gKeeping) return nullptr;
  auto found = _fd->kept.find(iKey);
  return found == _fd->kept.end() ? nullptr : found->second.get();
}

void QorGeoFactory::SetKept(const void* iKey, std::unique_ptr<Kept> iData)
{
  // Null data erases the entry. So does any call while keeping is off, so that outdated data
  // cannot come back when it is switched on again.
  if (iData && gKeeping) _fd->kept[iKey] = std::move(iData);
  else _fd->kept.erase(iKey);
}

// Gives up the factory's reference and returns 1, or returns 0 if the object is null or not owned.
// The object survives if others hold it.
int QorGeoFactory::Remove(QorBaseUnknown* iObject, int)
{
  if (!iObject) return 0;
  auto it = _fd->ownedIndex.find(iObject);
  if (it == _fd->ownedIndex.end()) return 0;
  std::size_t pos = it->second;
  _fd->ownedIndex.erase(it);
  QorGeometry* g = _fd->owned[pos];
  // Leaving a hole instead of erasing keeps the positions stored in ownedIndex right for the later
  // objects. Every walk over owned must therefore skip nulls.
  _fd->owned[pos] = nullptr;
  // Compact now and then so that the list stays in creation order without growing.
  if (++_fd->ownedHoles > 64 && _fd->ownedHoles * 2 > _fd->owned.size()) {
    // With 100 slots, the 65th hole triggers this (130 > 100) and leaves 35 slots; with 200 slots
    // it waits for the 101st. The cost of a rebuild is thus spread over many removals.
    std::vector<QorGeometry*> kept;
    kept.reserve(_fd->owned.size() - _fd->ownedHoles);
    for (QorGeometry* o : _fd->owned)
      if (o) {
        // Survivors move down, so their stored positions are rewritten in the same step.
        _fd->ownedIndex[o] = kept.size();
        kept.push_back(o);
      }
    _fd->owned.swap(kept);
    _fd->ownedHoles = 0;
  }
  // Released only once the list and index agree again, because the object's end may lead to
  // further calls into this factory.
  g->Release();
  return 1;
}

int QorGeoFactory::GetNumberOfBodies() const
{
  int n = 0;
  for (QorGeometry* g : _fd->owned)
    if (g && g->IsABody()) ++n;
  return n;
}

void QorGeoFactory::GetBodies(QorListPtrQorBody& oBodies) const
{
  // Appends in creation order without emptying oBodies first. The cast relies on IsABody being
  // true only for QorBody objects.
  for (QorGeometry* g : _fd->owned)
    if (g && g->IsABody()) oBodies.Append(static_cast<QorBody*>(g));
}

// Counts the index, since owned also contains holes.
int QorGeoFactory::GetNumberOfObjects() const { return static_cast<int>(_fd->ownedIndex.size()); }

int QorGeoFactory::Owns(const QorBaseUnknown* iObject) const { return _fd->ownedIndex.count(iObject) ? 1 : 0; }

QorBody* QorGeoFactory::CreateBody()
{
  QorBody* b = new QorBody(this);
  QorGeoFactoryAdopt(this, b, 1);
  return b;
}

// ---------------------------------------------------------------------------------------------------
// Points.

QorCartesianPoint* QorGeoFactory::CreateCartesianPoint(const QorMathPoint& iPoint)
{
  QorCartesianPoint* p = new QorCartesianPoint(this, iPoint);
  QorGeoFactoryAdopt(this, p, 1);
  return p;
}

QorPointOnEdgeCurve* QorGeoFactory::CreatePointOnEdgeCurve(QorEdgeCurve* iCurve, const QorCrvParam& iParam)
{
  if (!iCurve) return nullptr;
  QorPointOnEdgeCurve* p = new QorPointOnEdgeCurve(this, iCurve, iParam.GetParam());
  QorGeoFactoryAdopt(this, p, 1);
  return p;
}

// ---------------------------------------------------------------------------------------------------
// Curves.

static QorCurve* OwnCurve(QorGeoFactory* f, const Handle(Geom_Curve)& c, double t0, double t1)
{
  // The handle lets go on return, so the raw pointer relies on the factory holding the object.
  QorCurve_var h = QorOcct::WrapCurve(f, c, t0, t1, true);
  return h.Ptr();
}

QorLine* QorGeoFactory::CreateLine(const QorMathPoint& iFirst, const QorMathPoint& iSecond)
{
  gp_Pnt a = QorOcct::Pnt(iFirst), b = QorOcct::Pnt(iSecond);
  double d = a.Distance(b);
  // gp_Dir throws on a vector of no length, so coincident points are refused first.
  if (d <= gp::Resolution()) return nullptr;
  Handle(Geom_Line) l = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
  // The direction is a unit vector, so the parameter is a length. From (0,0,0) to (3,4,0) the
  // limits are 0 and 5, which fall on the two points.
  return dynamic_cast<QorLine*>(OwnCurve(this, l, 0.0, d));
}

QorLine* QorGeoFactory::CreateLine(const QorMathPoint& iOrigin, const QorMathDirection& iDirection)
{
  Handle(Geom_Line) l = new Geom_Line(QorOcct::Pnt(iOrigin), QorOcct::Dir(iDirection));
  return dynamic_cast<QorLine*>(OwnCurve(this, l, -QorMathInfinite, QorMathInfinite));
}

QorLine* QorGeoFactory::CreateLine(const QorLine* iSource, const QorMathPoint& iFirst, const QorMathPoint& iSecond)
{
  // A copy of the source line moved through the two points.
  (void)iSource;
  return CreateLine(iFirst, iSecond);
}

QorCircle* QorGeoFactory::CreateCircle(const QorMathPlane& iPlane, double iRadius, double iStartAngle, double iEndAngle)
{
  // Angles are in radians and must increase: an arc across the start direction is given as 3π/2 to
  // 5π/2, not 3π/2 to π/2.
  if (iRadius <= 0.0 || iEndAngle <= iStartAngle) return nullptr;
  gp_Ax3 ax = QorOcct::Ax3(iPlane);
  Handle(Geom_Circle) c = new Geom_Circle(ax.Ax2(), iRadius);
  return dynamic_cast<QorCircle*>(OwnCurve(this, c, iStartAngle, iEndAngle));
}

QorCircle* QorGeoFactory::CreateCircle(const QorPlane* iSupport, double iRadius, double iCenterU, double iCenterV,
                                       double iStartAngle, double iEndAngle)
{
  if (!iSupport) return nullptr;
  QorMathPlane p = iSupport->GetAxis();
  // The centre is given in the support's own plane coordinates. Only the local copy of its axes is
  // moved, not the support.
  p.SetOrigin(p.EvalPoint(iCenterU, iCenterV));
  return CreateCircle(p, iRadius, iStartAngle, iEndAngle);
}

QorCircle* QorGeoFactory::CreateHalfCircle(const QorMathPlane& iPlane, double iRadius, double iStartAngle)
{
  return CreateCircle(iPlane, iRadius, iStartAngle, iStartAngle + QorPI);
}

QorCircle* QorGeoFactory::CreateArc(const QorMathPoint& iFirst, const QorMathPoint& iMiddle, const QorMathPoint& iLast)
{
  try {
    GC_MakeArcOfCircle mk(QorOcct::Pnt(iFirst), QorOcct::Pnt(iMiddle), QorOcct::Pnt(iLast));
    // Points on one line define no circle and end here with null.
    if (!mk.IsDone()) return nullptr;
    Handle(Geom_TrimmedCurve) t = mk.Value();
    Handle(Geom_Circle) c = Handle(Geom_Circle)::DownCast(t->BasisCurve());
    if (c.IsNull()) return nullptr;
    // The circle itself is wrapped, not the trimmed curve, and the trim parameters become its
    // limits.
    return dynamic_cast<QorCircle*>(OwnCurve(this, c, t->FirstParameter(), t->LastParameter()));
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorCurve* QorGeoFactory::CreateSpline(const QorMathPoint* iPoints, int iCount)
{
  if (!iPoints || iCount < 2) return nullptr;
  try {
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, iCount);
    // The OCCT array counts from 1, the caller's from 0.
    for (int i = 0; i < iCount; ++i) pts->SetValue(i + 1, QorOcct::Pnt(iPoints[i]));
    // The curve is not periodic. Consecutive points closer than the tolerance make the constructor
    // throw, which becomes a null result below.
    GeomAPI_Interpolate in(pts, Standard_False, Precision::Confusion());
    in.Perform();
    if (!in.IsDone()) return nullptr;
    Handle(Geom_BSplineCurve) c = in.Curve();
    return OwnCurve(this, c, c->FirstParameter(), c->LastParameter());
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorEdgeCurve* QorGeoFactory::CreateEdgeCurve(QorCurve* iCurve)
{
  if (!iCurve) return nullptr;
  return CreateEdgeCurve(iCurve, iCurve->GetLimits());
}

QorEdgeCurve* QorGeoFactory::CreateEdgeCurve(QorCurve* iCurve, const QorCrvLimits& iLimits)
{
  if (!iCurve) return nullptr;
  QorEdgeCurve* e = new QorEdgeCurve(this, iCurve, iLimits);
  QorGeoFactoryAdopt(this, e, 1);
  return e;
}

// ---------------------------------------------------------------------------------------------------
// Surfaces.

QorPlane* QorGeoFactory::CreatePlane(const QorMathPlane& iPlane)
{
  Handle(Geom_Plane) p = new Geom_Plane(QorOcct::Ax3(iPlane));
  QorSurface_var s = QorOcct::WrapSurface(this, p, true);
  return dynamic_cast<QorPlane*>(s.Ptr());
}

QorPlane* QorGeoFactory::CreatePlane(const QorMathPoint& iOrigin, const QorMathVector& iFirst, const QorMathVector& iSecond)
{
  try {
    // Vectors that QorMathPlane rejects raise an error, which is consumed here so that the caller
    // sees only null.
    return CreatePlane(QorMathPlane(iOrigin, iFirst, iSecond));
  } catch (QorError* e) {
    e->Flush();
    return nullptr;
  }
}

QorCylinder* QorGeoFactory::CreateCylinder(const QorMathAxis& iAxis, double iRadius)
{
  if (iRadius <= 0.0) return nullptr;
  // The third direction of iAxis becomes the cylinder's axis, and the first fixes where the angle
  // u is zero.
  gp_Ax3 ax(QorOcct::Pnt(iAxis.GetOrigin()), QorOcct::Dir(iAxis.GetThirdDirection()),
            QorOcct::Dir(iAxis.GetFirstDirection()));
  Handle(Geom_CylindricalSurface) c = new Geom_CylindricalSurface(ax, iRadius);
  QorSurface_var s = QorOcct::WrapSurface(this, c, true);
  return dynamic_cast<QorCylinder*>(s.Ptr());
}

QorPLine* QorGeoFactory::CreatePLine(QorSurface* iSurface, const QorSurParam& iFirst, const QorSurParam& iSecond)
{
  if (!iSurface) return nullptr;
  gp_Pnt2d a(iFirst.GetU(), iFirst.GetV()), b(iSecond.GetU(), iSecond.GetV());
  // This distance is measured in (u,v), so the limits 0 to d are in the surface's parameters and
  // not a length in space.
  double d = a.Distance(b);
  if (d <= gp::Resolution()) return nullptr;
  Handle(Geom2d_Line) l = new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b)));
  QorPCurve* c = QorOcct::WrapPCurve(this, iSurface, l, 0.0, d, 1, true);
  return dynamic_cast<QorPLine*>(c);
}

QorPCircle* QorGeoFactory::CreatePCircle(QorSurface* iSurface, const QorSurParam& iFirst, const QorSurParam& iMiddle,
                                         const QorSurParam& iLast)
{
  if (!iSurface) return nullptr;
  try {
    GCE2d_MakeArcOfCircle mk(gp_Pnt2d(iFirst.GetU(), iFirst.GetV()), gp_Pnt2d(iMiddle.GetU(), iMiddle.GetV()),
                             gp_Pnt2d(iLast.GetU(), iLast.GetV()));
    if (!mk.IsDone()) return nullptr;
    Handle(Geom2d_TrimmedCurve) t = mk.Value();
    // The arc is circular in (u,v); its shape in space depends on the surface.
    QorPCurve* c = QorOcct::WrapPCurve(this, iSurface, t->BasisCurve(), t->FirstParameter(), t->LastParameter(), 2, true);
    return dynamic_cast<QorPCircle*>(c);
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorLaw* QorGeoFactory::CreateConstantLaw(double iValue)
{
  // The limits are infinite, so the law sets no bound on where its constant value applies.
  QorLaw* l = new QorLaw(this, iValue, -QorMathInfinite, QorMathInfinite);
  QorGeoFactoryAdopt(this, l, 1);
  return l;
}
