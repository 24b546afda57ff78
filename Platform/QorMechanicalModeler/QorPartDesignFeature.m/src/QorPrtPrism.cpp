// Pad and pocket: the prism of a profile between two limits, added to or removed from the body.
#include "QorPrtInternal.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <cmath>

using namespace QorMf;
using namespace prt;

namespace prt {
QorIPrismLimit_var Limit(const QorISpecObject_var& f, const char* n)
{
  return QorIPrismLimit_var(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(f, n))));
}
QorIPrtAxis1_var Axis(const QorISpecObject_var& f)
{
  return QorIPrtAxis1_var(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(f, "DirectionAxis"))));
}
QorISpecObject_var Profile(const QorISpecObject_var& f) { return QorMfHeld(QorMfAttr(f, "Profile")); }
bool IsPocket(const QorISpecObject_var& f) { return f->IsSubTypeOf("Pocket"); }
// The length held by the limit component wins. The feature's own attribute, with its default of
// 20, counts only while there is no such component; a limit with an unset length gives 0.
double FirstLength(const QorISpecObject_var& f)
{
  QorIPrismLimit_var l = Limit(f, "FirstLimit");
  return l ? l->GetLength() : Dbl(f, "FirstLength", 20.0);
}
double SecondLength(const QorISpecObject_var& f)
{
  QorIPrismLimit_var l = Limit(f, "SecondLimit");
  return l ? l->GetLength() : Dbl(f, "SecondLength", 0.0);
}

// Sets an up-to limit of the prism operator; false when the limit has no usable geometry.
bool SetUpTo(QorTopCreatePrism& prism, int which, QorIPrismLimit_var& lim, QorGeoFactory* fac)
{
  QorListPtrQorCell cells;
  // A limit of type 4 that yields no cells is not refused yet: it is tried as a plane below.
  if (lim->GetType() == 4 && SUCCEEDED(lim->GetCells(cells)) && cells.Size() > 0) {
    QorBody* body = lim->GetBody();
    // Once cells are found there is no fallback: a missing body or a refusal by the operator makes
    // the limit unusable.
    return body && SUCCEEDED(prism.SetLimitCells(which, cells, body, lim->GetPropagationType()));
  }
  QorMathPlane pl;
  if (FAILED(lim->GetGeometry(pl))) return false;
  return SUCCEEDED(prism.SetLimit(which, 3, 0, 0.0, fac->CreatePlane(pl), nullptr));
}

// The prism of the profile between its limits (a new body the caller owns).
QorBody* PrismTool(const QorISpecObject_var& self, QorTpkJournalList* j)
{
  QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(Profile(self)));
  if (!prof) Fail(self, "The profile is missing.");
  QorGeoFactory* fac = QorMfGetGeoFactory(self);
  QorBody* wires = prof->GetProfileBody();
  QorMathPlane plane;
  if (!wires || FAILED(prof->GetProfilePlane(plane))) Fail(self, "The profile has no geometry.");
  QorPlane* surf = fac->CreatePlane(plane);
  // The profile's wires are turned into a planar face, which the prism then sweeps; an open
  // contour cannot bound one.
  QorShellFromWireOperator face(fac, wires, surf, j);
  if (face.Run() != 0) Fail(self, "The profile is not closed.");
  QorBody* faceBody = face.GetResult();
  if (!faceBody) Fail(self, "The profile is not closed.");
  QorMathDirection dir = plane.GetNormal();
  // The axis decides the direction and "Reversed" is read only when there is none. A failed or
  // nearly zero direction leaves the plane's normal in place.
  if (QorIPrtAxis1_var ax = Axis(self)) {
    QorMathVector v;
    if (SUCCEEDED(ax->GetDirection(v)) && v.Norm() > 1e-12) dir = QorMathDirection(v);
  } else if (Int(self, "Reversed")) {
    dir = -dir;
  }
  QorIPrismLimit_var l1 = Limit(self, "FirstLimit"), l2 = Limit(self, "SecondLimit");
  // A missing limit counts as type 0, a plain length. With lengths 20 and 5 the prism runs from -5
  // to 20 along the direction, 25 in all.
  int t1 = l1 ? l1->GetType() : 0, t2 = l2 ? l2->GetType() : 0;
  // An up-to end runs past its limit (the operator cuts it there).
  QorTopCreatePrism prism(fac, faceBody, dir, -SecondLength(self), FirstLength(self), j);
  // Index 1 is the end reached by the first length and index 0 the end on the opposite side,
  // reached by the second.
  if (t1 && !SetUpTo(prism, 1, l1, fac)) {
    // The face body is temporary and Fail does not return, so it is removed before each failure.
    fac->Remove(faceBody);
    Fail(self, "The first limit cannot be used.");
  }
  if (t2 && !SetUpTo(prism, 0, l2, fac)) {
    fac->Remove(faceBody);
    Fail(self, "The second limit cannot be used.");
  }
  int rc = prism.Run();
  QorBody* tool = rc == 0 ? prism.GetResult() : nullptr;
  // The face is needed until the run is over, and is removed whether or not a prism came out.
  fac->Remove(faceBody);
  if (!tool) Fail(self, "The prism cannot be computed.");
  return tool;
}

int PrismShape(const QorISpecObject_var& self)
{
  QorGeoFactory* fac = QorMfGetGeoFactory(self);
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  // Inputs and keys are parallel lists: each input appended needs its key at the same position.
  if (QorISpecObject_var in = BuildInput(self)) inputs.Append(in), keys.Append(MfKeyNone());
  if (QorISpecObject_var p = Profile(self)) inputs.Append(p), keys.Append(MfKeyExtrudedFrom());
  // The report is opened before the tool is built because the face and prism operators write into
  // its journal.
  Report report(self, inputs, keys);
  QorTpkJournalList& journal = *report->GetProcJournal();
  QorBody* tool = PrismTool(self, &journal);
  QorBody* input = BuildInputBody(self);
  QorBody* result = nullptr;
  if (!input) {
    // Without an input body a pad's tool becomes the result itself and must not be removed, while
    // a pocket has nothing to cut.
    if (IsPocket(self)) {
      fac->Remove(tool);
      Fail(self, "Pocket : there is no material to remove.");
    }
    result = tool;
  } else {
    result = Apply(fac, input, tool, IsPocket(self), &journal);
    // Apply gives a separate body, so the tool is removed at once, before a failure can leave the
    // function.
    fac->Remove(tool);
    if (!result) Fail(self, "The boolean operation failed.");
  }
  StoreBuildResult(report, self, result);
  return 1;
}

// Creates the direction axis and the two limits of a prism when missing.
void InitPrism(const QorISpecObject_var& f)
{
  // QorAdopt takes over the reference returned by the call instead of adding another one.
  QorIContainer_var c = QorIContainer_var(f->GetFeatContainer(), QorAdopt);
  auto component = [&](const char* attr, const char* type, const char* name) {
    QorISpecAttribute_var a = QorMfAttr(f, attr);
    // A component already set is returned as it is, so running this again keeps existing axes and
    // limits with their values.
    if (a && a->IsValuated()) return QorMfHeld(a);
    if (!a) a = QorISpecAttribute_var(f->AddAttribute(attr, tk_component, QorAttrIn), QorAdopt);
    QorISpecObject_var o = MakeIn(c, type, "GeometricalElement3D", name);
    a->SetSpecObject(o, 0, 0, 0);
    return o;
  };
  QorISpecObject_var axis = component("DirectionAxis", "PrtAxis", "Direction");
  // The axis is tied to the profile only when it has no reference yet, so one chosen earlier is
  // kept. Without a profile it stays unreferenced.
  if (QorIPrtAxis1_var ax{static_cast<QorBaseUnknown*>(axis)})
    if (!QorMfHeld(QorMfAttr(axis, "Reference")))
      if (QorISpecObject_var prof = QorMfHeld(QorMfAttr(f, "Profile"))) ax->SetReference(prof);
  component("FirstLimit", "PrtPrismLimit", "FirstLimit");
  component("SecondLimit", "PrtPrismLimit", "SecondLimit");
}
}  // namespace prt

// One class serves both pads and pockets; IsPocket, asked of the feature at each call, makes the
// difference.
class QorPrtPrismBuild : public QorPrtSpec {
  QOR_DECLARE_CLASS(QorPrtPrismBuild)
public:
  // The pattern code compares this text with "Remove" to choose between subtraction and union.
  QorUnicodeString GetPolarity() override { return QorUnicodeString(prt::IsPocket(Self()) ? "Remove" : "Add"); }
  QorListValQorISpecObject_var GiveMeYourFavoriteSketches() override
  {
    QorListValQorISpecObject_var l;
    if (auto s = GetSketch()) l.Append(s);
    return l;
  }
  using QorMfShapeFeature::HasAnAxis;
  // An override hides the base class's other overloads of the same name; the using declaration
  // keeps them visible.
  int HasAnAxis() override { return 1; }

  // Used by patterns, which work from the bare tool. No journal is written, and the caller must
  // remove the body.
  QorBody* MakeToolBody() { return prt::PrismTool(Self(), nullptr); }

  // QorIPrism.
  HRESULT SetLength(const char* limit, const char* attr, double v)
  {
    if (!std::isfinite(v)) return E_INVALIDARG;
    // The value goes where FirstLength and SecondLength will read it: to the limit if there is
    // one, else to the feature's own attribute.
    if (QorIPrismLimit_var l = prt::Limit(Self(), limit)) l->SetLength(v);
    else SetDbl(Self(), attr, v);
    return S_OK;
  }
  HRESULT SetFirstLimitLength(double v) { return SetLength("FirstLimit", "FirstLength", v); }
  HRESULT SetSecondLimitLength(double v) { return SetLength("SecondLimit", "SecondLength", v); }
  double GetFirstLimitLength() { return prt::FirstLength(Self()); }
  double GetSecondLimitLength() { return prt::SecondLength(Self()); }
  QorISpecObject_var GetFirstLimit() { return QorMfHeld(QorMfAttr(Self(), "FirstLimit")); }
  QorISpecObject_var GetSecondLimit() { return QorMfHeld(QorMfAttr(Self(), "SecondLimit")); }
  QorIPrtAxis1_var GetDirectionAxis() { return prt::Axis(Self()); }
  QorISpecObject_var GetProfile() { return prt::Profile(Self()); }
  QorISpecObject_var GetSketch()
  {
    // The profile may be a sketch itself; otherwise the first sketch among its elements is taken,
    // and null when there is none.
    QorISpecObject_var p = GetProfile();
    if (p && p->IsSubTypeOf("PRTSketch")) return p;
    if (QorIPrtProfile_var prof{static_cast<QorBaseUnknown*>(p)})
      for (int i = 1; i <= prof->GetElementCount(); ++i)
        if (QorISpecObject_var e = prof->GetElement(i); e && e->IsSubTypeOf("PRTSketch")) return e;
    return {};
  }
  int IsOrientationSame()
  {
    QorMathPlane plane;
    QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(GetProfile()));
    QorMathVector v;
    QorIPrtAxis1_var ax = GetDirectionAxis();
    if (!ax || !prof || FAILED(prof->GetProfilePlane(plane)) || FAILED(ax->GetDirection(v)))
      return Int(Self(), "Reversed") ? 0 : 1;
    // Only the sign of the dot product counts, so an axis lying in the profile plane is reported
    // as the same orientation.
    return plane.GetNormal().Dot(v) < 0 ? 0 : 1;
  }
  HRESULT ReverseDirection()
  {
    // With an axis the reversal must be made there, because PrismTool ignores "Reversed" as soon
    // as an axis exists.
    if (QorIPrtAxis1_var ax = GetDirectionAxis()) return ax->Reverse();
    SetInt(Self(), "Reversed", Int(Self(), "Reversed") ? 0 : 1);
    return S_OK;
  }

  // QorIShape.
  HRESULT Init()
  {
    InitPrism(Self());
    return S_OK;
  }
  double GetDefaultValue(const QorUnicodeString& name, double fallback) { return DefaultValue(name, fallback); }
};
QOR_IMPLEMENT_CLASS(QorPrtPrismBuild, QorPrtSpec, QorKindDataExtension, "Pad", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorPrtPrismBuild, "Pocket")
QOR_TIE(QorISpecObject, QorPrtPrismBuild)
QOR_TIE(QorIShapeFeatureProperties, QorPrtPrismBuild)
QOR_TIE(QorIPrism, QorPrtPrismBuild)
QOR_TIE(QorIPrtToolShape, QorPrtPrismBuild)
QOR_TIE(QorIShape, QorPrtPrismBuild)

class QorPrtPocketMarker : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtPocketMarker)
};
// The class adds no behaviour; through the tie below, asking a feature for QorIPocket tells a
// pocket from a pad.
QOR_IMPLEMENT_CLASS(QorPrtPocketMarker, QorExtensionAdapter, QorKindCodeExtension, "Pocket", "QorMechanicalModeler")
QOR_TIE(QorIPocket, QorPrtPocketMarker)
