// Projections, intersections, distances, point-on-face position.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>

#include <cmath>

// The base of the operators in this section holds one reference on the factory for the operator's
// whole life. A null factory is accepted and simply never referenced or released.
QorGeoOperator::QorGeoOperator(QorGeoFactory* iFactory) : _factory(iFactory)
{
  if (_factory) _factory->AddRef();
}

QorGeoOperator::~QorGeoOperator()
{
  if (_factory) _factory->Release();
}

// ---------------------------------------------------------------------------------------------------

QorProjectionOperator::QorProjectionOperator(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface,
                                             const QorSurLimits*)
    : QorGeoOperator(iFactory), _curve(iCurve), _surface(iSurface)
{
  if (_curve) _curve->AddRef();
  if (_surface) _surface->AddRef();
}

QorProjectionOperator::~QorProjectionOperator()
{
  // Until GetCurve is called the projected curve belongs to the operator, so an unfetched result
  // is removed from the factory here. The factory is still alive at this point because the base
  // destructor, which drops the reference on it, runs after this body.
  if (_result && !_taken && GetFactory()) GetFactory()->Remove(_result, 0);
  if (_curve) _curve->Release();
  if (_surface) _surface->Release();
}

// Projects the curve, restricted to its own limits, onto the surface and wraps the image as a new
// curve in the factory. Returns 0 on success and 1 on a missing input, an empty projection or a
// kernel exception.
int QorProjectionOperator::Run()
{
  if (!_curve || !_surface) return 1;
  try {
    Handle(Geom_Curve) c = QorOcct::Curve(_curve);
    Handle(Geom_Surface) s = QorOcct::Surface(_surface);
    if (c.IsNull() || s.IsNull()) return 1;
    // The limits come from the curve's data, not from the kernel curve, which may run further: a
    // line's basis curve is infinite. Trimming first keeps the image to the stretch between t0 and
    // t1.
    double t0 = _curve->GetCurveData()->t0, t1 = _curve->GetCurveData()->t1;
    Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(c, t0, t1);
    Handle(Geom_Curve) p;
    // A plane takes the direct route: projection along its own normal, with the curve's
    // parametrisation kept. Other surfaces go through the general normal projection.
    if (auto pl = Handle(Geom_Plane)::DownCast(s))
      p = GeomProjLib::ProjectOnPlane(trimmed, pl, pl->Pln().Axis().Direction(), Standard_True);
    else
      p = GeomProjLib::Project(trimmed, s);
    if (p.IsNull()) return 1;
    // Start and end images in parameter order?
    gp_Pnt a = c->Value(t0), b = c->Value(t1);
    double f = p->FirstParameter(), l = p->LastParameter();
    // Compares two pairings of the end points: image start with curve start and end with end,
    // against the crossed pairing. For a curve from x=0 to x=10 whose image runs from 10 to 0, the
    // straight sum is 20 and the crossed sum 0, so the flag is 1. Equal sums, as on a closed curve
    // where both ends coincide, give 0.
    _reversed = p->Value(f).Distance(a) + p->Value(l).Distance(b) > p->Value(f).Distance(b) + p->Value(l).Distance(a) ? 1 : 0;
    QorCurve_var h = QorOcct::WrapCurve(GetFactory(), p, f, l, true);
    _result = h.Ptr();
    return _result ? 0 : 1;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorCurve* QorProjectionOperator::GetCurve()
{
  // Fetching the curve hands it over: from here on the destructor leaves it in the factory, even
  // if the caller ignores the returned pointer.
  _taken = true;
  return _result;
}

QorProjectionOperator* CreateProjection(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface,
                                        const QorSurLimits* iLimits, const QorMathDirection*, int)
{
  // Only builds the operator; Run has to be called before the result is read.
  return new QorProjectionOperator(iFactory, iCurve, iSurface, iLimits);
}

// ---------------------------------------------------------------------------------------------------

QorProjectionInDirection::QorProjectionInDirection(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface,
                                                   const QorMathDirection& iDirection)
    : QorGeoOperator(iFactory), _p(iPoint), _surface(iSurface), _dir(iDirection)
{
  if (_surface) _surface->AddRef();
}

QorProjectionInDirection::~QorProjectionInDirection()
{
  if (_surface) _surface->Release();
}

// Intersects the surface with the line through the point along the direction and stores each hit
// with its surface parameters and line parameter. Finding no hit is still success (0) with an
// empty list, so callers need the solution count as well as the return code.
int QorProjectionInDirection::Run()
{
  _sol.clear();
  if (!_surface) return 1;
  try {
    // The line is unbounded both ways, so hits behind the point are kept too. Its direction has
    // unit length, which makes the line parameter w a signed distance: from (0,0,5) towards -z the
    // plane z=0 is hit at w=5, towards +z at w=-5.
    Handle(Geom_Line) l = new Geom_Line(QorOcct::Pnt(_p), QorOcct::Dir(_dir));
    GeomAPI_IntCS inter(l, QorOcct::Surface(_surface));
    if (!inter.IsDone()) return 1;
    for (int i = 1; i <= inter.NbPoints(); ++i) {
      double u, v, w;
      inter.Parameters(i, u, v, w);
      _sol.push_back({QorOcct::Point(inter.Point(i)), QorSurParam(u, v), w});
    }
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

int QorProjectionInDirection::GetSolution(int iIndex, QorMathPoint& oPoint, QorSurParam& oParam, double& oDistance) const
{
  // Indices start at 1. An index out of range returns 0 and leaves the outputs untouched; a found
  // solution returns 1, the opposite sense to Run's return code.
  if (iIndex < 1 || iIndex > GetNumberOfSolutions()) return 0;
  const Sol& s = _sol[iIndex - 1];
  oPoint = s.p;
  oParam = s.uv;
  oDistance = s.d;
  return 1;
}

QorProjectionInDirection* CreateProjectionInDirectionPtSur(QorGeoFactory* iFactory, const QorMathPoint& iPoint,
                                                           QorSurface* iSurface, const QorMathDirection& iDirection)
{
  return new QorProjectionInDirection(iFactory, iPoint, iSurface, iDirection);
}

// ---------------------------------------------------------------------------------------------------

QorIntersectionOperator::QorIntersectionOperator(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface)
    : QorGeoOperator(iFactory), _curve(iCurve), _surface(iSurface)
{
  if (_curve) _curve->AddRef();
  if (_surface) _surface->AddRef();
}

// Curve against curve: _other is set and _surface is not, and Run picks its branch by testing
// _surface first.
QorIntersectionOperator::QorIntersectionOperator(QorGeoFactory* iFactory, QorCurve* iCurve, QorCurve* iOther)
    : QorGeoOperator(iFactory), _curve(iCurve), _other(iOther)
{
  if (_curve) _curve->AddRef();
  if (_other) _other->AddRef();
}

QorIntersectionOperator::~QorIntersectionOperator()
{
  if (_curve) _curve->Release();
  if (_surface) _surface->Release();
  if (_other) _other->Release();
}

int QorIntersectionOperator::Run()
{
  // Both lists are emptied before anything can fail, so a repeated run does not add to earlier
  // hits. They are filled in step: entry i of _params is the parameter on the first curve of entry
  // i of _points.
  _points.clear();
  _params.clear();
  if (!_curve || (!_surface && !_other)) return 1;
  try {
    double res = QorOps::Resolution(GetFactory());
    Handle(Geom_Curve) c = QorOcct::Curve(_curve);
    double t0 = _curve->GetCurveData()->t0, t1 = _curve->GetCurveData()->t1;
    // Trimming keeps hits beyond the curve's limits out of the result. The trimmed curve keeps the
    // parametrisation of its basis, so parameters found on it hold for the input curve too.
    Handle(Geom_Curve) tc = new Geom_TrimmedCurve(c, t0, t1);
    if (_surface) {
      GeomAPI_IntCS inter(tc, QorOcct::Surface(_surface));
      if (!inter.IsDone()) return 1;
      for (int i = 1; i <= inter.NbPoints(); ++i) {
        double u, v, w;
        inter.Parameters(i, u, v, w);
        _points.push_back(QorOcct::Point(inter.Point(i)));
        _params.push_back(w);
      }
      return 0;
    }
    Handle(Geom_Curve) o = QorOcct::Curve(_other);
    Handle(Geom_Curve) to = new Geom_TrimmedCurve(o, _other->GetCurveData()->t0, _other->GetCurveData()->t1);
    GeomAPI_ExtremaCurveCurve ext(tc, to);
    for (int i = 1; i <= ext.NbExtrema(); ++i) {
      // An extremum is only a place where the distance is locally smallest or largest. It counts
      // as an intersection when the gap is within the factory's resolution; two skew lines passing
      // 3 apart have an extremum there, but it is skipped.
      if (ext.Distance(i) > res) continue;
      gp_Pnt p1, p2;
      ext.Points(i, p1, p2);
      double a, b;
      ext.Parameters(i, a, b);
      _points.push_back(QorOcct::Point(p1));
      _params.push_back(a);
    }
    // Touching ends: extrema may miss meeting end points.
    if (_points.empty()) {
      // Reached only when no extremum qualified. Each end of the first curve is projected onto the
      // other, and t0 or t1 itself is stored as the parameter. If both ends touch, two points
      // result.
      for (double t : {t0, t1}) {
        GeomAPI_ProjectPointOnCurve pr(c->Value(t), to);
        if (pr.NbPoints() && pr.LowerDistance() <= res) {
          _points.push_back(QorOcct::Point(c->Value(t)));
          _params.push_back(t);
        }
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorMathPoint QorIntersectionOperator::GetPoint(int iIndex) const
{
  return iIndex >= 1 && iIndex <= GetNumberOfPoints() ? _points[iIndex - 1] : QorMathPoint();
}

double QorIntersectionOperator::GetParam(int iIndex) const
{
  // An index out of range gives 0.0, which can also be a real parameter, so check the index
  // against GetNumberOfPoints first.
  return iIndex >= 1 && iIndex <= GetNumberOfPoints() ? _params[iIndex - 1] : 0.0;
}

QorIntersectionOperator* CreateIntersection(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface, int)
{
  return new QorIntersectionOperator(iFactory, iCurve, iSurface);
}

QorIntersectionOperator* CreateIntersection(QorGeoFactory* iFactory, QorCurve* iCurve, QorCurve* iOther, int)
{
  return new QorIntersectionOperator(iFactory, iCurve, iOther);
}

int QorPointOnFacePosition(const QorMathPoint& iPoint, QorFace* iFace) { return iFace ? iFace->ClassifyPoint(iPoint) : 1; }

// ---------------------------------------------------------------------------------------------------

// The point of a surface nearest to a point: its parameters, distance and position; false when none.
static bool NearestOnSurface(const QorMathPoint& iPoint, QorSurface* iSurface, QorSurParam& oUV, double& oDistance,
                             QorMathPoint& oNearest)
{
  // The outputs are written only on success. The surface must not be null, and kernel exceptions
  // pass through, so callers check the pointer and keep the call inside their try block.
  GeomAPI_ProjectPointOnSurf pr(QorOcct::Pnt(iPoint), QorOcct::Surface(iSurface));
  if (!pr.IsDone() || pr.NbPoints() == 0) return false;
  double u, v;
  pr.LowerDistanceParameters(u, v);
  oUV = QorSurParam(u, v);
  oDistance = pr.LowerDistance();
  oNearest = QorOcct::Point(pr.NearestPoint());
  return true;
}

// _form records which inputs were given and selects the branch in Run: 1 for point and surface, 2
// for point and curve, 3 for two cells.
QorDistanceOperator::QorDistanceOperator(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface, int)
    : QorGeoOperator(iFactory), _form(1), _point(iPoint), _surface(iSurface), _points(0)
{
  if (_surface) _surface->AddRef();
}

QorDistanceOperator::QorDistanceOperator(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorCurve* iCurve)
    : QorGeoOperator(iFactory), _form(2), _point(iPoint), _curve(iCurve), _points(0)
{
  if (_curve) _curve->AddRef();
}

QorDistanceOperator::QorDistanceOperator(QorGeoFactory* iFactory, QorCell* iFirst, QorCell* iSecond, int iPoints)
    : QorGeoOperator(iFactory), _form(3), _c1(iFirst), _c2(iSecond), _points(iPoints)
{
  if (_c1) _c1->AddRef();
  if (_c2) _c2->AddRef();
}

QorDistanceOperator::~QorDistanceOperator()
{
  if (_surface) _surface->Release();
  if (_curve) _curve->Release();
  if (_c1) _c1->Release();
  if (_c2) _c2->Release();
}

int QorDistanceOperator::Run()
{
  try {
    if (_form == 1) {
      if (!_surface || !NearestOnSurface(_point, _surface, _uv, _distance, _m2)) return 1;
      // In the two point forms _m1 is the given point and _m2 the nearest position on the surface
      // or curve.
      _m1 = _point;
      return 0;
    }
    if (_form == 2) {
      if (!_curve) return 1;
      QorCrvParam t;
      double d = 0.0;
      // The curve supplies both the parameter and the distance; the nearest position is then
      // evaluated from that parameter, so _t and _m2 agree.
      if (!_curve->GetParam(_point, t, &d)) return 1;
      _t = t.GetParam();
      _distance = d;
      _m1 = _point;
      _m2 = _curve->EvalPoint(t);
      return 0;
    }
    if (!_c1 || !_c2) return 1;
    BRepExtrema_DistShapeShape d(QorOcct::CellShape(_c1), QorOcct::CellShape(_c2));
    if (!d.IsDone() || d.NbSolution() == 0) return 1;
    _distance = d.Value();
    // Several point pairs can share the minimum distance, for example between parallel faces. The
    // first solution is taken for both sides, so _m1 and _m2 belong to the same pair.
    _m1 = QorOcct::Point(d.PointOnShape1(1));
    _m2 = QorOcct::Point(d.PointOnShape2(1));
    // Point objects are created in the factory only on request; the distance and positions are
    // available either way.
    if (_points && GetFactory()) {
      _p1 = GetFactory()->CreateCartesianPoint(_m1);
      _p2 = GetFactory()->CreateCartesianPoint(_m2);
    }
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorDistanceOperator* CreateDistanceMin(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface, int iFlag, int)
{
  return new QorDistanceOperator(iFactory, iPoint, iSurface, iFlag);
}

QorDistanceOperator* CreateDistanceMin(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorCurve* iCurve, int)
{
  return new QorDistanceOperator(iFactory, iPoint, iCurve);
}

QorDistanceOperator* CreateDistanceMin(QorGeoFactory* iFactory, QorCell* iFirst, QorCell* iSecond, int, int iPoints)
{
  return new QorDistanceOperator(iFactory, iFirst, iSecond, iPoints);
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorDistanceMinPtSur, QorGeometry, QorKindClass, "QorNull", "QorTopologicalOperators")

QorDistanceMinPtSur::QorDistanceMinPtSur(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface)
    : QorGeometry(iFactory), _point(iPoint), _surface(iSurface)
{
  if (_surface) _surface->AddRef();
}

QorDistanceMinPtSur::~QorDistanceMinPtSur()
{
  if (_surface) _surface->Release();
}

int QorDistanceMinPtSur::Run()
{
  if (!_surface) return 1;
  try {
    return NearestOnSurface(_point, _surface, _uv, _distance, _closest) ? 0 : 1;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorPoint* QorDistanceMinPtSur::GetResultPoint()
{
  // The point object is created on the first request and the same one is returned afterwards. Run
  // must come before that request, because the position is read from _closest at that moment.
  if (!_result && GetContainer()) _result = GetContainer()->CreateCartesianPoint(_closest);
  return _result;
}

QorDistanceMinPtSur* QorDynCreateDistanceMin::Create(QorGeoFactory* iFactory, const QorMathPoint& iPoint,
                                                     QorSurface* iSurface, int, int)
{
  // The new object is handed to the factory, so without one there is nothing to hold it and null
  // is returned. The computation runs here, so unlike with the CreateDistanceMin functions the
  // caller need not start it.
  if (!iFactory) return nullptr;
  auto* op = new QorDistanceMinPtSur(iFactory, iPoint, iSurface);
  QorGeoFactoryAdopt(iFactory, op, 1);
  op->Run();
  return op;
}

QorDistanceMinPtSur* QorDynCreateDistanceMin::Create(QorGeoFactory* iFactory, QorPoint* iPoint, QorSurface* iSurface,
                                                     int iOption1, int iOption2)
{
  // Only the position of the point object is passed on; a null point gives null.
  return iPoint ? Create(iFactory, iPoint->GetMathPoint(), iSurface, iOption1, iOption2) : nullptr;
}

// ---------------------------------------------------------------------------------------------------

QorDistanceTopoOperator::QorDistanceTopoOperator(QorGeoFactory* iFactory, QorBody* iFirst, QorBody* iSecond, int iPointMode)
    : QorGeoOperator(iFactory), _b1(iFirst), _b2(iSecond), _mode(iPointMode)
{
  if (_b1) _b1->AddRef();
  if (_b2) _b2->AddRef();
}

QorDistanceTopoOperator::~QorDistanceTopoOperator()
{
  if (_b1) _b1->Release();
  if (_b2) _b2->Release();
}

// Finds the minimum distance between two bodies and the input cells on which it is reached, and
// optionally creates the two end points. Returns 1 when a body is missing or the kernel finds no
// solution.
int QorDistanceTopoOperator::Run()
{
  if (!_b1 || !_b2) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape a = QorOcct::BodyShape(_b1), b = QorOcct::BodyShape(_b2);
    BRepExtrema_DistShapeShape d(a, b);
    if (!d.IsDone() || d.NbSolution() == 0) return 1;
    _distance = d.Value();
    // The supports are the vertex, edge or face carrying each end of the first solution, mapped
    // back to cells of the input bodies. Distance, supports and points all use solution 1; mixing
    // indices would pair ends that do not belong together.
    _s1 = QorOps::InputCell(_b1, d.SupportOnShape1(1));
    _s2 = QorOps::InputCell(_b2, d.SupportOnShape2(1));
    if (_mode && f) {
      auto point = [&](QorCell* support, BRepExtrema_SupportType type, bool first) -> QorPoint* {
        gp_Pnt p = first ? d.PointOnShape1(1) : d.PointOnShape2(1);
        // An end lying on an edge becomes a point on that edge's curve, so it stays tied to the
        // geometry. Ends on a vertex or face, or on an edge without a curve object, become free
        // Cartesian points.
        if (type == BRepExtrema_IsOnEdge && support) {
          double t = 0.0;
          // The edge parameter exists only for a solution supported by an edge, so the support
          // type has to be tested before it is asked for.
          if (first) d.ParOnEdgeS1(1, t);
          else d.ParOnEdgeS2(1, t);
          QorEdgeCurve* ec = static_cast<QorEdge*>(support)->GetCurve();
          if (ec) return f->CreatePointOnEdgeCurve(ec, QorCrvParam(t));
        }
        return f->CreateCartesianPoint(QorOcct::Point(p));
      };
      _p1 = point(_s1, d.SupportTypeShape1(1), true);
      _p2 = point(_s2, d.SupportTypeShape2(1), false);
    }
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorDistanceTopoOperator* CreateDistanceMinTopo(QorGeoFactory* iFactory, QorBody* iFirst, QorBody* iSecond, int iPointMode)
{
  return new QorDistanceTopoOperator(iFactory, iFirst, iSecond, iPointMode);
}
