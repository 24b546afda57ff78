// Shape-feature base classes, results, result access, update errors and activity.
#include "QorMfInternal.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMechanicalModeler/QorMfCCP.h"

#include <algorithm>
#include <memory>

using namespace QorMf;

namespace {
// The const cast is there only because GetImpl is called on a non-const object; it lets const
// methods such as Self reach the spec object the extension belongs to.
QorISpecObject_var ObjOf(const QorBaseUnknown* ext)
{
  return QorISpecObject_var(const_cast<QorBaseUnknown*>(ext)->GetImpl());
}
}  // namespace

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorMfMechanicalFeature, QorSpecObjectExt, QorKindDataExtension, "QorNull", "QorMechanicalModeler")

QorISpecObject_var QorMfMechanicalFeature::Self() const { return ObjOf(this); }

namespace {
// The geometry of the feature's part, when it has one already (none is made for the asking).
QorGeoFactory* PartGeometry(const QorISpecObject_var& iFeature)
{
  const QorISpecObject_var part = QorMfGetPart(static_cast<QorBaseUnknown*>(iFeature));
  if (!part) return nullptr;
  // The list handed back belongs to the caller, so the unique_ptr frees it on both return paths.
  // Lists count from 1, which is why the size is tested before element 1 is read.
  std::unique_ptr<QorListValQorBaseUnknown_var> held(part->GetImplementationValue("TpkGeom"));
  return held && held->Size() > 0 ? dynamic_cast<QorGeoFactory*>((*held)[1].Ptr()) : nullptr;
}
}  // namespace

// Runs the engine's update, then refreshes the stored signature if needed. An exception from the
// engine skips the signature step, so a failed build never gets signed here.
int QorMfMechanicalFeature::Update(const QorIDomain_var& iDomain)
{
  // What the build makes for its own use leaves the part's geometry when it ends.
  const QorGeoFactory::Scope build(PartGeometry(Self()));
  int rc = QorSpecObjectExt::Update(iDomain);
  // An update asks each feature many times per pass: the signature is taken again only when the feature
  // changed or was built (or marked current) since it was last taken; what it reads changes one or the other.
  // The engine's update returned: the feature is current (a failed build throws), no need to walk what it reads.
  QorISpecObject_var self = Self();
  // The later of the two stamps stands for the feature's state. With change stamp 7 and build
  // stamp 9 it gives 9; an edit that moves the change stamp to 12 gives 12, which differs from the
  // 9 kept in mSignedAt, so the signature is taken again.
  auto latest = [&] {
    QorBaseUnknown* o = static_cast<QorBaseUnknown*>(self);
    return std::max(QorSpecGetChangeStamp(o), QorSpecGetBuildStamp(o));
  };
  // The stamp is read a second time after recording, because writing the signature attribute may
  // itself move it; keeping the value from before would make the next pass sign again for nothing.
  // When RecordSignature returns false, mSignedAt stays as it was and the next update retries.
  if (self && latest() != mSignedAt && RecordSignature(self, true)) mSignedAt = latest();
  return rc;
}

// Does nothing by default; shape features replace it with a build that handles inactivity and
// failures around BuildShape.
int QorMfMechanicalFeature::Build() { return 0; }

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorMfShapeFeature, QorMfMechanicalFeature, QorKindDataExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorMfShapeFeature)
QOR_TIE(QorIShapeFeatureProperties, QorMfShapeFeature)
QOR_TIE(QorIMechanicalProperties, QorMfShapeFeature)
QOR_TIE(QorIMechanicalCCP, QorMfShapeFeature)
QOR_TIE(QorISlaveGeometry, QorMfShapeFeature)
QOR_PRECONDITION(QorMfShapeFeature, QorIMechanicalProperties, QorMfShapeMfPropertiesPreCond)

int QorMfShapeFeature::Build()
{
  QorISpecObject_var self = Self();
  // Inactivity is tested before anything is built, so BuildShape never runs for an inactive
  // feature, and the features after it read the input's bodies through the output.
  if (IsInactive()) {
    // Pass-through: the output takes the input's bodies.
    QorISpecObject_var out = ResultOut(self, true);
    if (out) QorMfSetResultBodies(out, InputBodies(self));
    return 1;
  }
  try {
    return BuildShape();
  } catch (QorError* e) {
    // A failed build keeps the last good result: an output that never held one passes its input on, so
    // the body and the features after this one still have a solid; the error stays on the feature.
    if (!e->IsAKindOf("QorMfErrRelaunchUpdate") && !e->IsAKindOf("QorMfErrUpdateCycle")) {
      QorISpecObject_var out = ResultOut(self, true);
      // Only an output that is a separate object and holds no body is filled. After a first build
      // that fails, it takes the input's bodies; if an earlier build left one body there, the size
      // is 1 and that body stays.
      if (out && out != self && QorMfGetResultBodies(out).Size() == 0) QorMfSetResultBodies(out, InputBodies(self));
    }
    // Rethrows the same error object, so the caller still gets the original error and remains
    // responsible for it.
    throw;
  }
}

// The step a concrete shape feature overrides to make its geometry. Build calls it only for an
// active feature and passes on its return code.
int QorMfShapeFeature::BuildShape() { return 0; }

// Answers with the feature's own values first. Only a request for "QorBody" that finds none of its
// own falls back to the bodies of the feature's output. The caller owns the returned list and must
// delete it.
QorListValQorBaseUnknown_var* QorMfShapeFeature::GetImplementationValue(const char* iType)
{
  QorListValQorBaseUnknown_var* own = QorSpecObjectExt::GetImplementationValue(iType);
  // The null test has to come before the comparison, since building a std::string from a null
  // pointer is undefined.
  if (own->Size() || !iType || std::string(iType) != "QorBody") return own;
  delete own;
  auto* r = new QorListValQorBaseUnknown_var;
  QorISpecObject_var out = ResultOut(Self(), false);
  // A feature that is its own output has nothing more to offer, its own values having just been
  // found empty; the list then stays empty.
  if (out && out != Self()) *r = QorMfGetResultBodies(out);
  return r;
}

// From here to CanBeCopied come the answers of a shape feature that overrides nothing: it has no
// axis, sketches, specifications or bounding planes, its polarity is "Add", and it may be
// patterned, copied and deleted.
int QorMfShapeFeature::IsAContextualFeature() { return 0; }
int QorMfShapeFeature::IsAFreeFormFeature() { return 0; }
QorUnicodeString QorMfShapeFeature::GetPolarity() { return QorUnicodeString("Add"); }
// GetAncestry, at the end of the file, is built from this list, so a feature keeping this default
// has an empty ancestry.
QorListValQorISpecObject_var QorMfShapeFeature::GiveMeYourFavoriteSketches() { return {}; }
QorListValQorISpecObject_var QorMfShapeFeature::GiveMeYourBRepSpecifications() { return {}; }
int QorMfShapeFeature::HasAnAxis(const QorBaseUnknown_var&) { return 0; }
int QorMfShapeFeature::HasAnAxis() { return 0; }
QorListValQorISpecObject_var QorMfShapeFeature::GetBoundingPlane() { return {}; }
int QorMfShapeFeature::CanBePatterned() { return 1; }
QorListValQorISpecObject_var QorMfShapeFeature::GiveMeYourFavoriteSpecifications() { return {}; }
int QorMfShapeFeature::IsElementValidForPaste(QorPathElement* iPath) { return QorMfPathHoldsSolidBody(iPath); }
QorMathPoint QorMfShapeFeature::GetAnchorPoint() { return QorMathPoint(); }
QorMathDirection QorMfShapeFeature::GetReferenceNormal() { return QorMathDirection(); }
int QorMfShapeFeature::CanBeDeleted(const QorListValQorISpecObject_var&) { return 1; }
int QorMfShapeFeature::CanBeCopied() { return 1; }

// Finds the parameter held by the "Activity" attribute and, when create is set, makes a missing
// one. The result is null when the feature lacks the attribute, or when no document, factory or
// new parameter can be had, so callers must test it.
static QorIRweParm_var ActivityParm(const QorISpecObject_var& f, bool create)
{
  QorISpecAttribute_var a = QorMfAttr(f, "Activity");
  if (!a) return {};
  QorIRweParm_var p(static_cast<QorBaseUnknown*>(QorMfHeld(a)));
  if (p || !create) return p;
  QorILinkableObject_var l(static_cast<QorBaseUnknown*>(f));
  QorDocument* d = l ? l->GetDocument() : nullptr;
  QorIRweParmFactory_var fac = d ? QorKweServices::GetFactory(d) : QorIRweParmFactory_var();
  if (!fac) return {};
  // A new parameter starts as true, which matches how IsInactive reads a missing one: creating it
  // does not change the feature's state.
  p = fac->CreateBoolean("Activity", QorRwe::True);
  if (!p) return {};
  p->SetUserAccess(1);
  // The attribute must hold the new parameter, or the next lookup would not find it and would
  // create another.
  a->SetSpecObject(p, 0, 0, 0);
  return p;
}

int QorMfShapeFeature::IsInactive()
{
  // Passing false keeps this a pure query: no parameter is created by asking. A feature without
  // one counts as active.
  QorIRweParm_var p = ActivityParm(Self(), false);
  return p && !p->GetBooleanValue() ? 1 : 0;
}
void QorMfShapeFeature::Activate()
{
  if (QorIRweParm_var p = ActivityParm(Self(), true)) p->ValuateBoolean(QorRwe::True);
  // Build reads the activity, so the feature has to be marked out of date for the new value to
  // reach its output at the next update.
  Self()->SetUpToDate(0);
}
void QorMfShapeFeature::InActivate()
{
  if (QorIRweParm_var p = ActivityParm(Self(), true)) p->ValuateBoolean(QorRwe::False);
  // Setting the parameter alone leaves the old result in place; the next Build replaces it with
  // the input's bodies.
  Self()->SetUpToDate(0);
}
int QorMfShapeFeature::IsSlave() { return 0; }
QorISpecObject_var QorMfShapeFeature::IsSlaveTo() { return {}; }

int QorMfShapeMfPropertiesPreCond(QorBaseUnknown* iObject, const IID&)
{
  // The properties interface is offered only for a mechanical shape feature that belongs to a
  // part. Which interface was asked for plays no role.
  QorISpecObject_var o(iObject);
  return o && o->IsSubTypeOf("MechanicalShapeFeature") && QorMfGetPart(iObject) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Results of a shape feature, default plugs, result access, update errors.
QorISpecObject_var QorMfShapeBody::Self() const { return ObjOf(this); }

QorISpecObject_var QorMfShapeBody::GetResultOUT() { return ResultOut(Self(), true); }

// A null body becomes an empty list and so sets an empty result, unlike a null list passed to the
// other overload, which changes nothing and returns 0.
int QorMfShapeBody::SetBodyOUT(const QorBaseUnknown_var& iBody)
{
  QorListValQorBaseUnknown_var l;
  if (iBody) l.Append(iBody);
  return SetBodyOUT(&l);
}

int QorMfShapeBody::SetBodyOUT(QorListValQorBaseUnknown_var* iBodies)
{
  QorISpecObject_var s = GetResultOUT();
  // Returns 0 without touching anything when there is no output or no list; an empty list is valid
  // and is written.
  if (!s || !iBodies) return 0;
  QorMfSetResultBodies(s, *iBodies);
  return 1;
}

QorListValQorBaseUnknown_var* QorMfShapeBody::GetBodyIN(const char* iClass)
{
  auto* r = new QorListValQorBaseUnknown_var;
  // A null or empty class name lets every input body through; otherwise only bodies of that kind
  // are kept. The caller deletes the list.
  for (auto& b : InputBodies(Self()))
    if (!iClass || !*iClass || b->IsAKindOf(iClass)) r->Append(b);
  return r;
}

QorListValQorBaseUnknown_var* QorMfShapeBody::GetShape(const char* iClass)
{
  auto* r = new QorListValQorBaseUnknown_var;
  // This request goes through the feature's implementation values, so for a feature holding no
  // body of its own the bodies come from its output. The temporary list is deleted below, and the
  // filtered one passes to the caller.
  QorListValQorBaseUnknown_var* own = Self()->GetImplementationValue("QorBody");
  for (auto& b : *own)
    if (!iClass || !*iClass || b->IsAKindOf(iClass)) r->Append(b);
  delete own;
  return r;
}

void QorMfShapeBody::SetShape(const QorBaseUnknown_var& iBody)
{
  QorListValQorBaseUnknown_var l;
  if (iBody) l.Append(iBody);
  // Writes on the feature itself, where SetBodyOUT writes on its output.
  QorMfSetResultBodies(Self(), l);
}

// Walks the body's features from this one in steps of dir and returns the first shape met. dir
// must be -1 or 1 to visit each neighbour; with 0 the loop would not advance. In sketch, pad,
// sketch, pocket, starting from the pocket (index 3) with -1 skips index 2 and returns the pad at
// index 1.
QorISpecObject_var QorMfShapeBody::Neighbour(int dir)
{
  auto l = BodyFeatures(BodyOf(Self()));
  int at = -1;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == Self()) at = int(i);
  // A feature not listed in its body has no neighbours.
  if (at < 0) return {};
  // The index is a signed int so that stepping back from 0 gives -1 and ends the loop; an unsigned
  // one would wrap round.
  for (int i = at + dir; i >= 0 && i < int(l.size()); i += dir)
    if (IsShape(l[size_t(i)])) return l[size_t(i)];
  return {};
}

QorISpecObject_var QorMfShapeBody::GetPreviousShape() { return Neighbour(-1); }

QorISpecObject_var QorMfShapeBody::GetNextShape() { return Neighbour(1); }

QorISpecObject_var QorMfShapeBody::GetFeature() { return Self(); }

HRESULT QorMfShapeBody::GetInPlugs(QorListValQorISpecAttribute_var& oIn)
{
  // Adds to the caller's list and returns S_OK even when the attribute is missing, so success does
  // not mean that a plug was found.
  if (auto a = QorMfAttr(Self(), "ResultIN")) oIn.Append(a);
  return S_OK;
}

HRESULT QorMfShapeBody::GetOutPlugs(QorListValQorISpecAttribute_var& oOut)
{
  if (auto a = QorMfAttr(Self(), "ResultOUT")) oOut.Append(a);
  return S_OK;
}

HRESULT QorMfShapeBody::GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut)
{
  GetInPlugs(oIn);
  return GetOutPlugs(oOut);
}

// Input plugs come from the added feature, output plugs from this one. If the added feature does
// not offer the plugs interface, or fails to answer, its "ResultIN" attribute is used instead.
HRESULT QorMfShapeBody::GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut)
{
  QorIShapeInOutPlugs_var p(static_cast<QorBaseUnknown*>(iAdded));
  if (!p || FAILED(p->GetInPlugs(oIn))) {
    // A failing GetInPlugs may already have appended something, so the fallback starts from an
    // empty list; entries the caller passed in go as well.
    oIn.RemoveAll();
    if (auto a = QorMfAttr(iAdded, "ResultIN")) oIn.Append(a);
  }
  return GetOutPlugs(oOut);
}

HRESULT QorMfShapeBody::UpdateAfterInsertion(const QorISpecObject_var&, const QorISpecObject_var&) { return S_OK; }

HRESULT QorMfShapeBody::GetFeatureInOnCurrentContext(QorISpecObject_var& oFeature)
{
  // E_FAIL here covers both a missing "ResultIN" attribute and one that holds no feature.
  oFeature = QorMfHeld(QorMfAttr(Self(), "ResultIN"));
  return oFeature ? S_OK : E_FAIL;
}

HRESULT QorMfShapeBody::GetFeatureOutOnCurrentContext(QorISpecObject_var& oFeature)
{
  oFeature = GetResultOUT();
  return oFeature ? S_OK : E_FAIL;
}

HRESULT QorMfShapeBody::GetBodyInOnCurrentContext(QorBody_var& oBody)
{
  oBody = QorBody_var(QorMfGetInputBody(Self()));
  return oBody ? S_OK : E_FAIL;
}

HRESULT QorMfShapeBody::GetBodyOutOnCurrentContext(QorBody_var& oBody)
{
  QorISpecObject_var out = GetResultOUT();
  QorListValQorBaseUnknown_var b = out ? QorMfGetResultBodies(out) : QorListValQorBaseUnknown_var();
  // Only the first body of the output is returned, even if it holds several; an empty output, or a
  // first element that is not a QorBody, gives null and E_FAIL.
  oBody = QorBody_var(b.Size() ? dynamic_cast<QorBody*>(b[1].Ptr()) : nullptr);
  return oBody ? S_OK : E_FAIL;
}

HRESULT QorMfShapeBody::GetAttributeInOnCurrentContext(QorISpecAttribute_var& oAttribute)
{
  oAttribute = QorMfAttr(Self(), "ResultIN");
  return oAttribute ? S_OK : E_FAIL;
}

HRESULT QorMfShapeBody::GetAttributeOutOnCurrentContext(QorISpecAttribute_var& oAttribute)
{
  oAttribute = QorMfAttr(Self(), "ResultOUT");
  return oAttribute ? S_OK : E_FAIL;
}

HRESULT QorMfShapeBody::GetAttributesInOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes) { return GetInPlugs(oAttributes); }

HRESULT QorMfShapeBody::GetAttributesOutOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes)
{
  return GetOutPlugs(oAttributes);
}

HRESULT QorMfShapeBody::GetGeoFeature(QorISpecObject** oFeature)
{
  if (!oFeature) return E_FAIL;
  QorISpecObject_var s = Self();
  *oFeature = s;
  // The local handle drops its reference when the method returns, so this extra one belongs to the
  // caller, who must release it.
  s->AddRef();
  return S_OK;
}

HRESULT QorMfShapeBody::GetResultFeature(QorISpecObject** oFeature)
{
  if (!oFeature) return E_FAIL;
  QorISpecObject_var s = GetResultOUT();
  *oFeature = s;
  // The caller's pointer has already been set to null at this point, so it is not left dangling on
  // failure.
  if (!s) return E_FAIL;
  s->AddRef();
  return S_OK;
}

HRESULT QorMfShapeBody::GetSymbol(QorBaseUnknown**) { return E_NOTIMPL; }

HRESULT QorMfShapeBody::SetUpdateError(QorMfErrUpdate* iError)
{
  // The error is kept with the feature's object rather than in this extension, so IsInError and
  // GetUpdateError read back the same one.
  QorSpecSetUpdateError(GetImpl(), iError);
  return S_OK;
}

HRESULT QorMfShapeBody::UnsetUpdateError()
{
  QorSpecSetUpdateError(GetImpl(), nullptr);
  return S_OK;
}

int QorMfShapeBody::IsInError() { return QorSpecGetUpdateError(GetImpl()) ? 1 : 0; }

QorMfErrUpdate* QorMfShapeBody::GetUpdateError() { return QorSpecGetUpdateError(GetImpl()); }

QOR_IMPLEMENT_CLASS(QorMfShapeBody, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIShapeFeatureBody, QorMfShapeBody)
QOR_TIE(QorIShapeInOutPlugs, QorMfShapeBody)
QOR_TIE(QorIShapeInOutAccess, QorMfShapeBody)
QOR_TIE(QorIMMResultAccess, QorMfShapeBody)
QOR_TIE(QorIUpdateError, QorMfShapeBody)

// Update errors of any feature (sketches, planes).
class QorMfUpdateErrorExt : public QorExtensionAdapter {
  // Holds no state of its own: it reads and writes the same per-object error as QorMfShapeBody,
  // for elements that are not shape features.
  QOR_DECLARE_CLASS(QorMfUpdateErrorExt)
public:
  HRESULT SetUpdateError(QorMfErrUpdate* iError)
  {
    QorSpecSetUpdateError(GetImpl(), iError);
    return S_OK;
  }
  HRESULT UnsetUpdateError()
  {
    QorSpecSetUpdateError(GetImpl(), nullptr);
    return S_OK;
  }
  int IsInError() { return QorSpecGetUpdateError(GetImpl()) ? 1 : 0; }
  QorMfErrUpdate* GetUpdateError() { return QorSpecGetUpdateError(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorMfUpdateErrorExt, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorIUpdateError, QorMfUpdateErrorExt)

// ---------------------------------------------------------------------------------------------
// Result holders.
class QorMfGeomElementExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfGeomElementExt)
public:
  QorBody* GetBody() { return QorMfGetResultBody(ObjOf(this)); }
  QorListValQorBaseUnknown_var GetBodies() { return QorMfGetResultBodies(ObjOf(this)); }
  QorBrpScope* GetScope();
  // Replaces the element's result bodies as a whole; an empty list leaves it with none.
  HRESULT SetResult(const QorListValQorBaseUnknown_var& iBodies)
  {
    QorMfSetResultBodies(ObjOf(this), iBodies);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorMfGeomElementExt, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorIGeometricalElement, QorMfGeomElementExt)

QorBrpScope* QorMfFindScopeOf(QorBaseUnknown* iFeature);
// The scope naming the cells of the result the element answers: its own, or for a shape feature the one of
// the result solid that holds its result.
QorBrpScope* QorMfGeomElementExt::GetScope()
{
  if (QorBrpScope* s = QorMfFindScopeOf(GetImpl())) return s;
  QorISpecObject_var self(ObjOf(this));
  // Elements other than shape features have no separate output to search, so the lookup ends here
  // with null.
  if (!IsShape(self)) return nullptr;
  QorISpecObject_var out = ResultOut(self, false);
  return out ? QorMfFindScopeOf(out) : nullptr;
}

// ---------------------------------------------------------------------------------------------
static const IID* gResultAccess = nullptr;
void QorMMUIResultAccess::SetInterface(const IID& iIID)
{
  static IID keep;
  // The identifier is copied into static storage, so the caller may pass a temporary; the global
  // pointer then stays valid. A later call overwrites the choice for all users of GetInterface.
  keep = iIID;
  gResultAccess = &keep;
}
const IID& QorMMUIResultAccess::GetInterface() { return gResultAccess ? *gResultAccess : IID_QorIMMResultAccess; }
// Asks the feature for its result through the interface chosen by SetInterface. If it lacks that
// interface, or the call fails or yields null, the feature itself is returned, so the answer is
// null only for a null input.
QorISpecObject_var QorMMUIResultAccess::GetResultFeature(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return {};
  void* out = nullptr;
  if (SUCCEEDED(static_cast<QorBaseUnknown*>(iFeature)->QueryInterface(GetInterface(), &out)) && out) {
    // The raw pointer is cast without a check, so an interface given to SetInterface must be
    // QorIResultAccess or derive from it.
    auto* ra = static_cast<QorIResultAccess*>(out);
    QorISpecObject* r = nullptr;
    HRESULT hr = ra->GetResultFeature(&r);
    // Balances the reference QueryInterface added; the result is already held in r, so the
    // interface is no longer needed.
    ra->Release();
    if (SUCCEEDED(hr) && r) return Spec(r);
  }
  return iFeature;
}

QorISpecObject_var QorMMUIResultAccess::GetToolResultFeature(const QorISpecObject_var& iTool)
{
  QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(iTool));
  // An object that is not a tool, or a tool without a result shape, ends in a null return, unlike
  // GetResultFeature, which falls back to its argument.
  QorISpecObject_var shape = tool ? tool->GetResultShapeFeature() : QorISpecObject_var();
  // The last shape feature's output (a feature whose own result is a tool, such as a stamp's formed
  // sheet, gives the solid after it), else the feature itself.
  return shape ? GetResultFeature(shape) : shape;
}

// ---------------------------------------------------------------------------------------------
// Ancestry of shape features: their favourite sketches.
class QorMfAncestryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfAncestryExt)
public:
  QorListValQorBaseUnknown_var GetAncestry()
  {
    QorListValQorBaseUnknown_var r;
    // Asking through the interface lets a feature's own override of the sketch list answer. Only
    // these direct sketches are listed, not what they depend on.
    if (QorIShapeFeatureProperties_var p{GetImpl()})
      for (auto& s : p->GiveMeYourFavoriteSketches()) r.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(s)));
    return r;
  }
};
QOR_IMPLEMENT_CLASS(QorMfAncestryExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIAncestry, QorMfAncestryExt)
