// Positions in the chain's order for results stored in another order: the mark, the hidden copy of the
// document built by the chain, and the match of its cells with the real result's by geometry.
#include "QorMfInternal.h"
#include "QorMechanicalModeler/QorMfChainOrder.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_ExtPC.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>

using namespace QorMf;

namespace {
// 1: the stored result's cells are not in the chain's order (storing a result unsets it: QorMfStorage.cpp).
const char kMark[] = "_MfCellOrder";

bool Marked(const QorISpecObject_var& iHolder)
{
  QorISpecAttribute_var a = QorMfAttr(iHolder, kMark);
  return a && a->IsValuated() && a->GetInteger(0) == 1;
}
}  // namespace

void QorMfMarkOutOfChainOrder(const QorISpecObject_var& iHolder, bool iMarked)
{
  if (!iHolder) return;
  WriteKeepingState(iHolder, [&] {
    if (iMarked) {
      if (QorISpecAttribute_var a = QorMfEnsureAttr(iHolder, kMark, tk_integer)) a->SetInteger(1, 0);
    } else if (QorISpecAttribute_var a = QorMfAttr(iHolder, kMark)) {
      if (a->IsValuated()) a->Unset();
    }
  });
}

bool QorMfIsOutOfChainOrder(const QorISpecObject_var& iElement)
{
  if (!iElement) return false;
  if (Marked(iElement)) return true;
  QorISpecObject_var out = ResultOut(iElement, false);
  return out && out != iElement && Marked(out);
}

// ---------------------------------------------------------------------------------------------------
// The match by geometry.
namespace {
struct Cell {
  QorCell* cell = nullptr;
  TopoDS_Shape shape;  // as the body uses it (its orientation there)
  Bnd_Box box;
  int kind = -1;       // GeomAbs_SurfaceType or GeomAbs_CurveType
};

// The cells of a dimension of a body, in its order, with their shapes as the body uses them.
std::vector<Cell> CellsOf(QorBody* iBody, int iDimension)
{
  std::vector<Cell> cells;
  QorListPtrQorCell list;
  iBody->GetAllCells(list, iDimension);
  TopTools_IndexedMapOfShape used;
  TopExp::MapShapes(QorOcct::BodyShape(iBody), iDimension == 2 ? TopAbs_FACE : TopAbs_EDGE, used);
  for (int i = 1; i <= list.Size(); ++i) {
    Cell c;
    c.cell = list[i];
    TopoDS_Shape s = QorOcct::CellShape(list[i]);
    const int at = s.IsNull() ? 0 : used.FindIndex(s);
    if (at > 0) s = used(at);
    c.shape = s;
    if (!s.IsNull() && s.ShapeType() == TopAbs_FACE) {
      BRepBndLib::Add(s, c.box);
      c.kind = int(BRepAdaptor_Surface(TopoDS::Face(s)).GetType());
    } else if (!s.IsNull() && s.ShapeType() == TopAbs_EDGE && !BRep_Tool::Degenerated(TopoDS::Edge(s))) {
      BRepBndLib::Add(s, c.box);
      c.kind = int(BRepAdaptor_Curve(TopoDS::Edge(s)).GetType());
    }
    cells.push_back(std::move(c));
  }
  return cells;
}

// The outward normal of a face at a point of its surface's parameters; false where none is defined.
bool Normal(const TopoDS_Face& iFace, double iU, double iV, gp_Dir& oNormal)
{
  BRepAdaptor_Surface surface(iFace);
  BRepLProp_SLProps props(surface, iU, iV, 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  oNormal = props.Normal();
  if (iFace.Orientation() == TopAbs_REVERSED) oNormal.Reverse();
  return true;
}

// A point on a face's surface within the tolerance, and its parameters.
bool OnSurface(const TopoDS_Face& iFace, const gp_Pnt& iPoint, double iTolerance, double& oU, double& oV)
{
  Handle(Geom_Surface) surface = BRep_Tool::Surface(iFace);
  if (surface.IsNull()) return false;
  GeomAPI_ProjectPointOnSurf projection(iPoint, surface);
  if (!projection.IsDone() || projection.NbPoints() < 1 || projection.LowerDistance() > iTolerance) return false;
  projection.LowerDistanceParameters(oU, oV);
  return true;
}

// A point on an edge (its curve between its limits) within the tolerance.
bool OnEdge(const TopoDS_Edge& iEdge, const gp_Pnt& iPoint, double iTolerance)
{
  BRepAdaptor_Curve curve(iEdge);
  Extrema_ExtPC extrema(iPoint, curve);
  bool on = false;
  if (extrema.IsDone())
    for (int i = 1; i <= extrema.NbExt() && !on; ++i) on = extrema.SquareDistance(i) <= iTolerance * iTolerance;
  // The ends, which the extrema may leave out.
  on = on || BRep_Tool::Pnt(TopExp::FirstVertex(iEdge)).Distance(iPoint) <= iTolerance ||
       BRep_Tool::Pnt(TopExp::LastVertex(iEdge)).Distance(iPoint) <= iTolerance;
  return on;
}

// Points of a face's boundary: its vertices and the middles of its edges.
std::vector<gp_Pnt> BoundaryPoints(const TopoDS_Face& iFace)
{
  std::vector<gp_Pnt> points;
  for (TopExp_Explorer x(iFace, TopAbs_VERTEX); x.More(); x.Next()) points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(x.Current())));
  for (TopExp_Explorer x(iFace, TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    if (BRep_Tool::Degenerated(e)) continue;
    BRepAdaptor_Curve c(e);
    points.push_back(c.Value(0.5 * (c.FirstParameter() + c.LastParameter())));
  }
  return points;
}

// Whether the real face holds the chain face: same kind of surface, the chain face's inner point inside
// the real face (IN, or ON its boundary within the tolerance: oState) with the same outward normal, its
// boundary points on the real face's surface.
bool FaceHolds(const Cell& iReal, const Cell& iChain, const gp_Pnt& iInner, const gp_Dir& iNormal,
               const std::vector<gp_Pnt>& iBoundary, double iTolerance, TopAbs_State& oState)
{
  oState = TopAbs_OUT;
  if (iReal.kind != iChain.kind || iReal.box.IsOut(iInner)) return false;
  const TopoDS_Face& real = TopoDS::Face(iReal.shape);
  const double tol = iTolerance + BRep_Tool::Tolerance(real);
  double u = 0, v = 0;
  if (!OnSurface(real, iInner, tol, u, v)) return false;
  gp_Dir normal;
  if (!Normal(real, u, v, normal) || normal.Dot(iNormal) < 0.999) return false;
  BRepClass_FaceClassifier classifier(real, iInner, tol);
  if (classifier.State() != TopAbs_IN && classifier.State() != TopAbs_ON) return false;
  for (const gp_Pnt& p : iBoundary) {
    double pu = 0, pv = 0;
    if (!OnSurface(real, p, tol, pu, pv)) return false;
  }
  oState = classifier.State();
  return true;
}

// Whether the real edge holds the chain edge: same kind of curve, the chain edge's middle and ends on it.
bool EdgeHolds(const Cell& iReal, const Cell& iChain, const std::vector<gp_Pnt>& iPoints, double iTolerance)
{
  if (iReal.kind != iChain.kind || iReal.box.IsOut(iPoints.front())) return false;
  const TopoDS_Edge& real = TopoDS::Edge(iReal.shape);
  const double tol = iTolerance + BRep_Tool::Tolerance(real);
  for (const gp_Pnt& p : iPoints)
    if (!OnEdge(real, p, tol)) return false;
  return true;
}
}  // namespace

struct QorMfCellMatch::Data {
  QorBody_var chain, real;                      // kept while the match lives
  std::vector<QorCell*> realOf[3];              // by dimension, chain position - 1
  std::unordered_map<const QorCell*, int> first;  // real cell -> first chain position
};

QorMfCellMatch::QorMfCellMatch(QorBody* iChain, QorBody* iReal) : _d(new Data)
{
  _d->chain = QorBody_var(iChain);
  _d->real = QorBody_var(iReal);
  if (!iChain || !iReal) return;
  const double tolerance = std::max(1e-6 * QorMfSignatureSize(iReal), 1e-9);
  for (int dim : {2, 1}) {
    std::vector<Cell> chain = CellsOf(iChain, dim), real = CellsOf(iReal, dim);
    std::vector<QorCell*>& to = _d->realOf[dim];
    to.assign(chain.size(), nullptr);
    for (size_t i = 0; i < chain.size(); ++i) {
      const Cell& c = chain[i];
      if (c.kind < 0) continue;
      QorCell* found = nullptr;
      int holders = 0;
      if (dim == 2) {
        const TopoDS_Face& face = TopoDS::Face(c.shape);
        QorMathPoint inner;
        QorSurParam uv;
        if (!static_cast<QorFace*>(c.cell)->GetSamplePoint(inner, &uv)) continue;
        gp_Dir normal;
        if (!Normal(face, uv.GetU(), uv.GetV(), normal)) continue;
        const gp_Pnt p = QorOcct::Pnt(inner);
        const std::vector<gp_Pnt> boundary = BoundaryPoints(face);
        // The inner point of a small face may lie within the tolerance of its boundary, and so ON a real
        // face beside the one holding it on the same surface: a face holding it IN goes before those.
        QorCell* on = nullptr;
        int onHolders = 0;
        for (const Cell& r : real) {
          TopAbs_State state = TopAbs_OUT;
          if (r.kind < 0 || !FaceHolds(r, c, p, normal, boundary, tolerance, state)) continue;
          if (state == TopAbs_IN) ++holders, found = r.cell;
          else ++onHolders, on = r.cell;
        }
        if (holders == 0) holders = onHolders, found = on;
      } else {
        const TopoDS_Edge& edge = TopoDS::Edge(c.shape);
        BRepAdaptor_Curve curve(edge);
        std::vector<gp_Pnt> points = {curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())),
                                      BRep_Tool::Pnt(TopExp::FirstVertex(edge)),
                                      BRep_Tool::Pnt(TopExp::LastVertex(edge))};
        for (const Cell& r : real)
          if (r.kind >= 0 && EdgeHolds(r, c, points, tolerance)) ++holders, found = r.cell;
      }
      if (holders != 1) continue;  // none, or not one cell: no answer rather than a wrong one
      to[i] = found;
      _d->first.emplace(found, int(i) + 1);
    }
  }
}

QorMfCellMatch::~QorMfCellMatch() { delete _d; }

int QorMfCellMatch::GetCount(int iDimension) const
{
  return iDimension == 1 || iDimension == 2 ? int(_d->realOf[iDimension].size()) : 0;
}

QorCell* QorMfCellMatch::RealOf(int iDimension, int iIndex) const
{
  if (iIndex < 1 || iIndex > GetCount(iDimension)) return nullptr;
  return _d->realOf[iDimension][size_t(iIndex - 1)];
}

int QorMfCellMatch::ChainPositionOf(const QorCell* iReal) const
{
  auto it = _d->first.find(iReal);
  return it == _d->first.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------------
// The hidden copy.
namespace {
struct Matched {
  QorISpecObject_var real;  // the element whose result was matched, and that result
  QorBody_var realBody;
  std::shared_ptr<const QorMfCellMatch> match;  // holds both results while it lives
};

struct Copy {
  uint64_t stamp = 0;        // the document's change count the copy was built at
  QorDocument* copy = nullptr;  // null: no copy could be made in that state
  std::unordered_map<QorBaseUnknown*, QorISpecObject_var> counterparts;
  std::unordered_map<QorBaseUnknown*, Matched> matches;  // by the object named
};

std::unordered_map<QorDocument*, Copy>& Copies()
{
  static auto* copies = new std::unordered_map<QorDocument*, Copy>;
  return *copies;
}
int gCopiesBuilt = 0;

QorDocument* DocumentOf(const QorISpecObject_var& iObject)
{
  QorILinkableObject_var l(static_cast<QorBaseUnknown*>(iObject));
  return l ? l->GetDocument() : nullptr;
}

// Closes a copy once its entry is gone.
void CloseCopy(QorDocument* iCopy)
{
  if (iCopy) QorDocumentServices::Close(iCopy);
}

// A document closing takes its copy with it; a copy closing (the session ending) leaves its entry.
void DropOnClose(QorDocument* iDocument)
{
  auto& copies = Copies();
  auto own = copies.find(iDocument);
  if (own != copies.end()) {
    QorDocument* copy = own->second.copy;
    copies.erase(own);
    CloseCopy(copy);
    return;
  }
  for (auto it = copies.begin(); it != copies.end(); ++it)
    if (it->second.copy == iDocument) {
      copies.erase(it);
      return;
    }
}
const bool gDropsOnClose = (QorDocumentServices::AddClosingHook(&DropOnClose), true);

// The documents being built by the chain.
std::vector<QorDocument*>& ByTheChain()
{
  static auto* documents = new std::vector<QorDocument*>;
  return *documents;
}

// Builds a part whole by the chain: every object out of date, then the part updated, its builds asked for
// the chain's results (IsBuiltByTheChain).
void BuildWithTheChain(QorDocument* iCopy)
{
  QorListValQorBaseUnknown_var roots = iCopy->GetRoots();
  QorISpecObject_var part(roots.Size() > 0 ? roots[1].Ptr() : nullptr);
  if (!part || !part->IsSubTypeOf("MechanicalPart")) return;
  ByTheChain().push_back(iCopy);
  struct Done {
    QorDocument* copy;
    ~Done() { ByTheChain().erase(std::remove(ByTheChain().begin(), ByTheChain().end(), copy), ByTheChain().end()); }
  } done{iCopy};
  QorMfGetGeoFactory(part);  // the stored results read, and those current marked so
  QorIContainer_var c(iCopy->GetSpecContainer(), QorAdopt);
  std::unique_ptr<QorListValQorBaseUnknown_var> members(c ? c->ListMembers("QorISpecObject") : nullptr);
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var o{(*members)[i].Ptr()})
      if (!o->IsStartUp()) o->SetUpToDate(0);
  QorMfUpdatePart(part);
}

// Writes the document to a private temporary file, opens it hidden and removes the file; null when any
// step fails.
QorDocument* OpenCopyOf(QorDocument* iDocument)
{
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor-chain-XXXXXX";
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back('\0');
  if (!mkdtemp(dir.data())) return nullptr;
  const std::string file = std::string(dir.data()) + "/copy." + iDocument->GetDocumentType().ToUtf8();
  QorDocument* copy = nullptr;
  QorUnicodeString message;
  if (SUCCEEDED(QorDocumentServices::WriteCopy(iDocument, QorUnicodeString(file.c_str()), &message)))
    (void)QorDocumentServices::OpenHidden(QorUnicodeString(file.c_str()), copy, &message);
  std::remove(file.c_str());
  rmdir(dir.data());
  return copy;
}

// The copy of the document in its current state, made and built when the kept one is of another state.
Copy* CopyOf(QorDocument* iDocument)
{
  if (!iDocument || iDocument->IsHidden()) return nullptr;
  auto& copies = Copies();
  auto it = copies.find(iDocument);
  if (it != copies.end() && it->second.stamp == iDocument->GetChangeCount()) return &it->second;
  if (it != copies.end()) {
    QorDocument* old = it->second.copy;
    copies.erase(it);
    CloseCopy(old);
  }
  // Nothing of this reaches the undo log, whose open step stays open: the document is written by its
  // saving hooks (no change), the copy is not the user's.
  QorDocument* copy = nullptr;
  {
    QorUndoLog::Unrecorded unrecorded;
    try {
      copy = OpenCopyOf(iDocument);
      if (copy) {
        ++gCopiesBuilt;
        BuildWithTheChain(copy);
      }
    } catch (QorError* e) {
      e->Flush();  // a part in error there answers what it built
    } catch (...) {
      // whatever the kernel raised there: the copy answers what it holds
    }
  }
  Copy& entry = copies[iDocument];
  entry.stamp = iDocument->GetChangeCount();
  entry.copy = copy;
  return &entry;
}

// The names from the part down to the object (its fathers' names first).
std::vector<QorUnicodeString> NamePath(const QorISpecObject_var& iObject)
{
  std::vector<QorUnicodeString> names;
  QorISpecObject_var o = iObject;
  for (int depth = 0; o && depth < 64; ++depth) {
    names.push_back(o->GetName());
    o = Spec(o->GetFather());
  }
  std::reverse(names.begin(), names.end());
  return names;
}

QorISpecObject_var FindCounterpart(QorDocument* iCopy, const QorISpecObject_var& iObject)
{
  const std::vector<QorUnicodeString> path = NamePath(iObject);
  QorIContainer_var c(iCopy->GetSpecContainer(), QorAdopt);
  std::unique_ptr<QorListValQorBaseUnknown_var> members(c ? c->ListMembers("QorISpecObject") : nullptr);
  std::vector<QorISpecObject_var> found;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var o((*members)[i].Ptr());
    if (o && !o->IsStartUp() && o->GetName() == path.back() && NamePath(o) == path) found.push_back(o);
  }
  if (found.size() == 1) return found.front();
  // Objects of one name under one father: the one of the same tag (a copy keeps its objects' tags).
  const unsigned int tag = QorMfGetDiezele(static_cast<QorBaseUnknown*>(iObject));
  for (auto& o : found)
    if (tag && QorMfGetDiezele(static_cast<QorBaseUnknown*>(o)) == tag) return o;
  return {};
}

QorISpecObject_var CounterpartIn(Copy& ioCopy, const QorISpecObject_var& iObject)
{
  if (!ioCopy.copy || !iObject) return {};
  QorBaseUnknown* key = static_cast<QorBaseUnknown*>(iObject);
  auto it = ioCopy.counterparts.find(key);
  if (it == ioCopy.counterparts.end()) it = ioCopy.counterparts.emplace(key, FindCounterpart(ioCopy.copy, iObject)).first;
  return it->second;
}

QorBody* BodyOfElement(const QorISpecObject_var& iElement)
{
  QorIGeometricalElement_var g(static_cast<QorBaseUnknown*>(iElement));
  return g ? g->GetBody() : nullptr;
}
}  // namespace

QorISpecObject_var QorMfChainOrder::Counterpart(const QorISpecObject_var& iObject)
{
  Copy* copy = CopyOf(DocumentOf(iObject));
  return copy ? CounterpartIn(*copy, iObject) : QorISpecObject_var();
}

std::shared_ptr<const QorMfCellMatch> QorMfChainOrder::MatchOf(const QorISpecObject_var& iObject, ElementOf iElementOf)
{
  if (!iObject || !iElementOf) return nullptr;
  Copy* copy = CopyOf(DocumentOf(iObject));
  if (!copy || !copy->copy) return nullptr;
  QorISpecObject_var real = iElementOf(iObject);
  QorBody* realBody = real ? BodyOfElement(real) : nullptr;
  if (!realBody) return nullptr;
  QorBaseUnknown* key = static_cast<QorBaseUnknown*>(iObject);
  auto it = copy->matches.find(key);
  if (it != copy->matches.end() && it->second.real == real && it->second.realBody.Ptr() == realBody)
    return it->second.match;
  Matched m;
  m.real = real;
  m.realBody = QorBody_var(realBody);
  if (QorISpecObject_var counterpart = CounterpartIn(*copy, iObject)) {
    const QorISpecObject_var chain = iElementOf(counterpart);
    // A result the copy did not build again keeps its mark: it is not the chain's.
    if (QorBody* chainBody = chain && !QorMfIsOutOfChainOrder(chain) ? BodyOfElement(chain) : nullptr)
      m.match = std::make_shared<const QorMfCellMatch>(chainBody, realBody);
  }
  std::shared_ptr<const QorMfCellMatch> match = m.match;
  copy->matches[key] = std::move(m);
  return match;
}

int QorMfChainOrder::GetCopiesBuilt() { return gCopiesBuilt; }

QorDocument* QorMfChainOrder::GetCopy(QorDocument* iDocument)
{
  auto it = Copies().find(iDocument);
  return it == Copies().end() ? nullptr : it->second.copy;
}

namespace {
bool& EveryBuildByTheChain()
{
  static bool every = std::getenv("QOR_BUILD_BY_CHAIN") != nullptr;
  return every;
}
}  // namespace

bool QorMfChainOrder::SetEveryBuildByTheChain(bool iOn) { return std::exchange(EveryBuildByTheChain(), iOn); }

bool QorMfChainOrder::IsBuiltByTheChain(QorBaseUnknown* iObject)
{
  if (EveryBuildByTheChain()) return true;
  if (ByTheChain().empty()) return false;
  QorILinkableObject_var linkable(iObject);
  QorDocument* document = linkable ? linkable->GetDocument() : nullptr;
  return document && std::find(ByTheChain().begin(), ByTheChain().end(), document) != ByTheChain().end();
}
