// Booleans with history and same-domain unification.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <BRepLib.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <memory>

namespace
{
// Stores on the edges of a shape their curves on the planar faces they bound, where missing (what the
// kernel's own preparation of the arguments does, except in its non-destructive mode). Otherwise the
// boolean projects them again at every query, a third of its time on large bodies; the stored curves are
// the ones it would project, and the shape's geometry and tolerances are unchanged.
void StorePlaneCurves(const TopoDS_Shape& iShape)
{
  for (TopExp_Explorer f(iShape, TopAbs_FACE); f.More(); f.Next()) {
    TopTools_ListOfShape edges;
    for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) edges.Append(e.Current());
    BRepLib::BuildPCurveForEdgesOnPlane(edges, TopoDS::Face(f.Current()));
  }
}

// Runs one boolean of two shapes; answers the result and fills the history (boolean, then unification).
TopoDS_Shape RunBoolean(int type, const TopoDS_Shape& a, const TopoDS_Shape& b, bool unify, BRepTools_History& hist)
{
  StorePlaneCurves(a);
  StorePlaneCurves(b);
  std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
  if (type == QorBooleanUnion) op = std::make_unique<BRepAlgoAPI_Fuse>();
  else if (type == QorBooleanIntersection) op = std::make_unique<BRepAlgoAPI_Common>();
  else op = std::make_unique<BRepAlgoAPI_Cut>();
  TopTools_ListOfShape args, tools;
  args.Append(a);
  tools.Append(b);
  op->SetArguments(args);
  op->SetTools(tools);
  op->SetNonDestructive(Standard_True);
  op->SetFuzzyValue(QorOps::kFuzzy);
  op->SetToFillHistory(Standard_True);
  // The kernel's parallel mode splits the same intersections and faces among threads and gathers them in
  // the same order: the result and its history are those of the sequential run.
  op->SetRunParallel(Standard_True);
  op->Build();
  if (!op->IsDone() || op->HasErrors()) return TopoDS_Shape();
  TopoDS_Shape r = op->Shape();
  if (!op->History().IsNull()) hist.Merge(op->History());
  if (unify && !QorOps::IsEmpty(r)) {
    ShapeUpgrade_UnifySameDomain u(r, Standard_True, Standard_True, Standard_False);
    u.Build();
    r = u.Shape();
    if (!u.History().IsNull()) hist.Merge(u.History());
  }
  return r;
}
} // namespace

QorDynCreateBoolean::QorDynCreateBoolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iSecond,
                                         QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _type(iType), _first(iFirst), _second(iSecond)
{
  if (_first) _first->AddRef();
  if (_second) _second->AddRef();
}

QorDynCreateBoolean::~QorDynCreateBoolean()
{
  if (_first) _first->Release();
  if (_second) _second->Release();
}

int QorDynCreateBoolean::Run()
{
  SetResult(nullptr);
  if (!_first || !_second || _type < 1 || _type > 3) return 1;
  try {
    TopoDS_Shape a = QorOcct::BodyShape(_first), b = QorOcct::BodyShape(_second);
    BRepTools_History hist;
    TopoDS_Shape r;
    if (QorOps::IsEmpty(a) || QorOps::IsEmpty(b)) {
      // Nothing to combine: union gives the other body's shape, subtraction the first.
      if (_type == QorBooleanUnion) r = QorOps::IsEmpty(a) ? b : a;
      else if (_type == QorBooleanSubtraction) r = a;
    } else {
      r = RunBoolean(_type, a, b, _unify != 0, hist);
      if (r.IsNull()) return 1;
    }
    if (QorOps::IsEmpty(r)) {
      SetResult(QorOps::MakeResult(GetFactory(), TopoDS_Shape(), 1));
      return 0;
    }
    QorBody* body = QorOps::MakeResult(GetFactory(), r, GetFreezeMode());
    SetResult(body);
    QorOps::ReportHistory(GetJournal(), GetFactory(), {a, b}, hist, r, true, _edgeReporting != 0);
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorTopologicalOperator::QorTopologicalOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal, QorBody*)
    : QorTopOperator(iFactory, iJournal)
{
}

static QorBody* Combine(QorTopOperator* op, int type, QorBody* a, QorBody* b, int edges)
{
  if (!a || !b) return nullptr;
  try {
    TopoDS_Shape sa = QorOcct::BodyShape(a), sb = QorOcct::BodyShape(b);
    BRepTools_History hist;
    TopoDS_Shape r = RunBoolean(type, sa, sb, true, hist);
    if (r.IsNull()) return nullptr;
    QorBody* body = QorOps::MakeResult(op->GetFactory(), r, 1);
    QorOps::ReportHistory(op->GetJournal(), op->GetFactory(), {sa, sb}, hist, r, true, edges != 0);
    return body;
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorBody* QorTopologicalOperator::Union(QorBody* iFirst, QorBody* iSecond)
{
  return Combine(this, QorBooleanUnion, iFirst, iSecond, _edgeReporting);
}

QorBody* QorTopologicalOperator::Inter(QorBody* iFirst, QorBody* iSecond)
{
  return Combine(this, QorBooleanIntersection, iFirst, iSecond, _edgeReporting);
}

bool QorTopologicalOperator::IsIntersecting(QorBody* iFirst, QorBody* iSecond)
{
  if (!iFirst || !iSecond) return false;
  try {
    TopoDS_Shape a = QorOcct::BodyShape(iFirst), b = QorOcct::BodyShape(iSecond);
    if (QorOps::IsEmpty(a) || QorOps::IsEmpty(b)) return false;
    double res = QorOps::Resolution(GetFactory());
    Bnd_Box ba, bb;
    BRepBndLib::Add(a, ba);
    BRepBndLib::Add(b, bb);
    ba.Enlarge(res);
    if (ba.IsOut(bb)) return false;
    BRepExtrema_DistShapeShape d(a, b);
    if (!d.IsDone()) return false;
    if (d.Value() <= res) return true;
    // One body inside the other (a solid around a skin or a solid) counts as sharing points.
    BRepAlgoAPI_Common c(a, b);
    return c.IsDone() && !QorOps::IsEmpty(c.Shape());
  } catch (Standard_Failure&) {
    return false;
  }
}

QorBody* QorTopologicalOperator::RelimitSkin(QorBody* iBody, QorBody* iSkin, int iInside)
{
  return Combine(this, iInside ? QorBooleanIntersection : QorBooleanSubtraction, iSkin, iBody, _edgeReporting);
}

QorTopBooleanOperator::QorTopBooleanOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal)
{
}

QorBody* QorTopBooleanOperator::RelimitBody(QorBody* iFirst, QorBody* iSecond, int iSide)
{
  return Combine(this, iSide > 0 ? QorBooleanIntersection : QorBooleanSubtraction, iSecond, iFirst, _edgeReporting);
}
