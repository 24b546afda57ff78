// Projection operators: 3D vertices and edges projected orthogonally onto a sketch as fixed elements,
// projected again at each update of the operator.
#include "QorSketchInternal.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"

#include <cmath>

QOR_IMPLEMENT_INTERFACE(QorI2DOperator, QorBaseUnknown, "{6A3C1F52-8E0B-4C57-9D21-2F4B7E9A1C0E}", "QorSketcherInterfaces")

using namespace QorSk;

namespace {
const char* kOperatorType = "Sk2DOperator";

// The points of a 3D element: a vertex gives one, an edge its two ends. The cells of a B-rep reference
// are resolved in the context element when one is given; a feature's own result gives its first edge,
// else its first vertex.
std::vector<QorMathPoint> ElementPoints(const QorISpecObject_var& e, const QorISpecObject_var& context)
{
  std::vector<QorMathPoint> r;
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
  if (auto* v = dynamic_cast<QorVertex*>(c)) r.push_back(v->GetMathPoint());
  else if (auto* ed = dynamic_cast<QorEdge*>(c)) {
    if (ed->GetStartVertex()) r.push_back(ed->GetStartVertex()->GetMathPoint());
    if (ed->GetEndVertex()) r.push_back(ed->GetEndVertex()->GetMathPoint());
  }
  return r;
}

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

std::vector<int> Outputs(const QorISpecObject_var& op)
{
  std::vector<int> r;
  auto a = QorMfAttr(op, "_Outputs");
  QorListValdouble* l = a ? a->GetListDouble() : nullptr;
  for (int k = 1; l && k <= l->Size(); ++k) r.push_back(int((*l)[k]));
  delete l;
  return r;
}

QorISpecObject_var Father(const QorISpecObject_var& op) { return Take<QorISpecObject_var>(op->GetFather()); }

// A B-rep reference resolves in its element lazily: the operator takes that element as an input of
// its own, so that a change of the element puts the operator (and its sketch) out of date.
void TrackElement(const QorISpecObject_var& op)
{
  QorISpecObject_var support = QorMfHeld(QorMfAttr(op, "Support"));
  QorIMfBRep_var b(static_cast<QorBaseUnknown*>(support));
  QorISpecObject_var ge = b ? b->GetGeometricalElement() : QorISpecObject_var();
  auto a = QorMfAttr(op, "_SupportElement");
  if (QorMfHeld(a) == ge) return;
  if (!a) a = Take<QorISpecAttribute_var>(op->AddAttribute("_SupportElement", tk_specobject, QorAttrIn));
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
    auto a = QorMfAttr(Self(), "Context");
    if (!a) a = Take<QorISpecAttribute_var>(Self()->AddAttribute("Context", tk_specobject, QorAttrIn));
    return e ? a->SetSpecObject(e, 0, 0, 0) : a->Unset();
  }
  QorISpecObject_var GetInput() { return QorMfHeld(QorMfAttr(Self(), "Support")); }
  QorISpecObject_var GetOperatorSketch() { return Father(Self()); }

  // Projects the element again and moves the outputs (an element that no longer resolves leaves them).
  int Build() override
  {
    QorISpecObject_var self = Self(), s = Father(self);
    if (!s) return 1;
    TrackElement(self);
    std::vector<QorMathPoint> pts = ElementPoints(GetInput(), QorMfHeld(QorMfAttr(self, "Context")));
    std::vector<int> outs = Outputs(self);
    QorSkModel m = Load(s);
    bool moved = false;
    for (size_t k = 0; k < outs.size() && k < pts.size(); ++k) {
      QorSkElement* e = m.Find(outs[k]);
      if (!e || e->type != QorSkPoint) continue;
      double u, v;
      Project(s, pts[k], u, v);
      if (std::hypot(u - e->u, v - e->v) > 0) {
        e->u = u;
        e->v = v;
        moved = true;
      }
    }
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
  std::vector<QorMathPoint> pts = ElementPoints(e, QorISpecObject_var());
  if (!s || pts.empty()) return {};
  QorIContainer_var c = Take<QorIContainer_var>(s->GetFeatContainer());
  QorISpecObject_var su = Take<QorISpecObject_var>(FindStartUp("QorISpecObject", kOperatorType, kOperatorType, c));
  if (!su)
    su = Take<QorISpecObject_var>(
        CreateStartUp(kOperatorType, kOperatorType, "QorISpecObject", c, "GeometricalElement3D", QorISpecObject_var()));
  if (!su) return {};
  QorISpecObject_var op = Take<QorISpecObject_var>(su->Instanciate("Projection", c, 0));
  if (!op) return {};
  Take<QorISpecAttribute_var>(op->AddAttribute("Support", tk_specobject, QorAttrIn))->SetSpecObject(e, 0, 0, 0);

  // The outputs: fixed points, and the line between the ends of an edge.
  QorSkModel m = Load(s);
  QorListValdouble ids;
  std::vector<int> made;
  for (auto& p : pts) {
    QorSkElement pt;
    pt.id = m.nextId++;
    Project(s, p, pt.u, pt.v);
    pt.fixed = 1;
    m.elements.push_back(pt);
    made.push_back(pt.id);
    ids.Append(pt.id);
  }
  if (made.size() == 2) {
    QorSkElement l;
    l.type = QorSkLine;
    l.p[0] = made[0];
    l.p[1] = made[1];
    l.id = m.nextId++;
    m.elements.push_back(l);
    made.push_back(l.id);
    ids.Append(l.id);
  }
  Save(s, m);
  Take<QorISpecAttribute_var>(op->AddAttribute("_Outputs", tk_list, tk_double, QorAttrNeutral))->SetListDouble(ids);
  TrackElement(op);

  // Aggregated under the sketch, and an input of it: the sketch updates after its operators.
  QorINewDescendants_var(static_cast<QorBaseUnknown*>(s))->AddChild(op);
  auto a = QorMfAttr(s, "_SkOperators");
  if (!a) a = Take<QorISpecAttribute_var>(s->AddAttribute("_SkOperators", tk_list, tk_specobject, QorAttrIn));
  a->SetSpecObject(op, 0, 0, 0);
  op->SetUpToDate(1);
  for (int id : made) out.Append(QorSkElementObject(s, id));
  return QorI2DOperator_var(static_cast<QorBaseUnknown*>(op));
}
