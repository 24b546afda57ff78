// Naming scopes, B-rep accesses and B-rep features.
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMfInternal.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeometry.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <cmath>
#include <sstream>
#include <tuple>
#include <unordered_map>

using namespace QorMf;

QOR_IMPLEMENT_CLASS_NOCREATE(QorBrpScope, QorBaseUnknown, QorKindClass, "QorNull", "QorMechanicalModeler")

std::vector<std::string> QorBrpScope::GetIdentities(const QorCell* c) const
{
  const Identities* ids = _ids.find(c);
  return !ids || !*ids ? std::vector<std::string>() : **ids;
}

QorBrpScope::Identities QorBrpScope::SharedIdentities(const QorCell* c) const
{
  const Identities* ids = _ids.find(c);
  return ids ? *ids : Identities();
}

const std::vector<std::string>& QorBrpScope::IdentitiesOf(const QorCell* c) const
{
  static const std::vector<std::string> none;
  const Identities* ids = _ids.find(c);
  return ids && *ids ? **ids : none;
}

void QorBrpScope::Set(const QorCell* c, std::vector<std::string> iIds)
{
  if (!c) return;
  _ids[c] = std::make_shared<const std::vector<std::string>>(std::move(iIds));
}

void QorBrpScope::Share(const QorCell* c, Identities iIds)
{
  if (!c) return;
  if (!iIds) iIds = std::make_shared<const std::vector<std::string>>();
  _ids[c] = std::move(iIds);
}

std::vector<std::string> QorBrpScope::GetLabels(const QorCell* c) const
{
  std::vector<std::string> r;
  for (auto& id : GetIdentities(c)) {
    // "T<tag>|<label>|..." : the label is the second field.
    size_t a = id.find('|'), b = a == std::string::npos ? a : id.find('|', a + 1);
    r.push_back(a == std::string::npos ? std::string() : id.substr(a + 1, b - a - 1));
  }
  return r;
}

namespace {
// The feature holding a result: its output solid for a shape feature, else itself.
QorISpecObject_var Holder(const QorISpecObject_var& f)
{
  if (IsShape(f)) {
    QorISpecObject_var s = ResultOut(f, false);
    if (s) return s;
  }
  return f;
}

void MapLegacyReferences(const QorISpecObject_var& iHolder, QorBody* iOldBody, QorBrpScope* iOldScope, QorBody* iBody,
                         QorBrpScope* iScope, bool iUnresolvedOnly = false);

void StoreScope(const QorISpecObject_var& holder, QorBrpScope* scope, QorBody* body = nullptr)
{
  if (scope) MapLegacyScope(holder, body ? body : QorMfGetResultBody(holder), scope);
  StoreScopeText(holder, body ? body : QorMfGetResultBody(holder), scope);
  QorListValQorBaseUnknown_var* all = holder->GetImplementationValue("");
  QorListValQorBaseUnknown_var nv;
  for (auto& o : *all)
    if (!dynamic_cast<QorBrpScope*>(o.Ptr())) nv.Append(o);
  delete all;
  if (scope) nv.Append(QorBaseUnknown_var(scope));
  holder->SetImplementationValue(nv);
}

void CollectItems(QorTpkJournalList* j, std::vector<QorTpkJournalItem*>& out)
{
  if (!j) return;
  for (int i = 1; i <= j->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = j->GetElement(i);
    if (!e || !e->IsActive()) continue;
    if (auto* it = e->CastToReportItem()) out.push_back(it);
    else if (auto* l = e->CastToReportList()) CollectItems(l, out);
  }
}
}  // namespace

QorBrpScope* QorMfFindScopeOf(QorBaseUnknown* iFeature)
{
  QorISpecObject_var f(iFeature);
  if (!f) return nullptr;
  QorListValQorBaseUnknown_var* all = f->GetImplementationValue("");
  QorBrpScope* s = nullptr;
  for (auto& o : *all)
    if (auto* x = dynamic_cast<QorBrpScope*>(o.Ptr())) s = x;
  delete all;
  return s;
}

void QorMfDeleteScope(const QorIContainer_var&, const QorISpecObject_var& iFeature)
{
  if (iFeature && QorMfFindScopeOf(iFeature)) StoreScope(iFeature, nullptr);
}

QorISpecObject_var QorMfFindFeature(QorBrpScope* iScope, QorBaseUnknown* iContext)
{
  if (!iScope) return {};
  return Spec(QorMfFindSpecObject(iScope->GetCreatingTag(), iContext));
}

void QorMfNameCells(const QorISpecObject_var& iHolder, QorBody* iBody,
                    const std::vector<std::pair<QorCell*, std::string>>& iNames)
{
  auto* scope = new QorBrpScope();
  scope->SetCreatingTag(QorMfGetDiezele(iHolder));
  for (auto& n : iNames) scope->Set(n.first, {n.second});
  StoreScope(iHolder, scope, iBody);
  scope->Release();
}

static void NameWith(const QorISpecObject_var& iFeature, const QorISpecObject_var& iHolder, QorBody* iResult,
                     QorTpkJournalList* iJournal, const QorListValQorISpecObject_var& iInputs);

namespace {
// The features whose results are named as cuts now (QorMfCutNaming), by tag: how many namings are open.
std::map<unsigned int, int>& Cutting()
{
  static auto* cutting = new std::map<unsigned int, int>;
  return *cutting;
}
}  // namespace

QorMfCutNaming::QorMfCutNaming(const QorISpecObject_var& iFeature) : _tag(iFeature ? QorMfGetDiezele(iFeature) : 0)
{
  if (_tag) ++Cutting()[_tag];
}

QorMfCutNaming::~QorMfCutNaming()
{
  if (!_tag) return;
  auto it = Cutting().find(_tag);
  if (it != Cutting().end() && --it->second <= 0) Cutting().erase(it);
}

void QorMfNameResult(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal)
{
  if (!iFeature || !iResult) return;
  // Inputs: the input result and the profile the feature reads.
  QorListValQorISpecObject_var inputs;
  if (QorISpecObject_var in = QorMfHeld(QorMfAttr(iFeature, "ResultIN"))) inputs.Append(in);
  if (QorISpecObject_var p = QorMfHeld(QorMfAttr(iFeature, "Profile"))) inputs.Append(p);
  NameWith(iFeature, Holder(iFeature), iResult, iJournal, inputs);
}

// ---------------------------------------------------------------------------------------------
// Geometric signatures: what orders the cells that share one key.

// The signatures measured while a QorMfSignaturesKept lives: by object, with the shape measured (a signature reads
// its shape alone; an object whose shape is another now is measured again).
struct QorMfSignaturesKept::Signatures {
  struct One {
    TopoDS_Shape shape;
    QorMfSignature signature;
  };
  std::unordered_map<const QorGeometry*, One> byObject;
};

namespace {
// The shape a signature measures: a cell's, a curve's edge between its limits; null for a point (whose
// signature is its own) or an object without shape. Builds the cell's shape when it is not built yet.
TopoDS_Shape SignatureShape(const QorGeometry* iObject)
{
  TopoDS_Shape shape;
  if (auto* cell = dynamic_cast<const QorCell*>(iObject)) {
    shape = QorOcct::CellShape(cell);
  } else if (auto* curve = dynamic_cast<const QorCurve*>(iObject)) {
    // A curve stands for the edge it bounds between its limits.
    Handle(Geom_Curve) c = QorOcct::Curve(curve);
    QorCrvLimits l = curve->GetLimits();
    if (!c.IsNull() && l.GetHigh() > l.GetLow()) {
      BRepBuilderAPI_MakeEdge edge(c, l.GetLow(), l.GetHigh());
      if (edge.IsDone()) shape = edge.Edge();
    }
  }
  return shape;
}

// The signature of a shape: reads its geometry only, so that shapes may be measured on several threads.
QorMfSignature ShapeSignature(const TopoDS_Shape& iShape)
{
  QorMfSignature s;
  if (iShape.IsNull()) return s;
  try {
    const TopoDS_Shape& shape = iShape;
    GProp_GProps props;
    switch (shape.ShapeType()) {
      case TopAbs_VERTEX:
        s.known = true;
        s.dim = 0;
        s.centre = QorOcct::Point(BRep_Tool::Pnt(TopoDS::Vertex(shape)));
        return s;
      case TopAbs_EDGE:
        s.dim = 1;
        if (!BRep_Tool::Degenerated(TopoDS::Edge(shape))) {
          s.type = int(BRepAdaptor_Curve(TopoDS::Edge(shape)).GetType());
          BRepGProp::LinearProperties(shape, props);
        }
        break;
      case TopAbs_FACE:
        s.dim = 2;
        s.type = int(BRepAdaptor_Surface(TopoDS::Face(shape)).GetType());
        BRepGProp::SurfaceProperties(shape, props);
        break;
      case TopAbs_SOLID:
        s.dim = 3;
        BRepGProp::VolumeProperties(shape, props);
        break;
      default: return s;
    }
    s.measure = props.Mass();
    if (s.measure > 0.0) {
      s.centre = QorOcct::Point(props.CentreOfMass());
    } else {
      // No measure (a degenerate edge): the centre of its box.
      Bnd_Box box;
      BRepBndLib::Add(shape, box);
      if (box.IsVoid()) return s;
      double x0, y0, z0, x1, y1, z1;
      box.Get(x0, y0, z0, x1, y1, z1);
      s.centre = QorMathPoint((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
      s.measure = 0.0;
    }
    s.known = true;
  } catch (const Standard_Failure&) {
    s = QorMfSignature();
  }
  return s;
}

thread_local QorMfSignaturesKept::Signatures* tKeptSignatures = nullptr;

// The signatures of many objects, each as QorMfSignatureOf gives it: the shapes found (built) on this
// thread, then measured on several (each measure is the one thread's alone, so the values do not change).
std::vector<QorMfSignature> SignaturesOf(const std::vector<const QorGeometry*>& iObjects)
{
  std::vector<QorMfSignature> sigs(iObjects.size());
  std::vector<TopoDS_Shape> shapes(iObjects.size());
  QorMfSignaturesKept::Signatures* const kept = tKeptSignatures;
  for (size_t i = 0; i < iObjects.size(); ++i) {
    if (auto* point = dynamic_cast<const QorPoint*>(iObjects[i])) {
      sigs[i] = QorMfSignatureOf(point);
      continue;
    }
    try {
      shapes[i] = iObjects[i] ? SignatureShape(iObjects[i]) : TopoDS_Shape();
    } catch (const Standard_Failure&) {
      shapes[i].Nullify();
    }
    if (!kept || shapes[i].IsNull()) continue;
    const auto found = kept->byObject.find(iObjects[i]);
    if (found != kept->byObject.end() && found->second.shape.IsEqual(shapes[i])) {
      sigs[i] = found->second.signature;
      shapes[i].Nullify();
    }
  }
  std::vector<size_t> measured;
  for (size_t i = 0; i < shapes.size(); ++i)
    if (!shapes[i].IsNull()) measured.push_back(i);
  // A few hundred faces of a pattern's holes take a tenth of a second alone; a handful is not worth a thread.
  QorOcct::ParallelFor(measured.size(), [&](size_t k) { sigs[measured[k]] = ShapeSignature(shapes[measured[k]]); });
  if (kept)
    for (size_t i : measured) kept->byObject[iObjects[i]] = {shapes[i], sigs[i]};
  return sigs;
}
}  // namespace

QorMfSignaturesKept::QorMfSignaturesKept()
{
  if (tKeptSignatures) return;
  _kept = new Signatures();
  tKeptSignatures = _kept;
}

QorMfSignaturesKept::~QorMfSignaturesKept()
{
  if (!_kept) return;
  tKeptSignatures = nullptr;
  delete _kept;
}

QorMfSignature QorMfSignatureOf(const QorGeometry* iObject)
{
  QorMfSignature s;
  if (!iObject) return s;
  if (auto* point = dynamic_cast<const QorPoint*>(iObject)) {
    s.known = true;
    s.dim = 0;
    s.centre = point->GetMathPoint();
    return s;
  }
  try {
    return ShapeSignature(SignatureShape(iObject));
  } catch (const Standard_Failure&) {
    return QorMfSignature();
  }
}

int QorMfCompareSignatures(const QorMfSignature& iA, const QorMfSignature& iB, double iSize)
{
  if (iA.known != iB.known) return iA.known ? -1 : 1;
  if (!iA.known) return 0;
  // Faces before edges, as a result's cells are traced.
  if (iA.dim != iB.dim) return iA.dim > iB.dim ? -1 : 1;
  if (iA.type != iB.type) return iA.type < iB.type ? -1 : 1;
  // Lengths, areas and volumes to a relative tolerance of the part's size to that power, the centres
  // to one of its size: a run that rounds otherwise (a parallel boolean) orders alike.
  const double size = iSize > 0.0 ? iSize : 1.0, rel = 1e-7;
  const double measureTol = rel * std::pow(size, std::max(iA.dim, 1));
  if (std::fabs(iA.measure - iB.measure) > measureTol) return iA.measure < iB.measure ? -1 : 1;
  const double tol = rel * size;
  const double a[3] = {iA.centre.GetX(), iA.centre.GetY(), iA.centre.GetZ()};
  const double b[3] = {iB.centre.GetX(), iB.centre.GetY(), iB.centre.GetZ()};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return a[i] < b[i] ? -1 : 1;
  return 0;
}

std::vector<size_t> QorMfSignatureOrder(const std::vector<QorMfSignature>& iSignatures, double iSize)
{
  const double size = iSize > 0.0 ? iSize : 1.0, rel = 1e-7;
  const auto& sigs = iSignatures;
  auto value = [&](size_t i, int level) {
    const QorMfSignature& s = sigs[i];
    const double v = level == 0   ? s.measure
                     : level == 1 ? s.centre.GetX()
                     : level == 2 ? s.centre.GetY()
                                  : s.centre.GetZ();
    return std::isfinite(v) ? v : 0.0;
  };
  auto kind = [&](size_t i) {
    const QorMfSignature& s = sigs[i];
    return s.known ? std::make_tuple(0, -s.dim, s.type) : std::make_tuple(1, 0, 0);
  };
  std::vector<size_t> order(sigs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return std::pair(kind(a), a) < std::pair(kind(b), b); });
  // Within [iFrom, iTo), by the value of iLevel (measure, x, y, z): values each within the tolerance of the one
  // before are one, wherever they lie (a rounding to a grid would part two of them across a step of it); each run
  // of one value is ordered by the next level. Past the last, the exact values, then the given order.
  std::function<void(size_t, size_t, int)> refine = [&](size_t iFrom, size_t iTo, int iLevel) {
    if (iTo - iFrom < 2) return;
    const auto first = order.begin() + long(iFrom), last = order.begin() + long(iTo);
    if (iLevel == 4) {
      auto exact = [&](size_t i) { return std::make_tuple(value(i, 0), value(i, 1), value(i, 2), value(i, 3), i); };
      std::sort(first, last, [&](size_t a, size_t b) { return exact(a) < exact(b); });
      return;
    }
    std::sort(first, last,
              [&](size_t a, size_t b) { return std::pair(value(a, iLevel), a) < std::pair(value(b, iLevel), b); });
    const double tol = iLevel == 0 ? rel * std::pow(size, std::max(sigs[order[iFrom]].dim, 1)) : rel * size;
    for (size_t i = iFrom; i < iTo;) {
      size_t j = i + 1;
      while (j < iTo && value(order[j], iLevel) - value(order[j - 1], iLevel) <= tol) ++j;
      refine(i, j, iLevel + 1);
      i = j;
    }
  };
  for (size_t i = 0; i < order.size();) {
    size_t j = i + 1;
    while (j < order.size() && kind(order[j]) == kind(order[i])) ++j;
    if (sigs[order[i]].known) refine(i, j, 0);
    i = j;
  }
  return order;
}

double QorMfSignatureSize(QorBody* iBody)
{
  if (!iBody) return 1.0;
  QorMathBox box;
  iBody->GetBoundingBox(box);
  const QorMathPoint lo = box.GetLow(), hi = box.GetHigh();
  const double d = std::hypot(hi.GetX() - lo.GetX(), std::hypot(hi.GetY() - lo.GetY(), hi.GetZ() - lo.GetZ()));
  return std::isfinite(d) && d > 0.0 ? d : 1.0;
}

static QorBrpScope* MakeScope(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal,
                              const QorListValQorISpecObject_var& iInputs, const QorISpecObject_var& iStoredIn);

static void NameWith(const QorISpecObject_var& iFeature, const QorISpecObject_var& iHolder, QorBody* iResult,
                     QorTpkJournalList* iJournal, const QorListValQorISpecObject_var& iInputs)
{
  if (!iHolder) return;
  if (QorBrpScope* scope = MakeScope(iFeature, iResult, iJournal, iInputs, iHolder)) {
    StoreScope(iHolder, scope, iResult);
    scope->Release();
  }
}

bool QorMfPassResultOn(const QorISpecObject_var& iHolder, const QorISpecObject_var& iFrom)
{
  if (!iHolder || !iFrom) return false;
  QorBrpScope* scope = QorMfFindScopeOf(iFrom);
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iFrom);
  auto* body = bodies.Size() == 1 ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr;
  if (!scope || !body) return false;
  QorBaseUnknown_var hold(scope);
  QorMfSetResultBodies(iHolder, bodies);
  StoreScope(iHolder, scope, body);
  return true;
}

QorBrpScope* QorMfMakeScope(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal,
                            const QorListValQorISpecObject_var& iInputs)
{
  return MakeScope(iFeature, iResult, iJournal, iInputs, QorISpecObject_var());
}

// QorMfMakeScope for a result stored in iStoredIn: an input that is that holder already holds the result, under
// the scope of what it held before, and so gives its side result only.
static QorBrpScope* MakeScope(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal,
                              const QorListValQorISpecObject_var& iInputs, const QorISpecObject_var& iStoredIn)
{
  if (!iFeature || !iResult) return nullptr;
  unsigned int tag = QorMfGetDiezele(iFeature);
  std::vector<std::pair<QorBody*, QorBrpScope*>> inputs;
  for (auto& i : iInputs) {
    QorISpecObject_var h = Holder(i);
    // The holder's side result first: its cells, shared with its result's, are named alike. Each scope is asked
    // once per holder, however many bodies it holds.
    const QorListValQorBaseUnknown_var side = QorMfGetSideResultBodies(h);
    QorBrpScope* const sideScope = side.Size() > 0 ? QorMfFindSideScopeOf(h) : nullptr;
    for (auto& b : side)
      if (auto* body = dynamic_cast<QorBody*>(b.Ptr())) inputs.push_back({body, sideScope});
    const bool storedIn = iStoredIn && h == iStoredIn;
    QorBrpScope* scope = nullptr;
    bool scopeAsked = false;  // asked when a body is taken, not before
    for (auto& b : QorMfGetResultBodies(h))
      if (auto* body = dynamic_cast<QorBody*>(b.Ptr()); body && !(storedIn && body == iResult)) {
        if (!scopeAsked) scope = QorMfFindScopeOf(h), scopeAsked = true;
        inputs.push_back({body, scope});
      }
  }

  std::vector<QorTpkJournalItem*> items;
  CollectItems(iJournal, items);
  // The last item that names each object among its results (deletions and reserved items aside).
  std::unordered_map<const QorGeometry*, QorTpkJournalItem*> lastItem;
  lastItem.reserve(items.size());
  for (QorTpkJournalItem* item : items) {
    const int type = item->GetType();
    if (type == QorTpkDeletion || type == QorTpkReserved) continue;
    const QorListPtrQorGeometry& last = item->GetLastObjs();
    for (int k = 1; k <= last.Size(); ++k) lastItem[last[k]] = item;
  }
  // The input edges by their curves (a caller's curve an input edge was made from stands for that edge).
  std::unordered_map<const QorGeometry*, std::vector<std::string>> byCurve;
  bool curvesListed = false;
  auto inputEdgeOf = [&](const QorCurve* curve, std::vector<std::string>& ids) {
    if (!curvesListed) {
      curvesListed = true;
      for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
        QorListPtrQorCell edges;
        it->first->GetAllCells(edges, 1);
        for (int k = edges.Size(); k >= 1; --k) {
          auto* e = static_cast<QorEdge*>(edges[k]);
          std::vector<std::string> named = it->second ? it->second->GetIdentities(e) : std::vector<std::string>();
          if (QorCurve* c = e->GetSourceCurve()) byCurve[c] = named;
          if (QorCurve* c = e->GetCurve()) byCurve[c] = named;
        }
      }
    }
    auto found = byCurve.find(curve);
    if (found == byCurve.end()) return false;
    ids = found->second;
    return true;
  };

  // Two passes. The first numbers the cells of each key in the order they are traced and so learns the
  // groups of cells sharing a key; each group of two or more is ranked by geometric signature; the second
  // pass names with those ranks. A rank is a bijection within its group, so the groups of the second
  // pass, spelled from the ranked identities of their sources, hold the same cells as the first's.
  std::unordered_map<const QorGeometry*, std::vector<std::string>> memo;
  std::map<std::string, std::vector<const QorGeometry*>> groups;
  std::unordered_map<const QorGeometry*, int> rank;
  std::set<const QorGeometry*> visiting;
  bool ranked = false;
  auto numbered = [&](const std::string& k, const QorGeometry* g) {
    if (ranked) {
      auto r = rank.find(g);
      return k + "#" + std::to_string(r == rank.end() ? 0 : r->second);
    }
    auto& members = groups[k];
    members.push_back(g);
    return k + "#" + std::to_string(members.size() - 1);
  };

  // Cells no journal item names and no input holds are keyed "T<tag>||" and ranked. An edge of a cut's result
  // (QorMfCutNaming) that is such a cell, or is kept from such cells only, is keyed instead by the identities of the
  // faces it lies between, as the edge the cut makes where those faces cross: the tool's edge kept at one depth
  // and the edge cut at another are named alike. Empty for any other cell.
  const bool cut = Cutting().count(tag) > 0;
  const std::string unrecorded = "T" + std::to_string(tag) + "||";
  std::set<std::string> unrecordedIds;  // the identities this naming gave such cells
  auto isUnrecorded = [&](const std::string& id) { return unrecordedIds.count(id) > 0; };
  std::function<std::vector<std::string>(QorGeometry*)> trace;
  auto facesKey = [&](QorCell* iEdge) {
    if (!cut || iEdge->GetDimension() != 1 || !iResult->Contains(iEdge)) return std::string();
    QorListPtrQorCell faces;
    QorMfAdjacentCells(iEdge, iResult, 2, faces);
    std::set<std::string> src;
    for (int k = 1; k <= faces.Size(); ++k)
      for (auto& s : trace(faces[k])) src.insert(s);
    if (src.empty()) return std::string();
    std::string key = unrecorded;
    for (auto& s : src) key += "(" + s + ")";
    return key;
  };
  trace = [&](QorGeometry* g) -> std::vector<std::string> {
    auto m = memo.find(g);
    if (m != memo.end()) return m->second;
    std::vector<std::string> ids;
    if (visiting.count(g)) return ids;
    visiting.insert(g);
    auto* cell = dynamic_cast<QorCell*>(g);
    bool done = false, held = false;
    for (auto& in : inputs)
      if (cell && in.first->Contains(cell)) {
        if (in.second) ids = in.second->GetIdentities(cell);
        done = held = true;
        break;
      }
    if (!done)
      if (auto found = lastItem.find(g); found != lastItem.end()) {
        QorTpkJournalItem* item = found->second;
        int type = item->GetType();
        done = true;
        const QorListPtrQorGeometry& first = item->GetFirstObjs();
        if (type == QorTpkCreation) {
          std::set<std::string> src;
          for (int k = 1; k <= first.Size(); ++k)
            for (auto& s : trace(first[k])) src.insert(s);
          int info = item->GetAssociatedInfo() ? item->GetAssociatedInfo()->GetNumber() : -1;
          std::ostringstream key;
          key << "T" << tag << "|" << (info >= 0 ? std::to_string(info) : std::string()) << "|";
          for (auto& s : src) key << "(" << s << ")";
          ids.push_back(numbered(key.str(), g));
        } else {
          std::set<std::string> u;
          for (int k = 1; k <= first.Size(); ++k)
            for (auto& s : trace(first[k])) u.insert(s);
          ids.assign(u.begin(), u.end());
        }
      }
    if (!done)
      if (auto* curve = dynamic_cast<QorCurve*>(g)) done = inputEdgeOf(curve, ids);
    if (!done && cell) {
      const std::string byFaces = facesKey(cell);
      ids.push_back(numbered(byFaces.empty() ? unrecorded : byFaces, g));
      if (byFaces.empty()) unrecordedIds.insert(ids.back());
    } else if (cell && !held && !ids.empty() && std::all_of(ids.begin(), ids.end(), isUnrecorded)) {
      // Made from cells no journal item names only (a tool's edge the cut kept): keyed by its faces alike.
      const std::string byFaces = facesKey(cell);
      if (!byFaces.empty()) ids.assign(1, numbered(byFaces, g));
    }
    visiting.erase(g);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    memo[g] = ids;
    return ids;
  };

  // A cell the first input holds is named as that input names it (the trace's first answer): its list is
  // shared with the input's scope, sorted as the trace sorts it. The others are traced.
  auto* scope = new QorBrpScope();
  scope->SetCreatingTag(tag);
  std::vector<QorCell*> named;
  QorListPtrQorCell cells;
  iResult->GetAllCells(cells, 2);
  iResult->GetAllCells(cells, 1);
  scope->Reserve(std::size_t(cells.Size()));
  for (int k = 1; k <= cells.Size(); ++k) {
    QorCell* c = cells[k];
    if (inputs.empty() || !inputs[0].first->Contains(c)) {
      named.push_back(c);
      continue;
    }
    QorBrpScope::Identities ids = inputs[0].second ? inputs[0].second->SharedIdentities(c) : nullptr;
    if (ids &&
        !(std::is_sorted(ids->begin(), ids->end()) && std::adjacent_find(ids->begin(), ids->end()) == ids->end())) {
      std::vector<std::string> sorted(*ids);
      std::sort(sorted.begin(), sorted.end());
      sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
      ids = std::make_shared<const std::vector<std::string>>(std::move(sorted));
    }
    scope->Share(c, std::move(ids));
  }
  for (QorCell* c : named) trace(c);

  // Ranks by signature (signatures only for groups of two or more); the order traced breaks exact ties.
  bool reordered = false;
  double size = 0.0;
  // The signatures of every group's members, measured at once.
  std::vector<const QorGeometry*> measured;
  for (auto& [key, members] : groups)
    if (members.size() >= 2) measured.insert(measured.end(), members.begin(), members.end());
  const std::vector<QorMfSignature> signatures = SignaturesOf(measured);
  size_t first = 0;
  for (auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    if (size == 0.0) size = QorMfSignatureSize(iResult);
    const auto from = signatures.begin() + long(first);
    const std::vector<size_t> order =
        QorMfSignatureOrder(std::vector<QorMfSignature>(from, from + long(members.size())), size);
    first += members.size();
    for (size_t r = 0; r < order.size(); ++r) {
      rank[members[order[r]]] = int(r);
      if (order[r] != r) reordered = true;
    }
  }
  if (reordered) {
    ranked = true;
    memo.clear();
    unrecordedIds.clear();
    for (QorCell* c : named) trace(c);
  }

  for (QorCell* c : named) scope->Set(c, memo[c]);
  return scope;
}

// ---------------------------------------------------------------------------------------------
// Adjacency of cells within a body.
namespace {
void AddOnce(QorListPtrQorCell& l, QorCell* c)
{
  for (int k = 1; k <= l.Size(); ++k)
    if (l[k] == c) return;
  l.Append(c);
}
void Below(QorCell* c, int dim, QorListPtrQorCell& out)
{
  if (c->GetDimension() == dim) return AddOnce(out, c);
  if (c->GetDimension() < dim) return;
  for (int d = 1; d <= c->GetNumberOfBoundingDomains(); ++d) {
    QorDomain* dom = c->GetBoundingDomain(d);
    for (int k = 1; k <= dom->GetNumberOfCells(); ++k) Below(dom->GetCell(k), dim, out);
  }
}
void Above(QorCell* c, QorBody* body, int dim, QorListPtrQorCell& out)
{
  if (c->GetDimension() == dim) return AddOnce(out, c);
  if (c->GetDimension() > dim) return;
  QorListPtrQorCell up;
  c->GetBoundedCells(body, up);
  for (int k = 1; k <= up.Size(); ++k) Above(up[k], body, dim, out);
}
}  // namespace

void QorMfAdjacentCells(QorCell* iCell, QorBody* iBody, int iDimension, QorListPtrQorCell& oCells)
{
  if (!iCell || !iBody) return;
  int d = iCell->GetDimension();
  if (iDimension < d) return Below(iCell, iDimension, oCells);
  if (iDimension > d) return Above(iCell, iBody, iDimension, oCells);
  // Same dimension: the neighbours across a shared boundary (vertices: across an edge).
  QorListPtrQorCell via, found;
  if (d == 0) Above(iCell, iBody, 1, via);
  else Below(iCell, d - 1, via);
  for (int k = 1; k <= via.Size(); ++k) {
    QorListPtrQorCell n;
    if (d == 0) Below(via[k], 0, n);
    else Above(via[k], iBody, d, n);
    for (int m = 1; m <= n.Size(); ++m)
      if (n[m] != iCell) AddOnce(oCells, n[m]);
  }
}

// ---------------------------------------------------------------------------------------------
// Accesses.
namespace {
std::vector<std::string> IdentitiesOf(QorCell* iCell, const QorISpecObject_var& iContext);

// The bodies of an element's result.
QorListValQorBaseUnknown_var ResultBodies(const QorISpecObject_var& iElement)
{
  QorListValQorBaseUnknown_var b = QorMfGetResultBodies(iElement);
  if (b.Size() == 0)
    if (QorBody* one = QorMfGetResultBody(iElement)) b.Append(QorBaseUnknown_var(one));
  return b;
}

bool HasAll(const std::vector<std::string>& have, const std::vector<std::string>& want)
{
  return std::all_of(want.begin(), want.end(),
                     [&](const std::string& w) { return std::find(have.begin(), have.end(), w) != have.end(); });
}

QorMathPoint Centre(QorCell* c)
{
  QorMathBox box;
  c->GetBoundingBox(box);
  return box.GetCenter();
}
}  // namespace

namespace {
double Distance(const QorMathPoint& a, const QorMathPoint& b)
{
  return std::hypot(a.GetX() - b.GetX(), std::hypot(a.GetY() - b.GetY(), a.GetZ() - b.GetZ()));
}

std::vector<std::string> SplitLines(const std::string& iText)
{
  std::vector<std::string> r;
  std::istringstream in(iText);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) r.push_back(line);
  return r;
}

// The cell of a body of a dimension a reference of those identities resolves to (as Resolve does: the nearest to
// its hint, else the first); null when none.
QorCell* CellCarrying(QorBody* iBody, QorBrpScope* iScope, int iDim, const std::vector<std::string>& iIds,
                      const QorMathPoint* iHint)
{
  QorCell* first = nullptr;
  double best = 0.0;
  QorListPtrQorCell cells;
  iBody->GetAllCells(cells, iDim);
  for (int k = 1; k <= cells.Size(); ++k) {
    if (!HasAll(iScope->GetIdentities(cells[k]), iIds)) continue;
    const double d = iHint ? Distance(Centre(cells[k]), *iHint) : 0.0;
    if (first && d >= best) continue;
    first = cells[k];
    best = d;
  }
  return first;
}


// "T<n>||" when every identity is a whole rank key "T<n>||#<m>" of one feature (a cell no journal records, ranked);
// empty otherwise.
std::string RankedPrefix(const std::vector<std::string>& iIds)
{
  std::string prefix;
  for (const std::string& id : iIds) {
    const size_t bars = id.find("||#");
    auto digits = [&](size_t from, size_t to) {
      if (from >= to) return false;
      for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(id[i]))) return false;
      return true;
    };
    if (bars == std::string::npos || id[0] != 'T' || !digits(1, bars) || !digits(bars + 3, id.size())) return {};
    const std::string mine = id.substr(0, bars + 2);
    if (!prefix.empty() && mine != prefix) return {};
    prefix = mine;
  }
  return prefix;
}

// The key the current rule gives an edge of a cut's result ranked so (RankedPrefix): the prefix, then the identities
// of the faces it lies between, as QorMfMakeScope keys it under QorMfCutNaming; empty when they have none.
std::string FacesKeyOf(QorBody* iBody, QorBrpScope* iScope, QorCell* iEdge, const std::string& iPrefix)
{
  QorListPtrQorCell faces;
  QorMfAdjacentCells(iEdge, iBody, 2, faces);
  std::set<std::string> src;
  for (int k = 1; k <= faces.Size(); ++k)
    for (const std::string& id : iScope->GetIdentities(faces[k])) src.insert(id);
  if (src.empty()) return {};
  std::string key = iPrefix;
  for (const std::string& id : src) key += "(" + id + ")";
  return key;
}

// The identities the current rule gives an edge of a stored result whose scope ranked it among the cells no journal
// records (the rule before it): its faces' key, and its rank by geometric signature among the result's edges ranked
// so of that key. Empty for any other cell.
std::vector<std::string> SpelledByItsFaces(QorBody* iBody, QorBrpScope* iScope, QorCell* iEdge)
{
  const std::string prefix = RankedPrefix(iScope->GetIdentities(iEdge));
  const std::string key = prefix.empty() ? prefix : FacesKeyOf(iBody, iScope, iEdge, prefix);
  if (key.empty()) return {};
  std::vector<QorCell*> group;
  QorListPtrQorCell edges;
  iBody->GetAllCells(edges, 1);
  for (int k = 1; k <= edges.Size(); ++k)
    if (edges[k] == iEdge ||
        (RankedPrefix(iScope->GetIdentities(edges[k])) == prefix && FacesKeyOf(iBody, iScope, edges[k], prefix) == key))
      group.push_back(edges[k]);
  size_t rank = 0;
  if (group.size() >= 2) {
    const double size = QorMfSignatureSize(iBody);
    std::vector<QorMfSignature> sigs;
    for (QorCell* c : group) sigs.push_back(QorMfSignatureOf(c));
    const std::vector<size_t> order = QorMfSignatureOrder(sigs, size);
    while (rank < order.size() && group[order[rank]] != iEdge) ++rank;
  }
  return {key + "#" + std::to_string(rank)};
}

// An edge named by a rank among its feature's unsourced cells ("T<n>||#<m>") takes another rank when the feature's
// geometry changes the order of their signatures. A reference to it keeps beside that name the spelling of its faces
// (SpelledByItsFaces, "_FacesIds"), when the faces are named by what they were made from, and resolves through that
// first (CellOfFacesSpelling), so that it follows its edge as the edge moves. Empty for any other edge.
std::string FacesSpelling(QorBody* iBody, QorBrpScope* iScope, QorCell* iEdge)
{
  const std::vector<std::string> spelled = SpelledByItsFaces(iBody, iScope, iEdge);
  if (spelled.size() != 1) return {};
  const std::string& text = spelled.front();
  const size_t hash = text.rfind('#');
  // Faces that are ranked themselves name the edge no more steadily than its rank.
  if (hash == std::string::npos || text.substr(0, hash).find("||#") != std::string::npos) return {};
  return text;
}

// The edge of a body a faces spelling (FacesSpelling) names: among the edges of the body ranked under its feature and
// lying between the same faces, the one of its rank by geometric signature; null when there is none.
QorCell* CellOfFacesSpelling(QorBody* iBody, QorBrpScope* iScope, const std::string& iSpelled)
{
  const size_t bars = iSpelled.find("||"), hash = iSpelled.rfind('#');
  if (bars == std::string::npos || hash == std::string::npos || hash < bars) return nullptr;
  const std::string prefix = iSpelled.substr(0, bars + 2), key = iSpelled.substr(0, hash);
  const std::string digits = iSpelled.substr(hash + 1);
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return nullptr;
  const size_t rank = std::stoul(digits);
  // The faces' identities around each edge ranked under the prefix, the faces walked once (as FacesKeyOf keys them).
  std::unordered_map<QorCell*, std::set<std::string>> around;
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  for (int k = 1; k <= faces.Size(); ++k) {
    QorListPtrQorCell bounding;
    Below(faces[k], 1, bounding);
    const std::vector<std::string>& named = iScope->IdentitiesOf(faces[k]);
    for (int m = 1; m <= bounding.Size(); ++m)
      if (RankedPrefix(iScope->GetIdentities(bounding[m])) == prefix) around[bounding[m]].insert(named.begin(), named.end());
  }
  std::vector<QorCell*> group;
  QorListPtrQorCell edges;
  iBody->GetAllCells(edges, 1);
  for (int k = 1; k <= edges.Size(); ++k) {
    auto found = around.find(edges[k]);
    if (found == around.end() || found->second.empty()) continue;
    std::string spelled = prefix;
    for (const std::string& id : found->second) spelled += "(" + id + ")";
    if (spelled == key) group.push_back(edges[k]);
  }
  if (rank >= group.size()) return nullptr;
  if (group.size() == 1) return group.front();
  const double size = QorMfSignatureSize(iBody);
  std::vector<QorMfSignature> sigs;
  for (QorCell* c : group) sigs.push_back(QorMfSignatureOf(c));
  return group[QorMfSignatureOrder(sigs, size)[rank]];
}

// The cell of an edge reference naming a rank that a holder's stored result (RankedEdgesStore) carries and its result
// built since does not: the cell of the result carrying the current rule's spelling of the stored one (oIds); null
// when the holder keeps no such store, is as stored, or nothing carries it.
QorCell* CellOfStoredRank(const QorISpecObject_var& iHolder, const std::vector<std::string>& iWant,
                          const QorMathPoint* iHint, QorBody* iBody, QorBrpScope* iScope,
                          std::vector<std::string>& oIds)
{
  QorBody_var storedBody;
  QorBaseUnknown_var storedScope;
  if (!iBody || !iScope || !RankedEdgesStore(iHolder, storedBody, storedScope)) return nullptr;
  auto* stored = dynamic_cast<QorBrpScope*>(storedScope.Ptr());
  if (!stored || stored == iScope || RankedPrefix(iWant).empty()) return nullptr;
  QorCell* was = CellCarrying(storedBody.Ptr(), stored, 1, iWant, iHint);
  oIds = was ? SpelledByItsFaces(storedBody.Ptr(), stored, was) : std::vector<std::string>();
  return oIds.empty() ? nullptr : CellCarrying(iBody, iScope, 1, oIds, iHint);
}

// The point a reference was picked near ("_Hint"), none when it records none.
std::optional<QorMathPoint> HintOf(const QorISpecObject_var& iReference)
{
  std::unique_ptr<QorListValdouble> v;
  if (auto h = QorMfAttr(iReference, "_Hint")) v.reset(h->GetListDouble());
  if (!v || v->Size() != 3) return std::nullopt;
  return QorMathPoint((*v)[1], (*v)[2], (*v)[3]);
}

// The B-rep references (MfBRepFace, MfBRepEdge) to a loaded holder whose stored scope the former rule
// spelled, rewritten once its result is named again: each resolves, as it did, to a cell of the stored
// body, and takes the identities of the rebuilt cell of that cell's geometry: the cell of the same geometric
// signature (the nearest of several), else the one cell holding it (QorMfCellMatch: a cell the stored body
// kept split). A reference with no such cell, or whose new identities would resolve elsewhere (nearest its
// hint), keeps its identities, is marked lost ("_MfLost", what it named) and resolves to nothing: never
// to another cell. The writes are no user's change: nothing records them, so that no undo brings back the
// former spellings. iUnresolvedOnly: only the references naming no cell of the new result are mapped, from cells
// another holder stored (iOldBody is not the holder's own), and one that cannot be is left as it is.
void MapLegacyReferences(const QorISpecObject_var& iHolder, QorBody* iOldBody, QorBrpScope* iOldScope, QorBody* iBody,
                         QorBrpScope* iScope, bool iUnresolvedOnly)
{
  if (!iOldBody || !iOldScope || !iBody || !iScope) return;
  QorIContainer_var c = QorIContainer_var(iHolder->GetFeatContainer(), QorAdopt);
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  if (!members) return;
  QorUndoLog::Unrecorded unrecorded;
  const double size = QorMfSignatureSize(iBody);
  std::map<int, std::vector<std::pair<QorCell*, QorMfSignature>>> rebuilt;  // by dimension, made on need
  std::unique_ptr<QorMfCellMatch> holding;                                   // made on need
  for (auto& m : *members) {
    QorISpecObject_var f(m.Ptr());
    if (!f || f->IsStartUp()) continue;
    const int dim = f->IsSubTypeOf("MfBRepFace") ? 2 : f->IsSubTypeOf("MfBRepEdge") ? 1 : -1;
    if (dim < 0) continue;
    QorISpecObject_var el = QorMfHeld(QorMfAttr(f, "Element"));
    if (!el || !(el == iHolder || Holder(el) == iHolder)) continue;
    QorISpecAttribute_var idsAttr = QorMfAttr(f, "_Ids");
    if (!idsAttr || !idsAttr->IsValuated()) continue;
    const std::vector<std::string> want = SplitLines(idsAttr->GetString(0).ToUtf8());
    if (want.empty()) continue;
    const std::optional<QorMathPoint> hint = HintOf(f);
    if (iUnresolvedOnly && CellCarrying(iBody, iScope, dim, want, hint ? &*hint : nullptr)) continue;
    // The stored cell it resolved to.
    QorCell* was = nullptr;
    int wasAt = 0;
    double best = 0.0;
    QorListPtrQorCell cells;
    iOldBody->GetAllCells(cells, dim);
    for (int k = 1; k <= cells.Size(); ++k) {
      if (!HasAll(iOldScope->GetIdentities(cells[k]), want)) continue;
      const double d = hint ? Distance(Centre(cells[k]), *hint) : 0.0;
      if (was && d >= best) continue;
      was = cells[k];
      wasAt = k;
      best = d;
    }
    QorCell* is = nullptr;
    if (was) {
      // The rebuilt cell of the same signature.
      auto& candidates = rebuilt[dim];
      if (candidates.empty()) {
        QorListPtrQorCell now;
        iBody->GetAllCells(now, dim);
        for (int k = 1; k <= now.Size(); ++k) candidates.push_back({now[k], QorMfSignatureOf(now[k])});
      }
      const QorMfSignature sig = QorMfSignatureOf(was);
      for (auto& [cell, s] : candidates) {
        if (QorMfCompareSignatures(sig, s, size) != 0) continue;
        const double d = Distance(s.centre, sig.centre);
        if (is && d >= best) continue;
        is = cell;
        best = d;
      }
      // The one rebuilt cell holding it.
      if (!is) {
        if (!holding) holding = std::make_unique<QorMfCellMatch>(iOldBody, iBody);
        is = holding->CellOf(dim, wasAt);
      }
    }
    const std::vector<std::string> ids = is ? iScope->GetIdentities(is) : std::vector<std::string>();
    // The new spelling must lead back to that cell.
    if (is && (ids.empty() || CellCarrying(iBody, iScope, dim, ids, hint ? &*hint : nullptr) != is)) is = nullptr;
    if (!is && iUnresolvedOnly) continue;
    WriteKeepingState(f, [&] {
      if (!is) {
        if (QorISpecAttribute_var lost = QorMfEnsureAttr(f, "_MfLost", tk_string))
          lost->SetString(QorUnicodeString(QorMfReferenceText(f).c_str()), 0);
        return;
      }
      std::string text;
      for (auto& id : ids) text += id + "\n";
      if (text != idsAttr->GetString(0).ToUtf8()) idsAttr->SetString(QorUnicodeString(text.c_str()), 0);
    });
  }
  delete members;
}
}  // namespace

namespace QorMf {
// A loaded holder named by the former rule: its references follow its cells onto the new names.
void MapLegacyScope(const QorISpecObject_var& iHolder, QorBody* iBody, QorBrpScope* iScope)
{
  QorBody_var oldBody;
  QorBaseUnknown_var oldScope;
  if (!iScope) return;
  if (TakeLegacyScope(iHolder, oldBody, oldScope)) {
    MapLegacyReferences(iHolder, oldBody.Ptr(), dynamic_cast<QorBrpScope*>(oldScope.Ptr()), iBody, iScope);
    return;
  }
  // A result made when read stores no cells of its own: its references that name nothing now follow the cells
  // the same build stored (the pieces it is put together from), where their identities lead.
  if (QorMfIsMadeWhenRead(iHolder))
    for (auto& [body, scope] : FormerCellsOfItsBuild(iHolder))
      MapLegacyReferences(iHolder, body.Ptr(), dynamic_cast<QorBrpScope*>(scope.Ptr()), iBody, iScope, true);
}
}  // namespace QorMf

// An access names a cell of an element's result by the identities of the cell's grandfathers. The
// cell pointer is used only while the result it was taken in is still the element's result (its
// body and scope are held, so that comparing them cannot be fooled by a reused address); once the
// element's result is stored again, the access resolves its identities in the new result, nearest
// to where the cell was, and reports itself lost (no cell, E_FAIL) when nothing carries them.
class QorMfBRepAccess : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorMfBRepAccess)
public:
  QorMfBRepAccess() = default;
  QorISpecObject_var element;
  int dim = -1;
  std::vector<std::string> ids;
  QorMathPoint hint;
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorBaseUnknown::QueryInterface;

  void Bind(QorCell* iCell)
  {
    dim = iCell->GetDimension();
    hint = Centre(iCell);
    QorBrpScope* s = QorMfFindScopeOf(element);
    for (auto& b : ResultBodies(element))
      if (auto* body = dynamic_cast<QorBody*>(b.Ptr()); body && body->Contains(iCell)) {
        cell = iCell;
        heldBody = b;
        heldScope = QorBaseUnknown_var(s);
        if (s) ids = s->GetIdentities(iCell);
        return;
      }
    // A cell of another result: known by its identities only.
    ids = IdentitiesOf(iCell, element);
  }
  // The cell in the element's current result; null when lost.
  QorCell* Cell()
  {
    QorBrpScope* s = QorMfFindScopeOf(element);
    QorListValQorBaseUnknown_var bodies = ResultBodies(element);
    if (cell && heldScope.Ptr() == static_cast<QorBaseUnknown*>(s))
      for (auto& b : bodies)
        if (b.Ptr() == heldBody.Ptr()) return cell;
    cell = nullptr;
    heldBody = QorBaseUnknown_var();
    heldScope = QorBaseUnknown_var(s);
    if (ids.empty() || !s) return nullptr;
    double best = 0.0;
    for (auto& b : bodies) {
      auto* body = dynamic_cast<QorBody*>(b.Ptr());
      if (!body) continue;
      QorListPtrQorCell cells;
      body->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k) {
        if (!HasAll(s->IdentitiesOf(cells[k]), ids)) continue;
        const double d = Distance(Centre(cells[k]), hint);
        if (cell && d >= best) continue;
        cell = cells[k];
        best = d;
        heldBody = b;
      }
    }
    return cell;
  }
  QorBody* Body() { return Cell() ? dynamic_cast<QorBody*>(heldBody.Ptr()) : nullptr; }

  // The creating feature of the cell's first grandfather.
  QorISpecObject_var RawFeature()
  {
    if (ids.empty() || ids.front().size() < 2) return element;
    unsigned long tag = std::strtoul(ids.front().c_str() + 1, nullptr, 10);
    QorISpecObject_var f = Spec(QorMfFindSpecObject(static_cast<unsigned int>(tag), element));
    return f ? f : element;
  }
  // The raw feature, replaced by the answer of its late type's decode method when it has one; while
  // that method runs, this access answers the raw feature.
  QorISpecObject_var GetFeature()
  {
    QorISpecObject_var raw = RawFeature();
    if (decoding || !raw) return raw;
    QorIDecodeMethod_var method(static_cast<QorBaseUnknown*>(raw));
    if (!method) return raw;
    decoding = true;
    QorISpecObject* decoded = nullptr;
    HRESULT hr = E_FAIL;
    QorIBRepAccess_var self(static_cast<QorBaseUnknown*>(this));
    try {
      hr = method->DecodeFeature(self, &decoded);
    } catch (...) {
      decoding = false;
      throw;
    }
    decoding = false;
    QorISpecObject_var r = Spec(decoded);
    return SUCCEEDED(hr) && r ? r : raw;
  }
  bool decoding = false;
  HRESULT GetCells(QorListPtrQorCell& o)
  {
    QorCell* c = Cell();
    if (!c) return E_FAIL;
    o.Append(c);
    return S_OK;
  }
  QorBrpScope* GetScope() { return Cell() ? QorMfFindScopeOf(element) : nullptr; }
  QorISpecObject_var GetGeometricalElement() { return element; }
  HRESULT GetAdjacentCells(int iDimension, QorListPtrQorCell& oCells)
  {
    QorBody* body = Body();
    if (!body) return E_FAIL;
    QorMfAdjacentCells(cell, body, iDimension, oCells);
    return S_OK;
  }
  HRESULT Decode(const QorISpecObject_var& iElement, int, QorListValQorBaseUnknown_var& oAccesses);
  QorISpecObject_var Featurize(int) { return FeaturizeInto(element); }
  QorISpecObject_var FeaturizeIn(const QorBaseUnknown_var& iContext, const QorBaseUnknown_var&)
  {
    QorISpecObject_var ctx(iContext.Ptr());
    return FeaturizeInto(ctx ? Holder(ctx) : element);
  }
  QorISpecObject_var FeaturizeInto(const QorISpecObject_var& iElement);

private:
  QorCell* cell = nullptr;
  QorBaseUnknown_var heldBody, heldScope;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorMfBRepAccess, QorBaseUnknown, QorKindClass, "QorNull", "QorMechanicalModeler")
QOR_TIE(QorIBRepAccess, QorMfBRepAccess)
QOR_TIE(QorIRSur, QorMfBRepAccess)
QOR_TIE(QorIREdge, QorMfBRepAccess)
QOR_TIE(QorIFeaturize, QorMfBRepAccess)

HRESULT QorMfBRepAccess::QueryInterface(const IID& iid, void** out)
{
  QorTieCreateFunction f = nullptr;
  if (iid == IID_QorIBRepAccess) f = &CreateTIEQorIBRepAccessQorMfBRepAccess;
  else if (iid == IID_QorIFeaturize) f = &CreateTIEQorIFeaturizeQorMfBRepAccess;
  else if (iid == IID_QorIRSur || iid == IID_QorIREdge) {
    // A face answers QorIRSur only, an edge QorIREdge only (the class's dictionary records list both).
    if (dim != (iid == IID_QorIRSur ? 2 : 1)) {
      if (out) *out = nullptr;
      return E_NOINTERFACE;
    }
    f = iid == IID_QorIRSur ? &CreateTIEQorIRSurQorMfBRepAccess : &CreateTIEQorIREdgeQorMfBRepAccess;
  }
  if (f) {
    IUnknown* a = f(this, nullptr);
    if (!a) return E_NOINTERFACE;
    *out = a;
    return S_OK;
  }
  return QorBaseUnknown::QueryInterface(iid, out);
}

HRESULT QorMfBRepAccess::Decode(const QorISpecObject_var& iElement, int, QorListValQorBaseUnknown_var& oAccesses)
{
  QorISpecObject_var h = Holder(iElement);
  QorBrpScope* s = QorMfFindScopeOf(h);
  QorBody* body = QorMfGetResultBody(h);
  if (ids.empty() || !s || !body) return E_FAIL;
  QorListPtrQorCell cells;
  body->GetAllCells(cells, dim);
  for (int k = 1; k <= cells.Size(); ++k) {
    if (!HasAll(s->IdentitiesOf(cells[k]), ids)) continue;
    if (QorIBRepAccess_var a = QorBRepDecode(QorIContainer_var(), cells[k], h)) oAccesses.Append(QorBaseUnknown_var(a.Ptr()));
  }
  return S_OK;
}

QorIBRepAccess_var QorBRepDecode(const QorIContainer_var&, QorCell* iCell, const QorISpecObject_var& iElement)
{
  if (!iCell || !iElement) return {};
  auto* a = new QorMfBRepAccess();
  a->element = Holder(iElement);
  a->Bind(iCell);
  QorIBRepAccess_var r(static_cast<QorBaseUnknown*>(a));
  a->Release();
  return r;
}

HRESULT QorBRepDecodeNamed(const QorISpecObject_var& iOwner, const QorUnicodeString& iName,
                           const QorISpecObject_var& iElement, QorListPtrQorCell& oCells)
{
  std::string label = iName == QorUnicodeString("Top") ? "2" : iName == QorUnicodeString("Bottom") ? "1" : "";
  if (label.empty()) return E_FAIL;
  std::string prefix = "T" + std::to_string(QorMfGetDiezele(iOwner)) + "|" + label + "|";
  QorISpecObject_var h = Holder(iElement);
  QorBrpScope* s = QorMfFindScopeOf(h);
  QorBody* body = QorMfGetResultBody(h);
  if (!s || !body) return E_FAIL;
  QorListPtrQorCell faces;
  body->GetAllCells(faces, 2);
  for (int k = 1; k <= faces.Size(); ++k)
    for (const std::string& id : s->IdentitiesOf(faces[k]))
      if (id.rfind(prefix, 0) == 0) {
        oCells.Append(faces[k]);
        break;
      }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// B-rep features.
std::vector<std::string> QorMf::StoredIds(const QorISpecObject_var& f)
{
  std::vector<std::string> r;
  auto a = QorMfAttr(f, "_Ids");
  if (!a || !a->IsValuated()) return r;
  std::istringstream in(a->GetString(0).ToUtf8());
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) r.push_back(line);
  return r;
}

namespace {
// A reference of a part saved under the former names whose cell the part as built now does not have.
bool IsLost(const QorISpecObject_var& f)
{
  QorISpecAttribute_var a = QorMfAttr(f, "_MfLost");
  return a && a->IsValuated();
}

int Resolve(const QorISpecObject_var& f, const QorISpecObject_var& iElement, QorListPtrQorCell& oCells)
{
  QorISpecObject_var el = iElement ? Holder(iElement) : QorMfHeld(QorMfAttr(f, "Element"));
  int dim = f->IsSubTypeOf("MfBRepEdge") ? 1 : f->IsSubTypeOf("MfBRepVertex") ? 0 : 2;
  // The result first: one made when read maps the references to it (a part saved under the former names). A
  // part just opened puts its stored results back when its geometry is first asked for.
  if (el) QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(el));
  QorBrpScope* s = QorMfFindScopeOf(el);
  QorBody* body = QorMfGetResultBody(el);
  std::vector<std::string> want = StoredIds(f);
  if (want.empty() || !s || !body || IsLost(f)) return 0;
  // An edge under a rank: the rank its faces give it now in the result it was picked in.
  if (dim == 1 && !RankedPrefix(want).empty())
    if (QorISpecAttribute_var faces = QorMfAttr(f, "_FacesIds"); faces && faces->IsValuated()) {
      const QorISpecObject_var picked = QorMfHeld(QorMfAttr(f, "Element"));
      if (picked) QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(picked));
      QorBrpScope* pickedScope = picked ? QorMfFindScopeOf(picked) : nullptr;
      QorBody* pickedBody = picked ? QorMfGetResultBody(picked) : nullptr;
      if (QorCell* c = pickedScope && pickedBody
                           ? CellOfFacesSpelling(pickedBody, pickedScope, faces->GetString(0).ToUtf8())
                           : nullptr)
        if (std::vector<std::string> now = pickedScope->GetIdentities(c); RankedPrefix(now) == RankedPrefix(want))
          want = std::move(now);
    }
  QorListPtrQorCell cells;
  body->GetAllCells(cells, dim);
  std::vector<std::pair<double, QorCell*>> found;
  const std::optional<QorMathPoint> hint = HintOf(f);
  for (int k = 1; k <= cells.Size(); ++k) {
    std::vector<std::string> have = s->GetIdentities(cells[k]);
    bool all = std::all_of(want.begin(), want.end(),
                           [&](const std::string& w) { return std::find(have.begin(), have.end(), w) != have.end(); });
    if (!all) continue;
    found.push_back({hint ? Distance(Centre(cells[k]), *hint) : 0.0, cells[k]});
  }
  // Picked under a rank of a part opened as stored that a build of the current rule spells by the edge's faces.
  if (found.empty() && dim == 1) {
    std::vector<std::string> spelled;
    if (QorCell* c = CellOfStoredRank(el, want, hint ? &*hint : nullptr, body, s, spelled)) found.push_back({0.0, c});
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& x : found) oCells.Append(x.second);
  return int(found.size());
}
}  // namespace

bool QorMf::RanksSpelledAsNow(const QorISpecObject_var& iReference, std::vector<std::string>& oIds)
{
  if (!iReference || !iReference->IsSubTypeOf("MfBRepEdge") || IsLost(iReference)) return false;
  const QorISpecObject_var el = QorMfHeld(QorMfAttr(iReference, "Element"));
  QorBody_var storedBody;
  QorBaseUnknown_var storedScope;
  if (!el || !RankedEdgesStore(el, storedBody, storedScope)) return false;
  QorBrpScope* s = QorMfFindScopeOf(el);
  QorBody* body = QorMfGetResultBody(el);
  const std::vector<std::string> want = StoredIds(iReference);
  if (!s || !body || want.empty()) return false;
  const std::optional<QorMathPoint> hint = HintOf(iReference);
  const QorMathPoint* near = hint ? &*hint : nullptr;
  if (CellCarrying(body, s, 1, want, near)) return false;
  return CellOfStoredRank(el, want, near, body, s, oIds) != nullptr;
}

QorISpecObject_var QorMfShownFeature(const QorISpecObject_var& iObject)
{
  for (QorISpecObject_var o = iObject; o; o = Spec(o->GetFather()))
    if (IsBody(Spec(o->GetFather()))) return o;
  return iObject;
}

std::string QorMfReferenceText(const QorISpecObject_var& iReference)
{
  if (!iReference) return {};
  const char* kind = iReference->IsSubTypeOf("MfBRepEdge") ? "an edge" : iReference->IsSubTypeOf("MfBRepVertex") ? "a vertex" : "a face";
  const QorISpecObject_var el = QorMfHeld(QorMfAttr(iReference, "Element"));
  const std::vector<std::string> ids = StoredIds(iReference);
  std::string text = kind;
  if (el) text += " of " + QorMfShownFeature(el)->GetName().ToUtf8();
  if (!ids.empty()) text += " (" + ids.front() + ")";
  return text;
}

std::string QorMfLostReferenceDiagnostic(const QorISpecObject_var& iFeature, const std::string& iWhat)
{
  const std::string name = iFeature ? iFeature->GetName().ToUtf8() : std::string();
  return name + " references " + iWhat + ", which the part as built now does not have: edit " + name +
         " and pick it again.";
}

namespace {
bool IsReference(const QorISpecObject_var& f)
{
  return f && !f->IsStartUp() &&
         (f->IsSubTypeOf("MfBRepFace") || f->IsSubTypeOf("MfBRepEdge") || f->IsSubTypeOf("MfBRepVertex"));
}
}  // namespace

bool QorMfReadsLostReference(const QorISpecObject_var& iFeature, std::string* oWhat)
{
  if (!iFeature) return false;
  std::set<QorBaseUnknown*> seen{iFeature->GetImpl()};
  std::vector<QorISpecObject_var> due{iFeature};
  std::vector<std::string> found;
  while (!due.empty()) {
    const QorISpecObject_var o = due.back();
    due.pop_back();
    std::unique_ptr<QorListValQorISpecAttribute_var> attributes(o->ListAttributes());
    for (int i = 1; attributes && i <= attributes->Size(); ++i) {
      const QorISpecAttribute_var& a = (*attributes)[i];
      const int kind = a ? a->GetKind() : 0, element = kind == tk_list ? a->GetElementKind() : kind;
      if (element != tk_specobject && element != tk_component) continue;
      const int count = kind == tk_list ? a->Size() : 1;
      for (int k = 1; k <= count; ++k) {
        QorISpecObject_var held(a->GetSpecObject(kind == tk_list ? k : 0), QorAdopt);
        if (!held || !seen.insert(held->GetImpl()).second) continue;
        if (IsReference(held)) {
          if (!IsLost(held)) continue;
          const std::string what = QorMfAttr(held, "_MfLost")->GetString(0).ToUtf8();
          if (std::find(found.begin(), found.end(), what) == found.end()) found.push_back(what);
          continue;
        }
        QorISpecObject_var father(held->GetFather(), QorAdopt);
        if (element == tk_component || (father && father->GetImpl() == o->GetImpl()) || held->IsSubTypeOf("PRTSketch"))
          due.insert(due.begin(), held);
      }
    }
  }
  if (found.empty()) return false;
  if (oWhat) {
    oWhat->clear();
    for (const std::string& what : found) *oWhat += (oWhat->empty() ? "" : ", ") + what;
  }
  return true;
}

bool QorMfIsLostReference(const QorISpecObject_var& iReference, const QorISpecObject_var& iContext, std::string* oWhat)
{
  if (!IsReference(iReference)) return false;
  bool lost = IsLost(iReference);
  if (!lost) {
    const QorISpecObject_var el = iContext ? Holder(iContext) : QorMfHeld(QorMfAttr(iReference, "Element"));
    if (el) QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(el));
    QorListPtrQorCell cells;
    lost = el && QorMfGetResultBody(el) && QorMfFindScopeOf(el) && !StoredIds(iReference).empty() &&
           Resolve(iReference, el, cells) == 0;
  }
  if (lost && oWhat) {
    QorISpecAttribute_var a = QorMfAttr(iReference, "_MfLost");
    *oWhat = a && a->IsValuated() ? a->GetString(0).ToUtf8() : QorMfReferenceText(iReference);
  }
  return lost;
}

QorISpecObject_var QorMfBRepAccess::FeaturizeInto(const QorISpecObject_var& iElement)
{
  // A lost access names nothing to featurise.
  QorCell* c = Cell();
  if (!c || !iElement) return {};
  QorIContainer_var cont = QorIContainer_var(iElement->GetFeatContainer(), QorAdopt);
  const char* type = dim == 2 ? "MfBRepFace" : dim == 1 ? "MfBRepEdge" : "MfBRepVertex";
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", type, type, cont));
  if (!su) (new QorMfErrNullPointerAccess(type))->Throw(__FILE__, __LINE__);
  QorISpecObject_var f = Spec(su->Instanciate("", cont, 0));
  QorISpecAttribute_var(f->AddAttribute("Element", tk_specobject, QorAttrNeutral), QorAdopt)->SetSpecObject(iElement, 0, 0, 0);
  std::string text;
  for (auto& id : ids) text += id + "\n";
  QorISpecAttribute_var(f->AddAttribute("_Ids", tk_string, QorAttrNeutral), QorAdopt)->SetString(text.c_str(), 0);
  QorMathPoint p = Centre(c);
  QorListValdouble h;
  h.Append(p.GetX());
  h.Append(p.GetY());
  h.Append(p.GetZ());
  QorISpecAttribute_var(f->AddAttribute("_Hint", tk_list, tk_double, QorAttrNeutral), QorAdopt)->SetListDouble(h);
  if (dim == 1 && !RankedPrefix(ids).empty())
    if (auto* body = dynamic_cast<QorBody*>(heldBody.Ptr()))
      if (QorBrpScope* scope = QorMfFindScopeOf(element))
        if (const std::string faces = FacesSpelling(body, scope, c); !faces.empty())
          QorISpecAttribute_var(f->AddAttribute("_FacesIds", tk_string, QorAttrNeutral), QorAdopt)
              ->SetString(faces.c_str(), 0);
  return f;
}

class QorMfBRepFeatureExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfBRepFeatureExt)
public:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  QorBody* GetBody() { return QorMfGetResultBody(GetGeometricalElement()); }
  QorISpecObject_var GetGeometricalElement() { return QorMfHeld(QorMfAttr(Self(), "Element")); }
  HRESULT GetCells(const QorISpecObject_var& iElement, QorListPtrQorCell& oCells)
  {
    Resolve(Self(), iElement, oCells);
    return S_OK;
  }
  int IsResolvable(const QorISpecObject_var& iElement)
  {
    QorListPtrQorCell c;
    return Resolve(Self(), iElement, c) > 0 ? 1 : 0;
  }
  HRESULT GetCells(const QorISpecObject_var& iElement, QorListPtrQorCell& oCells, QorRawCollint& oOrient)
  {
    Resolve(Self(), iElement, oCells);
    for (int k = 1; k <= oCells.Size(); ++k) oOrient.Append(1);
    return S_OK;
  }
  int IsSame(const QorBaseUnknown_var& iOther)
  {
    QorISpecObject_var o(iOther.Ptr());
    return o && StoredIds(o) == StoredIds(Self()) ? 1 : 0;
  }
  HRESULT GetAdjacentSurfaces(const QorISpecObject_var& iElement, QorListValQorBaseUnknown_var& oFaces)
  {
    QorISpecObject_var el = iElement ? Holder(iElement) : GetGeometricalElement();
    QorBody* body = QorMfGetResultBody(el);
    QorListPtrQorCell cells, near;
    Resolve(Self(), el, cells);
    if (!body) return E_FAIL;
    for (int k = 1; k <= cells.Size(); ++k) QorMfAdjacentCells(cells[k], body, 2, near);
    for (int k = 1; k <= near.Size(); ++k)
      if (QorIBRepAccess_var a = QorBRepDecode(QorIContainer_var(), near[k], el)) oFaces.Append(QorBaseUnknown_var(a.Ptr()));
    return S_OK;
  }
  QorFace* GetFirstFace()
  {
    QorListPtrQorCell c;
    Resolve(Self(), QorISpecObject_var(), c);
    for (int k = 1; k <= c.Size(); ++k)
      if (c[k]->GetDimension() == 2) return static_cast<QorFace*>(c[k]);
    return nullptr;
  }
  QorSurface* GetFirstSurface()
  {
    QorFace* f = GetFirstFace();
    return f ? f->GetSurface() : nullptr;
  }
  HRESULT GetSurfaces(QorListPtr<QorSurface>& oSurfaces)
  {
    QorListPtrQorCell c;
    Resolve(Self(), QorISpecObject_var(), c);
    for (int k = 1; k <= c.Size(); ++k)
      if (c[k]->GetDimension() == 2)
        if (QorSurface* s = static_cast<QorFace*>(c[k])->GetSurface()) oSurfaces.Append(s);
    return S_OK;
  }
  // The creating features of the stored grandfathers, each once, in grandfather order.
  HRESULT GetFeatures(QorListValQorISpecObject_var& oFeatures)
  {
    std::set<unsigned long> seen;
    for (auto& id : StoredIds(Self())) {
      if (id.size() < 2 || id[0] != 'T') continue;
      unsigned long tag = std::strtoul(id.c_str() + 1, nullptr, 10);
      if (!seen.insert(tag).second) continue;
      if (QorISpecObject_var f = Spec(QorMfFindSpecObject(static_cast<unsigned int>(tag), GetImpl()))) oFeatures.Append(f);
    }
    return S_OK;
  }
  // QorIOrientation: +1/-1, the use of the first resolved face in the body (its element's result when
  // null); +1 when not found.
  int GetOrientation(QorBody* iBody) const
  {
    auto* self = const_cast<QorMfBRepFeatureExt*>(this);
    QorListPtrQorCell c;
    Resolve(self->Self(), QorISpecObject_var(), c);
    QorBody* body = iBody ? iBody : self->GetBody();
    if (!c.Size() || !body) return 1;
    for (int d = 1; d <= body->GetNumberOfDomains(); ++d) {
      int pos = 0;
      short o = 1;
      if (body->GetDomain(d)->GetCellPosition(c[1], pos, o) && pos > 0) return o < 0 ? -1 : 1;
    }
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(QorMfBRepFeatureExt, QorExtensionAdapter, QorKindCodeExtension, "MfBRepFace", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorMfBRepFeatureExt, "MfBRepEdge")
QOR_EXTENSION_OF(QorMfBRepFeatureExt, "MfBRepVertex")
QOR_TIE(QorIMfBRep, QorMfBRepFeatureExt)
QOR_TIE(QorIMfRsur, QorMfBRepFeatureExt)
QOR_TIE(QorIMfRedge, QorMfBRepFeatureExt)
QOR_TIE(QorIMfWireRedge, QorMfBRepFeatureExt)
QOR_TIE(QorIMfFedge, QorMfBRepFeatureExt)
QOR_TIE(QorIMfFsur, QorMfBRepFeatureExt)
QOR_TIE(QorIMfGeom, QorMfBRepFeatureExt)
QOR_TIE(QorIMove, QorMfBRepFeatureExt)
QOR_TIE(QorIOrientation, QorMfBRepFeatureExt)

// ---------------------------------------------------------------------------------------------
// Procedural reports. A report's open sub-reports live while the build runs; they are kept per
// feature outside the document (a report is never saved).
namespace {
struct SubReport {
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  int mode = 0;
  QorISpecObject_var target;
  QorTpkJournalList* journal = nullptr;
  bool ownsJournal = true;
};
std::map<QorBaseUnknown*, std::vector<SubReport>>& Reports()
{
  static auto* m = new std::map<QorBaseUnknown*, std::vector<SubReport>>;
  return *m;
}
void Close(SubReport& r)
{
  if (r.ownsJournal) delete r.journal;
  r.journal = nullptr;
}
}  // namespace

class QorMfProcReportExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfProcReportExt)
public:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  std::vector<SubReport>& Open() { return Reports()[GetImpl()]; }

  HRESULT CreateProcReport(const QorListValQorISpecObject_var& iInputs, const QorListValQorUnicodeString& iKeys,
                           int iMode, const QorISpecObject_var& iTarget)
  {
    SubReport r;
    r.inputs = iInputs;
    r.keys = iKeys;
    r.mode = iMode;
    r.target = iTarget;
    r.journal = new QorTpkJournalList();
    Open().push_back(std::move(r));
    return S_OK;
  }
  QorTpkJournalList* GetProcJournal()
  {
    auto& o = Open();
    return o.empty() ? nullptr : o.back().journal;
  }
  HRESULT SetProcJournal(QorTpkJournalList* iJournal)
  {
    auto& o = Open();
    if (o.empty()) return E_FAIL;
    if (o.back().journal == iJournal) return S_OK;
    Close(o.back());
    o.back().journal = iJournal;
    o.back().ownsJournal = false;  // the caller's
    return S_OK;
  }
  HRESULT StoreProcReport(QorBody* iBody, int iNewShape, int iDestination)
  {
    return StoreProcReport(iBody, iNewShape, iDestination, QorISpecObject_var());
  }
  HRESULT StoreProcReport(QorBody* iBody, const QorListValQorISpecObject_var& iExtraInputs,
                          const QorListValQorUnicodeString& iExtraKeys, int iDestination, const QorISpecObject_var& iTarget)
  {
    // The extra inputs join the inputs of the sub-report the store will use.
    int at = Pick(iDestination, iTarget);
    if (at < 0) return E_FAIL;
    SubReport& r = Open()[size_t(at)];
    for (int i = 1; i <= iExtraInputs.Size(); ++i) {
      r.inputs.Append(iExtraInputs[i]);
      r.keys.Append(i <= iExtraKeys.Size() ? iExtraKeys[i] : MfKeyNone());
    }
    return StoreProcReport(iBody, 0, iDestination, iTarget);
  }
  // The sub-report a store uses: the one opened for that target, else the last of that mode, else the last.
  int Pick(int iDestination, const QorISpecObject_var& iTarget)
  {
    auto& o = Open();
    int at = -1;
    if (iDestination == 2 && iTarget)
      for (int i = int(o.size()) - 1; i >= 0 && at < 0; --i)
        if (o[size_t(i)].mode == 2 && o[size_t(i)].target == iTarget) at = i;
    for (int i = int(o.size()) - 1; i >= 0 && at < 0; --i)
      if (o[size_t(i)].mode == iDestination) at = i;
    if (at < 0) at = int(o.size()) - 1;
    return at;
  }
  HRESULT StoreProcReport(QorBody* iBody, int, int iDestination, const QorISpecObject_var& iTarget)
  {
    auto& o = Open();
    if (o.empty() || !iBody) return E_FAIL;
    int at = Pick(iDestination, iTarget);
    SubReport& r = o[size_t(at)];
    QorISpecObject_var self = Self();
    QorISpecObject_var dest;
    if (iDestination == 0) dest = self;
    else if (iDestination == 1) dest = ResultOut(self, true);
    else dest = iTarget ? iTarget : r.target;
    if (!dest) return E_FAIL;
    QorListValQorBaseUnknown_var l;
    l.Append(QorBaseUnknown_var(iBody));
    QorMfSetResultBodies(dest, l);
    NameWith(self, dest, iBody, r.journal, r.inputs);
    Close(r);
    o.erase(o.begin() + at);
    if (o.empty()) Reports().erase(GetImpl());
    return S_OK;
  }
  int IsProcReportOpen()
  {
    auto it = Reports().find(GetImpl());
    return it != Reports().end() && !it->second.empty() ? 1 : 0;
  }
  void EndProcReport()
  {
    auto it = Reports().find(GetImpl());
    if (it == Reports().end()) return;
    for (auto& r : it->second) Close(r);
    Reports().erase(it);
  }
  void AbandonProcReport() { EndProcReport(); }
  void PrepareProcReports(int) {}
};
QOR_IMPLEMENT_CLASS(QorMfProcReportExt, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorIMfProcReport, QorMfProcReportExt)

// ---------------------------------------------------------------------------------------------
// Decoding by name, by key, by body and in a scope.
QorIBRepAccess_var QorBRepDecode(const QorIContainer_var& iContainer, QorCell* iCell, QorBody* iBody)
{
  if (!iContainer || !iCell || !iBody) return {};
  QorListValQorBaseUnknown_var* members = iContainer->ListMembers("QorISpecObject");
  QorISpecObject_var holder;
  if (members)
    for (auto& m : *members) {
      QorISpecObject_var f(m.Ptr());
      if (!f || f->IsStartUp() || holder) continue;
      for (auto& b : QorMfGetResultBodies(f))
        if (b.Ptr() == static_cast<QorBaseUnknown*>(iBody)) holder = f;
    }
  delete members;
  return holder ? QorBRepDecode(iContainer, iCell, holder) : QorIBRepAccess_var();
}

QorIBRepAccess_var QorBRepDecodeInScope(const QorIContainer_var& iScopeContainer, QorCell* iCell,
                                        const QorISpecObject_var& iFeature)
{
  return QorBRepDecode(iScopeContainer, iCell, iFeature);
}

namespace {
QorListValQorBaseUnknown_var Accesses(const QorISpecObject_var& iElement, const QorListPtrQorCell& iCells)
{
  QorListValQorBaseUnknown_var r;
  QorIContainer_var c = iElement ? QorIContainer_var(iElement->GetFeatContainer(), QorAdopt) : QorIContainer_var();
  for (int k = 1; k <= iCells.Size(); ++k)
    if (QorIBRepAccess_var a = QorBRepDecode(c, iCells[k], iElement)) r.Append(QorBaseUnknown_var(a.Ptr()));
  return r;
}

// The generation sources written in a creation identity "T<tag>|<label>|(s1)(s2)#n" (top level only).
std::vector<std::string> DirectSources(const std::string& id)
{
  std::vector<std::string> r;
  size_t a = id.find('|'), b = a == std::string::npos ? a : id.find('|', a + 1);
  if (b == std::string::npos) return r;
  int depth = 0;
  size_t start = 0;
  for (size_t i = b + 1; i < id.size(); ++i) {
    if (id[i] == '(') {
      if (depth++ == 0) start = i + 1;
    } else if (id[i] == ')') {
      if (--depth == 0) r.push_back(id.substr(start, i - start));
    } else if (depth == 0 && id[i] == '#') {
      break;
    }
  }
  return r;
}

// The identities of a cell in the scope of whatever feature holds it.
std::vector<std::string> IdentitiesOf(QorCell* iCell, const QorISpecObject_var& iContext)
{
  QorIContainer_var c = QorIContainer_var(iContext->GetFeatContainer(), QorAdopt);
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  std::vector<std::string> ids;
  if (members)
    for (auto& m : *members) {
      QorISpecObject_var f(m.Ptr());
      if (!f || f->IsStartUp() || !ids.empty()) continue;
      for (auto& b : QorMfGetResultBodies(f))
        if (auto* body = dynamic_cast<QorBody*>(b.Ptr()); body && body->Contains(iCell))
          if (QorBrpScope* s = QorMfFindScopeOf(f)) ids = s->GetIdentities(iCell);
    }
  delete members;
  return ids;
}
}  // namespace

QorListValQorBaseUnknown_var QorBRepDecode(const QorISpecObject_var& iOwner, const QorUnicodeString& iName,
                                           const QorISpecObject_var& iElement)
{
  QorListPtrQorCell cells;
  if (FAILED(QorBRepDecodeNamed(iOwner, iName, iElement, cells))) return {};
  return Accesses(Holder(iElement), cells);
}

QorListValQorBaseUnknown_var QorBRepDecode(const QorISpecObject_var& iOwner, const QorUnicodeString& iKey,
                                           QorCell* iInputCell, const QorISpecObject_var& iElement)
{
  if (!iOwner || !iInputCell || !iElement) return {};
  if (iKey != MfKeyExtrudedFrom() && iKey != MfKeyNone()) return {};
  std::vector<std::string> from = IdentitiesOf(iInputCell, iOwner);
  if (from.empty()) return {};
  std::string prefix = "T" + std::to_string(QorMfGetDiezele(iOwner)) + "|";
  QorISpecObject_var h = Holder(iElement);
  QorBrpScope* s = QorMfFindScopeOf(h);
  QorBody* body = QorMfGetResultBody(h);
  if (!s || !body) return {};
  QorListPtrQorCell found;
  for (int dim : {2, 1}) {
    QorListPtrQorCell cells;
    body->GetAllCells(cells, dim);
    for (int k = 1; k <= cells.Size(); ++k) {
      bool hit = false;
      for (auto& id : s->GetIdentities(cells[k])) {
        if (id.rfind(prefix, 0) != 0) continue;
        for (auto& src : DirectSources(id))
          if (std::find(from.begin(), from.end(), src) != from.end()) hit = true;
      }
      if (hit) found.Append(cells[k]);
    }
    // Faces when there are any, else edges (a wire profile's swept edges).
    if (found.Size()) break;
  }
  return Accesses(h, found);
}

QorBody* QorMfTopoServices::CreateInternalBody(const QorListPtrQorCell& iCells)
{
  if (!iCells.Size() || !iCells[1]) return nullptr;
  QorGeoFactory* fac = iCells[1]->GetContainer();
  if (!fac) return nullptr;
  QorBody* body = fac->CreateBody();
  std::map<int, QorDomain*> domains;
  for (int k = 1; k <= iCells.Size(); ++k) {
    QorCell* c = iCells[k];
    if (!c) continue;
    int d = c->GetDimension();
    if (!domains.count(d)) {
      domains[d] = body->CreateDomain(d, 3, 3);
      body->AddDomain(domains[d]);
    }
    domains[d]->AddCell(c, 1);
  }
  return body;
}

// ---------------------------------------------------------------------------------------------
// What a feature contributed to an element, and its named items.
class QorMfGeometryAccessExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfGeometryAccessExt)
public:
  HRESULT GetContributedCells(const QorISpecObject_var& iElement, QorListPtrQorCell& oCells)
  {
    QorISpecObject_var h = Holder(iElement);
    QorBrpScope* s = QorMfFindScopeOf(h);
    QorBody* body = QorMfGetResultBody(h);
    if (!s || !body) return E_FAIL;
    std::string prefix = "T" + std::to_string(QorMfGetDiezele(GetImpl())) + "|";
    for (int dim : {2, 1}) {
      QorListPtrQorCell cells;
      body->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k)
        for (auto& id : s->GetIdentities(cells[k]))
          if (id.rfind(prefix, 0) == 0) {
            oCells.Append(cells[k]);
            break;
          }
    }
    return S_OK;
  }
  HRESULT GetNamedCells(const QorUnicodeString& iName, const QorISpecObject_var& iElement, QorListPtrQorCell& oCells)
  {
    return QorBRepDecodeNamed(QorISpecObject_var(GetImpl()), iName, iElement, oCells);
  }
};
QOR_IMPLEMENT_CLASS(QorMfGeometryAccessExt, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorIMfGeometryAccess, QorMfGeometryAccessExt)
