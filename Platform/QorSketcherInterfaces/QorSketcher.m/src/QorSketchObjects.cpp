// The object view of a sketch: element, constraint, factory and axis objects over the stored model,
// and the sketch's descendants listing of them.
#include "QorSketchInternal.h"
#include "QorSketcherInterfaces/QorDimensions.h"

#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "Kernbase/QorError.h"

#include <algorithm>
#include <cmath>
#include <string>

// Wraps the identifiers of a stored sketch model in reference-counted objects, so that callers can
// use points, curves and constraints through interfaces. An object holds the sketch and an
// identifier, not the geometry: a read loads the model and looks the identifier up, so two objects
// for one element agree. Changes go through QorISketch or through Load, an edit of the model and
// Save, and the object for a new element can be made once the model holding it is stored. Using an
// object whose element is gone mostly raises SkElementRemoved. The extensions at the end keep
// display settings in attributes of the sketch and add these objects to its descendants listings.
QOR_IMPLEMENT_INTERFACE(QorI2DWFGeometry, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C01}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DPoint, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C02}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(IDMPoint2D, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C03}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DCurve, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C04}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DLine, QorI2DCurve, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C05}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DCircle, QorI2DCurve, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C06}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DGeomReport, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C07}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorICst, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C08}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DWFFactory, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C09}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorI2DAxis, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C0A}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorIPointGraphicProperties, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C0C}",
                        "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorISketchUI3DVisu, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C0D}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorISketchProperties, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C0B}", "QorSketcherInterfaces")

using namespace QorSk;

namespace {
// Being noreturn lets Elem dereference its pointer and lets Cst end without a return value after
// the call.
[[noreturn]] void Removed(int id)
{
  // The identifier is passed as the single message parameter, so the report can tell which element
  // was gone.
  auto* e = new QorInputError(0, "SkElementRemoved", "QorSketcherInterfaces");
  std::string n = std::to_string(id);
  const char* p[1] = {n.c_str()};
  e->SetNLSParameters(1, p);
  e->Throw(__FILE__, __LINE__);
}
// Declared ahead because Bind needs it, while its body needs the complete QorSkElementObj for the
// dynamic_cast.
int IdIn(QorBaseUnknown* iObject, const QorISpecObject_var& iSketch);
bool IsCurve(int t) { return t == QorSkLine || t == QorSkArc || t == QorSkCircle || t == QorSkConstructionLine; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Elements.
class QorSkElementObj : public QorBaseUnknown {
  // One class serves points, lines, arcs and circles. It has the methods of all their interfaces,
  // and QueryInterface decides by type which of them a caller can reach.
  QOR_DECLARE_CLASS(QorSkElementObj)
public:
  QorSkElementObj() = default;
  QorISpecObject_var sketch;
  int id = 0;
  // Copied from the model when the object is made, so QueryInterface and IsOfType can choose by it
  // without searching the model for the element.
  int type = QorSkPoint;
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorBaseUnknown::QueryInterface;

  // The current model and this element in it (raises when it was removed).
  QorSkModel Model() const { return Load(sketch); }
  // The reference points into m, so the caller must keep that model in a local variable for as
  // long as it uses the element. This is why the methods below start with their own copy. Changing
  // the element changes that copy alone until it is saved.
  QorSkElement& Elem(QorSkModel& m) const
  {
    QorSkElement* e = m.Find(id);
    if (!e) Removed(id);
    return *e;
  }

  // QorI2DWFGeometry.
  const char* GetTypeName()
  {
    // Raises for a removed element, although the cached type would still be enough to give an
    // answer.
    Check();
    return type == QorSkPoint ? "2DPoint" : type == QorSkArc || type == QorSkCircle ? "2DCircle" : "2DLine";
  }
  // An element answers to its own type name and to the broader ones: a line matches "2DLine",
  // "2DCurve" and "2DGeometry", a point "2DPoint" and "2DGeometry". A null name gives 0 without
  // looking at the model.
  int IsOfType(const char* n)
  {
    if (!n) return 0;
    std::string t = GetTypeName();
    return t == n || (std::string(n) == "2DCurve" && IsCurve(type)) || std::string(n) == "2DGeometry" ? 1 : 0;
  }
  // Answers without a check, so the identifier can still be read after the element was removed.
  int GetElementId() { return id; }
  QorISpecObject_var GetSketch() { return sketch; }
  int IsConstruction()
  {
    QorSkModel m = Model();
    return Elem(m).construction;
  }
  // The way to test for removal without an exception, since Check raises instead of returning a
  // result.
  int Exists() { return Load(sketch).Find(id) ? 1 : 0; }
  void Check() const
  {
    QorSkModel m = Model();
    Elem(m);
  }

  // QorI2DPoint.
  HRESULT GetCoordinates(double& u, double& v)
  {
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    u = e.u;
    v = e.v;
    return S_OK;
  }
  HRESULT SetCoordinates(double u, double v)
  {
    // Checked first so that a removed element raises here, as in the readers, before the sketch is
    // asked to move it.
    Check();
    return QorISketch_var(static_cast<QorBaseUnknown*>(sketch))->SetCoordinates(id, u, v);
  }
  QorMathPoint Evaluate()
  {
    double u, v;
    GetCoordinates(u, v);
    QorMathPoint o;
    QorMathDirection h, w;
    GetAxis(sketch, o, h, w);
    // The plane point is origin + u * H + v * V. With origin (0, 0, 10), H along X and V along Y,
    // the coordinates (3, 4) give (3, 4, 10).
    return QorMathPoint(o.GetX() + u * h.GetX() + v * w.GetX(), o.GetY() + u * h.GetY() + v * w.GetY(),
                        o.GetZ() + u * h.GetZ() + v * w.GetZ());
  }

  // QorI2DCurve.
  int EndId(int which)
  {
    // Maps which (0 start, 1 end) to a point identifier. A line keeps its ends in p[0] and p[1];
    // an arc keeps its centre in p[0], so its ends are p[1] and p[2]. A construction line has one
    // point, returned for both. A full circle has no ends and gives 0, which callers treat as
    // failure or as an empty object.
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    if (e.type == QorSkLine) return e.p[which];
    if (e.type == QorSkArc) return e.p[1 + which];
    if (e.type == QorSkConstructionLine) return e.p[0];
    return 0;
  }
  QorI2DPoint_var GetStartPoint() { return QorI2DPoint_var(QorSkElementObject(sketch, EndId(0)).Ptr()); }
  QorI2DPoint_var GetEndPoint() { return QorI2DPoint_var(QorSkElementObject(sketch, EndId(1)).Ptr()); }
  // Joins an end of the curve to another point of the same sketch. Both points remain separate
  // elements, tied by a coincidence constraint, unlike the factory's CreateLine from two points,
  // which shares them.
  HRESULT Bind(int which, const QorI2DPoint_var& p)
  {
    int end = EndId(which), target = IdIn(p, sketch);
    if (!end || !target) return E_FAIL;
    // Already the same point, as with lines built on shared points: a constraint between a point
    // and itself would be meaningless.
    if (end == target) return S_OK;
    QorISketch_var sk(static_cast<QorBaseUnknown*>(sketch));
    double u, v;
    if (FAILED(sk->GetCoordinates(target, u, v))) return E_FAIL;
    // The end is sent to the target's position before the constraint is requested, so it is this
    // curve that moves to the given point and not the reverse.
    sk->SetCoordinates(end, u, v);
    return sk->CreateConstraint(end, target, 0, QorSkCoincidence, 0, 1) ? S_OK : E_FAIL;
  }
  HRESULT BindStart(const QorI2DPoint_var& p) { return Bind(0, p); }
  HRESULT BindEnd(const QorI2DPoint_var& p) { return Bind(1, p); }
  HRESULT Move(int which, double u, double v)
  {
    // Moving an end moves the point element itself, so other curves that share the point follow.
    int end = EndId(which);
    if (!end) return E_FAIL;
    return QorISketch_var(static_cast<QorBaseUnknown*>(sketch))->SetCoordinates(end, u, v);
  }
  HRESULT MoveStart(double u, double v) { return Move(0, u, v); }
  HRESULT MoveEnd(double u, double v) { return Move(1, u, v); }

  // QorI2DLine.
  HRESULT GetOrigin(double& u, double& v)
  {
    // Reads the point in p[0]: the start of a line, the base point of a construction line, or the
    // centre of an arc or circle. GetCenter relies on this last case.
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    const QorSkElement* p = m.Find(e.p[0]);
    if (!p) return E_FAIL;
    u = p->u;
    v = p->v;
    return S_OK;
  }
  HRESULT GetDirection(double& du, double& dv)
  {
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    // A construction line stores its direction in u and v; a bounded line has its direction worked
    // out from its end points instead.
    double a = e.u, b = e.v;
    if (e.type == QorSkLine) {
      const QorSkElement *s = m.Find(e.p[0]), *t = m.Find(e.p[1]);
      if (!s || !t) return E_FAIL;
      a = t->u - s->u;
      b = t->v - s->v;
    }
    // Scaled to unit length: ends (1, 1) and (4, 5) give (3, 4), length 5, and so (0.6, 0.8). A
    // length below 1e-12 has no usable direction; it fails before the division and leaves the
    // outputs untouched.
    double n = std::hypot(a, b);
    if (n < 1e-12) return E_FAIL;
    du = a / n;
    dv = b / n;
    return S_OK;
  }
  int IsBounded()
  {
    Check();
    return type == QorSkLine ? 1 : 0;
  }
  double GetLength()
  {
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    // An unbounded construction line has no length and reports 0, as does a line with an end point
    // missing from the model.
    if (e.type != QorSkLine) return 0.0;
    const QorSkElement *s = m.Find(e.p[0]), *t = m.Find(e.p[1]);
    return s && t ? std::hypot(t->u - s->u, t->v - s->v) : 0.0;
  }

  // QorI2DCircle.
  HRESULT GetCenter(double& u, double& v) { return GetOrigin(u, v); }
  QorI2DPoint_var GetCenterPoint()
  {
    QorSkModel m = Model();
    return QorI2DPoint_var(QorSkElementObject(sketch, Elem(m).p[0]).Ptr());
  }
  double GetRadius()
  {
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    // A circle stores its radius, while an arc's is the distance from its centre p[0] to its start
    // p[1]. The arc's end point is not consulted.
    if (e.type == QorSkCircle) return e.r;
    const QorSkElement *c = m.Find(e.p[0]), *s = m.Find(e.p[1]);
    return c && s ? std::hypot(s->u - c->u, s->v - c->v) : 0.0;
  }
  HRESULT GetLimits(double& a1, double& a2)
  {
    QorSkModel m = Model();
    QorSkElement& e = Elem(m);
    if (e.type == QorSkCircle) {
      a1 = 0.0;
      a2 = 2 * M_PI;
      return S_OK;
    }
    const QorSkElement *c = m.Find(e.p[0]), *s = m.Find(e.p[1]), *t = m.Find(e.p[2]);
    if (!c || !s || !t) return E_FAIL;
    // Angles are measured from H towards V around the centre, in radians.
    a1 = std::atan2(s->v - c->v, s->u - c->u);
    a2 = std::atan2(t->v - c->v, t->u - c->u);
    // Arcs run counter-clockwise, so the end angle has to be above the start angle. A start at
    // pi/2 and an end at -pi/2 become pi/2 and 3*pi/2; without the added turn the limits would
    // describe a backward sweep.
    if (a2 <= a1) a2 += 2 * M_PI;
    return S_OK;
  }
  int IsArc()
  {
    Check();
    return type == QorSkArc ? 1 : 0;
  }

  // QorIPointGraphicProperties (kept by the sketch: "_SkSymbols" holds element, symbol pairs).
  HRESULT SetSymbol(int iSymbol)
  {
    Check();
    // Pairs are stored flat in a list of doubles, so identifiers are cast back to int when
    // compared.
    QorISpecAttribute_var a = QorMfEnsureAttr(sketch, "_SkSymbols", tk_list, QorAttrNeutral, tk_double);
    QorListValdouble* v = a->GetListDouble();
    QorListValdouble l;
    // Lists count from 1 and k steps over whole pairs. Pairs of other elements are copied and this
    // element's old pair is dropped, which keeps one pair per element: for element 3 and symbol 4,
    // [3, 2, 5, 1] becomes [5, 1, 3, 4].
    for (int k = 1; v && k + 1 <= v->Size(); k += 2)
      if (int((*v)[k]) != id) {
        l.Append((*v)[k]);
        l.Append((*v)[k + 1]);
      }
    // GetListDouble hands over a list that the caller must delete; deleting a null one is
    // harmless.
    delete v;
    l.Append(id);
    l.Append(iSymbol);
    return a->SetListDouble(l);
  }
  int GetSymbol()
  {
    Check();
    auto a = QorMfAttr(sketch, "_SkSymbols");
    QorListValdouble* v = a ? a->GetListDouble() : nullptr;
    // 0 is the answer for a point that was given no symbol, and also when the attribute does not
    // exist yet.
    int r = 0;
    for (int k = 1; v && k + 1 <= v->Size(); k += 2)
      if (int((*v)[k]) == id) r = int((*v)[k + 1]);
    delete v;
    return r;
  }

  // QorI2DGeomReport.
  HRESULT GetIdentifiers(QorRawCollint& o)
  {
    Check();
    auto ids = LoadIdentifiers(sketch);
    auto it = ids.find(id);
    // Without identifiers of its own the element reports its element identifier, so the list gains
    // at least one entry. Entries are appended; what o already held stays.
    if (it == ids.end() || it->second.empty()) o.Append(id);
    else
      for (int x : it->second) o.Append(x);
    return S_OK;
  }
  HRESULT SetIdentifiers(const QorRawCollint& l)
  {
    Check();
    auto ids = LoadIdentifiers(sketch);
    std::vector<int>& v = ids[id];
    v.clear();
    for (int k = 1; k <= l.Size(); ++k) v.push_back(l[k]);
    // An empty list erases the entry, which brings back the default of GetIdentifiers. The
    // reference v is dead after the erase and must not be used below.
    if (v.empty()) ids.erase(id);
    SaveIdentifiers(sketch, ids);
    // Identifiers are part of what the sketch reports, so the sketch is marked as needing an
    // update.
    sketch->SetUpToDate(0);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSkElementObj, QorBaseUnknown, QorKindClass, "QorNull", "QorSketcherInterfaces")
QOR_TIE(QorI2DWFGeometry, QorSkElementObj)
QOR_TIE(QorI2DPoint, QorSkElementObj)
QOR_TIE(IDMPoint2D, QorSkElementObj)
QOR_TIE(QorI2DCurve, QorSkElementObj)
QOR_TIE(QorI2DLine, QorSkElementObj)
QOR_TIE(QorI2DCircle, QorSkElementObj)
QOR_TIE(QorI2DGeomReport, QorSkElementObj)
QOR_TIE(QorIPointGraphicProperties, QorSkElementObj)

HRESULT QorSkElementObj::QueryInterface(const IID& iid, void** out)
{
  // Chooses the TIE creator that fits both the interface and the element type, so a caller can
  // learn what an element is by asking for QorI2DLine or QorI2DCircle.
  if (!out) return E_POINTER;
  *out = nullptr;
  bool point = type == QorSkPoint, curve = IsCurve(type);
  bool line = type == QorSkLine || type == QorSkConstructionLine, circle = type == QorSkArc || type == QorSkCircle;
  QorTieCreateFunction f = nullptr;
  // Separates two kinds of refusal. A sketch interface that does not fit the type, such as
  // QorI2DLine on a point, leaves f null and ends in E_NOINTERFACE; an interface not listed here
  // goes to the base class.
  bool mine = true;
  if (iid == IID_QorI2DWFGeometry) f = &CreateTIEQorI2DWFGeometryQorSkElementObj;
  else if (iid == IID_QorI2DGeomReport) f = &CreateTIEQorI2DGeomReportQorSkElementObj;
  else if (iid == IID_QorI2DPoint) f = point ? &CreateTIEQorI2DPointQorSkElementObj : nullptr;
  else if (iid == IID_IDMPoint2D) f = point ? &CreateTIEIDMPoint2DQorSkElementObj : nullptr;
  else if (iid == IID_QorIPointGraphicProperties) f = point ? &CreateTIEQorIPointGraphicPropertiesQorSkElementObj : nullptr;
  else if (iid == IID_QorI2DCurve) f = curve ? &CreateTIEQorI2DCurveQorSkElementObj : nullptr;
  else if (iid == IID_QorI2DLine) f = line ? &CreateTIEQorI2DLineQorSkElementObj : nullptr;
  else if (iid == IID_QorI2DCircle) f = circle ? &CreateTIEQorI2DCircleQorSkElementObj : nullptr;
  else mine = false;
  if (!mine) return QorBaseUnknown::QueryInterface(iid, out);
  IUnknown* a = f ? f(this, nullptr) : nullptr;
  if (!a) return E_NOINTERFACE;
  *out = a;
  return S_OK;
}

// Makes a new object at each call, so two objects for one element have different addresses;
// compare their identifiers, not their pointers.
QorBaseUnknown_var QorSkElementObject(const QorISpecObject_var& iSketch, int iElement)
{
  // Identifier 0 means no element. Returning an empty handle here lets callers pass on the result
  // of EndId or an unused constraint slot without a test.
  if (!iSketch || !iElement) return {};
  QorSkModel m = Load(iSketch);
  const QorSkElement* e = m.Find(iElement);
  if (!e) return {};
  auto* o = new QorSkElementObj();
  o->sketch = iSketch;
  o->id = iElement;
  o->type = e->type;
  QorBaseUnknown_var r(static_cast<QorBaseUnknown*>(o));
  // The handle r holds its own reference, so the one from new is given up and the object lives as
  // long as its handles.
  o->Release();
  return r;
}

// ---------------------------------------------------------------------------------------------
// Constraints.
class QorSkConstraintObj : public QorBaseUnknown {
  // Holds just the sketch and the constraint's identifier, and serves both QorICst and QorIDimCst.
  QOR_DECLARE_CLASS(QorSkConstraintObj)
public:
  QorSkConstraintObj() = default;
  ~QorSkConstraintObj() override
  {
    if (_math) _math->Release();
  }
  QorISpecObject_var sketch;
  int id = 0;

  // Returns a copy, since the model it was found in is local and ends with the call. A removed
  // constraint raises.
  QorSkConstraint Cst() const
  {
    QorSkModel m = Load(sketch);
    for (auto& c : m.constraints)
      if (c.id == id) return c;
    Removed(id);
  }
  // QorICst.
  int GetConstraintId() { return id; }
  int GetKind() { return Cst().kind; }
  int IsDimension() { return IsDimensionKind(Cst().kind); }
  QorISpecObject_var GetSketch() { return sketch; }
  HRESULT GetElements(QorBaseUnknown_var& e1, QorBaseUnknown_var& e2, QorBaseUnknown_var& e3)
  {
    QorSkConstraint c = Cst();
    // Unused slots hold 0 and come back as empty handles, so a constraint on one element fills e1
    // alone.
    e1 = QorSkElementObject(sketch, c.e[0]);
    e2 = QorSkElementObject(sketch, c.e[1]);
    e3 = QorSkElementObject(sketch, c.e[2]);
    return S_OK;
  }
  double GetValue() { return Cst().value; }
  HRESULT SetValue(double v)
  {
    if (!IsDimensionKind(Cst().kind)) return E_FAIL;
    return QorISketch_var(static_cast<QorBaseUnknown*>(sketch))->SetConstraintValue(id, v);
  }
  // Asks the model to measure the geometry, whereas GetValue returns the stored value; the two can
  // differ.
  double Measure() { return Load(sketch).Measure(Cst()); }
  QorIRweParm_var GetValueParameter()
  {
    if (!IsDimensionKind(Cst().kind)) return {};
    // The parameter is made on first request, so asking for it can change the document.
    return ValueParameter(sketch, id, true);
  }
  HRESULT Remove()
  {
    // Called for its check alone: a constraint that is already gone raises here.
    Cst();
    // RemoveElement is used for constraint identifiers as well as element identifiers.
    return QorISketch_var(static_cast<QorBaseUnknown*>(sketch))->RemoveElement(id);
  }
  int Exists()
  {
    QorSkModel m = Load(sketch);
    for (auto& c : m.constraints)
      if (c.id == id) return 1;
    return 0;
  }

  // QorIDimCst.
  int GetType()
  {
    QorSkConstraint c = Cst();
    switch (c.kind) {
      case QorSkDistance: {
        // A distance between the two ends of one line is that line's length.
        QorSkModel m = Load(sketch);
        // The constraint may name the ends in either order, so both are tried: a line with ends 4
        // and 5 matches a distance between 5 and 4 and gives 6. Two points that are not the ends
        // of one line give 2.
        for (auto& e : m.elements)
          if (e.type == QorSkLine && ((e.p[0] == c.e[0] && e.p[1] == c.e[1]) || (e.p[0] == c.e[1] && e.p[1] == c.e[0])))
            return 6;
        return 2;
      }
      case QorSkAngle:
        return 7;
      case QorSkRadius:
        return 13;
      case QorSkDiameter:
        return 16;
      default:
        return 0;
    }
  }
  QorDimMath* GetDimMath()
  {
    QorSkConstraint c = Cst();
    // Made on first use, then reused and refilled, so a later call also changes what earlier
    // callers see through their pointer. This object owns it and releases it in the destructor; no
    // reference is added for the caller.
    if (!_math) _math = new QorDimMath();
    _math->SetType(GetType());
    _math->SetValue(c.value);
    return _math;
  }
  HRESULT GetElements(const QorIContainer_var&, QorBaseUnknown_var& e1, QorBaseUnknown_var& e2, QorBaseUnknown_var& e3)
  {
    // The container plays no part, because element objects are built from the sketch and not
    // created in a container.
    return GetElements(e1, e2, e3);
  }

private:
  QorDimMath* _math = nullptr;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSkConstraintObj, QorBaseUnknown, QorKindClass, "QorNull", "QorSketcherInterfaces")
QOR_TIE(QorICst, QorSkConstraintObj)
QOR_TIE(QorIDimCst, QorSkConstraintObj)

QorICst_var QorSkConstraintObject(const QorISpecObject_var& iSketch, int iConstraint)
{
  if (!iSketch || !iConstraint) return {};
  QorSkModel m = Load(iSketch);
  bool found = false;
  // Existence is checked before the object is made, so an unknown identifier gives an empty handle
  // here and not an exception at first use.
  for (auto& c : m.constraints)
    if (c.id == iConstraint) found = true;
  if (!found) return {};
  auto* o = new QorSkConstraintObj();
  o->sketch = iSketch;
  o->id = iConstraint;
  QorICst_var r(static_cast<QorBaseUnknown*>(o));
  o->Release();
  return r;
}

int QorSkElementIdOf(QorBaseUnknown* iObject)
{
  if (!iObject) return 0;
  // An interface pointer may lead to a TIE, so GetImpl is used to reach the implementing object
  // before the cast. Constraint objects and foreign objects give 0. The sketch is not compared;
  // use IdIn where that matters.
  auto* o = dynamic_cast<QorSkElementObj*>(iObject->GetImpl() ? iObject->GetImpl() : iObject);
  return o ? o->id : 0;
}

namespace {
// The identifier of an element object of this sketch (0 for anything else).
int IdIn(QorBaseUnknown* iObject, const QorISpecObject_var& iSketch)
{
  if (!iObject) return 0;
  auto* o = dynamic_cast<QorSkElementObj*>(iObject->GetImpl() ? iObject->GetImpl() : iObject);
  // Identifiers are counted per sketch, so element 5 of another sketch would otherwise be taken
  // for element 5 of this one.
  return o && o->sketch == iSketch ? o->id : 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The 2D wireframe factory.
class QorSkWFFactoryObj : public QorBaseUnknown {
  // Simple elements and constraints are created through QorISketch, while lines on given points
  // and arcs are written straight into the model, because they must refer to existing point
  // elements.
  QOR_DECLARE_CLASS(QorSkWFFactoryObj)
public:
  QorSkWFFactoryObj() = default;
  QorISpecObject_var sketch;
  QorISketch_var Sk() const { return QorISketch_var(static_cast<QorBaseUnknown*>(sketch)); }

  QorI2DPoint_var CreatePoint(double u, double v)
  {
    return QorI2DPoint_var(QorSkElementObject(sketch, Sk()->CreatePoint(u, v)).Ptr());
  }
  QorI2DLine_var CreateLine(double u1, double v1, double u2, double v2)
  {
    return QorI2DLine_var(QorSkElementObject(sketch, Sk()->CreateLine(u1, v1, u2, v2)).Ptr());
  }
  // A line whose ends are the two given points (shared, not copied).
  QorI2DLine_var CreateLine(const QorI2DPoint_var& a, const QorI2DPoint_var& b)
  {
    int p = IdIn(a, sketch), q = IdIn(b, sketch);
    if (!p || !q || p == q) return {};
    QorSkModel m = Load(sketch);
    // IdIn does not look into the model, so a point object that outlived its element is caught
    // here.
    if (!m.Find(p) || !m.Find(q)) return {};
    QorSkElement e;
    e.type = QorSkLine;
    e.p[0] = p;
    e.p[1] = q;
    // The counter is saved in the same model as the element, which keeps identifiers unique across
    // calls.
    e.id = m.nextId++;
    m.elements.push_back(e);
    // Must come before the object is made, since QorSkElementObject loads the model again and
    // would not find an unsaved line.
    Save(sketch, m);
    return QorI2DLine_var(QorSkElementObject(sketch, e.id).Ptr());
  }
  QorI2DLine_var CreateLine(const QorI2DPoint_var& p, double du, double dv)
  {
    int id = IdIn(p, sketch);
    // A direction of almost no length cannot orient a construction line.
    if (!id || std::hypot(du, dv) < 1e-12) return {};
    return QorI2DLine_var(QorSkElementObject(sketch, Sk()->CreateConstructionLine(id, du, dv)).Ptr());
  }
  // An arc through three points: its ends are the first and last points, its centre a new point.
  QorI2DCircle_var CreateArc(const QorI2DPoint_var& a, const QorI2DPoint_var& mid, const QorI2DPoint_var& b, int)
  {
    int p = IdIn(a, sketch), q = IdIn(mid, sketch), r = IdIn(b, sketch);
    QorSkModel m = Load(sketch);
    const QorSkElement *A = m.Find(p), *M = m.Find(q), *B = m.Find(r);
    if (!A || !M || !B || p == r) return {};
    // Copied out now, because appending elements below may move the ones A, M and B point to.
    double ax = A->u, ay = A->v, bx = M->u, by = M->v, cx = B->u, cy = B->v;
    // Twice the cross product of the vectors from the first point to the other two; it is 0 when
    // the points lie on one line. For (1, 0), (0, 1), (-1, 0) it is 4.
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // The cross product grows with the square of the size, so the limit does too and small arcs
    // are not mistaken for lines. The 1e-9 floor keeps the limit above 0 when the points coincide,
    // which would otherwise lead to a division by 0.
    double scale = std::max({std::hypot(bx - ax, by - ay), std::hypot(cx - ax, cy - ay), 1e-9});
    if (std::fabs(d) < 1e-9 * scale * scale) return {};  // collinear
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    // Centre of the circle through the three points. In the example a2, b2 and c2 are 1, so ux =
    // (1 + 0 - 1) / 4 = 0 and uy = (-1 + 2 - 1) / 4 = 0.
    double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    // Arcs run counter-clockwise from their start: the ends swap when the middle point lies clockwise.
    bool ccw = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0;
    QorSkElement c;
    // The centre takes its identifier first because the arc refers to it: with nextId 10 the
    // centre is 10, the arc 11, and 12 is saved as the next.
    c.id = m.nextId++;
    c.u = ux;
    c.v = uy;
    m.elements.push_back(c);
    QorSkElement e;
    e.type = QorSkArc;
    e.p[0] = c.id;
    // With the middle point at (0, -1) the cross product is -2, so the arc starts at (-1, 0) and
    // ends at (1, 0), passing below the centre. GetStartPoint then returns the caller's last
    // point. The middle point itself is not kept in the arc.
    e.p[1] = ccw ? p : r;
    e.p[2] = ccw ? r : p;
    e.id = m.nextId++;
    m.elements.push_back(e);
    Save(sketch, m);
    return QorI2DCircle_var(QorSkElementObject(sketch, e.id).Ptr());
  }
  QorI2DCircle_var CreateCircle(double u, double v, double r)
  {
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0)) return {};
    return QorI2DCircle_var(QorSkElementObject(sketch, Sk()->CreateCircle(u, v, r)).Ptr());
  }
  QorICst_var CreateConstraint(const QorBaseUnknown_var& a, const QorBaseUnknown_var& b, const QorBaseUnknown_var& c,
                               int kind, int i1, int i2)
  {
    static const int known[] = {QorSkDistance, QorSkAngle,   QorSkCenter,     QorSkTangency,  QorSkCoincidence,
                                QorSkParallel, QorSkPerpendicular, QorSkHorizontal, QorSkRadius, QorSkFix,
                                QorSkVertical, QorSkDiameter};
    // A kind outside the table gives an empty result before anything is projected or stored.
    if (std::find(std::begin(known), std::end(known), kind) == std::end(known)) return {};
    int ids[3] = {IdIn(a, sketch), IdIn(b, sketch), IdIn(c, sketch)};
    const QorBaseUnknown_var* given[3] = {&a, &b, &c};
    QorSkModel m = Load(sketch);
    for (int k = 0; k < 3; ++k) {
      // Skips arguments left empty and those already resolved to an element of this sketch; what
      // remains has to be projected.
      if (!*given[k] || ids[k]) continue;
      // A 3D element takes part through its projection: its fixed point, or the line of an edge.
      QorISpecObject_var f(given[k]->Ptr());
      QorListValQorBaseUnknown_var outs;
      // The last output is the one constrained, so the order in which CreateProjection lists its
      // outputs matters here. The namespace is spelled out because the member of the same name
      // hides the function.
      if (f && QorSk::CreateProjection(sketch, f, outs) && outs.Size()) ids[k] = QorSkElementIdOf(outs[outs.Size()]);
      if (!ids[k]) return {};
      // The projection has added elements to the stored model, and the copy loaded earlier does
      // not know them.
      m = Load(sketch);
    }
    // Catches element objects whose element was removed meanwhile, since IdIn still returns their
    // identifier.
    for (int k = 0; k < 3; ++k)
      if (*given[k] && !m.Find(ids[k])) return {};
    // The second and third elements are optional, the first is required.
    if (!ids[0]) return {};
    return QorSkConstraintObject(sketch, Sk()->CreateConstraint(ids[0], ids[1], ids[2], kind, i1, i2));
  }
  QorListValQorBaseUnknown_var CreateAutoConstraints(const QorI2DCurve_var& curve, int mask, int mode)
  {
    // The sketch call is not used for its result; what it created is found by comparing constraint
    // identifiers before and after. If 7 and 8 existed and 7, 8 and 9 follow, the list holds 9
    // alone.
    QorSkModel before = Load(sketch);
    Sk()->CreateAutoConstraints(curve ? IdIn(curve, sketch) : 0, mask, mode);
    QorSkModel after = Load(sketch);
    QorListValQorBaseUnknown_var r;
    for (auto& c : after.constraints) {
      bool old = false;
      for (auto& o : before.constraints)
        if (o.id == c.id) old = true;
      if (!old) r.Append(QorBaseUnknown_var(QorSkConstraintObject(sketch, c.id).Ptr()));
    }
    return r;
  }
  QorI2DOperator_var CreateProjection(const QorISpecObject_var& e, QorListValQorBaseUnknown_var& out, int)
  {
    return QorSk::CreateProjection(sketch, e, out);
  }
  HRESULT Remove(const QorBaseUnknown_var& o)
  {
    int id = IdIn(o, sketch);
    if (!id) {
      // Not an element of this sketch, so it is tried as a constraint, with the same unwrapping
      // and the same test of the sketch as in IdIn. Anything else ends in E_FAIL.
      QorBaseUnknown* impl = o ? (o->GetImpl() ? o->GetImpl() : o.Ptr()) : nullptr;
      auto* c = dynamic_cast<QorSkConstraintObj*>(impl);
      id = c && c->sketch == sketch ? c->id : 0;
    }
    return id ? Sk()->RemoveElement(id) : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSkWFFactoryObj, QorBaseUnknown, QorKindClass, "QorNull", "QorSketcherInterfaces")
QOR_TIE(QorI2DWFFactory, QorSkWFFactoryObj)

// ---------------------------------------------------------------------------------------------
// The absolute axis.
class QorSkAxisObj : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorSkAxisObj)
public:
  QorSkAxisObj() = default;
  QorISpecObject_var sketch;
  HRESULT GetAxis(QorMathPoint& o, QorMathDirection& h, QorMathDirection& v)
  {
    // Qualified because this method hides the namespace function; an unqualified call would not
    // reach it.
    QorSk::GetAxis(sketch, o, h, v);
    return S_OK;
  }
  QorISpecObject_var GetSketch() { return sketch; }
  // QorIReplace: the only input is "Support".
  HRESULT Replace(const QorUnicodeString& iName, QorBaseUnknown* iNew)
  {
    if (!(iName == QorUnicodeString("Support"))) return E_FAIL;
    QorISpecObject_var support(iNew);
    // Null is a valid argument that clears the support, but an object that is not a feature is
    // refused before any change.
    if (iNew && !support) return E_FAIL;
    QorISpecAttribute_var a = QorMfEnsureAttr(sketch, "Support", tk_specobject);
    if (support) a->SetSpecObject(support, 0, 0, 0);
    else a->Unset();
    QorMathPoint o;
    QorMathDirection h, v;
    // The axis follows the new support's plane. When SupportPlane returns 0 the stored axis is
    // left as it was, so the geometry keeps its place in space.
    if (SupportPlane(support, o, h, v)) SetAxis(sketch, o, h, v);
    sketch->SetUpToDate(0);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSkAxisObj, QorBaseUnknown, QorKindClass, "QorNull", "QorSketcherInterfaces")
QOR_TIE(QorI2DAxis, QorSkAxisObj)
QOR_TIE(QorIReplace, QorSkAxisObj)

namespace QorSk {
// As with the element objects, the returned handle is the sole owner once the creation reference
// is released. Factories keep no state besides the sketch, so several can be used side by side.
QorI2DWFFactory_var MakeFactory(const QorISpecObject_var& s)
{
  auto* o = new QorSkWFFactoryObj();
  o->sketch = s;
  QorI2DWFFactory_var r(static_cast<QorBaseUnknown*>(o));
  o->Release();
  return r;
}
QorI2DAxis_var MakeAxis(const QorISpecObject_var& s)
{
  auto* o = new QorSkAxisObj();
  o->sketch = s;
  QorI2DAxis_var r(static_cast<QorBaseUnknown*>(o));
  o->Release();
  return r;
}
HRESULT ListObjects(const QorISpecObject_var& s, const char* iface, QorListValQorBaseUnknown_var& out)
{
  // A missing or unknown interface name is a failure, unlike a known one that no object answers.
  const IID* iid = iface ? QorFindInterfaceId(iface) : nullptr;
  if (!iid || !s) return E_FAIL;
  QorSkModel m = Load(s);
  auto add = [&](const QorBaseUnknown_var& o) {
    void* p = nullptr;
    // The query is a probe: its reference is released at once and the object itself goes into the
    // list, so a caller still has to ask it for the interface.
    if (o && SUCCEEDED(const_cast<QorBaseUnknown*>(o.Ptr())->QueryInterface(*iid, &p)) && p) {
      static_cast<QorBaseUnknown*>(p)->Release();
      out.Append(o);
    }
  };
  // Elements come before constraints, each group in the order the model stores it.
  for (auto& e : m.elements) add(QorSkElementObject(s, e.id));
  for (auto& c : m.constraints) add(QorBaseUnknown_var(QorSkConstraintObject(s, c.id).Ptr()));
  return S_OK;
}
}  // namespace QorSk

// ---------------------------------------------------------------------------------------------
// Extensions of the sketch feature.

// Drawing mode.
class QorSkPropertiesExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSkPropertiesExt)
public:
  HRESULT SetPropertyMode(int iMode)
  {
    QorISpecObject_var s(GetImpl());
    QorISpecAttribute_var a = QorMfEnsureAttr(s, "_SkPropertyMode", tk_integer);
    return a->SetInteger(iMode, 0);
  }
  int GetPropertyMode()
  {
    // Reading does not create the attribute; a sketch whose mode was never set answers 0.
    auto a = QorMfAttr(QorISpecObject_var(GetImpl()), "_SkPropertyMode");
    return a ? a->GetInteger(0) : 0;
  }
};
QOR_IMPLEMENT_CLASS(QorSkPropertiesExt, QorExtensionAdapter, QorKindCodeExtension, "PRTSketch", "QorSketcherInterfaces")
QOR_TIE(QorISketchProperties, QorSkPropertiesExt)

// 3D display switch (headless: kept as the sketch's "_SkShown", shown by default).
class QorSkUI3DVisuExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSkUI3DVisuExt)
public:
  HRESULT ShowSketch(int iShow, int)
  {
    QorISpecObject_var s(GetImpl());
    QorISpecAttribute_var a = QorMfEnsureAttr(s, "_SkShown", tk_integer);
    // Stored as 1 or 0 whatever nonzero value the caller passes.
    return a->SetInteger(iShow ? 1 : 0, 0);
  }
  int IsSketchShown()
  {
    auto a = QorMfAttr(QorISpecObject_var(GetImpl()), "_SkShown");
    // IsValuated tells an attribute without a value from one set to 0; without that test an unset
    // sketch could read as hidden.
    return a && a->IsValuated() ? a->GetInteger(0) : 1;
  }
};
QOR_IMPLEMENT_CLASS(QorSkUI3DVisuExt, QorExtensionAdapter, QorKindCodeExtension, "PRTSketch", "QorSketcherInterfaces")
QOR_TIE(QorISketchUI3DVisu, QorSkUI3DVisuExt)

// Descendants of a sketch: its aggregated features as any feature's, and its element and constraint
// objects when listed by one of their interfaces.
QOR_EXPORT IUnknown* CreateTIEQorINewDescendantsQorSpecDescendantsExt(QorBaseUnknown*, QorBaseUnknown*);
// Declared by hand so that QorSkDescendantsExt can create the general extension's TIEs directly,
// without querying the sketch for interfaces that it answers itself.
QOR_EXPORT IUnknown* CreateTIEQorIDescendantsQorSpecDescendantsExt(QorBaseUnknown*, QorBaseUnknown*);

namespace {
// Decides whether a listing gets sketch objects added. A null name or one outside the table leaves
// the general listing unchanged.
bool IsSketchInterface(const char* n)
{
  if (!n) return false;
  static const char* names[] = {"QorI2DWFGeometry", "QorI2DPoint", "IDMPoint2D", "QorI2DCurve", "QorI2DLine",
                                "QorI2DCircle", "QorI2DGeomReport", "QorICst", "QorIDimCst",
                                "QorIPointGraphicProperties"};
  for (const char* x : names)
    if (std::string(x) == n) return true;
  return false;
}
template <class I>
struct Plain {
  // One reference, owned and released by the destructor. Meant for temporaries that end with the
  // statement; copying one would release the same reference twice.
  I* p = nullptr;
  explicit Plain(IUnknown* u) : p(u ? static_cast<I*>(static_cast<QorBaseUnknown*>(u)) : nullptr) {}
  ~Plain()
  {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
};
}  // namespace

class QorSkDescendantsExt : public QorExtensionAdapter {
  // Forwards to the general descendants extension and changes the two listing methods alone.
  // Counts, positions and first or last child therefore concern aggregated features, and
  // ListChildren can return more entries than GetChildrenCount reports.
  QOR_DECLARE_CLASS(QorSkDescendantsExt)
public:
  Plain<QorINewDescendants> New() { return Plain<QorINewDescendants>(CreateTIEQorINewDescendantsQorSpecDescendantsExt(GetImpl(), nullptr)); }
  Plain<QorIDescendants> Old() { return Plain<QorIDescendants>(CreateTIEQorIDescendantsQorSpecDescendantsExt(GetImpl(), nullptr)); }
  QorListValQorBaseUnknown_var* Listed(QorListValQorBaseUnknown_var* l, const char* iface)
  {
    // The general listing may be null, so a list is made to have something to append to and to
    // return. Sketch objects follow the features already in it.
    if (!l) l = new QorListValQorBaseUnknown_var();
    if (IsSketchInterface(iface)) ListObjects(QorISpecObject_var(GetImpl()), iface, *l);
    return l;
  }
  // QorINewDescendants.
  int GetChildrenCount() { return New()->GetChildrenCount(); }
  HRESULT AddChild(QorBaseUnknown* c) { return New()->AddChild(c); }
  QorBaseUnknown* GetChild(int i) { return New()->GetChild(i); }
  QorBaseUnknown* GetFirstChild() { return New()->GetFirstChild(); }
  QorListValQorBaseUnknown_var* ListChildren(const char* iface) { return Listed(New()->ListChildren(iface), iface); }
  HRESULT RemoveChild(QorBaseUnknown* c) { return New()->RemoveChild(c); }
  int GetChildPosition(QorBaseUnknown* c) { return New()->GetChildPosition(c); }
  HRESULT InsertChild(QorBaseUnknown* c, int i) { return New()->InsertChild(c, i); }
  QorBaseUnknown* GetLastChild() { return New()->GetLastChild(); }
  HRESULT SetChildMode(QorBaseUnknown* c, int m) { return New()->SetChildMode(c, m); }
  // QorIDescendants.
  HRESULT Append(QorBaseUnknown* c) { return Old()->Append(c); }
  QorListValQorBaseUnknown_var* ListDescendants(const char* iface) { return Listed(Old()->ListDescendants(iface), iface); }
};
QOR_IMPLEMENT_CLASS(QorSkDescendantsExt, QorExtensionAdapter, QorKindCodeExtension, "PRTSketch", "QorSketcherInterfaces")
QOR_TIE_PLAIN(QorINewDescendants, QorSkDescendantsExt)
QOR_TIE_PLAIN(QorIDescendants, QorSkDescendantsExt)
