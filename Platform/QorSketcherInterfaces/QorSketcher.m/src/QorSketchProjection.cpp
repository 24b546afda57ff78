// Projection operators: 3D vertices and edges projected orthogonally onto a sketch as fixed elements,
// projected again at each update of the operator. Circles and circular arcs lying in a plane parallel
// to the sketch project exactly (a circle or an arc); other curved edges give their chord.
#include "QorSketchInternal.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorOcct.h"

#include <BRepAdaptor_Curve.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>

QOR_IMPLEMENT_INTERFACE(QorI2DOperator, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C0E}", "QorSketcherInterfaces")

using namespace QorSk;

namespace {
const char* kOperatorType = "Sk2DOperator";

// Sketch coordinates of the orthogonal projection of a point.
void Project(const QorISpecObject_var& sketch, const QorMathPoint& p, double& u, double& v)
{
  QorMathPoint o;
  QorMathDirection h, w;
  GetAxis(sketch, o, h, w);
  double dx = p.GetX() - o.GetX(), dy = p.GetY() - o.GetY(), dz = p.GetZ() - o.GetZ();
  u = dx * h.GetX() + dy * h.GetY() + dz * h.GetZ();
  v = dx * w.GetX() + dy * w.GetY() + dz * w.GetZ();
}

// What a 3D element projects to, in sketch coordinates: points (a vertex gives one, an edge its two
// ends) and, for a circular edge parallel to the sketch, its circle: centre and radius, and for an
// arc its ends taken counter-clockwise in the sketch.
struct Projected {
  enum Kind { None, Points, Circle, Arc } kind = None;
  std::vector<std::pair<double, double>> pts;
  double cu = 0, cv = 0, r = 0;
};

// A circular edge in a plane parallel to the sketch: its centre and radius, and (for an arc) its ends
// ordered counter-clockwise about the sketch normal. 0 for any other edge.
int ProjectCircular(const QorISpecObject_var& sketch, QorEdge* ed, Projected& out)
{
  TopoDS_Shape sh = QorOcct::CellShape(ed);
  if (sh.IsNull() || sh.ShapeType() != TopAbs_EDGE) return 0;
  BRepAdaptor_Curve crv(TopoDS::Edge(sh));
  if (crv.GetType() != GeomAbs_Circle) return 0;
  gp_Circ circ = crv.Circle();
  QorMathPoint o;
  QorMathDirection h, w;
  GetAxis(sketch, o, h, w);
  gp_Dir n = gp_Dir(h.GetX(), h.GetY(), h.GetZ()).Crossed(gp_Dir(w.GetX(), w.GetY(), w.GetZ()));
  if (!circ.Axis().Direction().IsParallel(n, 1e-9)) return 0;
  Project(sketch, QorOcct::Point(circ.Location()), out.cu, out.cv);
  out.r = circ.Radius();
  double len = crv.LastParameter() - crv.FirstParameter();
  if (len >= 2 * M_PI - 1e-9) {
    out.kind = Projected::Circle;
    return 1;
  }
  double su, sv, eu, ev, mu, mv;
  Project(sketch, QorOcct::Point(crv.Value(crv.FirstParameter())), su, sv);
  Project(sketch, QorOcct::Point(crv.Value(crv.LastParameter())), eu, ev);
  Project(sketch, QorOcct::Point(crv.Value(0.5 * (crv.FirstParameter() + crv.LastParameter()))), mu, mv);
  // The sketch's arcs run counter-clockwise from start to end: the middle of the edge must lie on that
  // sweep, else the ends are swapped.
  auto ang = [&](double u, double v) { return std::atan2(v - out.cv, u - out.cu); };
  double a1 = ang(su, sv), a2 = ang(eu, ev), am = ang(mu, mv);
  auto sweep = [](double from, double to) {
    double d = std::fmod(to - from, 2 * M_PI);
    return d < 0 ? d + 2 * M_PI : d;
  };
  if (sweep(a1, am) > sweep(a1, a2)) {
    std::swap(su, eu);
    std::swap(sv, ev);
  }
  out.kind = Projected::Arc;
  out.pts = {{su, sv}, {eu, ev}};
  return 1;
}

// The projection of a 3D element. The cells of a B-rep reference are resolved in the context element
// when one is given; a feature's own result gives its first edge, else its first vertex.
Projected ProjectElement(const QorISpecObject_var& sketch, const QorISpecObject_var& e, const QorISpecObject_var& context)
{
  Projected r;
  if (!e) return r;
  if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
  QorListPtrQorCell cells;
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    if (context && !context->IsUpToDate(QorIDomain_var())) context->Update(QorIDomain_var());
    b->GetCells(context, cells);
  } else if (QorBody* body = QorMfGetResultBody(e)) {
    body->GetAllCells(cells, 1);
    if (!cells.Size()) body->GetAllCells(cells, 0);
  }
  QorCell* c = cells.Size() ? cells[1] : nullptr;
  auto add = [&](const QorMathPoint& p) {
    double u, v;
    Project(sketch, p, u, v);
    r.pts.emplace_back(u, v);
  };
  if (auto* v = dynamic_cast<QorVertex*>(c)) add(v->GetMathPoint());
  else if (auto* ed = dynamic_cast<QorEdge*>(c)) {
    if (ProjectCircular(sketch, ed, r)) return r;
    if (!ed->GetStartVertex() || !ed->GetEndVertex()) return r;
    const QorMathPoint a = ed->GetStartVertex()->GetMathPoint(), b = ed->GetEndVertex()->GetMathPoint();
    // An edge the context holds cut in pieces along its line: the ends of the whole run, the edge as picked.
    const QorMathVector d = b - a;
    const double length = d.Norm();
    double first = 0.0, last = 1.0;
    for (int k = 2; k <= cells.Size() && length > 0; ++k) {
      auto* piece = dynamic_cast<QorEdge*>(cells[k]);
      for (QorVertex* end : {piece ? piece->GetStartVertex() : nullptr, piece ? piece->GetEndVertex() : nullptr}) {
        if (!end) continue;
        const QorMathPoint p = end->GetMathPoint();
        const double t = (p - a).Dot(d) / (length * length);
        if ((p - a - d * t).Norm() > 1e-6 * std::max(1.0, length)) continue;  // off the line
        first = std::min(first, t);
        last = std::max(last, t);
      }
    }
    add(a + d * first);
    add(a + d * last);
  }
  if (!r.pts.empty()) r.kind = Projected::Points;
  return r;
}

std::vector<int> Outputs(const QorISpecObject_var& op)
{
  std::vector<int> r;
  auto a = QorMfAttr(op, "_Outputs");
  QorListValdouble* l = a ? a->GetListDouble() : nullptr;
  for (int k = 1; l && k <= l->Size(); ++k) r.push_back(int((*l)[k]));
  delete l;
  return r;
}

QorISpecObject_var Father(const QorISpecObject_var& op) { return QorISpecObject_var(op->GetFather(), QorAdopt); }

// A B-rep reference resolves in its element lazily: the operator takes that element as an input of
// its own, so that a change of the element puts the operator (and its sketch) out of date.
void TrackElement(const QorISpecObject_var& op)
{
  QorISpecObject_var support = QorMfHeld(QorMfAttr(op, "Support"));
  QorIMfBRep_var b(static_cast<QorBaseUnknown*>(support));
  QorISpecObject_var ge = b ? b->GetGeometricalElement() : QorISpecObject_var();
  auto a = QorMfAttr(op, "_SupportElement");
  if (QorMfHeld(a) == ge) return;
  if (!a) a = QorISpecAttribute_var(op->AddAttribute("_SupportElement", tk_specobject, QorAttrIn), QorAdopt);
  if (ge) a->SetSpecObject(ge, 0, 0, 0);
  else a->Unset();
}
}  // namespace

class QorSkOperatorExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorSkOperatorExt)
public:
  HRESULT GetOutputs(QorListValQorBaseUnknown_var& o)
  {
    QorISpecObject_var s = Father(Self());
    if (!s) return E_FAIL;
    for (int id : Outputs(Self()))
      if (QorBaseUnknown_var e = QorSkElementObject(s, id)) o.Append(e);
    return S_OK;
  }
  HRESULT SetInputElement(const QorISpecObject_var& e)
  {
    QorISpecAttribute_var a = QorMfEnsureAttr(Self(), "Context", tk_specobject, QorAttrIn);
    return e ? a->SetSpecObject(e, 0, 0, 0) : a->Unset();
  }
  QorISpecObject_var GetInput() { return QorMfHeld(QorMfAttr(Self(), "Support")); }
  QorISpecObject_var GetOperatorSketch() { return Father(Self()); }

  // Projects the element again and moves the outputs (an element that no longer resolves leaves them).
  // A projected circle or arc takes the new centre, radius and ends; otherwise the output points take
  // the projected points in order.
  int Build() override
  {
    QorISpecObject_var self = Self(), s = Father(self);
    if (!s) return 1;
    TrackElement(self);
    Projected pr = ProjectElement(s, GetInput(), QorMfHeld(QorMfAttr(self, "Context")));
    std::vector<int> outs = Outputs(self);
    QorSkModel m = Load(s);
    bool moved = false;
    auto place = [&](int id, double u, double v) {
      QorSkElement* e = m.Find(id);
      if (!e || e->type != QorSkPoint || (e->u == u && e->v == v)) return;
      e->u = u;
      e->v = v;
      moved = true;
    };
    QorSkElement* curve = outs.empty() ? nullptr : m.Find(outs.back());
    if (curve && curve->type == QorSkCircle && pr.kind == Projected::Circle) {
      place(curve->p[0], pr.cu, pr.cv);
      if (curve->r != pr.r) curve->r = pr.r, moved = true;
    } else if (curve && curve->type == QorSkArc && pr.kind == Projected::Arc) {
      place(curve->p[0], pr.cu, pr.cv);
      place(curve->p[1], pr.pts[0].first, pr.pts[0].second);
      place(curve->p[2], pr.pts[1].first, pr.pts[1].second);
    } else if (!curve || (curve->type != QorSkCircle && curve->type != QorSkArc)) {
      for (size_t k = 0; k < outs.size() && k < pr.pts.size(); ++k) place(outs[k], pr.pts[k].first, pr.pts[k].second);
    }  // a circle or an arc no longer parallel to the sketch keeps its place
    if (moved) Save(s, m);
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(QorSkOperatorExt, QorMfMechanicalFeature, QorKindDataExtension, "Sk2DOperator", "QorSketcherInterfaces")
QOR_TIE(QorISpecObject, QorSkOperatorExt)
QOR_TIE(QorI2DOperator, QorSkOperatorExt)

QorI2DOperator_var QorSk::CreateProjection(const QorISpecObject_var& s, const QorISpecObject_var& e,
                                           QorListValQorBaseUnknown_var& out)
{
  Projected pr = ProjectElement(s, e, QorISpecObject_var());
  if (!s || pr.kind == Projected::None) return {};
  QorIContainer_var c = QorIContainer_var(s->GetFeatContainer(), QorAdopt);
  QorISpecObject_var su = QorISpecObject_var(FindStartUp("QorISpecObject", kOperatorType, kOperatorType, c), QorAdopt);
  if (!su)
    su = QorISpecObject_var(
        CreateStartUp(kOperatorType, kOperatorType, "QorISpecObject", c, "GeometricalElement3D", QorISpecObject_var()), QorAdopt);
  if (!su) return {};
  QorISpecObject_var op = QorISpecObject_var(su->Instanciate("Projection", c, 0), QorAdopt);
  if (!op) return {};
  QorISpecAttribute_var(op->AddAttribute("Support", tk_specobject, QorAttrIn), QorAdopt)->SetSpecObject(e, 0, 0, 0);

  // The outputs, all fixed: a point; an edge's ends and the line between them; an arc's ends, its
  // centre and the arc; a circle's centre and the circle (its radius fixed too).
  QorSkModel m = Load(s);
  QorListValdouble ids;
  std::vector<int> made;
  auto point = [&](double u, double v) {
    QorSkElement pt;
    pt.id = m.nextId++;
    pt.u = u;
    pt.v = v;
    pt.fixed = 1;
    m.elements.push_back(pt);
    made.push_back(pt.id);
    return pt.id;
  };
  auto curve = [&](QorSkElement el) {
    el.id = m.nextId++;
    el.fixed = 1;
    m.elements.push_back(el);
    made.push_back(el.id);
  };
  QorSkElement el;
  if (pr.kind == Projected::Circle) {
    el.type = QorSkCircle;
    el.p[0] = point(pr.cu, pr.cv);
    el.r = pr.r;
    curve(el);
  } else if (pr.kind == Projected::Arc) {
    el.type = QorSkArc;
    el.p[1] = point(pr.pts[0].first, pr.pts[0].second);
    el.p[2] = point(pr.pts[1].first, pr.pts[1].second);
    el.p[0] = point(pr.cu, pr.cv);
    curve(el);
  } else {
    for (auto& p : pr.pts) point(p.first, p.second);
    // A closed edge seen edgewise has coincident ends: no line between them.
    if (made.size() == 2 && std::hypot(pr.pts[0].first - pr.pts[1].first, pr.pts[0].second - pr.pts[1].second) > Tolerance(s)) {
      el.type = QorSkLine;
      el.p[0] = made[0];
      el.p[1] = made[1];
      curve(el);
    }
  }
  for (int id : made) ids.Append(id);
  Save(s, m);
  QorISpecAttribute_var(op->AddAttribute("_Outputs", tk_list, tk_double, QorAttrNeutral), QorAdopt)->SetListDouble(ids);
  TrackElement(op);

  // Aggregated under the sketch, and an input of it: the sketch updates after its operators.
  QorINewDescendants_var(static_cast<QorBaseUnknown*>(s))->AddChild(op);
  QorISpecAttribute_var a = QorMfEnsureAttr(s, "_SkOperators", tk_list, QorAttrIn, tk_specobject);
  a->SetSpecObject(op, 0, 0, 0);
  op->SetUpToDate(1);
  for (int id : made) out.Append(QorSkElementObject(s, id));
  return QorI2DOperator_var(static_cast<QorBaseUnknown*>(op));
}
