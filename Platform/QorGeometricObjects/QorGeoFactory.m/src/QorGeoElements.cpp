// Points, curves, surfaces and laws over the kernel's geometries.
#include "QorGeometricObjects/QorOcct.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathCurves.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <BndLib_Add3dCurve.hxx>
#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLib.hxx>
#include <OSD_Parallel.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Conic.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <atomic>
#include <cmath>
#include <exception>
#include <vector>

// Builds the factory's points, laws, curves and surfaces on Open CASCADE geometry and evaluates
// them through it. WrapCurve and WrapSurface turn a kernel handle into an object of the matching
// class and record it in the factory's map, so the same kernel geometry leads back to the same
// object while that object lives. The map holds plain pointers: destructors remove the entry, and
// methods that swap the kernel geometry move it to the new key. Limits are kept beside the kernel
// geometry in the object's data. A curve on a surface holds a 2D curve and is evaluated through
// its surface.
QOR_IMPLEMENT_CLASS_NOCREATE(QorPoint, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorCartesianPoint, QorPoint, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPointOnEdgeCurve, QorPoint, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorLaw, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorCurve, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorLine, QorCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorConic, QorCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorCircle, QorConic, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorGenericCurve, QorCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPCurve, QorCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPLine, QorPCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPCircle, QorPCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorEdgeCurve, QorCurve, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorSurface, QorGeometry, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPlane, QorSurface, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorCylinder, QorSurface, QorKindClass, "QorNull", "QorGeometricObjects")
QOR_IMPLEMENT_CLASS_NOCREATE(QorGenericSurface, QorSurface, QorKindClass, "QorNull", "QorGeometricObjects")

// ---------------------------------------------------------------------------------------------------
// Bridge helpers.

QorMathDirection QorOcct::Direction(const gp_Dir& d) { return QorMathDirection(QorMathDirection::Unit{}, d.X(), d.Y(), d.Z()); }

// Runs iBody for the indices 0 to iCount - 1 and returns when the work is over. In the parallel
// case iBody is called from several threads in no fixed order, so it must not write shared data
// without its own protection. An exception from iBody reaches the caller in both cases.
void QorOcct::ParallelFor(std::size_t iCount, const std::function<void(std::size_t)>& iBody, std::size_t iAtLeast)
{
  // With iAtLeast at 8, seven items stay in this plain loop and eight go parallel. A single item
  // is not worth a thread and is run here too.
  if (iCount < 2 || iCount < iAtLeast) {
    for (std::size_t i = 0; i < iCount; ++i) iBody(i);
    return;
  }
  // One slot for each index, so tasks can store their exceptions without a lock.
  std::vector<std::exception_ptr> failures(iCount);
  std::atomic<bool> failed{false};
  OSD_Parallel::For(0, static_cast<int>(iCount), [&](int i) {
    // After a failure the tasks that have not begun return at once. Those already running go on,
    // so more than one slot may be filled.
    if (failed) return;
    try {
      iBody(static_cast<std::size_t>(i));
    } catch (...) {
      // The exception is held here rather than let out of a worker thread. It is rethrown after
      // the loop on the calling thread, the lowest recorded index first.
      failures[static_cast<std::size_t>(i)] = std::current_exception();
      failed = true;
    }
  });
  if (failed)
    for (const std::exception_ptr& f : failures)
      if (f) std::rethrow_exception(f);
}

QorMathBox QorOcct::Box(const Bnd_Box& b)
{
  QorMathBox r;
  r.SetToEmpty();
  // Get raises an exception on a void box, so that case is answered with the empty box.
  if (b.IsVoid()) return r;
  double x0, y0, z0, x1, y1, z1;
  // The corners from Get include the gap of the kernel box.
  b.Get(x0, y0, z0, x1, y1, z1);
  return QorMathBox(QorMathPoint(x0, y0, z0), QorMathPoint(x1, y1, z1));
}

// The coefficients come as the images of the three axes followed by the translation. A move by (5,
// 0, 0) has c[9] = 5, which becomes the last value of the first row.
gp_Trsf QorOcct::Trsf(const QorMathTransformation& t)
{
  double c[12];
  t.GetCoef(c);
  gp_Trsf r;
  // Columns are the images of the axes; SetValues takes rows.
  r.SetValues(c[0], c[3], c[6], c[9], c[1], c[4], c[7], c[10], c[2], c[5], c[8], c[11]);
  return r;
}

// Reverse of Trsf. The kernel counts rows and columns from 1, so Value(1, 2) lands in c[3], the
// first component of the second axis image.
QorMathTransformation QorOcct::Transformation(const gp_Trsf& t)
{
  double c[12];
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) c[3 * col + row] = t.Value(row + 1, col + 1);
  c[9] = t.Value(1, 4);
  c[10] = t.Value(2, 4);
  c[11] = t.Value(3, 4);
  return QorMathTransformation(c);
}

gp_Ax3 QorOcct::Ax3(const QorMathPlane& p)
{
  gp_Dir n = Dir(p.GetNormal());
  gp_Dir x = Dir(p.GetFirstDirection());
  // The first direction may not be orthogonal to the normal for skew frames: project it.
  gp_Vec xv = gp_Vec(x) - gp_Vec(n) * gp_Vec(x).Dot(gp_Vec(n));
  // A first direction along the normal leaves nothing to normalise, so the kernel chooses the X
  // axis itself. Otherwise, with normal (0, 0, 1) and first direction (0.6, 0, 0.8), xv is (0.6,
  // 0, 0) and the X axis becomes (1, 0, 0).
  if (xv.Magnitude() < 1e-12) return gp_Ax3(Pnt(p.GetOrigin()), n);
  return gp_Ax3(Pnt(p.GetOrigin()), n, gp_Dir(xv));
}

// The handle is null for a null curve and also for a curve made by WrapPCurve, which fills only
// the 2D curve.
Handle(Geom_Curve) QorOcct::Curve(const QorCurve* iCurve)
{
  return iCurve ? iCurve->GetCurveData()->curve : Handle(Geom_Curve)();
}

Handle(Geom_Surface) QorOcct::Surface(const QorSurface* iSurface)
{
  return iSurface ? iSurface->GetSurfaceData()->surface : Handle(Geom_Surface)();
}

// The class follows the curve beneath any trimming, but the data keep the curve as it was given,
// since that one is the key in the factory's map. The creation reference goes to the caller.
static QorCurve* NewCurveObject(QorGeoFactory* f, const Handle(Geom_Curve)& c, double t0, double t1)
{
  auto d = std::make_unique<QorCurveData>();
  d->curve = c;
  d->t0 = t0;
  d->t1 = t1;
  Handle(Geom_Curve) basis = c;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  if (basis->IsKind(STANDARD_TYPE(Geom_Line))) return new QorLine(f, std::move(d));
  // Geom_Circle derives from Geom_Conic, so circles must be tested first or they would be wrapped
  // as plain conics.
  if (basis->IsKind(STANDARD_TYPE(Geom_Circle))) return new QorCircle(f, std::move(d));
  if (basis->IsKind(STANDARD_TYPE(Geom_Conic))) return new QorConic(f, std::move(d));
  return new QorGenericCurve(f, std::move(d));
}

// Gives the one object that stands for this kernel curve in the factory. When it exists already,
// iT0 and iT1 are ignored and its present limits stay. With iOwned the factory keeps the object
// alive; without it the object lives as long as its handles do.
QorCurve_var QorOcct::WrapCurve(QorGeoFactory* iFactory, const Handle(Geom_Curve)& iCurve, double iT0, double iT1,
                                bool iOwned)
{
  if (iCurve.IsNull() || !iFactory) return QorCurve_var();
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  auto it = fd->curves.find(iCurve.get());
  if (it != fd->curves.end()) {
    QorCurve_var h(it->second);
    if (iOwned) {
      // The factory takes over one reference when it adopts, so one is added for it beforehand and
      // given back if the factory owned the curve already.
      h->AddRef();
      if (!iFactory->Owns(h.Ptr())) QorGeoFactoryAdopt(iFactory, h.Ptr(), 1);
      else h->Release();
    }
    return h;
  }
  QorCurve* c = NewCurveObject(iFactory, iCurve, iT0, iT1);
  // The map entry counts no reference; the destructor of the curve removes it.
  fd->curves[iCurve.get()] = c;
  QorCurve_var h(c);
  if (iOwned) QorGeoFactoryAdopt(iFactory, c, 1); // the factory takes the creation reference
  else c->Release();                               // the handle holds the only one
  return h;
}

// Works as WrapCurve does, with one object for each kernel surface. The limits are not passed in
// but are taken from the kind of surface when the object is first made.
QorSurface_var QorOcct::WrapSurface(QorGeoFactory* iFactory, const Handle(Geom_Surface)& iSurface, bool iOwned)
{
  if (iSurface.IsNull() || !iFactory) return QorSurface_var();
  QorGeoFactoryData* fd = iFactory->GetFactoryData();
  auto it = fd->surfaces.find(iSurface.get());
  if (it != fd->surfaces.end()) {
    QorSurface_var h(it->second);
    if (iOwned && !iFactory->Owns(h.Ptr())) {
      h->AddRef();
      QorGeoFactoryAdopt(iFactory, h.Ptr(), 1);
    }
    return h;
  }
  auto d = std::make_unique<QorSurfaceData>();
  d->surface = iSurface;
  Handle(Geom_Surface) basis = iSurface;
  // The class is chosen from the surface beneath the trimming, while the data and the map key stay
  // with the surface as given.
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis)) basis = t->BasisSurface();
  QorSurface* s;
  if (basis->IsKind(STANDARD_TYPE(Geom_Plane))) {
    // A plane starts without bounds, even when the kernel surface is a trimmed plane.
    // GetBoundingBox therefore gives an empty box until SetLimits has narrowed it.
    d->u1 = d->v1 = -QorMathInfinite;
    d->u2 = d->v2 = QorMathInfinite;
    s = new QorPlane(iFactory, std::move(d));
  } else {
    iSurface->Bounds(d->u1, d->u2, d->v1, d->v2);
    // The kernel marks open directions with its own very large numbers. Clamping brings them to
    // QorMathInfinite, the value that the tests for unbounded limits are made against.
    d->u1 = std::max(d->u1, -QorMathInfinite);
    d->v1 = std::max(d->v1, -QorMathInfinite);
    d->u2 = std::min(d->u2, QorMathInfinite);
    d->v2 = std::min(d->v2, QorMathInfinite);
    if (basis->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) s = new QorCylinder(iFactory, std::move(d));
    else s = new QorGenericSurface(iFactory, std::move(d));
  }
  fd->surfaces[iSurface.get()] = s;
  QorSurface_var h(s);
  if (iOwned) QorGeoFactoryAdopt(iFactory, s, 1);
  else s->Release();
  return h;
}

// Each call makes a new object, as curves on surfaces are not looked up in a map. Kind 1 is a
// line, 2 a circle, and other values give the general class. Without iOwned the creation reference
// is left to the caller.
QorPCurve* QorOcct::WrapPCurve(QorGeoFactory* iFactory, QorSurface* iSurface, const Handle(Geom2d_Curve)& iCurve,
                               double iT0, double iT1, int iKind, bool iOwned)
{
  auto d = std::make_unique<QorCurveData>();
  d->pcurve = iCurve;
  d->t0 = iT0;
  d->t1 = iT1;
  QorPCurve* c;
  if (iKind == 1) c = new QorPLine(iFactory, std::move(d), iSurface);
  else if (iKind == 2) c = new QorPCircle(iFactory, std::move(d), iSurface);
  else c = new QorPCurve(iFactory, std::move(d), iSurface);
  if (iOwned) QorGeoFactoryAdopt(iFactory, c, 1);
  return c;
}

// ---------------------------------------------------------------------------------------------------
// Points and laws.

int QorPoint::IsATypeOf(unsigned int iType) const { return iType == QorPointType || QorGeometry::IsATypeOf(iType); }

void QorPoint::GetCoord(double& oX, double& oY, double& oZ) const { GetMathPoint().GetCoord(oX, oY, oZ); }

void QorPoint::GetBoundingBox(QorMathBox& oBox) const
{
  // The box must be empty before the point is added, otherwise it would also span what the caller
  // had in it.
  oBox.SetToEmpty();
  oBox.Add(GetMathPoint());
}

int QorCartesianPoint::ApplyTransformation(const QorMathTransformation& iTransformation)
{
  _p = iTransformation * _p;
  return 1;
}

QorPointOnEdgeCurve::QorPointOnEdgeCurve(QorGeoFactory* iFactory, QorEdgeCurve* iCurve, double iParam)
    : QorPoint(iFactory), _curve(iCurve), _t(iParam)
{
  // The point keeps its curve alive, because the position is not stored but evaluated from the
  // curve when asked for.
  if (_curve) _curve->AddRef();
}

QorPointOnEdgeCurve::~QorPointOnEdgeCurve()
{
  if (_curve) _curve->Release();
}

// Evaluated on each call, so the point follows a curve that has been moved. Without a curve the
// default point is returned.
QorMathPoint QorPointOnEdgeCurve::GetMathPoint() const
{
  return _curve ? _curve->EvalPoint(QorCrvParam(_t)) : QorMathPoint();
}

void QorPointOnEdgeCurve::GetAllLinks(QorListPtrQorGeometry& oLinks) const
{
  if (_curve) oLinks.Append(_curve);
}

QorLaw::QorLaw(QorGeoFactory* iFactory, double iValue, double iLow, double iHigh)
    : QorGeometry(iFactory), _value(iValue), _low(iLow), _high(iHigh)
{
}

int QorLaw::IsATypeOf(unsigned int iType) const { return iType == QorLawType || QorGeometry::IsATypeOf(iType); }

// The law is constant: the parameter is ignored, and the low and high bounds play no part here.
double QorLaw::Evaluate(double) const { return _value; }

// ---------------------------------------------------------------------------------------------------
// Curves.

QorCurve::QorCurve(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData) : QorGeometry(iFactory), _cd(std::move(iData))
{
}

QorCurve::~QorCurve()
{
  QorGeoFactory* f = GetContainer();
  if (f && _cd && !_cd->curve.IsNull()) {
    auto& m = f->GetFactoryData()->curves;
    auto it = m.find(_cd->curve.get());
    // The entry is erased only if it stands for this object, as another curve object may be
    // registered for the same kernel curve.
    if (it != m.end() && it->second == this) m.erase(it);
  }
}

int QorCurve::IsATypeOf(unsigned int iType) const
{
  if (iType == QorCurveType) return 1;
  // A curve counts as 3D when it has no 2D curve on a surface.
  if (iType == QorCurve3DType) return _cd->pcurve.IsNull() ? 1 : 0;
  return QorGeometry::IsATypeOf(iType);
}

void QorCurve::GetLimits(QorCrvLimits& oLimits) const { oLimits = QorCrvLimits(_cd->t0, _cd->t1); }

QorCrvLimits QorCurve::GetLimits() const
{
  QorCrvLimits l;
  GetLimits(l);
  return l;
}

void QorCurve::GetLimits(QorCrvParam& oStart, QorCrvParam& oEnd) const
{
  QorCrvLimits l = GetLimits();
  oStart = l.GetStart();
  oEnd = l.GetEnd();
}

// Only the stored interval changes. The kernel curve is not trimmed, so other objects that share
// it are not affected.
void QorCurve::SetLimits(const QorCrvLimits& iLimits)
{
  _cd->t0 = iLimits.GetLow();
  _cd->t1 = iLimits.GetHigh();
}

// The 3D point of a curve on a surface.
static gp_Pnt EvalOnSurface(const QorCurveData& d, QorSurface* s, double t, gp_Vec* oDeriv)
{
  gp_Pnt2d uv;
  gp_Vec2d duv;
  // The 2D curve first turns the parameter into surface parameters u and v with their rates; the
  // surface then gives the point and its partial derivatives there.
  d.pcurve->D1(t, uv, duv);
  gp_Pnt p;
  gp_Vec du, dv;
  QorOcct::Surface(s)->D1(uv.X(), uv.Y(), p, du, dv);
  // Chain rule: the derivative is Su times du/dt plus Sv times dv/dt. With Su = (3, 0, 0), Sv =
  // (0, 1, 0) and rates (2, 0) it is (6, 0, 0).
  if (oDeriv) *oDeriv = du * duv.X() + dv * duv.Y();
  return p;
}

// Goes through Eval, so the derivative is computed as well and dropped.
QorMathPoint QorCurve::EvalPoint(const QorCrvParam& iParam) const
{
  QorMathPoint p;
  QorMathVector d;
  Eval(iParam, p, d);
  return p;
}

void QorCurve::Eval(const QorCrvParam& iParam, QorMathPoint& oPoint, QorMathVector& oFirstDeriv) const
{
  if (!_cd->pcurve.IsNull()) {
    const QorPCurve* pc = static_cast<const QorPCurve*>(this);
    gp_Vec d;
    oPoint = QorOcct::Point(EvalOnSurface(*_cd, pc->GetSurface(), iParam.GetParam(), &d));
    oFirstDeriv = QorOcct::Vector(d);
    return;
  }
  gp_Pnt p;
  gp_Vec d;
  _cd->curve->D1(iParam.GetParam(), p, d);
  oPoint = QorOcct::Point(p);
  oFirstDeriv = QorOcct::Vector(d);
}

// Finds the parameter nearest to a point. It returns 0 when the kernel finds no projection or
// raises an exception, and then oParam is not set. oDistance may be null.
int QorCurve::GetParam(const QorMathPoint& iPoint, QorCrvParam& oParam, double* oDistance) const
{
  try {
    if (!_cd->pcurve.IsNull()) {
      // Sampled search then refinement on the surface image.
      const QorPCurve* pc = static_cast<const QorPCurve*>(this);
      gp_Pnt target = QorOcct::Pnt(iPoint);
      double best = 0.0, bestD = 1e300;
      const int n = 64;
      // The 65 samples give a start near the closest point, so the refinement does not settle too
      // easily on a local minimum far away.
      for (int i = 0; i <= n; ++i) {
        double t = _cd->t0 + (_cd->t1 - _cd->t0) * i / n;
        double dd = EvalOnSurface(*_cd, pc->GetSurface(), t, nullptr).Distance(target);
        if (dd < bestD) bestD = dd, best = t;
      }
      // The search starts with the sample spacing: on limits 0 to 64 it is 1.
      double step = (_cd->t1 - _cd->t0) / n;
      for (int it = 0; it < 60 && step > 1e-12; ++it) {
        double l = best - step, r = best + step;
        double dl = EvalOnSurface(*_cd, pc->GetSurface(), l, nullptr).Distance(target);
        double dr = EvalOnSurface(*_cd, pc->GetSurface(), r, nullptr).Distance(target);
        // The best value moves to a closer neighbour and keeps its step; the step is halved only
        // when neither side is closer. From 10 with step 1, if 9 and 11 are both farther, 9.5 and
        // 10.5 are tried next. The loop ends after 60 rounds or with a step of 1e-12.
        if (dl < bestD) bestD = dl, best = l;
        else if (dr < bestD) bestD = dr, best = r;
        else step *= 0.5;
      }
      oParam = QorCrvParam(best);
      if (oDistance) *oDistance = bestD;
      return 1;
    }
    GeomAPI_ProjectPointOnCurve pr(QorOcct::Pnt(iPoint), _cd->curve);
    // A point may have no perpendicular foot on the curve, for instance beyond the end of a
    // trimmed one.
    if (pr.NbPoints() == 0) return 0;
    oParam = QorCrvParam(pr.LowerDistanceParameter());
    if (oDistance) *oDistance = pr.LowerDistance();
    return 1;
  } catch (Standard_Failure&) {
    return 0;
  }
}

double QorCurve::GetLength() const
{
  try {
    if (!_cd->pcurve.IsNull()) {
      double len = 0.0;
      // The length on a surface is the sum of 200 chords, slightly below the true one for a bent
      // curve: a full circle of radius 1 gives about 6.28293 instead of 6.28319.
      const int n = 200;
      QorMathPoint prev = EvalPoint(QorCrvParam(_cd->t0));
      for (int i = 1; i <= n; ++i) {
        QorMathPoint p = EvalPoint(QorCrvParam(_cd->t0 + (_cd->t1 - _cd->t0) * i / n));
        len += p.DistanceTo(prev);
        prev = p;
      }
      return len;
    }
    // Measured between the limits of this object, not over the whole kernel curve.
    GeomAdaptor_Curve a(_cd->curve, _cd->t0, _cd->t1);
    return GCPnts_AbscissaPoint::Length(a, _cd->t0, _cd->t1);
  } catch (Standard_Failure&) {
    // A kernel failure gives 0, which callers cannot tell from a curve of no length.
    return 0.0;
  }
}

std::unique_ptr<QorMathCurve> QorCurve::GetMathCurve() const { return nullptr; }

int QorCurve::IsConfused(const QorCurve* iOther) const
{
  if (!iOther) return 0;
  if (iOther == this) return 1;
  // Same geometric curve: samples of each lie on the other.
  double res = GetContainer() ? GetContainer()->GetResolution(0) : 1e-3;
  // Both directions are tried: the samples of this curve against the other, then those of the
  // other against this one.
  for (const QorCurve* a : {this, iOther}) {
    const QorCurve* b = a == this ? iOther : this;
    QorCrvLimits l = a->GetLimits();
    for (int i = 0; i <= 4; ++i) {
      QorCrvParam t = l.AtRatio(i / 4.0);
      // Values this large stand for an open end, where no useful point can be evaluated.
      if (std::abs(t.GetParam()) >= QorMathInfinite * 0.5) continue;
      QorCrvParam u;
      double d = 0.0;
      // A single sample that cannot be projected, or lies farther away than the resolution,
      // settles the answer as different.
      if (!b->GetParam(a->EvalPoint(t), u, &d) || d > res) return 0;
    }
  }
  return 1;
}

void QorCurve::GetBoundingBox(QorMathBox& oBox) const
{
  // Emptied first, so that a kernel exception leaves an empty box and not the caller's old one.
  oBox.SetToEmpty();
  try {
    if (!_cd->pcurve.IsNull()) {
      // A curve on a surface is covered by 33 sample points spread evenly over its limits.
      for (int i = 0; i <= 32; ++i) oBox.Add(EvalPoint(GetLimits().AtRatio(i / 32.0)));
      return;
    }
    Bnd_Box b;
    GeomAdaptor_Curve a(_cd->curve, _cd->t0, _cd->t1);
    BndLib_Add3dCurve::AddOptimal(a, _cd->t0, _cd->t1, 0.0, b);
    oBox = QorOcct::Box(b);
  } catch (Standard_Failure&) {
  }
}

// Moves the curve by replacing its kernel curve with a transformed copy. It refuses with 0 when
// the shape depends on a surface or cells already use the curve, as their geometry would move
// beneath them.
int QorCurve::ApplyTransformation(const QorMathTransformation& iTransformation)
{
  if (!_cd->pcurve.IsNull() || _cd->cellUses > 0) return 0;
  QorGeoFactory* f = GetContainer();
  Handle(Geom_Curve) moved = Handle(Geom_Curve)::DownCast(_cd->curve->Transformed(QorOcct::Trsf(iTransformation)));
  if (moved.IsNull()) return 0;
  if (f) {
    auto& m = f->GetFactoryData()->curves;
    // The old key must be removed while _cd->curve still holds the old curve; afterwards the
    // address is lost and the map would keep a stale entry.
    m.erase(_cd->curve.get());
    m[moved.get()] = this;
  }
  // Parameters of a line or circle are kept by rigid moves; others are kept by the kernel too.
  _cd->curve = moved;
  return 1;
}

int QorLine::IsATypeOf(unsigned int iType) const { return iType == QorLineType || QorCurve::IsATypeOf(iType); }

// Strips nested trimmings, so that the accessors below can cast to the exact kernel class of a
// trimmed line or circle.
static Handle(Geom_Curve) Basis(const Handle(Geom_Curve)& c)
{
  Handle(Geom_Curve) b = c;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(b)) b = t->BasisCurve();
  return b;
}

// The origin is where the kernel line has parameter 0 and does not depend on the limits. For a
// line from (0, 0, 0) along X with limits 2 to 5, the start point is (2, 0, 0) and the end point
// (5, 0, 0).
QorMathPoint QorLine::GetOrigin() const
{
  auto l = Handle(Geom_Line)::DownCast(Basis(_cd->curve));
  return l.IsNull() ? QorMathPoint() : QorOcct::Point(l->Position().Location());
}

QorMathDirection QorLine::GetDirection() const
{
  auto l = Handle(Geom_Line)::DownCast(Basis(_cd->curve));
  return l.IsNull() ? QorMathDirection() : QorOcct::Direction(l->Position().Direction());
}

QorMathPoint QorLine::GetStartPoint() const { return EvalPoint(QorCrvParam(_cd->t0)); }
QorMathPoint QorLine::GetEndPoint() const { return EvalPoint(QorCrvParam(_cd->t1)); }

int QorConic::IsATypeOf(unsigned int iType) const { return iType == QorConicType || QorCurve::IsATypeOf(iType); }

// Codes: 1 circle, 2 ellipse, 3 parabola, 4 hyperbola. Any other basis gives 0.
int QorConic::GetConicType() const
{
  Handle(Geom_Curve) b = Basis(_cd->curve);
  if (b->IsKind(STANDARD_TYPE(Geom_Circle))) return 1;
  if (b->IsKind(STANDARD_TYPE(Geom_Ellipse))) return 2;
  if (b->IsKind(STANDARD_TYPE(Geom_Parabola))) return 3;
  if (b->IsKind(STANDARD_TYPE(Geom_Hyperbola))) return 4;
  return 0;
}

int QorCircle::IsATypeOf(unsigned int iType) const { return iType == QorCircleType || QorConic::IsATypeOf(iType); }

// A kernel curve that is not a circle gives 0 here and default values in the centre and axis
// accessors, without an exception.
double QorCircle::GetRadius() const
{
  auto c = Handle(Geom_Circle)::DownCast(Basis(_cd->curve));
  return c.IsNull() ? 0.0 : c->Radius();
}

QorMathPoint QorCircle::GetCenter() const
{
  auto c = Handle(Geom_Circle)::DownCast(Basis(_cd->curve));
  return c.IsNull() ? QorMathPoint() : QorOcct::Point(c->Location());
}

QorMathDirection QorCircle::GetAxis() const
{
  auto c = Handle(Geom_Circle)::DownCast(Basis(_cd->curve));
  return c.IsNull() ? QorMathDirection() : QorOcct::Direction(c->Axis().Direction());
}

// The result is the full circle in the same frame; the limits of this curve are not carried over.
// The caller owns it, and it is null when the kernel curve is not a circle.
std::unique_ptr<QorMathCurve> QorCircle::GetMathCurve() const
{
  auto c = Handle(Geom_Circle)::DownCast(Basis(_cd->curve));
  if (c.IsNull()) return nullptr;
  const gp_Ax2& a = c->Position();
  QorMathAxis axis(QorOcct::Point(a.Location()), QorOcct::Direction(a.XDirection()), QorOcct::Direction(a.YDirection()),
                   QorOcct::Direction(a.Direction()));
  return std::make_unique<QorMathCircle>(axis, c->Radius());
}

QorPCurve::QorPCurve(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData, QorSurface* iSurface)
    : QorCurve(iFactory, std::move(iData)), _surface(iSurface)
{
  // The 2D curve means nothing without its surface, so the surface is held until the destructor.
  if (_surface) _surface->AddRef();
}

QorPCurve::~QorPCurve()
{
  if (_surface) _surface->Release();
}

int QorPCurve::IsATypeOf(unsigned int iType) const { return iType == QorPCurveType || QorCurve::IsATypeOf(iType); }

// Stays in the parameter space of the surface; EvalPoint carries the same parameter on to the 3D
// point.
QorSurParam QorPCurve::EvalSurParam(const QorCrvParam& iParam) const
{
  gp_Pnt2d uv = _cd->pcurve->Value(iParam.GetParam());
  return QorSurParam(uv.X(), uv.Y());
}

void QorPCurve::GetAllLinks(QorListPtrQorGeometry& oLinks) const
{
  if (_surface) oLinks.Append(_surface);
}

// This is the radius in the parameter space. It equals the 3D radius on a plane, whose parameters
// are lengths, but not on surfaces in general.
double QorPCircle::GetRadius() const
{
  auto c = Handle(Geom2d_Circle)::DownCast(_cd->pcurve);
  return c.IsNull() ? 0.0 : c->Radius();
}

// The edge curve shares the kernel geometry of its curve but has limits of its own, so several
// edges can cover different parts of one curve. A null curve leaves the geometry empty and still
// sets the limits.
static std::unique_ptr<QorCurveData> EdgeCurveData(QorCurve* c, const QorCrvLimits& l)
{
  auto d = std::make_unique<QorCurveData>();
  if (c) {
    d->curve = c->GetCurveData()->curve;
    d->pcurve = c->GetCurveData()->pcurve;
  }
  d->t0 = l.GetLow();
  d->t1 = l.GetHigh();
  return d;
}

QorEdgeCurve::QorEdgeCurve(QorGeoFactory* iFactory, QorCurve* iCurve3D, const QorCrvLimits& iLimits)
    : QorCurve(iFactory, EdgeCurveData(iCurve3D, iLimits)), _curve3D(iCurve3D)
{
  // The edge curve holds its curve for its whole life and releases it in the destructor.
  if (_curve3D) _curve3D->AddRef();
  // The edge curve does not stand for its kernel curve in the factory's map.
  _cd->pcurve.Nullify();
  if (iCurve3D && !iCurve3D->GetCurveData()->pcurve.IsNull()) _cd->pcurve = iCurve3D->GetCurveData()->pcurve;
}

QorEdgeCurve::~QorEdgeCurve()
{
  // Keep the base destructor from erasing the 3D curve's entry.
  _cd->curve.Nullify();
  // Gives back the references taken by AddCurveOnSurface.
  for (QorCurve* c : _onSurfaces) c->Release();
  if (_curve3D) _curve3D->Release();
}

// Beyond its own types the edge curve answers for the curve beneath it, so one over a line also
// says yes to QorLineType. Such an answer tells the shape, not the C++ class, and does not permit
// a cast to QorLine.
int QorEdgeCurve::IsATypeOf(unsigned int iType) const
{
  if (iType == QorEdgeCurveType || iType == QorCurveType || iType == QorGeometryType) return 1;
  return _curve3D ? _curve3D->IsATypeOf(iType) : 0;
}

int QorEdgeCurve::GetNumberOfCurves() const { return 1 + _onSurfaces.Size(); }

// Index 1 is the base curve and the curves on surfaces follow, so index 3 is the second of them.
// An index out of range gives null.
QorCurve* QorEdgeCurve::GetCurve(int iIndex) const
{
  if (iIndex == 1) return _curve3D;
  if (iIndex >= 2 && iIndex <= _onSurfaces.Size() + 1) return _onSurfaces[iIndex - 1];
  return nullptr;
}

void QorEdgeCurve::AddCurveOnSurface(QorPCurve* iCurve)
{
  // Null and a curve that is already listed are ignored, so each listed curve holds exactly one
  // reference.
  if (!iCurve || _onSurfaces.Locate(iCurve)) return;
  iCurve->AddRef();
  _onSurfaces.Append(iCurve);
}

QorCrvParam QorEdgeCurve::GetStartParam() const { return QorCrvParam(_cd->t0); }
QorCrvParam QorEdgeCurve::GetEndParam() const { return QorCrvParam(_cd->t1); }

std::unique_ptr<QorMathCurve> QorEdgeCurve::GetMathCurve() const
{
  return _curve3D ? _curve3D->GetMathCurve() : nullptr;
}

// Reports the base curve first and then the curves on surfaces, the same order as GetCurve.
void QorEdgeCurve::GetAllLinks(QorListPtrQorGeometry& oLinks) const
{
  if (_curve3D) oLinks.Append(_curve3D);
  for (QorCurve* c : _onSurfaces) oLinks.Append(c);
}

// ---------------------------------------------------------------------------------------------------
// Surfaces.

QorSurface::QorSurface(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData)
    : QorGeometry(iFactory), _sd(std::move(iData))
{
}

QorSurface::~QorSurface()
{
  QorGeoFactory* f = GetContainer();
  if (f && _sd && !_sd->surface.IsNull()) {
    auto& m = f->GetFactoryData()->surfaces;
    auto it = m.find(_sd->surface.get());
    // As for curves, only the object that the map names may remove the entry.
    if (it != m.end() && it->second == this) m.erase(it);
  }
}

int QorSurface::IsATypeOf(unsigned int iType) const { return iType == QorSurfaceType || QorGeometry::IsATypeOf(iType); }

void QorSurface::GetLimits(QorSurLimits& oLimits) const { oLimits = QorSurLimits(_sd->u1, _sd->u2, _sd->v1, _sd->v2); }

QorSurLimits QorSurface::GetLimits() const
{
  QorSurLimits l;
  GetLimits(l);
  return l;
}

// Changes the stored bounds only, not the kernel surface. GetBoundingBox works from these bounds.
void QorSurface::SetLimits(const QorSurLimits& iLimits) { iLimits.GetExtremities(_sd->u1, _sd->u2, _sd->v1, _sd->v2); }

QorMathPoint QorSurface::EvalPoint(const QorSurParam& iParam) const
{
  return QorOcct::Point(_sd->surface->Value(iParam.GetU(), iParam.GetV()));
}

void QorSurface::EvalPoint(const QorSurParam& iParam, QorMathPoint& oPoint) const { oPoint = EvalPoint(iParam); }

void QorSurface::EvalFirstDeriv(const QorSurParam& iParam, QorMathVector& oDu, QorMathVector& oDv) const
{
  gp_Pnt p;
  gp_Vec du, dv;
  _sd->surface->D1(iParam.GetU(), iParam.GetV(), p, du, dv);
  oDu = QorOcct::Vector(du);
  oDv = QorOcct::Vector(dv);
}

QorMathVector QorSurface::EvalNormal(const QorSurParam& iParam) const
{
  gp_Dir n;
  // A status above 1 is taken as no normal, and the zero vector reports that to the caller.
  if (GeomLib::NormEstim(_sd->surface, gp_Pnt2d(iParam.GetU(), iParam.GetV()), 1e-9, n) > 1) return QorMathVector();
  return QorOcct::Vector(n);
}

void QorSurface::EvalNormal(const QorSurParam& iParam, QorMathDirection& oNormal) const
{
  QorMathVector n = EvalNormal(iParam);
  // A unit normal has a square norm of 1 and a failure 0, so 0.5 parts them despite rounding. On
  // failure oNormal keeps its earlier value.
  if (n.SquareNorm() > 0.5) oNormal = QorMathDirection(QorMathDirection::Unit{}, n.GetX(), n.GetY(), n.GetZ());
}

// Projects onto the kernel surface, without regard to the limits stored in this object. Both
// outputs are left alone when 0 is returned.
int QorSurface::GetParam(const QorMathPoint& iPoint, QorSurParam& oParam, double* oDistance) const
{
  try {
    GeomAPI_ProjectPointOnSurf pr(QorOcct::Pnt(iPoint), _sd->surface);
    if (!pr.IsDone() || pr.NbPoints() == 0) return 0;
    double u, v;
    pr.LowerDistanceParameters(u, v);
    oParam = QorSurParam(u, v);
    if (oDistance) *oDistance = pr.LowerDistance();
    return 1;
  } catch (Standard_Failure&) {
    return 0;
  }
}

// Here a surface is its own base and reference surface, so the cast only removes the const of the
// method; no reference is added.
QorSurface* QorSurface::GetBaseSurface() const { return const_cast<QorSurface*>(this); }
QorSurface* QorSurface::GetReferenceSurface() const { return const_cast<QorSurface*>(this); }

int QorSurface::IsConfused(const QorSurface* iOther) const
{
  if (!iOther) return 0;
  if (iOther == this) return 1;
  double res = GetContainer() ? GetContainer()->GetResolution(0) : 1e-3;
  GeomAdaptor_Surface a(_sd->surface), b(iOther->GetSurfaceData()->surface);
  if (a.GetType() == GeomAbs_Plane && b.GetType() == GeomAbs_Plane) {
    gp_Pln pa = a.Plane(), pb = b.Plane();
    // The resolution serves both as the angle and as the distance allowed. Opposite normals count
    // as parallel. With 0.001, the planes z = 0 and z = 0.0005 are confused, while z = 0 and z =
    // 0.01 are not.
    return pa.Axis().IsParallel(pb.Axis(), res) && pa.Distance(pb.Location()) <= res;
  }
  if (a.GetType() == GeomAbs_Cylinder && b.GetType() == GeomAbs_Cylinder) {
    gp_Cylinder ca = a.Cylinder(), cb = b.Cylinder();
    // Cylinders must agree in radius and share an axis line; where their origins lie along that
    // axis does not matter.
    return std::abs(ca.Radius() - cb.Radius()) <= res && ca.Axis().IsParallel(cb.Axis(), res) &&
           gp_Lin(ca.Axis()).Distance(cb.Location()) <= res;
  }
  // Other kinds and mixed pairs count as different unless they are the same object.
  return 0;
}

void QorSurface::GetBoundingBox(QorMathBox& oBox) const
{
  oBox.SetToEmpty();
  // With an open direction there is no finite box, so the empty one is returned. Half of
  // QorMathInfinite as the threshold also catches limits slightly inside it.
  if (std::abs(_sd->u1) >= QorMathInfinite * 0.5 || std::abs(_sd->u2) >= QorMathInfinite * 0.5 ||
      std::abs(_sd->v1) >= QorMathInfinite * 0.5 || std::abs(_sd->v2) >= QorMathInfinite * 0.5)
    return;
  try {
    Bnd_Box b;
    GeomAdaptor_Surface a(_sd->surface, _sd->u1, _sd->u2, _sd->v1, _sd->v2);
    BndLib_AddSurface::AddOptimal(a, _sd->u1, _sd->u2, _sd->v1, _sd->v2, 0.0, b);
    oBox = QorOcct::Box(b);
  } catch (Standard_Failure&) {
  }
}

// Follows the same steps as for curves: refuse while faces use the surface, transform a copy, move
// the map entry, then replace the handle. The stored limits are kept.
int QorSurface::ApplyTransformation(const QorMathTransformation& iTransformation)
{
  if (_sd->faceUses > 0) return 0;
  Handle(Geom_Surface) moved = Handle(Geom_Surface)::DownCast(_sd->surface->Transformed(QorOcct::Trsf(iTransformation)));
  if (moved.IsNull()) return 0;
  if (QorGeoFactory* f = GetContainer()) {
    auto& m = f->GetFactoryData()->surfaces;
    m.erase(_sd->surface.get());
    m[moved.get()] = this;
  }
  _sd->surface = moved;
  return 1;
}

int QorPlane::IsAKindOf(const char* iName) const
{
  // Planes also answer to this second name, for which the test is a plain string comparison. Null
  // goes on to the base class.
  if (iName && std::string(iName) == "QorPlaneTpk") return 1;
  return QorSurface::IsAKindOf(iName);
}

int QorPlane::IsATypeOf(unsigned int iType) const { return iType == QorPlaneType || QorSurface::IsATypeOf(iType); }

// Looks beneath a trimming for the plane. If there is none, the default kernel plane through the
// origin is returned, so callers need no null test.
static gp_Pln PlaneOf(const QorSurfaceData& d)
{
  Handle(Geom_Surface) s = d.surface;
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  auto p = Handle(Geom_Plane)::DownCast(s);
  return p.IsNull() ? gp_Pln() : p->Pln();
}

QorMathPlane QorPlane::GetAxis() const
{
  gp_Pln p = PlaneOf(*_sd);
  const gp_Ax3& a = p.Position();
  return QorMathPlane(QorOcct::Point(a.Location()), QorOcct::Direction(a.XDirection()), QorOcct::Direction(a.YDirection()));
}

void QorPlane::GetAxis(QorMathPoint& oOrigin, QorMathDirection& oFirst, QorMathDirection& oSecond) const
{
  QorMathPlane p = GetAxis();
  oOrigin = p.GetOrigin();
  oFirst = p.GetFirstDirection();
  oSecond = p.GetSecondDirection();
}

QorMathPoint QorPlane::GetOrigin() const { return QorOcct::Point(PlaneOf(*_sd).Location()); }

// Read from the kernel frame on each call, so it reflects a plane changed by SetAxis or
// ApplyTransformation.
QorMathDirection QorPlane::GetNormal() const { return QorOcct::Direction(PlaneOf(*_sd).Position().Direction()); }

void QorPlane::GetNormal(QorMathPoint& oOrigin, QorMathVector& oNormal) const
{
  oOrigin = GetOrigin();
  oNormal = GetNormal();
}

// Puts a new kernel plane in place instead of changing the old one, so other holders of the old
// handle see no change. It refuses with 0 while faces use the plane. Ax3 makes the first direction
// perpendicular to the normal.
int QorPlane::SetAxis(const QorMathPlane& iPlane)
{
  if (_sd->faceUses > 0) return 0;
  Handle(Geom_Plane) p = new Geom_Plane(QorOcct::Ax3(iPlane));
  if (QorGeoFactory* f = GetContainer()) {
    auto& m = f->GetFactoryData()->surfaces;
    // The old key is erased before _sd->surface is replaced, for the same reason as in
    // ApplyTransformation.
    m.erase(_sd->surface.get());
    m[p.get()] = this;
  }
  _sd->surface = p;
  return 1;
}

int QorCylinder::IsATypeOf(unsigned int iType) const { return iType == QorCylinderType || QorSurface::IsATypeOf(iType); }

// Counterpart of PlaneOf for cylinders, with a default kernel cylinder when the cast fails.
static gp_Cylinder CylinderOf(const QorSurfaceData& d)
{
  Handle(Geom_Surface) s = d.surface;
  if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
  auto c = Handle(Geom_CylindricalSurface)::DownCast(s);
  return c.IsNull() ? gp_Cylinder() : c->Cylinder();
}

double QorCylinder::GetRadius() const { return CylinderOf(*_sd).Radius(); }

// The origin and the third direction give the axis line; the first direction is where the angular
// parameter u is 0.
QorMathAxis QorCylinder::GetAxis() const
{
  gp_Cylinder cyl = CylinderOf(*_sd);
  const gp_Ax3& a = cyl.Position();
  return QorMathAxis(QorOcct::Point(a.Location()), QorOcct::Direction(a.XDirection()), QorOcct::Direction(a.YDirection()),
                     QorOcct::Direction(a.Direction()));
}

// Constructors of the curve and surface kinds (out of line: their data classes are private).
QorLine::QorLine(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData) : QorCurve(iFactory, std::move(iData)) {}
// Ownership of the data moves up to QorCurve, which keeps them as _cd; the caller's pointer is
// empty afterwards.
QorConic::QorConic(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData) : QorCurve(iFactory, std::move(iData)) {}
QorCircle::QorCircle(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData) : QorConic(iFactory, std::move(iData)) {}
QorGenericCurve::QorGenericCurve(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData) : QorCurve(iFactory, std::move(iData)) {}
// The data arrive complete with surface and limits, as WrapSurface prepares them, and QorSurface
// keeps them as _sd.
QorPlane::QorPlane(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData) : QorSurface(iFactory, std::move(iData)) {}
QorCylinder::QorCylinder(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData) : QorSurface(iFactory, std::move(iData)) {}
QorGenericSurface::QorGenericSurface(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData) : QorSurface(iFactory, std::move(iData)) {}
