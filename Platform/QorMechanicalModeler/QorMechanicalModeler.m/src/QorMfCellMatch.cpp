// The mark of results numbered by identity, and the match of two results' cells by geometry.
#include "QorMfInternal.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorSurface.h"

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
#include <string>
#include <unordered_map>
#include <utility>

using namespace QorMf;

namespace {
// 1: the stored result's cells are numbered by identity (storing a result unsets it: QorMfStorage.cpp).
const char kMark[] = "_MfCellOrder";

bool Marked(const QorISpecObject_var& iHolder)
{
  QorISpecAttribute_var a = QorMfAttr(iHolder, kMark);
  return a && a->IsValuated() && a->GetInteger(0) == 1;
}
}  // namespace

void QorMfMarkOrderedByIdentity(const QorISpecObject_var& iHolder, bool iMarked)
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

bool QorMfIsOrderedByIdentity(const QorISpecObject_var& iElement)
{
  if (!iElement) return false;
  if (Marked(iElement)) return true;
  QorISpecObject_var out = ResultOut(iElement, false);
  return out && out != iElement && Marked(out);
}

namespace {
// 1: the part was read from, or saved from, a document of format 2.0 (QorMfNumbersCellsAsFormat20).
const char kCells20[] = "_MfCells20";

// Read from a file of format 2.0 (the files of major version 1, whose results a former naming rule spelled, are
// built again as they open and number as this version does).
bool ReadBefore21(QorDocument* iDocument)
{
  return QorSpecReadFromFormatBefore(iDocument, 2, 1) && !QorSpecReadFromFormatBefore(iDocument, 2, 0);
}

// A part saved from a document read from a file before 2.1 keeps the numbering it was read with in its file.
void KeepCells20(QorDocument* iDocument)
{
  if (!ReadBefore21(iDocument)) return;
  QorListValQorBaseUnknown_var roots = iDocument->GetRoots();
  QorISpecObject_var part(roots.Size() > 0 ? roots[1].Ptr() : nullptr);
  if (!part || !part->IsSubTypeOf("MechanicalPart")) return;
  QorISpecAttribute_var a = QorMfAttr(part, kCells20);
  if (a && a->IsValuated() && a->GetInteger(0) == 1) return;
  WriteKeepingState(part, [&] {
    if (QorISpecAttribute_var made = QorMfEnsureAttr(part, kCells20, tk_integer)) made->SetInteger(1, 0);
  });
}
const bool kKeepsCells20 = (QorDocumentServices::AddSavingHook(&KeepCells20), true);
}  // namespace

bool QorMfNumbersCellsAsFormat20(const QorISpecObject_var& iObject)
{
  const QorISpecObject_var part = iObject ? QorMfGetPart(static_cast<QorBaseUnknown*>(iObject)) : QorISpecObject_var();
  if (!part) return false;
  const QorISpecAttribute_var a = QorMfAttr(part, kCells20);
  if (a && a->IsValuated() && a->GetInteger(0) == 1) return true;
  const QorIContainer_var container(part->GetFeatContainer(), QorAdopt);
  return container && ReadBefore21(container->GetDocument());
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

// Whether the second face holds the first face: same kind of surface, the first face's inner point inside
// the second face (IN, or ON its boundary within the tolerance: oState) with the same outward normal, its
// boundary points on the second face's surface.
bool FaceHolds(const Cell& iSecond, const Cell& iFirst, const gp_Pnt& iInner, const gp_Dir& iNormal,
               const std::vector<gp_Pnt>& iBoundary, double iTolerance, TopAbs_State& oState)
{
  oState = TopAbs_OUT;
  if (iSecond.kind != iFirst.kind || iSecond.box.IsOut(iInner)) return false;
  const TopoDS_Face& second = TopoDS::Face(iSecond.shape);
  const double tol = iTolerance + BRep_Tool::Tolerance(second);
  double u = 0, v = 0;
  if (!OnSurface(second, iInner, tol, u, v)) return false;
  gp_Dir normal;
  if (!Normal(second, u, v, normal) || normal.Dot(iNormal) < 0.999) return false;
  BRepClass_FaceClassifier classifier(second, iInner, tol);
  if (classifier.State() != TopAbs_IN && classifier.State() != TopAbs_ON) return false;
  for (const gp_Pnt& p : iBoundary) {
    double pu = 0, pv = 0;
    if (!OnSurface(second, p, tol, pu, pv)) return false;
  }
  oState = classifier.State();
  return true;
}

// Whether the second edge holds the first edge: same kind of curve, the first edge's middle and ends on it.
bool EdgeHolds(const Cell& iSecond, const Cell& iFirst, const std::vector<gp_Pnt>& iPoints, double iTolerance)
{
  if (iSecond.kind != iFirst.kind || iSecond.box.IsOut(iPoints.front())) return false;
  const TopoDS_Edge& second = TopoDS::Edge(iSecond.shape);
  const double tol = iTolerance + BRep_Tool::Tolerance(second);
  for (const gp_Pnt& p : iPoints)
    if (!OnEdge(second, p, tol)) return false;
  return true;
}
}  // namespace

struct QorMfCellMatch::Data {
  QorBody_var first, second;                     // kept while the match lives
  std::vector<QorCell*> cellOf[3];               // by dimension, first result's position - 1
  std::unordered_map<const QorCell*, int> position;  // second result's cell -> first position holding it
};

QorMfCellMatch::QorMfCellMatch(QorBody* iFirst, QorBody* iSecond) : _d(new Data)
{
  _d->first = QorBody_var(iFirst);
  _d->second = QorBody_var(iSecond);
  if (!iFirst || !iSecond) return;
  const double tolerance = std::max(1e-6 * QorMfSignatureSize(iSecond), 1e-9);
  for (int dim : {2, 1}) {
    std::vector<Cell> first = CellsOf(iFirst, dim), second = CellsOf(iSecond, dim);
    std::vector<QorCell*>& to = _d->cellOf[dim];
    to.assign(first.size(), nullptr);
    for (size_t i = 0; i < first.size(); ++i) {
      const Cell& c = first[i];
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
        // The inner point of a small face may lie within the tolerance of its boundary, and so ON a second
        // face beside the one holding it on the same surface: a face holding it IN goes before those.
        QorCell* on = nullptr;
        int onHolders = 0;
        for (const Cell& r : second) {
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
        for (const Cell& r : second)
          if (r.kind >= 0 && EdgeHolds(r, c, points, tolerance)) ++holders, found = r.cell;
      }
      if (holders != 1) continue;  // none, or not one cell: no answer rather than a wrong one
      to[i] = found;
      _d->position.emplace(found, int(i) + 1);
    }
  }
}

QorMfCellMatch::~QorMfCellMatch() { delete _d; }

int QorMfCellMatch::GetCount(int iDimension) const
{
  return iDimension == 1 || iDimension == 2 ? int(_d->cellOf[iDimension].size()) : 0;
}

QorCell* QorMfCellMatch::CellOf(int iDimension, int iIndex) const
{
  if (iIndex < 1 || iIndex > GetCount(iDimension)) return nullptr;
  return _d->cellOf[iDimension][size_t(iIndex - 1)];
}

int QorMfCellMatch::PositionOf(const QorCell* iSecond) const
{
  auto it = _d->position.find(iSecond);
  return it == _d->position.end() ? 0 : it->second;
}
