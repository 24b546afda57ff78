// Sketches: the model stored in the sketch's attributes, edition, solving and the result body.
#include "QorSketchInternal.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorObjectSpecsModeler/QorDocument.h"

#include <cmath>
#include <map>
#include <algorithm>

// Stores a sketch as flat lists of numbers in feature attributes, solves it and builds its wire
// body. Edits load a QorSkModel from "_SkData", change that copy and save it again, so nothing
// persists until Save has run. Points live in the sketch's own u, v coordinates, and "_Axis"
// places them in space. Dimension values can also sit in parameters, which win over the stored
// numbers at each Load. Build solves the model, joins curves into chains, turns the chains into
// wires and names the edges after their elements. The factory at the end creates the feature with
// its axis, support and empty model.
QOR_IMPLEMENT_INTERFACE(QorISketchFactory, QorBaseUnknown, "{3B02EFE3-D1E1-4D29-8C1D-B0EF9A775027}", "QorSketcherInterfaces")
QOR_IMPLEMENT_INTERFACE(QorISketch, QorBaseUnknown, "{4D25C429-A25F-4035-9A7A-F74AD1970870}", "QorSketcherInterfaces")

namespace QorSk {
// Reads three header numbers (next id, element count, constraint count), then ten numbers per
// element and eight per constraint. One element and one constraint therefore take 3 + 10 + 8 = 21
// numbers. Without the attribute, or with fewer than three numbers, a default model is returned.
QorSkModel Load(const QorISpecObject_var& s)
{
  QorSkModel m;
  auto a = QorMfAttr(s, "_SkData");
  QorListValdouble* v = a ? a->GetListDouble() : nullptr;
  if (!v || v->Size() < 3) {
    delete v;
    return m;
  }
  int k = 1;
  // Past the end of the list this answers 0, so a list that is too short fills the remaining
  // fields with zeros and is not read out of range.
  auto next = [&]() { return k <= v->Size() ? (*v)[k++] : 0.0; };
  m.nextId = int(next());
  int ne = int(next()), nc = int(next());
  for (int i = 0; i < ne; ++i) {
    QorSkElement e;
    e.id = int(next());
    e.type = int(next());
    e.u = next();
    e.v = next();
    for (int& p : e.p) p = int(next());
    e.r = next();
    e.fixed = int(next());
    e.construction = int(next());
    m.elements.push_back(e);
  }
  for (int i = 0; i < nc; ++i) {
    QorSkConstraint c;
    c.id = int(next());
    c.kind = int(next());
    for (int& e : c.e) e = int(next());
    c.value = next();
    c.i1 = int(next());
    c.i2 = int(next());
    m.constraints.push_back(c);
  }
  delete v;
  // Parameters override the saved values here, which is how a parameter change reaches the solver.
  // The lookup must pass create as false: creating a parameter calls Load, and the two would call
  // each other without end.
  for (auto& c : m.constraints)
    if (IsDimensionKind(c.kind))
      if (QorIRweParm_var p = ValueParameter(s, c.id, false)) {
        if (c.kind == QorSkAngle) c.value = p->GetValue();
        else if (QorIParmAsStored_var st = QorIParmAsStored_var(static_cast<QorBaseUnknown*>(p))) c.value = st->GetStoredValue();
      }
  return m;
}

void Save(const QorISpecObject_var& s, const QorSkModel& m)
{
  // The order and number of values must match what Load reads, field by field; a new field has to
  // be added in both places. Parameters are not touched, so a dimension value saved here is
  // replaced at the next Load if the dimension has a parameter.
  QorListValdouble v;
  v.Append(m.nextId);
  v.Append(double(m.elements.size()));
  v.Append(double(m.constraints.size()));
  for (auto& e : m.elements)
    for (double x : {double(e.id), double(e.type), e.u, e.v, double(e.p[0]), double(e.p[1]), double(e.p[2]), e.r,
                     double(e.fixed), double(e.construction)})
      v.Append(x);
  for (auto& c : m.constraints)
    for (double x : {double(c.id), double(c.kind), double(c.e[0]), double(c.e[1]), double(c.e[2]), c.value,
                     double(c.i1), double(c.i2)})
      v.Append(x);
  QorISpecAttribute_var a = QorMfEnsureAttr(s, "_SkData", tk_list, QorAttrNeutral, tk_double);
  a->SetListDouble(v);
}

void GetAxis(const QorISpecObject_var& s, QorMathPoint& o, QorMathDirection& h, QorMathDirection& w)
{
  // The outputs start as the global origin with X and Y as axes, and keep these values unless the
  // attribute holds exactly nine numbers: origin, first direction, second direction.
  o = QorMathPoint();
  h = QorMathDirection(1, 0, 0);
  w = QorMathDirection(0, 1, 0);
  auto a = QorMfAttr(s, "_Axis");
  QorListValdouble* v = a ? a->GetListDouble() : nullptr;
  if (v && v->Size() == 9) {
    o = QorMathPoint((*v)[1], (*v)[2], (*v)[3]);
    h = QorMathDirection((*v)[4], (*v)[5], (*v)[6]);
    w = QorMathDirection((*v)[7], (*v)[8], (*v)[9]);
  }
  delete v;
}

void SetAxis(const QorISpecObject_var& s, const QorMathPoint& o, const QorMathDirection& h, const QorMathDirection& v)
{
  QorISpecAttribute_var a = QorMfEnsureAttr(s, "_Axis", tk_list, QorAttrNeutral, tk_double);
  QorListValdouble l;
  for (double x : {o.GetX(), o.GetY(), o.GetZ(), h.GetX(), h.GetY(), h.GetZ(), v.GetX(), v.GetY(), v.GetZ()})
    l.Append(x);
  a->SetListDouble(l);
}

int IsDimensionKind(int k)
{
  return k == QorSkDistance || k == QorSkAngle || k == QorSkRadius || k == QorSkDiameter;
}

static std::string ParmKey(int id) { return "_SkParm" + std::to_string(id); }

// Finds the parameter held in the attribute "_SkParm" plus the constraint id. If there is none and
// create is set, it makes one from the constraint's current value and attaches it. A null handle
// comes back when the id is unknown, the kind is not a dimension, or no document or factory is at
// hand.
QorIRweParm_var ValueParameter(const QorISpecObject_var& s, int id, bool create)
{
  auto a = QorMfAttr(s, ParmKey(id).c_str());
  QorIRweParm_var p(a ? static_cast<QorBaseUnknown*>(QorMfHeld(a)) : nullptr);
  if (p || !create) return p;
  QorSkConstraint* c = nullptr;
  QorSkModel m = Load(s);
  // c points into the local model m, so m has to stay alive and unchanged until the parameter has
  // been made.
  for (auto& k : m.constraints)
    if (k.id == id) c = &k;
  if (!c || !IsDimensionKind(c->kind)) return {};
  QorILinkableObject_var l(static_cast<QorBaseUnknown*>(s));
  QorDocument* d = l ? l->GetDocument() : nullptr;
  QorIRweParmFactory_var fac = d ? QorKweServices::GetFactory(d) : QorIRweParmFactory_var();
  if (!fac) return {};
  std::string n = std::to_string(id);
  if (c->kind == QorSkAngle) p = fac->CreateAngle(QorUnicodeString(("Angle." + n).c_str()), c->value);
  else {
    const char* prefix = c->kind == QorSkRadius ? "Radius." : c->kind == QorSkDiameter ? "Diameter." : "Length.";
    // Lengths are kept in millimetres in the constraint but handed to the factory in metres: 25
    // becomes 0.025. Angles are passed on as they are.
    p = fac->CreateLength(QorUnicodeString((prefix + n).c_str()), c->value / 1000.0);
  }
  if (!p) return {};
  p->SetUserAccess(0);
  // An input: a change of the parameter puts the sketch out of date.
  if (!a) a = QorISpecAttribute_var(s->AddAttribute(QorUnicodeString(ParmKey(id).c_str()), tk_specobject, QorAttrIn), QorAdopt);
  a->SetSpecObject(p, 0, 0, 0);
  return p;
}

void DropParameters(const QorISpecObject_var& s, const QorSkModel& m)
{
  QorListValQorISpecAttribute_var* all = s->ListAttributes();
  if (!all) return;
  for (int i = 1; i <= all->Size(); ++i) {
    std::string n = (*all)[i]->GetName().ToUtf8();
    if (n.rfind("_SkParm", 0) != 0) continue;
    // The seven characters of "_SkParm" are skipped, so "_SkParm12" gives constraint id 12.
    int id = std::atoi(n.c_str() + 7);
    bool alive = false;
    for (auto& c : m.constraints)
      if (c.id == id) alive = true;
    // An attribute goes when no constraint of the given model has its id, so the model passed in
    // must already reflect the removal.
    if (!alive) s->RemoveAttribute((*all)[i]);
  }
  delete all;
}

// The list holds groups of a curve id, a count and that many identifiers: 5, 2, 8, 9 reads as
// curve 5 with identifiers 8 and 9. A group cut short at the end of the list gives the identifiers
// that are there.
std::map<int, std::vector<int>> LoadIdentifiers(const QorISpecObject_var& s)
{
  std::map<int, std::vector<int>> r;
  auto a = QorMfAttr(s, "_SkIdents");
  QorListValdouble* v = a ? a->GetListDouble() : nullptr;
  if (!v) return r;
  for (int k = 1; k + 1 <= v->Size();) {
    int id = int((*v)[k]), n = int((*v)[k + 1]);
    k += 2;
    std::vector<int>& ids = r[id];
    for (int j = 0; j < n && k <= v->Size(); ++j) ids.push_back(int((*v)[k++]));
  }
  delete v;
  return r;
}

void SaveIdentifiers(const QorISpecObject_var& s, const std::map<int, std::vector<int>>& ids)
{
  QorListValdouble l;
  for (auto& [id, list] : ids) {
    l.Append(id);
    l.Append(double(list.size()));
    for (int x : list) l.Append(x);
  }
  QorISpecAttribute_var a = QorMfEnsureAttr(s, "_SkIdents", tk_list, QorAttrNeutral, tk_double);
  a->SetListDouble(l);
}

// A plane feature's plane, else the first planar face of a face feature or of the feature's result.
int SupportPlane(const QorISpecObject_var& f, QorMathPoint& o, QorMathDirection& h, QorMathDirection& v)
{
  if (!f) return 0;
  // The feature is brought up to date first, because its plane or faces are read from its result
  // below.
  if (!f->IsUpToDate(QorIDomain_var())) f->Update(QorIDomain_var());
  if (QorIWsmPlane_var wp{static_cast<QorBaseUnknown*>(f)}) {
    QorMathPlane p;
    if (FAILED(wp->GetPlane(p))) return 0;
    o = p.GetOrigin();
    h = p.GetFirstDirection();
    v = p.GetSecondDirection();
    return 1;
  }
  QorListPtrQorCell faces;
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(f)}) b->GetCells(QorISpecObject_var(), faces);
  else if (QorBody* body = QorMfGetResultBody(f)) body->GetAllCells(faces, 2);
  // The first cell of dimension 2 lying on a plane decides; curved faces are passed over. When
  // there is none, the answer is 0 and the outputs keep the caller's values.
  for (int k = 1; k <= faces.Size(); ++k)
    if (faces[k]->GetDimension() == 2)
      if (auto* pl = dynamic_cast<QorPlane*>(static_cast<QorFace*>(faces[k])->GetSurface())) {
        pl->GetAxis(o, h, v);
        return 1;
      }
  return 0;
}

double Tolerance(const QorISpecObject_var& s)
{
  QorGeoFactory* f = QorMfGetGeoFactory(s);
  // Without a geometry factory, 1e-3 stands in for its resolution.
  return f ? f->GetResolution(0) : 1e-3;
}

// Chains of bounded curves joined by shared end points, in creation order of their first element.
struct Chain {
  // elems holds element ids in running order, and orient holds at the same index 1 for a curve run
  // from start to end or -1 for one run backwards. The two lists must grow together.
  std::vector<int> elems;
  std::vector<int> orient;
  bool closed = false;
};

std::vector<Chain> Chains(const QorSkModel& m)
{
  std::vector<const QorSkElement*> curves;
  for (auto& e : m.elements)
    if (!e.construction && (e.type == QorSkLine || e.type == QorSkArc || e.type == QorSkCircle)) curves.push_back(&e);
  auto pos = [&](int id, double& u, double& v) {
    const QorSkElement* p = m.Find(id);
    u = p ? p->u : 0;
    v = p ? p->v : 0;
  };
  auto ends = [&](const QorSkElement* c, int which, double& u, double& v) {
    // A line keeps its ends in p[0] and p[1]. An arc keeps its centre in p[0] and its ends in p[1]
    // and p[2], hence the shift by one.
    pos(c->type == QorSkLine ? c->p[which] : c->p[1 + which], u, v);
  };
  // Curves are joined by position and not by point id: two separate points closer than 1e-6
  // connect, even without a coincidence constraint between them.
  auto same = [](double u1, double v1, double u2, double v2) { return std::hypot(u1 - u2, v1 - v2) < 1e-6; };
  std::vector<bool> used(curves.size(), false);
  std::vector<Chain> r;
  for (size_t i = 0; i < curves.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    Chain ch;
    ch.elems.push_back(curves[i]->id);
    ch.orient.push_back(1);
    // A circle has no ends to join, so it makes a closed chain of its own and is passed over when
    // other chains grow.
    if (curves[i]->type == QorSkCircle) {
      ch.closed = true;
      r.push_back(ch);
      continue;
    }
    double su, sv, eu, ev;
    ends(curves[i], 0, su, sv);
    ends(curves[i], 1, eu, ev);
    // Grown at its end, then at its start: a curve drawn before those it follows joins the same chain.
    bool grown = true;
    // Growth stops once both ends meet, so a further curve touching a closed chain starts a chain
    // of its own. After each curve added, the search begins again at the chain's end and turns to
    // its start when nothing fits there.
    while (grown && !same(su, sv, eu, ev)) {
      grown = false;
      for (int atStart = 0; atStart < 2 && !grown; ++atStart)
        for (size_t j = 0; j < curves.size(); ++j) {
          if (used[j] || curves[j]->type == QorSkCircle) continue;
          double a1, b1, a2, b2;
          ends(curves[j], 0, a1, b1);
          ends(curves[j], 1, a2, b2);
          if (!atStart && same(a1, b1, eu, ev)) {
            ch.elems.push_back(curves[j]->id), ch.orient.push_back(1), eu = a2, ev = b2;
          } else if (!atStart && same(a2, b2, eu, ev)) {
            // The curve's second point touches the chain's end, so it is run backwards. With the
            // chain ending at (10,0), a line stored from (10,5) to (10,0) gets -1 and moves the
            // end to (10,5).
            ch.elems.push_back(curves[j]->id), ch.orient.push_back(-1), eu = a1, ev = b1;
          } else if (atStart && same(a2, b2, su, sv)) {
            ch.elems.insert(ch.elems.begin(), curves[j]->id), ch.orient.insert(ch.orient.begin(), 1), su = a1, sv = b1;
          } else if (atStart && same(a1, b1, su, sv)) {
            ch.elems.insert(ch.elems.begin(), curves[j]->id), ch.orient.insert(ch.orient.begin(), -1), su = a2, sv = b2;
          } else continue;
          used[j] = true;
          grown = true;
          break;
        }
    }
    ch.closed = same(su, sv, eu, ev);
    r.push_back(ch);
  }
  return r;
}
}  // namespace QorSk
using namespace QorSk;

class QorSkSketchExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorSkSketchExt)
public:
  // QorISketch.
  HRESULT OpenEdition()
  {
    _edition = 1;
    return S_OK;
  }
  // Not converged: the positions stay, the sketch carries the update error and E_FAIL is answered.
  HRESULT CloseEdition(int)
  {
    _edition = 0;
    return Solve() ? S_OK : E_FAIL;
  }
  int IsInEdition() { return _edition; }
  HRESULT GetAbsoluteAxis(QorMathPoint& o, QorMathDirection& h, QorMathDirection& v)
  {
    QorSk::GetAxis(Self(), o, h, v);
    return S_OK;
  }
  HRESULT SetAbsoluteAxis(const QorMathPoint& o, const QorMathDirection& h, const QorMathDirection& v)
  {
    SetAxis(Self(), o, h, v);
    return S_OK;
  }
  QorISpecObject_var GetSupport() { return QorMfHeld(QorMfAttr(Self(), "Support")); }

  int AddPoint(QorSkModel& m, double u, double v)
  {
    QorSkElement e;
    e.id = m.nextId++;
    e.type = QorSkPoint;
    e.u = u;
    e.v = v;
    m.elements.push_back(e);
    return e.id;
  }
  // Runs one change as load, edit and save, and passes on the callback's number. The model is
  // saved even when the callback answers 0, so a callback must refuse before it changes anything.
  template <class F>
  int Edit(F f)
  {
    QorSkModel m = Load(Self());
    int r = f(m);
    Save(Self(), m);
    return r;
  }
  int CreatePoint(double u, double v)
  {
    return Edit([&](QorSkModel& m) { return AddPoint(m, u, v); });
  }
  int CreateLine(double u1, double v1, double u2, double v2)
  {
    return Edit([&](QorSkModel& m) {
      QorSkElement e;
      e.type = QorSkLine;
      e.p[0] = AddPoint(m, u1, v1);
      e.p[1] = AddPoint(m, u2, v2);
      e.id = m.nextId++;
      m.elements.push_back(e);
      return e.id;
    });
  }
  int CreateConstructionLine(int iPoint, double du, double dv)
  {
    return Edit([&](QorSkModel& m) {
      if (!m.Find(iPoint)) return 0;
      QorSkElement e;
      e.type = QorSkConstructionLine;
      // The line refers to an existing point and keeps its direction in u and v, the fields in
      // which a point keeps its position. An unknown point id gives 0 and uses up no id.
      e.p[0] = iPoint;
      e.u = du;
      e.v = dv;
      e.construction = 1;
      e.id = m.nextId++;
      m.elements.push_back(e);
      return e.id;
    });
  }
  // Angles are in radians. The radius is not stored but turned into the two end points: centre
  // (0,0), radius 10, angles 0 and pi/2 give (10,0) and (0,10). Build measures it again from the
  // centre to the start point.
  int CreateArc(double uc, double vc, double r, double a1, double a2)
  {
    return Edit([&](QorSkModel& m) {
      QorSkElement e;
      e.type = QorSkArc;
      e.p[0] = AddPoint(m, uc, vc);
      e.p[1] = AddPoint(m, uc + r * std::cos(a1), vc + r * std::sin(a1));
      e.p[2] = AddPoint(m, uc + r * std::cos(a2), vc + r * std::sin(a2));
      e.id = m.nextId++;
      m.elements.push_back(e);
      return e.id;
    });
  }
  int CreateCircle(double uc, double vc, double r)
  {
    return Edit([&](QorSkModel& m) {
      QorSkElement e;
      e.type = QorSkCircle;
      e.p[0] = AddPoint(m, uc, vc);
      e.r = r;
      e.id = m.nextId++;
      m.elements.push_back(e);
      return e.id;
    });
  }
  int CreateConstraint(int e1, int e2, int e3, int kind, int i1, int i2)
  {
    return Edit([&](QorSkModel& m) {
      if (!m.Find(e1)) return 0;
      QorSkConstraint c;
      c.id = m.nextId++;
      c.kind = kind;
      c.e[0] = e1;
      c.e[1] = e2;
      c.e[2] = e3;
      c.i1 = i1;
      c.i2 = i2;
      // Measured after the kind, elements and options are filled in, since Measure gets its input
      // from c.
      c.value = m.Measure(c);  // dimensions start at the current value
      m.constraints.push_back(c);
      return c.id;
    });
  }
  int CreateAutoConstraints(int iCurve, int, int)
  {
    return Edit([&](QorSkModel& m) {
      // ends holds the points to be tied, those of iCurve or of every line and arc when iCurve is
      // 0; all holds the points they may be tied to.
      std::vector<int> ends, all;
      for (auto& e : m.elements) {
        if (e.type == QorSkLine || e.type == QorSkArc) {
          int a = e.type == QorSkLine ? 0 : 1;
          for (int k = a; k < a + 2; ++k) {
            all.push_back(e.p[k]);
            if (!iCurve || e.id == iCurve) ends.push_back(e.p[k]);
          }
        }
      }
      // Points that end no curve, such as centres and free points, are added as targets, so a line
      // end lying on a circle's centre is tied to it.
      for (auto& e : m.elements)
        if (e.type == QorSkPoint && std::find(all.begin(), all.end(), e.id) == all.end()) all.push_back(e.id);
      int made = 0;
      for (int p : ends)
        for (int q : all) {
          if (p == q) continue;
          const QorSkElement *a = m.Find(p), *b = m.Find(q);
          if (std::hypot(a->u - b->u, a->v - b->v) > Tolerance()) continue;
          bool exists = false;
          // Both orders are compared because a pair can come up twice. If points 3 and 6 coincide,
          // 3 with 6 makes the constraint and 6 with 3 finds it, as new constraints join the list
          // at once. It also keeps a second call from adding duplicates.
          for (auto& c : m.constraints)
            if (c.kind == QorSkCoincidence && ((c.e[0] == p && c.e[1] == q) || (c.e[0] == q && c.e[1] == p)))
              exists = true;
          if (exists) continue;
          QorSkConstraint c;
          c.id = m.nextId++;
          c.kind = QorSkCoincidence;
          c.e[0] = p;
          c.e[1] = q;
          m.constraints.push_back(c);
          ++made;
        }
      return made;
    });
  }
  int EndPoint(int curve, int which)
  {
    QorSkModel m = Load(Self());
    const QorSkElement* e = m.Find(curve);
    if (!e) return 0;
    if (e->type == QorSkLine) return e->p[which];
    if (e->type == QorSkArc) return e->p[1 + which];
    return 0;
  }
  int GetStartPoint(int c) { return EndPoint(c, 0); }
  int GetEndPoint(int c) { return EndPoint(c, 1); }
  int GetCenterPoint(int c)
  {
    QorSkModel m = Load(Self());
    const QorSkElement* e = m.Find(c);
    return e && (e->type == QorSkArc || e->type == QorSkCircle) ? e->p[0] : 0;
  }
  HRESULT GetCoordinates(int p, double& u, double& v)
  {
    QorSkModel m = Load(Self());
    const QorSkElement* e = m.Find(p);
    if (!e || e->type != QorSkPoint) return E_FAIL;
    u = e->u;
    v = e->v;
    return S_OK;
  }
  // Moves the point in the stored model without solving; constraints act on it again at the next
  // Solve or Build.
  HRESULT SetCoordinates(int p, double u, double v)
  {
    return Edit([&](QorSkModel& m) {
             QorSkElement* e = m.Find(p);
             if (!e || e->type != QorSkPoint) return 0;
             e->u = u;
             e->v = v;
             return 1;
           })
               ? S_OK
               : E_FAIL;
  }
  HRESULT SetFixed(int p, int f)
  {
    return Edit([&](QorSkModel& m) {
             QorSkElement* e = m.Find(p);
             if (!e) return 0;
             e->fixed = f;
             return 1;
           })
               ? S_OK
               : E_FAIL;
  }
  HRESULT SetConstraintValue(int id, double val)
  {
    int kind = Edit([&](QorSkModel& m) {
      for (auto& c : m.constraints)
        if (c.id == id) {
          c.value = val;
          // The kind is handed out of the edit because the unit of the parameter depends on it; 0
          // means that no constraint has this id.
          return c.kind;
        }
      return 0;
    });
    if (!kind) return E_FAIL;
    // The value parameter drives the constraint: it takes the new value.
    if (QorIRweParm_var p = ValueParameter(Self(), id, false)) {
      // An angle is valuated directly. Other dimensions go through the stored value, which is in
      // millimetres like the constraint, so no division by 1000 is made here.
      if (kind == QorSkAngle) p->Valuate(val);
      else if (QorIParmAsStored_var st = QorIParmAsStored_var(static_cast<QorBaseUnknown*>(p))) st->SetStoredValue(val);
    }
    return S_OK;
  }
  double GetConstraintValue(int id)
  {
    QorSkModel m = Load(Self());
    for (auto& c : m.constraints)
      if (c.id == id) return c.value;
    return 0.0;
  }
  // Removes an element or a constraint. A removed point takes the curves built on it along, and every
  // removed element its constraints, so that nothing refers to a missing element.
  HRESULT RemoveElement(int id)
  {
    QorSkModel m = Load(Self());
    // Elements and constraints draw their ids from the same counter, so an id that is no element
    // is looked for among the constraints. If nothing is erased there either, the method fails
    // before anything is saved.
    if (!m.Find(id)) {
      size_t n = m.constraints.size();
      m.constraints.erase(std::remove_if(m.constraints.begin(), m.constraints.end(), [&](auto& c) { return c.id == id; }),
                          m.constraints.end());
      if (m.constraints.size() == n) return E_FAIL;
    } else {
      std::vector<int> gone{id};
      for (bool grew = true; grew;) {
        grew = false;
        for (auto& e : m.elements) {
          if (std::find(gone.begin(), gone.end(), e.id) != gone.end()) continue;
          // The number of p slots in use: two for a line, three for an arc, none for a point, and
          // one for the others, a circle's centre or a construction line's point.
          int uses = e.type == QorSkLine ? 2 : e.type == QorSkArc ? 3 : e.type == QorSkPoint ? 0 : 1;
          for (int k = 0; k < uses; ++k)
            if (std::find(gone.begin(), gone.end(), e.p[k]) != gone.end()) {
              gone.push_back(e.id);
              grew = true;
              break;
            }
        }
      }
      // 0 marks an empty constraint slot and must not count as a removed element.
      auto isGone = [&](int x) { return x && std::find(gone.begin(), gone.end(), x) != gone.end(); };
      m.elements.erase(std::remove_if(m.elements.begin(), m.elements.end(), [&](auto& e) { return isGone(e.id); }),
                       m.elements.end());
      m.constraints.erase(std::remove_if(m.constraints.begin(), m.constraints.end(),
                                         [&](auto& c) { return isGone(c.e[0]) || isGone(c.e[1]) || isGone(c.e[2]); }),
                          m.constraints.end());
      auto ids = LoadIdentifiers(Self());
      bool changed = false;
      for (int g : gone) changed |= ids.erase(g) > 0;
      if (changed) SaveIdentifiers(Self(), ids);
    }
    Save(Self(), m);
    // Runs on the reduced model, so parameters of constraints that went with an element are
    // detached as well.
    DropParameters(Self(), m);
    return S_OK;
  }
  int Solve()
  {
    QorSkModel m = Load(Self());
    if (!m.Solve(Tolerance())) {
      // The solver worked on a local copy; leaving without Save keeps the stored positions as they
      // were.
      Attach();
      return 0;
    }
    Save(Self(), m);
    QorSpecSetUpdateError(GetImpl(), nullptr);  // satisfied again
    return 1;
  }
  QorSkModel GetModel() { return Load(Self()); }
  int GetDomainCount() { return int(Chains(Load(Self())).size()); }
  int IsSingleProfile() { return GetDomainCount() == 1 ? 1 : 0; }
  QorI2DWFFactory_var GetWFFactory();
  QorI2DAxis_var GetAxis();
  HRESULT GetGeometry(const char* iInterface, QorListValQorBaseUnknown_var& oList);
  QorPlane* GetPlane()
  {
    QorGeoFactory* f = QorMfGetGeoFactory(GetImpl());
    if (!f) return nullptr;
    QorMathPoint o;
    QorMathDirection h, v;
    QorSk::GetAxis(Self(), o, h, v);
    QorMathPlane axis(o, h, v);
    // The plane made earlier is found again by its tag and moved to the current axis, so repeated
    // calls give the same object. A new one is made when there is no tag yet, the plane is gone,
    // or it refuses the axis.
    auto* pl = _planeTag ? dynamic_cast<QorPlane*>(f->FindGeometryFromTag(_planeTag)) : nullptr;
    if (pl && pl->SetAxis(axis)) return pl;
    pl = f->CreatePlane(axis);
    _planeTag = pl ? pl->GetPersistentTag() : 0;
    return pl;
  }
  HRESULT GetContourElements(int i, QorListValQorBaseUnknown_var& oCurves, QorRawCollint& oOrient)
  {
    QorSkModel m = Load(Self());
    std::vector<Chain> ch = Chains(m);
    // Contours count from 1, in the order of Chains. Curves and orientations are appended in step,
    // and the caller's lists are not cleared first.
    if (i < 1 || i > int(ch.size())) return E_FAIL;
    for (size_t k = 0; k < ch[size_t(i - 1)].elems.size(); ++k) {
      oCurves.Append(QorSkElementObject(Self(), ch[size_t(i - 1)].elems[k]));
      oOrient.Append(ch[size_t(i - 1)].orient[k]);
    }
    return S_OK;
  }
  int IsClosed()
  {
    auto ch = Chains(Load(Self()));
    // A sketch without chains counts as open, although the loop below would find no open chain in
    // it.
    if (ch.empty()) return 0;
    for (auto& c : ch)
      if (!c.closed) return 0;
    return 1;
  }

  // Build: solve, then the result body.
  int Build() override
  {
    QorISpecObject_var self = Self();
    QorSkModel m = Load(self);
    std::vector<double> before;
    // The positions and radii before solving are kept for comparison, so that the attribute is
    // written just when the solver has moved something.
    for (auto& e : m.elements) before.insert(before.end(), {e.u, e.v, e.r});
    // Fail throws, so an unsolved model is neither saved nor turned into a body.
    if (!m.Solve(Tolerance())) Fail();
    // Values changed through their parameters move the points (and driven circles' radii): the sketch
    // keeps the solved positions.
    std::vector<double> after;
    for (auto& e : m.elements) after.insert(after.end(), {e.u, e.v, e.r});
    if (after != before) Save(self, m);
    QorGeoFactory* fac = QorMfGetGeoFactory(GetImpl());
    if (!fac) return 0;
    QorMathPoint o;
    QorMathDirection h, w;
    QorSk::GetAxis(self, o, h, w);
    // Turns a sketch point into space as origin + u * h + v * w: with origin (0,0,5), h along X
    // and w along Y, the point (3,4) lands at (3,4,5). It relies on the point being there, which
    // is why RemoveElement takes curves away with their points.
    auto at = [&](int id) {
      const QorSkElement* p = m.Find(id);
      return QorMathPoint(o.GetX() + p->u * h.GetX() + p->v * w.GetX(), o.GetY() + p->u * h.GetY() + p->v * w.GetY(),
                          o.GetZ() + p->u * h.GetZ() + p->v * w.GetZ());
    };
    QorBody* body = nullptr;
    std::map<QorCurve*, int> curveOf;
    for (auto& ch : Chains(m)) {
      QorListPtrQorCurve curves;
      QorRawCollint orient;
      for (size_t k = 0; k < ch.elems.size(); ++k) {
        const QorSkElement* e = m.Find(ch.elems[k]);
        QorCurve* c = nullptr;
        if (e->type == QorSkLine) c = fac->CreateLine(at(e->p[0]), at(e->p[1]));
        else if (e->type == QorSkCircle) {
          QorMathPoint ctr = at(e->p[0]);
          c = fac->CreateCircle(QorMathPlane(ctr, h, w), e->r, 0.0, 2 * M_PI);
        } else if (e->type == QorSkArc) {
          const QorSkElement* cc = m.Find(e->p[0]);
          const QorSkElement* s = m.Find(e->p[1]);
          const QorSkElement* t = m.Find(e->p[2]);
          // The radius comes from the centre and the start point; the end point adds its angle,
          // and is then passed to CreateArc as it stands.
          double r = std::hypot(s->u - cc->u, s->v - cc->v);
          double a1 = std::atan2(s->v - cc->v, s->u - cc->u), a2 = std::atan2(t->v - cc->v, t->u - cc->u);
          // The arc runs counter-clockwise from start to end, so an end angle not beyond the start
          // gains a full turn. From 90 to 0 degrees becomes 90 to 360, with the middle at 225;
          // without the turn the middle would be at 45, on the other side.
          if (a2 <= a1) a2 += 2 * M_PI;
          double am = 0.5 * (a1 + a2);
          QorSkElement mid;
          // The middle point, placed in space like the others, tells which of the two arcs between
          // start and end is meant.
          QorMathPoint pm(o.GetX() + (cc->u + r * std::cos(am)) * h.GetX() + (cc->v + r * std::sin(am)) * w.GetX(),
                          o.GetY() + (cc->u + r * std::cos(am)) * h.GetY() + (cc->v + r * std::sin(am)) * w.GetY(),
                          o.GetZ() + (cc->u + r * std::cos(am)) * h.GetZ() + (cc->v + r * std::sin(am)) * w.GetZ());
          c = fac->CreateArc(at(e->p[1]), pm, at(e->p[2]));
        }
        // A curve that could not be made is left out of both lists, so curves and orientations
        // stay paired.
        if (!c) continue;
        curves.Append(c);
        orient.Append(ch.orient[k]);
        curveOf[c] = e->id;
      }
      QorWireOperator op(fac, curves, orient, body, 0);
      // If the wire fails, its chain is left out and the body made from earlier chains is kept.
      if (op.Run() != 0) continue;
      // Each chain's wire joins those made before it in one result.
      body = op.GetResult();
    }
    QorListValQorBaseUnknown_var l;
    std::vector<std::pair<QorCell*, std::string>> names;
    if (body) {
      body->Complete();
      l.Append(QorBaseUnknown_var(body));
      QorListPtrQorCell edges;
      body->GetAllCells(edges, 1);
      unsigned int tag = QorMfGetDiezele(self);
      auto idents = LoadIdentifiers(self);
      for (int k = 1; k <= edges.Size(); ++k) {
        auto* e = static_cast<QorEdge*>(edges[k]);
        auto it = curveOf.find(e->GetSourceCurve());
        // An edge whose source curve was not made in the loop above gets no name here.
        if (it == curveOf.end()) continue;
        auto id = idents.find(it->second);
        // The first stored identifier names the edge, else the element id. In a sketch with tag
        // 12, curve 7 with identifiers 3 and 9 becomes "S12:E3", and without identifiers "S12:E7".
        int first = id != idents.end() && !id->second.empty() ? id->second.front() : it->second;
        names.push_back({e, "S" + std::to_string(tag) + ":E" + std::to_string(first)});
      }
    }
    QorMfSetResultBodies(self, l);
    QorMfNameCells(self, body, names);
    return 1;
  }

  // QorIPrtProfile.
  int GetElementCount() { return 1; }
  // The sketch is its own single profile element, so AddElement refuses others.
  QorISpecObject_var GetElement(int i) { return i == 1 ? Self() : QorISpecObject_var(); }
  HRESULT AddElement(const QorISpecObject_var&) { return E_FAIL; }
  int GetContourCount()
  {
    QorBody* b = GetProfileBody();
    return b ? b->GetNumberOfDomains() : 0;
  }
  HRESULT GetContour(int i, QorListPtrQorCell& oEdges, QorRawCollint& oOrient, int& oCount)
  {
    QorBody* b = GetProfileBody();
    QorDomain* d = b && i >= 1 && i <= b->GetNumberOfDomains() ? b->GetDomain(i) : nullptr;
    // The count restarts at 0 even on failure, while edges and orientations are appended to
    // whatever the caller's lists hold.
    oCount = 0;
    if (!d) return E_FAIL;
    for (int k = 1; k <= d->GetNumberOfCells(); ++k) {
      short o = 1;
      QorCell* c = d->GetCell(k, &o);
      oEdges.Append(c);
      oOrient.Append(o);
      ++oCount;
    }
    return S_OK;
  }
  HRESULT GetProfilePlane(QorMathPlane& oPlane)
  {
    QorMathPoint o;
    QorMathDirection h, w;
    QorSk::GetAxis(Self(), o, h, w);
    oPlane = QorMathPlane(o, h, w);
    return S_OK;
  }
  QorBody* GetProfileBody()
  {
    QorISpecObject_var self = Self();
    // The update comes first, so contours are read from a body that matches the current
    // constraints and parameters.
    if (!self->IsUpToDate(QorIDomain_var())) self->Update(QorIDomain_var());
    return QorMfGetResultBody(self);
  }

private:
  double Tolerance() { return QorSk::Tolerance(Self()); }
  // Records the error on the sketch and returns, for Solve, which answers with a value; Fail
  // throws the same diagnostic to break off Build.
  void Attach()
  {
    QorMfErrUpdate e;
    e.SetDiagnostic(1, "Sketch : constraints cannot be satisfied.");
    e.AddSickFeature(Self());
    QorSpecSetUpdateError(GetImpl(), &e);
  }
  [[noreturn]] void Fail()
  {
    auto* e = new QorMfErrUpdate();
    e->SetDiagnostic(1, "Sketch : constraints cannot be satisfied.");
    e->AddSickFeature(Self());
    e->Throw(__FILE__, __LINE__);
  }
  // Set by OpenEdition, cleared by CloseEdition and reported by IsInEdition; the editing methods
  // do not test it.
  int _edition = 0;
  // Persistent tag of the plane handed out by GetPlane; 0 means none.
  unsigned long _planeTag = 0;
};
QOR_IMPLEMENT_CLASS(QorSkSketchExt, QorMfMechanicalFeature, QorKindDataExtension, "PRTSketch", "QorSketcherInterfaces")
QOR_TIE(QorISpecObject, QorSkSketchExt)
QOR_TIE(QorISketch, QorSkSketchExt)
QOR_TIE(QorIPrtProfile, QorSkSketchExt)

QorI2DWFFactory_var QorSkSketchExt::GetWFFactory() { return MakeFactory(Self()); }
QorI2DAxis_var QorSkSketchExt::GetAxis() { return MakeAxis(Self()); }
HRESULT QorSkSketchExt::GetGeometry(const char* iInterface, QorListValQorBaseUnknown_var& oList)
{
  return ListObjects(Self(), iInterface, oList);
}

// Shifts the sketch along the normal of its support face until it lies in the face's plane,
// keeping its directions. S_FALSE means there is nothing to follow: no face as support, a face
// that is not planar, or a plane that is not parallel. E_FAIL means the reference is lost.
HRESULT QorSketchFollowSupport(const QorISpecObject_var& iSketch, const QorISpecObject_var& iContext)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  const QorISpecObject_var support = sketch ? sketch->GetSupport() : QorISpecObject_var();
  QorIMfBRep_var face(static_cast<QorBaseUnknown*>(support));
  if (!face || !support->IsSubTypeOf("MfBRepFace")) return S_FALSE;
  if (QorMfIsLostReference(support, iContext)) return E_FAIL;
  QorListPtrQorCell cells;
  face->GetCells(iContext, cells);
  auto* cell = cells.Size() > 0 ? dynamic_cast<QorFace*>(cells[1]) : nullptr;
  auto* plane = cell ? dynamic_cast<QorPlane*>(cell->GetSurface()) : nullptr;
  if (!plane) return S_FALSE;
  QorMathPoint o, p;
  QorMathDirection h, v, ph, pv;
  sketch->GetAbsoluteAxis(o, h, v);
  plane->GetAxis(p, ph, pv);
  const QorMathVector n = h.GetVector().Cross(v.GetVector()), m = ph.GetVector().Cross(pv.GetVector());
  // The test is relative to the lengths of both normals, so 1e-9 bounds the sine of the angle
  // between them. Opposite normals pass too, and a zero normal is refused before it is used as a
  // divisor.
  if (n.Norm() == 0.0 || m.Norm() == 0.0 || n.Cross(m).Norm() > 1e-9 * n.Norm() * m.Norm()) return S_FALSE;
  const QorMathVector unit = m * (1.0 / m.Norm());
  // With the sketch origin at (0,0,0), the face origin at (7,3,10) and the normal along Z, the
  // offset is 10 and the sketch moves to (0,0,10); the sideways 7 and 3 are ignored. A reversed
  // normal flips both sign and direction, so the result is the same.
  const double off = (p - o).Dot(unit);
  // An offset within 1e-9 leaves the axis attribute unwritten.
  if (std::fabs(off) > 1e-9) sketch->SetAbsoluteAxis(o + unit * off, h, v);
  return S_OK;
}

class QorSkFactoryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSkFactoryExt)
public:
  QorISpecObject_var CreateSketch(const QorMathPoint& o, const QorMathDirection& h, const QorMathDirection& v,
                                  const QorISpecObject_var& support)
  {
    QorIContainer_var c(GetImpl());
    QorISpecObject_var su = QorISpecObject_var(FindStartUp("QorISpecObject", "PRTSketch", "PRTSketch", c), QorAdopt);
    // Without the start-up there is nothing to instantiate, so the call throws and does not return
    // a null sketch.
    if (!su) (new QorMfErrNullPointerAccess("PRTSketch"))->Throw(__FILE__, __LINE__);
    QorISpecObject_var s = QorISpecObject_var(su->Instanciate("Sketch", c, 0), QorAdopt);
    QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
    sk->SetAbsoluteAxis(o, h, v);
    QorISpecAttribute_var(s->AddAttribute("Support", tk_specobject, QorAttrNeutral), QorAdopt)->SetSpecObject(support, 0, 0, 0);
    // The empty model is stored at once, giving the new sketch its "_SkData" attribute from the
    // start.
    Save(s, QorSkModel());
    return s;
  }
  // A sketch on a plane feature: origin and axes of the plane's face.
  QorISpecObject_var CreateSketch(const QorISpecObject_var& plane, int)
  {
    QorMathPoint o;
    QorMathDirection h(1, 0, 0), v(0, 1, 0);
    // A support without a plane gives a null handle, before any feature has been created.
    if (!SupportPlane(plane, o, h, v)) return {};
    return CreateSketch(o, h, v, plane);
  }
};
QOR_IMPLEMENT_CLASS(QorSkFactoryExt, QorExtensionAdapter, QorKindCodeExtension, "QorFeatCont", "QorSketcherInterfaces")
QOR_TIE(QorISketchFactory, QorSkFactoryExt)
