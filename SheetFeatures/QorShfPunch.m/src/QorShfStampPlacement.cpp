// Placement shared by the punch and the die of a stamp.
#include "QorShfInternal.h"
#include "QorShfStampPlacement.h"
#include "QorShfTools.h"

#include "QorIPunch.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmFeature.h"
#include "QorIShmFeatureTie.h"
#include "QorShmTopoTools.h"
#include "QorShmTraces.h"

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"

#include <cmath>

namespace QorShfStampPlacement {

void DeleteObject(const QorISpecObject_var& iObject)
{
  QorShfDelete(static_cast<QorBaseUnknown*>(iObject));
}

// Returns false when the feature has no such attribute; otherwise the attribute ends up holding
// iNew, or nothing when iNew is null. The former object is deleted last, after the attribute has
// let go of it, so the attribute does not refer to a deleted object at any moment.
bool ReplaceOwned(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, const QorISpecObject_var& iNew)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return false;
  QorISpecObject_var former = QorShmHeld(a);
  if (former && former == iNew) return true;  // already held: kept as it is
  if (iNew)
    a->SetSpecObject(static_cast<QorBaseUnknown*>(iNew), 0, 0, 0);
  else
    a->Unset();
  if (former) DeleteObject(former);  // once no longer held
  return true;
}

// The output is emptied first, so a missing attribute gives an empty list and not the caller's
// former content. Null entries are copied too, which keeps list positions equal to attribute
// positions.
void ReadList(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorListValQorISpecObject_var& oList)
{
  oList.RemoveAll();
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return;
  for (int i = 1, n = a->Size(); i <= n; ++i) oList.Append(QorISpecObject_var(a->GetSpecObject(i), QorAdopt));
}

// Makes the attribute hold exactly iList and deletes the objects that drop out. With {A, B} held
// and {B, C} given, A is deleted, B is kept as it is, and C is added and becomes a child of the
// feature. A missing attribute is created when iCreate is set; otherwise the call does nothing.
void ReplaceList(const QorISpecObject_var& iFeature, const QorUnicodeString& iName,
                 const QorListValQorISpecObject_var& iList, bool iCreate)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a && iCreate) a = QorISpecAttribute_var(iFeature->AddAttribute(iName, 25, 23, 2), QorAdopt);
  if (!a) return;
  QorListValQorISpecObject_var former;
  // The former content is copied before the attribute is emptied, because both the deletions and
  // the test for new children below compare against it.
  ReadList(iFeature, iName, former);
  a->RemoveAll();
  for (int i = 1; i <= former.Size(); ++i)
    if (former[i] && !iList.Locate(former[i])) DeleteObject(former[i]);
  QorINewDescendants_var children(static_cast<QorBaseUnknown*>(iFeature));
  for (int i = 1; i <= iList.Size(); ++i) {
    // One past the current size appends, so the order of iList is kept.
    a->SetSpecObject(static_cast<QorBaseUnknown*>(iList[i]), a->Size() + 1, 0, 0);
    // An object that was already in the list is a child from an earlier call and is not added a
    // second time.
    if (iList[i] && children && !former.Locate(iList[i])) children->AddChild(static_cast<QorBaseUnknown*>(iList[i]));
  }
}

// Does nothing when the feature holds no axis object under StampingDirection; the axis is not
// created here.
void SetAxis(const QorISpecObject_var& iFeature, const QorMathPoint& iOrigin, const QorMathDirection& iDirection)
{
  QorIPrtAxis1_var axis(static_cast<QorBaseUnknown*>(QorShmHeld(QorShmAttr(iFeature, "StampingDirection"))));
  if (!axis) return;
  axis->SetDirection(iDirection);
  axis->SetOrigin(iOrigin);
}

// The outputs are written after the last check, so on false the caller's defaults survive. The
// direction comes back with unit length: a stored (0, 3, 4) has n = 5 and gives (0, 0.6, 0.8).
bool GetAxis(const QorISpecObject_var& iFeature, QorMathPoint& oOrigin, QorMathDirection& oDirection)
{
  QorIPrtAxis1_var axis(static_cast<QorBaseUnknown*>(QorShmHeld(QorShmAttr(iFeature, "StampingDirection"))));
  if (!axis) return false;
  QorMathPoint origin;
  QorMathVector direction;
  if (FAILED(axis->GetOrigin(origin)) || FAILED(axis->GetDirection(direction))) return false;
  const double n = std::sqrt(direction.Dot(direction));
  // A zero vector has no direction, and dividing by its length would give NaN components.
  if (n == 0.0) return false;
  oOrigin = origin;
  oDirection = QorMathDirection(direction.GetX() / n, direction.GetY() / n, direction.GetZ() / n);
  return true;
}

// Reached through the container the feature lives in; null when the feature, its container or the
// part interface is missing, so callers test the result.
QorGeoFactory* Factory(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return nullptr;
  QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  return part ? part->GetGeometricContainer() : nullptr;
}

// Falls back to 1.0e-3 when the feature gives no factory.
double Resolution(const QorISpecObject_var& iFeature)
{
  QorGeoFactory* factory = Factory(iFeature);
  return factory ? factory->GetResolution() : 1.0e-3;
}

// Gives 0.0 when no sheet metal parameters can be reached from the feature.
double Thickness(const QorISpecObject_var& iFeature)
{
  double thickness = 0.0;
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(iFeature)));
  if (parameters) parameters->GetThickness(thickness);
  return thickness;
}

QorListPtrQorCell OpenedCells(const QorISpecObject_var& iPunch)
{
  QorListPtrQorCell opened;
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(iPunch));
  if (!punch) return opened;
  QorListValQorISpecObject_var openedFaces;
  punch->GetUserOpenedFaces(openedFaces);
  // The user's choice takes precedence. The faces stored by the punch's own build are read when
  // that choice is empty, and the two lists are not merged.
  if (openedFaces.Size() == 0) punch->GetOpenedFaces(openedFaces);
  for (int k = 1; k <= openedFaces.Size(); ++k)
    if (QorIMfBRep_var face{static_cast<QorBaseUnknown*>(openedFaces[k])}) {
      QorListPtr<QorCell> cells;
      face->GetCells(iPunch, cells);
      opened.Append(cells);
    }
  return opened;
}

bool LineDirection(const QorISpecObject_var& iLine, QorMathDirection& oDirection)
{
  // An edge reference stands for its resolved edge; a feature whose body is a wire for its first edge.
  QorIMfBRep_var brep(static_cast<QorBaseUnknown*>(iLine));
  // Three sources are tried in turn: the edges the reference resolves to, the first edge of its
  // body, and the object itself as line geometry. A curved edge gives no line, so the function
  // returns false and leaves oDirection unchanged unless the object itself is a line.
  QorListPtrQorCell edges;
  if (brep) brep->GetCells(QorISpecObject_var(), edges);
  QorBody* body = brep && !edges.Size() ? brep->GetBody() : nullptr;
  // The second argument is the cell dimension: 1 asks for edges.
  if (body) body->GetAllCells(edges, 1);
  auto* edge = edges.Size() > 0 ? dynamic_cast<QorEdge*>(edges[1]) : nullptr;
  QorEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  auto* line = curve ? dynamic_cast<QorLine*>(curve->GetCurve3D()) : nullptr;
  if (!line) line = dynamic_cast<QorLine*>(static_cast<QorBaseUnknown*>(iLine));
  if (!line) return false;
  oDirection = line->GetDirection();
  return true;
}

// Prefers the shape feature the tool names as its result. A tool without one falls back to the
// solid in its ResultIN attribute, the same solid that QorShfPunch_FD::RefreshImportedBody refills
// for a pasted body.
QorISpecObject_var ToolResult(const QorISpecObject_var& iBodyFeature)
{
  QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(iBodyFeature));
  if (!tool) return QorISpecObject_var();
  const QorISpecObject_var shape = tool->GetResultShapeFeature();
  return shape ? shape : QorMfHeld(QorMfAttr(iBodyFeature, "ResultIN"));
}

QorBody* ToolBody(const QorISpecObject_var& iBodyFeature)
{
  const QorISpecObject_var result = ToolResult(iBodyFeature);
  if (!result) return nullptr;
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(result);
  // Exactly one body is accepted. With none or several there is no single tool to stamp with, and
  // null lets the caller report it.
  if (bodies.Size() != 1) return nullptr;
  return dynamic_cast<QorBody*>(static_cast<QorBaseUnknown*>(bodies[1]));
}

namespace {
// The body of the folded input result of the feature's father (the stamp); null when there is none.
QorBody* BaseBody(const QorISpecObject_var& iFeature)
{
  QorISpecObject_var father(iFeature ? iFeature->GetFather() : nullptr, QorAdopt);
  QorIShmFeature_var stamp(static_cast<QorBaseUnknown*>(father));
  QorISpecObject_var folded;
  if (!stamp || !stamp->GetComponent(QorShmViewKind(0), folded) || !folded) return nullptr;
  return QorShfTools::GetBodyIn(folded, QorShmViewKind(0)).Ptr();
}

// The surface of a support given as geometry or as a plane or face feature.
QorSurface* SurfaceOf(QorBaseUnknown* iSupport)
{
  if (!iSupport) return nullptr;
  // Geometry passed directly is taken first, then a feature that offers a surface, and last the
  // first face of the feature's body.
  if (auto* surface = dynamic_cast<QorSurface*>(iSupport)) return surface;
  QorIMfFsur_var face(iSupport);
  if (face) return face->GetFirstSurface();
  QorIMfBRep_var brep(iSupport);
  if (QorBody* body = brep ? brep->GetBody() : nullptr)
    if (body->GetNumberOfDomains() > 0 && body->GetDomain(1)->GetNumberOfCells() > 0)
      if (auto* f = dynamic_cast<QorFace*>(body->GetDomain(1)->GetCell(1))) return f->GetSurface();
  return nullptr;
}
}  // namespace

// Projects ioPoint onto the support and replaces it with the foot of the projection, and
// ioDirection with the normal there, signed against the stamp's folded input body when there is
// one. Both keep their incoming values when there is no surface, no factory or no solution, so the
// caller must set usable defaults.
void SupportNormal(const QorISpecObject_var& iFeature, QorBaseUnknown* iSupport, bool iFaceReferences,
                   QorMathPoint& ioPoint, QorMathDirection& ioDirection)
{
  QorGeoFactory* factory = Factory(iFeature);
  QorBody* base = BaseBody(iFeature);
  try {
    QorIMfRsur_var reference(iSupport);
    QorIMfBRep_var brep(iSupport);
    // 2 marks an orientation that was not determined. It stays when there is no base body to
    // compare with, and the normal is then used unsigned further down.
    short orientation = 2;
    QorSurface* surface = nullptr;
    const bool faceReference = iFaceReferences && reference && brep;
    if (faceReference) {
      QorBody* body = brep->GetBody();
      if (body && body->GetNumberOfDomains() > 0 && body->GetDomain(1)->GetNumberOfCells() > 0)
        if (auto* face = dynamic_cast<QorFace*>(body->GetDomain(1)->GetCell(1))) {
          surface = face->GetSurface();
          if (base) QorShmTopoTools::GetOrientation(QorCell_var(face), QorBody_var(base), orientation);
        }
    } else {
      surface = SurfaceOf(iSupport);
    }
    if (!surface || !factory) return;
    QorDistanceMinPtSur* distance = QorDynCreateDistanceMin::Create(factory, ioPoint, surface);
    if (!distance) return;
    const bool ok = distance->Run() == 0;
    // The solution is read before the operator is removed from the factory, and the removal comes
    // before the test of ok so that a failed run does not leave the operator behind.
    const QorSurParam uv = distance->GetSurParam();
    factory->Remove(distance, 0);
    if (!ok) return;
    ioPoint = surface->EvalPoint(uv);
    QorMathVector n = surface->EvalNormal(uv);
    // A plane supplies its own normal, which takes the place of the evaluated one.
    if (auto* plane = dynamic_cast<QorPlane*>(surface)) n = plane->GetNormal().GetVector();
    if (faceReference) {
      // The sign is inverted here: an orientation of 1 turns the surface normal round, and -1
      // leaves it as it is.
      if (orientation != 2) n = n * double(-orientation);
    } else if (base) {
      QorIOrientation_var oriented(static_cast<QorBaseUnknown*>(surface));
      if (oriented) n = n * double(oriented->GetOrientation(base));
    }
    if (n.Dot(n) > 0.0) ioDirection = QorMathDirection(n.GetX(), n.GetY(), n.GetZ());
  } catch (QorError* e) {
    e->Release();  // the outputs keep what was computed
  }
}

// With iCreate, a sketch without points receives one at its origin, and the geometry is read again
// to return it. This opens and closes an edition of the sketch, so a caller that already has one
// open passes false.
QorBaseUnknown_var FirstSketchPoint(const QorISpecObject_var& iSketch, bool iCreate)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  if (!sketch) return QorBaseUnknown_var();
  QorListValQorBaseUnknown_var points;
  sketch->GetGeometry("QorI2DPoint", points);
  if (points.Size() == 0 && iCreate) {
    sketch->OpenEdition();
    if (QorI2DWFFactory_var wf = sketch->GetWFFactory()) wf->CreatePoint(0.0, 0.0);
    sketch->CloseEdition(0);
    sketch->GetGeometry("QorI2DPoint", points);
  }
  return points.Size() > 0 ? points[1] : QorBaseUnknown_var();
}

// Without a support the sketch plane stays and the point moves within it. With a support the plane
// itself moves to the projected point, and the sketch point goes to its origin, (0, 0).
void MoveSketchToPoint(const QorISpecObject_var& iFeature, const QorMathPoint& iPoint)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(QorShmHeld(QorShmAttr(iFeature, "Sketch"))));
  if (!sketch) return;
  try {
    sketch->OpenEdition();
    QorI2DPoint_var point(static_cast<QorBaseUnknown*>(FirstSketchPoint(QorISpecObject_var(sketch), false)));
    if (!point) QOR_RAISE(new QorPrtInternalError(0x20003, "PrtInt3"));
    QorMathPoint o;
    QorMathDirection u, v;
    sketch->GetAbsoluteAxis(o, u, v);
    double pu = 0.0, pv = 0.0;
    QorISpecObject_var support = QorShmHeld(QorShmAttr(iFeature, "Support"));
    if (!support) {
      // The offset is split along the sketch axes. With the origin at (10, 0, 0), axes along x and
      // y, and a target of (13, 4, 7), the point gets (3, 4); the 7 across the plane is dropped.
      const QorMathVector d = iPoint - o;
      pu = d.Dot(u.GetVector());
      pv = d.Dot(v.GetVector());
    } else {
      QorMathPoint p = iPoint;
      QorMathDirection n(1, 0, 0);
      SupportNormal(iFeature, static_cast<QorBaseUnknown*>(support), true, p, n);
      const QorMathPlane plane(p, n.GetVector());
      QorMathDirection nu, nv;
      plane.GetDirections(nu, nv);
      sketch->SetAbsoluteAxis(p, nu, nv);
      QorISpecObject_var reference = QorShmHeld(QorShmAttr(iFeature, "RefPlane"));
      // The reference plane receives the same origin and axes as the sketch, so the two stay
      // coincident.
      if (auto* refPlane = dynamic_cast<QorPlane*>(static_cast<QorBaseUnknown*>(reference)))
        refPlane->SetAxis(QorMathPlane(p, nu, nv));
    }
    point->SetCoordinates(pu, pv);
    sketch->Solve();
    sketch->CloseEdition(0);
  } catch (QorError* e) {
    // The edition is closed before the error goes on, so that the sketch is not left open for
    // editing.
    if (sketch->IsInEdition()) sketch->CloseEdition(0);
    QOR_RAISE(e);
  }
}

}  // namespace QorShfStampPlacement
