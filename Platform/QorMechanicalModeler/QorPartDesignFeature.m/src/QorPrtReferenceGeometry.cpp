// Reference planes, datums and the startup factory.
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMfInternal.h"

#include "Kernbase/QorPathElement.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorBodyStorage.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"

#include <cmath>

using namespace QorMf;

// Stores reference planes as features and builds planes and datums in a part's feature container.
// A plane feature keeps its geometry in a "Plane" attribute, which the factory or SetPlane writes
// for a fixed plane and Build computes for an angled one. The factory only links the inputs of an
// angled plane, so its geometry comes from the first update. CreateDatum turns a planar element
// into such a plane and copies the body of other elements. The two geometry helpers update an
// element before reading it, so a build never uses stale inputs.
QOR_IMPLEMENT_INTERFACE(QorIWsmPlane, QorBaseUnknown, "{5B8E2D71-C4A9-4F36-8E1D-9A3C6F2B7E05}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIWsmFactory, QorBaseUnknown, "{D6F1A3B8-2C7E-4A94-B05D-8E3F1C9A6B72}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorI3DWFFactory, QorBaseUnknown, "{1E9C4F62-7A5B-4D38-9C2E-B6F0D8A3E451}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIDatumFactory, QorBaseUnknown, "{8A4D6E29-F1B3-4C07-A9E5-3D7B2C8F1A64}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIMechanicalStartUpsFactory, QorBaseUnknown, "{F3C7B1E5-9D2A-4B68-8F4C-1E6A9D3B7C20}",
                        "QorMechanicalModeler")

namespace {
void WritePlane(const QorISpecObject_var& f, const QorMathPlane& p)
{
  // Nine doubles in a fixed order: origin, first direction, second direction, each as x, y, z.
  // ReadPlane relies on this order and count.
  QorListValdouble v;
  const QorMathPoint& o = p.GetOrigin();
  const QorMathDirection &a = p.GetFirstDirection(), &b = p.GetSecondDirection();
  for (double x : {o.GetX(), o.GetY(), o.GetZ(), a.GetX(), a.GetY(), a.GetZ(), b.GetX(), b.GetY(), b.GetZ()}) v.Append(x);
  QorMfEnsureAttr(f, "Plane", tk_list, QorAttrNeutral, tk_double)->SetListDouble(v);
}

bool ReadPlane(const QorISpecObject_var& f, QorMathPlane& p)
{
  // Leaves p untouched and answers false when the attribute is absent, unset or does not hold
  // exactly nine values. List indices start at 1. GetListDouble hands over a list that is deleted
  // here on both outcomes.
  QorISpecAttribute_var a = QorMfAttr(f, "Plane");
  QorListValdouble* v = a && a->IsValuated() ? a->GetListDouble() : nullptr;
  bool ok = v && v->Size() == 9;
  if (ok)
    p = QorMathPlane(QorMathPoint((*v)[1], (*v)[2], (*v)[3]), QorMathDirection((*v)[4], (*v)[5], (*v)[6]),
                     QorMathDirection((*v)[7], (*v)[8], (*v)[9]));
  delete v;
  return ok;
}

// The plane of a plane feature or of a planar face feature.
bool FacePlane(const QorISpecObject_var& e, QorMathPlane& oPlane)
{
  if (!e) return false;
  if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
  // A plane feature settles the answer here, even on failure; its cells are not tried.
  if (QorIWsmPlane_var p{static_cast<QorBaseUnknown*>(e)}) return SUCCEEDED(p->GetPlane(oPlane));
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    // The first planar face among the cells wins; curved faces and cells of other dimensions are
    // passed over.
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    for (int k = 1; k <= cells.Size(); ++k)
      if (cells[k]->GetDimension() == 2)
        if (auto* pl = dynamic_cast<QorPlane*>(static_cast<QorFace*>(cells[k])->GetSurface())) {
          oPlane = pl->GetMathPlane();
          return true;
        }
  }
  return false;
}

// A point and the direction of a line: an axis or a line edge feature.
bool LineOf(const QorISpecObject_var& e, QorMathPoint& oPoint, QorMathVector& oDir)
{
  if (!e) return false;
  if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
  // An axis must give an origin and a direction of usable length; a null direction would break the
  // normalisation in Build.
  if (QorIPrtAxis1_var ax{static_cast<QorBaseUnknown*>(e)})
    return SUCCEEDED(ax->GetOrigin(oPoint)) && SUCCEEDED(ax->GetDirection(oDir)) && oDir.Norm() > 1e-12;
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    for (int k = 1; k <= cells.Size(); ++k)
      if (cells[k]->GetDimension() == 1)
      {
        auto* edge = static_cast<QorEdge*>(cells[k]);
        // An edge without both end vertices gives no chord to take a direction from, so the next
        // one is tried.
        if (!edge->GetStartVertex() || !edge->GetEndVertex()) continue;
        oPoint = edge->GetStartVertex()->GetMathPoint();
        oDir = edge->GetEndVertex()->GetMathPoint() - oPoint;
        // Edges whose ends coincide are passed over. On a false return the outputs may still hold
        // such an edge's values.
        if (oDir.Norm() > 1e-9) return true;
      }
  }
  return false;
}
}  // namespace

// A plane feature: a fixed plane, or a plane through a line at an angle to a face.
class QorWsmPlaneExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorWsmPlaneExt)
public:
  // The presence of the "Angle" attribute alone tells the two kinds of plane apart.
  // CreatePlaneAngle adds it; CreatePlane does not.
  bool IsAngle() { return !!QorMfAttr(Self(), "Angle"); }
  int Build() override
  {
    // A fixed plane has nothing to compute: its stored geometry is the definition.
    if (!IsAngle()) return 1;
    QorISpecObject_var self = Self();
    QorMathPoint p;
    QorMathVector d;
    QorMathPlane face;
    // Raises an update error that names this feature as the sick one.
    auto fail = [&](const char* text) {
      auto* e = new QorMfErrUpdate();
      e->SetDiagnostic(1, text);
      e->AddSickFeature(self);
      e->Throw(__FILE__, __LINE__);
    };
    if (!LineOf(QorMfHeld(QorMfAttr(self, "Line")), p, d)) fail("Plane : the line cannot be used.");
    if (!FacePlane(QorMfHeld(QorMfAttr(self, "Face")), face)) fail("Plane : the face is not planar.");
    // Degrees; without a stored value the angle is 0, which gives a plane parallel to the face.
    QorIParmAsStored_var angle(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(self, "Angle"))));
    double deg = angle ? angle->GetStoredValue() : 0.0;
    QorMathVector n = face.GetNormal().GetVector();
    // Removes the part of d along the normal, leaving its projection on the face. With n = (0,0,1)
    // and d = (3,0,4), u is (3,0,0), then (1,0,0) once normalised. A line along n leaves nothing
    // to turn about, hence the length test before the division.
    QorMathVector u = d - d.Dot(n) * n;
    if (u.Norm() < 1e-9) fail("Plane : the line is normal to the face.");
    u = u * (1.0 / u.Norm());
    double a = deg * M_PI / 180.0;
    // The face's normal turned about the line; the line lies in the plane.
    QorMathVector n2 = std::cos(a) * n + std::sin(a) * u.Cross(n);
    // Chosen so that u x second gives n2 back. With n = (0,0,1), u = (1,0,0) and 90 degrees, n2 is
    // (0,-1,0) and second is (0,0,1): the plane spans X and Z, square to the face.
    QorMathVector second = n2.Cross(u);
    WritePlane(self, QorMathPlane(p, QorMathDirection(u), QorMathDirection(second)));
    return 1;
  }
  HRESULT GetPlane(QorMathPlane& oPlane)
  {
    // An angled plane may have been created or changed without a build since, so it is updated
    // before its stored values are read.
    if (IsAngle() && !Self()->IsUpToDate(QorIDomain_var())) Self()->Update(QorIDomain_var());
    return ReadPlane(Self(), oPlane) ? S_OK : E_FAIL;
  }
  HRESULT SetPlane(const QorMathPlane& iPlane)
  {
    // Refused on an angled plane, since its next build would overwrite the values.
    if (IsAngle()) return E_FAIL;
    WritePlane(Self(), iPlane);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorWsmPlaneExt, QorMfMechanicalFeature, QorKindDataExtension, "WsmPlane", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorWsmPlaneExt)
QOR_TIE(QorIWsmPlane, QorWsmPlaneExt)

// Factories of the part's feature container.
class QorMfRefGeomFactoryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfRefGeomFactoryExt)
public:
  // The extended object is itself the container, so new features go into the container the factory
  // was asked from.
  QorIContainer_var Cont() { return QorIContainer_var(GetImpl()); }
  QorISpecObject_var CreatePlane(const QorMathPoint& o, const QorMathDirection& a, const QorMathDirection& b)
  {
    return CreatePlane(QorMathPlane(o, a, b), QorUnicodeString());
  }
  QorISpecObject_var CreatePlane(const QorMathPlane& p, const QorUnicodeString& name)
  {
    // The temporary UTF-8 string lives until the end of this whole expression, so its pointer
    // stays valid during the call.
    QorISpecObject_var f =
        MakeIn(Cont(), "WsmPlane", "WsmGeom", name.IsEmpty() ? "Plane" : name.ToUtf8().c_str());
    WritePlane(f, p);
    return f;
  }
  QorISpecObject_var CreatePlaneAngle(const QorISpecObject_var& line, const QorISpecObject_var& face,
                                      const QorISpecObject_var& angle)
  {
    // Checked before MakeIn so that a missing input leaves no half-defined feature behind.
    if (!line || !face || !angle) return {};
    QorISpecObject_var f = MakeIn(Cont(), "WsmPlane", "WsmGeom", "Plane");
    QorMfEnsureAttr(f, "Line", tk_specobject, QorAttrIn)->SetSpecObject(line, 0, 0, 0);
    QorMfEnsureAttr(f, "Face", tk_specobject, QorAttrIn)->SetSpecObject(face, 0, 0, 0);
    QorMfEnsureAttr(f, "Angle", tk_specobject, QorAttrIn)->SetSpecObject(angle, 0, 0, 0);
    // No "Plane" value exists yet; marking the feature out of date makes GetPlane build it on
    // first use.
    f->SetUpToDate(0);
    return f;
  }
  // iType is only recorded in "DatumType"; it does not influence which kind of datum is made. The
  // path is ignored.
  QorISpecObject_var CreateDatum(QorPathElement*, const QorBaseUnknown_var& iElement, int iType)
  {
    QorListPtrQorCell cells;
    QorBody* source = nullptr;
    // A transient access is tried before a feature. Its source is the result body of the whole
    // element, not just the referenced cells.
    if (QorIBRepAccess_var acc{iElement.Ptr()}) {
      acc->GetCells(cells);
      QorISpecObject_var el = acc->GetGeometricalElement();
      source = el ? QorMfGetResultBody(el) : nullptr;
    } else if (QorISpecObject_var f{iElement.Ptr()}) {
      if (!f->IsUpToDate(QorIDomain_var())) f->Update(QorIDomain_var());
      QorMathPlane pl;
      if (FacePlane(f, pl)) {
        QorISpecObject_var d = CreatePlane(pl, QorUnicodeString("Datum"));
        QorMfEnsureAttr(d, "DatumType", tk_integer, QorAttrNeutral)->SetInteger(iType, 0);
        return d;
      }
      if (QorIMfBRep_var b{iElement.Ptr()}) {
        b->GetCells(QorISpecObject_var(), cells);
        source = b->GetBody();
      } else {
        source = QorMfGetResultBody(f);
      }
    }
    // A planar face gives a plane datum.
    if (cells.Size() == 1 && cells[1]->GetDimension() == 2)
      if (auto* pl = dynamic_cast<QorPlane*>(static_cast<QorFace*>(cells[1])->GetSurface())) {
        QorISpecObject_var d = CreatePlane(pl->GetMathPlane(), QorUnicodeString("Datum"));
        QorMfEnsureAttr(d, "DatumType", tk_integer, QorAttrNeutral)->SetInteger(iType, 0);
        return d;
      }
    // Comes after the planar case, which needs only the face's surface and no body.
    if (!source) return {};
    // Otherwise a copy of the element's body, with no link to its source.
    QorGeoFactory* fac = QorMfGetGeoFactory(GetImpl());
    // Writing the body to bytes and reading it back into this part's geometry factory yields
    // independent geometry. The feature is created only once the copy exists, so a failure adds
    // nothing to the container.
    std::vector<unsigned char> bytes;
    if (!fac || !QorWriteBody(source, bytes)) return {};
    QorBody* copy = QorReadBody(fac, bytes.data(), bytes.size());
    if (!copy) return {};
    QorISpecObject_var d = MakeIn(Cont(), "WsmDatum", "WsmGeom", "Datum");
    QorMfEnsureAttr(d, "DatumType", tk_integer, QorAttrNeutral)->SetInteger(iType, 0);
    QorListValQorBaseUnknown_var l;
    l.Append(QorBaseUnknown_var(copy));
    QorMfSetResultBodies(d, l);
    // The result is stored directly, so there is nothing left to build.
    d->SetUpToDate(1);
    return d;
  }
  QorISpecObject_var GetBodyFeatureStartUp()
  {
    return Spec(FindStartUp("QorISpecObject", MfSolidGeom(), MfSolidGeom(), Cont()));
  }
};
QOR_IMPLEMENT_CLASS(QorMfRefGeomFactoryExt, QorExtensionAdapter, QorKindCodeExtension, "QorFeatCont",
                    "QorMechanicalModeler")
QOR_TIE(QorIWsmFactory, QorMfRefGeomFactoryExt)
QOR_TIE(QorI3DWFFactory, QorMfRefGeomFactoryExt)
QOR_TIE(QorIDatumFactory, QorMfRefGeomFactoryExt)
QOR_TIE(QorIMechanicalStartUpsFactory, QorMfRefGeomFactoryExt)
