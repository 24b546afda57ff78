// Faces and edges of mechanical results named in driver paths: under a feature (or a body, for its
// result solid) "Face.N" and "Edge.N" are the N-th face and edge of the result by position
// (QorMfPositions.h: a result put together from pieces by its cells' identities); the path's leaf
// is the B-rep access of that cell (QorIRSur for a face, QorIREdge for an edge; both QorIBRepAccess and
// QorIFeaturize). The same cell of the same result gives the same access, so that equal picks make
// equal paths.
#include "QorUIDriverMech/QorUIMechanicalPaths.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfPositions.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorOcct.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {
// The element whose result holds the cells named under an object, as the current result access gives
// it (a flattened sheet-metal part: its flat pattern): a body's result solid, else the object's result
// (the object itself under the default access).
QorISpecObject_var ResultElement(QorBaseUnknown* iObject)
{
  if (QorISpecObject_var r = QorMMUIResultAccess::GetToolResultFeature(QorISpecObject_var(iObject))) return r;
  if (!(QorMMUIResultAccess::GetInterface() == IID_QorIMMResultAccess))
    return QorMMUIResultAccess::GetResultFeature(QorISpecObject_var(iObject));
  return QorISpecObject_var(iObject);
}

QorBody* ResultBody(const QorISpecObject_var& iElement)
{
  QorIGeometricalElement_var g(static_cast<QorBaseUnknown*>(iElement));
  return g ? g->GetBody() : nullptr;
}

// The answers of these extensions are HRESULTs and nulls: an error raised under them (a damaged document
// read by the result access of its features) or by the modeller (a construction it refuses) is released
// there and answers the failure; oWhy, when given, says what failed.
template <class T, class F>
T Answer(T iFailure, F&& iCall, std::string* oWhy = nullptr)
{
  try {
    return iCall();
  } catch (QorError* e) {
    if (oWhy) *oWhy = e->GetNLSMessage().ToUtf8();
    e->Flush();
  } catch (const Standard_Failure& f) {
    if (oWhy) {
      *oWhy = std::string("the modeller failed: ") + f.DynamicType()->Name();
      if (const char* message = f.GetMessageString(); message && *message) *oWhy += std::string(" (") + message + ")";
    }
  }
  return iFailure;
}

// "Face.N" (dimension 2) or "Edge.N" (dimension 1), N >= 1.
bool ParseName(const char* iName, int& oDimension, int& oIndex)
{
  if (!iName) return false;
  const char* rest = nullptr;
  if (!std::strncmp(iName, "Face.", 5)) {
    oDimension = 2;
    rest = iName + 5;
  } else if (!std::strncmp(iName, "Edge.", 5)) {
    oDimension = 1;
    rest = iName + 5;
  } else {
    return false;
  }
  if (!*rest || *rest == '0') return false;
  char* end = nullptr;
  long n = std::strtol(rest, &end, 10);
  if (!end || *end || n < 1 || n > 1000000) return false;
  oIndex = int(n);
  return true;
}
}  // namespace

class QorUIMechanicalPaths : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIMechanicalPaths)
public:
  ~QorUIMechanicalPaths() override { Forget(); }

  QorBaseUnknown* ResolveChild(const char* iName)
  {
    return Answer<QorBaseUnknown*>(nullptr, [&] { return Resolve(iName); });
  }

  QorString GetChildName(QorBaseUnknown* iChild)
  {
    QorCell* cell = CellOf(iChild);
    return cell ? QorString(QorUICellName(GetImpl(), cell)) : QorString();
  }

  // The point projected onto the face's surface or the edge's curve.
  HRESULT PlacePoint(QorBaseUnknown* iChild, double* ioPoint)
  {
    QorCell* cell = ioPoint ? CellOf(iChild) : nullptr;
    if (!cell) return E_FAIL;
    const QorMathPoint p(ioPoint);
    QorMathPoint on;
    if (auto* face = dynamic_cast<QorFace*>(cell)) {
      QorSurface* surface = face->GetSurface();
      QorSurParam param;
      if (!surface || !surface->GetParam(p, param)) return E_FAIL;
      on = surface->EvalPoint(param);
    } else if (auto* edge = dynamic_cast<QorEdge*>(cell)) {
      QorEdgeCurve* curve = edge->GetCurve();
      QorCrvParam param;
      if (!curve || !curve->GetParam(p, param)) return E_FAIL;
      on = curve->EvalPoint(param);
    } else {
      return E_FAIL;
    }
    on.GetCoord(ioPoint);
    return S_OK;
  }

  // Every face, then every edge, of the result, in the order of their positional names.
  HRESULT ListCells(std::vector<QorUICell>& oCells)
  {
    std::string why;
    return TryListCells(oCells, why);
  }
  HRESULT TryListCells(std::vector<QorUICell>& oCells, std::string& oWhy)
  {
    oCells.clear();
    oWhy.clear();
    const HRESULT hr = Answer<HRESULT>(E_FAIL, [&] { return List(oCells); }, &oWhy);
    if (FAILED(hr)) oCells.clear();
    return hr;
  }

private:
  static void Put(const gp_XYZ& iVector, double* oCoords)
  {
    oCoords[0] = iVector.X(), oCoords[1] = iVector.Y(), oCoords[2] = iVector.Z();
  }

  // A face: its kind and radius, its area, a point inside it and a plane's normal out of the matter (its
  // orientation in `iUsed`, the faces as the body uses them).
  static QorUICell FaceCell(QorFace* iFace, int iIndex, const TopTools_IndexedMapOfShape& iUsed)
  {
    QorUICell c;
    c.name = "Face." + std::to_string(iIndex);
    c.kind = "surface";
    c.size = iFace->GetArea();
    QorMathPoint inner;
    QorSurParam uv;
    iFace->GetSamplePoint(inner, &uv);
    const gp_Pnt p = QorOcct::Pnt(inner);
    Put(p.XYZ(), c.point);
    TopoDS_Shape shape = QorOcct::CellShape(iFace);
    const int at = shape.IsNull() ? 0 : iUsed.FindIndex(shape);
    if (at > 0) shape = iUsed(at);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return c;
    const TopoDS_Face& f = TopoDS::Face(shape);
    BRepAdaptor_Surface surface(f);
    switch (surface.GetType()) {
      case GeomAbs_Plane: c.kind = "plane"; break;
      case GeomAbs_Cylinder: c.kind = "cylinder", c.radius = surface.Cylinder().Radius(); break;
      case GeomAbs_Cone: c.kind = "cone", c.radius = gp_Lin(surface.Cone().Axis()).Distance(p); break;
      case GeomAbs_Sphere: c.kind = "sphere", c.radius = surface.Sphere().Radius(); break;
      case GeomAbs_Torus: c.kind = "torus", c.radius = surface.Torus().MinorRadius(); break;
      default: break;
    }
    if (c.kind != "plane") return c;
    BRepLProp_SLProps props(surface, uv.GetU(), uv.GetV(), 1, 1e-9);
    if (props.IsNormalDefined()) {
      gp_Dir n = props.Normal();
      if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
      c.hasDirection = 1;
      Put(n.XYZ(), c.direction);
    }
    return c;
  }

  // An edge: its kind and radius, its length, its middle point, a line's direction and the faces it bounds
  // (their positions in `iFaceIndex`).
  static QorUICell EdgeCell(QorEdge* iEdge, int iIndex, QorBody* iBody, const std::map<QorCell*, int>& iFaceIndex)
  {
    QorUICell c;
    c.name = "Edge." + std::to_string(iIndex);
    c.kind = "curve";
    c.size = iEdge->GetLength();
    TopoDS_Shape shape = QorOcct::CellShape(iEdge);
    if (!shape.IsNull() && shape.ShapeType() == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(shape))) {
      // A degenerated edge (a surface's pole, as at a stamp's rounded corner): no curve and no length, its
      // point its vertex.
      c.size = 0;
      Put(BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(shape))).XYZ(), c.point);
    } else if (!shape.IsNull() && shape.ShapeType() == TopAbs_EDGE) {
      BRepAdaptor_Curve curve(TopoDS::Edge(shape));
      switch (curve.GetType()) {
        case GeomAbs_Line: c.kind = "line"; break;
        case GeomAbs_Circle: c.kind = "circle", c.radius = curve.Circle().Radius(); break;
        case GeomAbs_Ellipse: c.kind = "ellipse"; break;
        default: break;
      }
      const double first = curve.FirstParameter(), last = curve.LastParameter();
      double middle = 0.5 * (first + last);
      if (c.kind != "line" && c.kind != "circle") {
        // The middle by length; by parameter where the kernel cannot measure the curve.
        try {
          GCPnts_AbscissaPoint half(curve, 0.5 * GCPnts_AbscissaPoint::Length(curve), first);
          if (half.IsDone()) middle = half.Parameter();
        } catch (const Standard_Failure&) {
        }
      }
      gp_Pnt p;
      gp_Vec d;
      curve.D1(middle, p, d);
      Put(p.XYZ(), c.point);
      if (c.kind == "line" && d.Magnitude() > 0) {
        if (shape.Orientation() == TopAbs_REVERSED) d.Reverse();
        c.hasDirection = 1;
        Put(gp_Dir(d).XYZ(), c.direction);
      }
    }
    QorListPtrQorCell bounded;
    iEdge->GetBoundedCells(iBody, bounded);
    std::vector<int> around;
    for (int k = 1; k <= bounded.Size(); ++k) {
      auto it = iFaceIndex.find(bounded[k]);
      if (it != iFaceIndex.end()) around.push_back(it->second);
    }
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    for (int k : around) c.faces.push_back("Face." + std::to_string(k));
    return c;
  }

  static HRESULT List(QorBaseUnknown* iObject, std::vector<QorUICell>& oCells)
  {
    QorISpecObject_var element = ResultElement(iObject);
    QorBody* body = element ? ResultBody(element) : nullptr;
    if (!body) return E_FAIL;
    // Faces and edges by position (QorMfPositions.h).
    std::vector<std::pair<QorCell*, int>> cells[3];
    int positions = 0;
    for (int dim : {2, 1}) {
      const std::vector<QorCell*> ordered = QorMfPositionsOf(element, body, dim);
      positions += int(ordered.size());
      for (std::size_t i = 0; i < ordered.size(); ++i) cells[dim].emplace_back(ordered[i], int(i) + 1);
    }
    if (positions == 0) return E_FAIL;
    std::map<QorCell*, int> faceIndex;
    for (auto [face, i] : cells[2]) faceIndex.emplace(face, i);
    TopTools_IndexedMapOfShape used;
    TopExp::MapShapes(QorOcct::BodyShape(body), TopAbs_FACE, used);
    for (auto [cell, i] : cells[2])
      if (auto* face = dynamic_cast<QorFace*>(cell)) oCells.push_back(FaceCell(face, i, used));
    for (auto [cell, i] : cells[1])
      if (auto* edge = dynamic_cast<QorEdge*>(cell)) oCells.push_back(EdgeCell(edge, i, body, faceIndex));
    return S_OK;
  }
  HRESULT List(std::vector<QorUICell>& oCells) { return List(GetImpl(), oCells); }

  QorBaseUnknown* Resolve(const char* iName)
  {
    int dimension = 0, index = 0;
    if (!ParseName(iName, dimension, index)) return nullptr;
    QorISpecObject_var element = ResultElement(GetImpl());
    QorBody* body = element ? ResultBody(element) : nullptr;
    if (!body) return nullptr;
    Sync(body);
    const std::vector<QorCell*>& ordered = Ordered(element, body, dimension);
    QorCell* cell = index <= int(ordered.size()) ? ordered[std::size_t(index) - 1] : nullptr;
    if (!cell) return nullptr;
    auto it = _accesses.find(cell);
    if (it == _accesses.end()) {
      QorIBRepAccess_var access = QorBRepDecode(QorIContainer_var(), cell, element);
      if (!access) return nullptr;
      QorBaseUnknown* impl = access->GetImpl();
      impl->AddRef();
      it = _accesses.emplace(cell, impl).first;
    }
    it->second->AddRef();
    return it->second;
  }

  static QorCell* CellOf(QorBaseUnknown* iChild)
  {
    QorIBRepAccess_var access(iChild);
    if (!access) return nullptr;
    QorListPtrQorCell cells;
    access->GetCells(cells);
    return cells.Size() < 1 ? nullptr : cells[1];
  }
  // Accesses of cells no longer in the result (rebuilt since) are dropped.
  void Sync(QorBody* iBody)
  {
    if (iBody == _body) return;
    Forget();
    _body = iBody;
  }
  void Forget()
  {
    for (auto& a : _accesses) a.second->Release();
    _accesses.clear();
    for (auto& o : _ordered) o.reset();
    _body = nullptr;
  }
  // The cells of _body by position, made at the first question.
  const std::vector<QorCell*>& Ordered(const QorISpecObject_var& iElement, QorBody* iBody, int iDimension)
  {
    const bool marked = QorMfIsOrderedByIdentity(iElement);
    if (marked != _marked) {
      for (auto& o : _ordered) o.reset();
      _marked = marked;
    }
    auto& o = _ordered[iDimension == 2 ? 1 : 0];
    if (!o) o = std::make_unique<std::vector<QorCell*>>(QorMfPositionsOf(iElement, iBody, iDimension));
    return *o;
  }
  QorBody* _body = nullptr;                        // the result the accesses were made in
  std::unique_ptr<std::vector<QorCell*>> _ordered[2];  // edges, faces
  bool _marked = false;                                // whether _ordered follows the identities
  std::map<QorCell*, QorBaseUnknown*> _accesses;   // one reference each
};
QOR_IMPLEMENT_CLASS(QorUIMechanicalPaths, QorExtensionAdapter, QorKindDataExtension, "GeometricalElement3D",
                    "QorUIDriverMech")
QOR_TIE(QorIUIPathResolution, QorUIMechanicalPaths)
QOR_TIE(QorIUICells, QorUIMechanicalPaths)

std::string QorUICellName(QorBaseUnknown* iFeature, QorCell* iCell)
{
  QorISpecObject_var element =
      iFeature && iCell ? Answer<QorISpecObject_var>({}, [&] { return ResultElement(iFeature); }) : QorISpecObject_var();
  QorBody* body = element ? Answer<QorBody*>(nullptr, [&] { return ResultBody(element); }) : nullptr;
  if (!body || !body->Contains(iCell)) return "";
  int dimension = iCell->GetDimension();
  if (dimension != 1 && dimension != 2) return "";
  const std::vector<QorCell*> ordered =
      Answer<std::vector<QorCell*>>({}, [&] { return QorMfPositionsOf(element, body, dimension); });
  for (std::size_t i = 0; i < ordered.size(); ++i)
    if (ordered[i] == iCell) return (dimension == 2 ? "Face." : "Edge.") + std::to_string(i + 1);
  return "";
}

QorPathElement* QorUIPathToCell(const QorUISession& iSession, QorBaseUnknown* iFeature, QorCell* iCell,
                                const double* iPoint)
{
  std::string name = QorUICellName(iFeature, iCell);
  QorIUIPathResolution_var resolution(iFeature);
  if (name.empty() || !resolution) return nullptr;
  QorBaseUnknown* access = resolution->ResolveChild(name.c_str());
  if (!access) return nullptr;
  QorPathElement* path = iSession.PathTo(iFeature);
  path->AddChildElement(access);
  access->Release();
  if (iPoint) {
    double at[3] = {iPoint[0], iPoint[1], iPoint[2]};
    (void)resolution->PlacePoint(access, at);  // as a path naming the cell with that point gives it
    auto* pt = new QorGraphicElementIntersection(at[0], at[1], at[2]);
    path->AddChildElement(pt);
    pt->Release();
  }
  return path;
}

// ---------------------------------------------------------------------------------------------------
// Volumes and boxes of mechanical results for the driver's checks.
class QorUIMechanicalVolume : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIMechanicalVolume)
public:
  HRESULT GetSolid(QorBody*& oBody)
  {
    oBody = Answer<QorBody*>(nullptr, [&] {
      QorISpecObject_var element = ResultElement(GetImpl());
      QorBody* body = ResultBody(element);
      return !body && element ? QorMfGetResultBody(element) : body;
    });
    return oBody ? S_OK : E_FAIL;
  }
  HRESULT GetVolume(double& oVolume)
  {
    QorBody* body = nullptr;
    if (FAILED(GetSolid(body))) return E_FAIL;
    oVolume = body->GetVolume();
    return S_OK;
  }
  HRESULT GetBoxExtents(double oExtents[3])
  {
    QorBody* body = nullptr;
    if (FAILED(GetSolid(body))) return E_FAIL;
    QorMathBox box;
    body->GetBoundingBox(box);
    if (box.IsEmpty()) return E_FAIL;
    box.GetExtents(oExtents[0], oExtents[1], oExtents[2]);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorUIMechanicalVolume, QorExtensionAdapter, QorKindDataExtension, "GeometricalElement3D",
                    "QorUIDriverMech")
QOR_TIE(QorIUIVolume, QorUIMechanicalVolume)
QOR_TIE(QorIUIBox, QorUIMechanicalVolume)
QOR_TIE(QorIUISolid, QorUIMechanicalVolume)

// ---------------------------------------------------------------------------------------------------
// A part's result for exports: the result solid of each solid body, read from the stored result
// when the part was loaded and its geometry not yet asked for.
class QorUIMechanicalResult : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIMechanicalResult)
public:
  HRESULT GetResultBodies(std::vector<QorUIResultBody>& oBodies)
  {
    oBodies.clear();
    QorIPrtPart_var part(GetImpl());
    QorListValQorISpecObject_var bodies;
    if (!part || FAILED(part->GetBodies(bodies))) return E_FAIL;
    for (const QorISpecObject_var& b : bodies) {
      QorBody* body = Answer<QorBody*>(nullptr, [&] {
        QorISpecObject_var result = QorMMUIResultAccess::GetToolResultFeature(b);
        return result ? QorMfGetResultBody(result) : nullptr;
      });
      if (body && body->GetHighestDimension() == 3) oBodies.push_back({b->GetName().CastToCharPtr(), body});
    }
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorUIMechanicalResult, QorExtensionAdapter, QorKindDataExtension, "MechanicalPart",
                    "QorUIDriverMech")
QOR_TIE(QorIUIResultBodies, QorUIMechanicalResult)
