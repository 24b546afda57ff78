// Shape-feature base classes, results, result access, update errors and activity.
#include "QorMfInternal.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorLiteralFeatures/QorKweServices.h"

using namespace QorMf;

namespace {
QorISpecObject_var ObjOf(const QorBaseUnknown* ext)
{
  return QorISpecObject_var(const_cast<QorBaseUnknown*>(ext)->GetImpl());
}
}  // namespace

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorMfMechanicalFeature, QorSpecObjectExt, QorKindDataExtension, "QorNull", "QorMechanicalModeler")

QorISpecObject_var QorMfMechanicalFeature::Self() const { return ObjOf(this); }

int QorMfMechanicalFeature::Update(const QorIDomain_var& iDomain)
{
  int rc = QorSpecObjectExt::Update(iDomain);
  RecordSignature(Self());
  return rc;
}

int QorMfMechanicalFeature::Build() { return 0; }

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorMfShapeFeature, QorMfMechanicalFeature, QorKindDataExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorMfShapeFeature)
QOR_TIE(QorIShapeFeatureProperties, QorMfShapeFeature)
QOR_TIE(QorIMechanicalProperties, QorMfShapeFeature)
QOR_TIE(QorISlaveGeometry, QorMfShapeFeature)
QOR_PRECONDITION(QorMfShapeFeature, QorIMechanicalProperties, QorMfShapeMfPropertiesPreCond)

int QorMfShapeFeature::Build()
{
  QorISpecObject_var self = Self();
  if (IsInactive()) {
    // Pass-through: the output takes the input's bodies.
    QorISpecObject_var out = ResultOut(self, true);
    if (out) QorMfSetResultBodies(out, InputBodies(self));
    return 1;
  }
  return BuildShape();
}

int QorMfShapeFeature::BuildShape() { return 0; }

QorListValQorBaseUnknown_var* QorMfShapeFeature::GetImplementationValue(const char* iType)
{
  QorListValQorBaseUnknown_var* own = QorSpecObjectExt::GetImplementationValue(iType);
  if (own->Size() || !iType || std::string(iType) != "QorBody") return own;
  delete own;
  auto* r = new QorListValQorBaseUnknown_var;
  QorISpecObject_var out = ResultOut(Self(), false);
  if (out && out != Self()) *r = QorMfGetResultBodies(out);
  return r;
}

int QorMfShapeFeature::IsAContextualFeature() { return 0; }
int QorMfShapeFeature::IsAFreeFormFeature() { return 0; }
QorUnicodeString QorMfShapeFeature::GetPolarity() { return QorUnicodeString("Add"); }
QorListValQorISpecObject_var QorMfShapeFeature::GiveMeYourFavoriteSketches() { return {}; }
QorListValQorISpecObject_var QorMfShapeFeature::GiveMeYourBRepSpecifications() { return {}; }
int QorMfShapeFeature::HasAnAxis(const QorBaseUnknown_var&) { return 0; }
int QorMfShapeFeature::HasAnAxis() { return 0; }
QorListValQorISpecObject_var QorMfShapeFeature::GetBoundingPlane() { return {}; }
int QorMfShapeFeature::CanBePatterned() { return 1; }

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
  p = fac->CreateBoolean("Activity", QorRwe::True);
  if (!p) return {};
  p->SetUserAccess(1);
  a->SetSpecObject(p, 0, 0, 0);
  return p;
}

int QorMfShapeFeature::IsInactive()
{
  QorIRweParm_var p = ActivityParm(Self(), false);
  return p && !p->GetBooleanValue() ? 1 : 0;
}
void QorMfShapeFeature::Activate()
{
  if (QorIRweParm_var p = ActivityParm(Self(), true)) p->ValuateBoolean(QorRwe::True);
  Self()->SetUpToDate(0);
}
void QorMfShapeFeature::InActivate()
{
  if (QorIRweParm_var p = ActivityParm(Self(), true)) p->ValuateBoolean(QorRwe::False);
  Self()->SetUpToDate(0);
}
int QorMfShapeFeature::IsSlave() { return 0; }
QorISpecObject_var QorMfShapeFeature::IsSlaveTo() { return {}; }

int QorMfShapeMfPropertiesPreCond(QorBaseUnknown* iObject, const IID&)
{
  QorISpecObject_var o(iObject);
  return o && o->IsSubTypeOf("MechanicalShapeFeature") && QorMfGetPart(iObject) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Results of a shape feature, default plugs, result access, update errors.
class QorMfShapeBody : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfShapeBody)
public:
  QorISpecObject_var Self() const { return ObjOf(this); }
  virtual QorISpecObject_var GetResultOUT() { return ResultOut(Self(), true); }
  virtual int SetBodyOUT(const QorBaseUnknown_var& iBody)
  {
    QorListValQorBaseUnknown_var l;
    if (iBody) l.Append(iBody);
    return SetBodyOUT(&l);
  }
  virtual int SetBodyOUT(QorListValQorBaseUnknown_var* iBodies)
  {
    QorISpecObject_var s = GetResultOUT();
    if (!s || !iBodies) return 0;
    QorMfSetResultBodies(s, *iBodies);
    return 1;
  }
  virtual QorListValQorBaseUnknown_var* GetBodyIN(const char* iClass)
  {
    auto* r = new QorListValQorBaseUnknown_var;
    for (auto& b : InputBodies(Self()))
      if (!iClass || !*iClass || b->IsAKindOf(iClass)) r->Append(b);
    return r;
  }
  QorListValQorBaseUnknown_var* GetShape(const char* iClass)
  {
    auto* r = new QorListValQorBaseUnknown_var;
    QorListValQorBaseUnknown_var* own = Self()->GetImplementationValue("QorBody");
    for (auto& b : *own)
      if (!iClass || !*iClass || b->IsAKindOf(iClass)) r->Append(b);
    delete own;
    return r;
  }
  void SetShape(const QorBaseUnknown_var& iBody)
  {
    QorListValQorBaseUnknown_var l;
    if (iBody) l.Append(iBody);
    QorMfSetResultBodies(Self(), l);
  }
  QorISpecObject_var Neighbour(int dir)
  {
    auto l = BodyFeatures(BodyOf(Self()));
    int at = -1;
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == Self()) at = int(i);
    if (at < 0) return {};
    for (int i = at + dir; i >= 0 && i < int(l.size()); i += dir)
      if (IsShape(l[size_t(i)])) return l[size_t(i)];
    return {};
  }
  QorISpecObject_var GetPreviousShape() { return Neighbour(-1); }
  QorISpecObject_var GetNextShape() { return Neighbour(1); }
  QorISpecObject_var GetFeature() { return Self(); }

  // Default plugs.
  HRESULT GetInPlugs(QorListValQorISpecAttribute_var& oIn)
  {
    if (auto a = QorMfAttr(Self(), "ResultIN")) oIn.Append(a);
    return S_OK;
  }
  HRESULT GetOutPlugs(QorListValQorISpecAttribute_var& oOut)
  {
    if (auto a = QorMfAttr(Self(), "ResultOUT")) oOut.Append(a);
    return S_OK;
  }
  HRESULT GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut)
  {
    GetInPlugs(oIn);
    return GetOutPlugs(oOut);
  }
  HRESULT GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                            QorListValQorISpecAttribute_var& oOut)
  {
    QorIShapeInOutPlugs_var p(static_cast<QorBaseUnknown*>(iAdded));
    if (!p || FAILED(p->GetInPlugs(oIn))) {
      oIn.RemoveAll();
      if (auto a = QorMfAttr(iAdded, "ResultIN")) oIn.Append(a);
    }
    return GetOutPlugs(oOut);
  }
  HRESULT UpdateAfterInsertion(const QorISpecObject_var&, const QorISpecObject_var&) { return S_OK; }

  // Result access.
  HRESULT GetGeoFeature(QorISpecObject** oFeature)
  {
    if (!oFeature) return E_FAIL;
    QorISpecObject_var s = Self();
    *oFeature = s;
    s->AddRef();
    return S_OK;
  }
  HRESULT GetResultFeature(QorISpecObject** oFeature)
  {
    if (!oFeature) return E_FAIL;
    QorISpecObject_var s = GetResultOUT();
    *oFeature = s;
    if (!s) return E_FAIL;
    s->AddRef();
    return S_OK;
  }
  HRESULT GetSymbol(QorBaseUnknown**) { return E_NOTIMPL; }

  // Update errors.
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
QOR_IMPLEMENT_CLASS(QorMfShapeBody, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIShapeFeatureBody, QorMfShapeBody)
QOR_TIE(QorIShapeInOutPlugs, QorMfShapeBody)
QOR_TIE(QorIMMResultAccess, QorMfShapeBody)
QOR_TIE(QorIUpdateError, QorMfShapeBody)

// Update errors of any feature (sketches, planes).
class QorMfUpdateErrorExt : public QorExtensionAdapter {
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
QorBrpScope* QorMfGeomElementExt::GetScope() { return QorMfFindScopeOf(GetImpl()); }

// ---------------------------------------------------------------------------------------------
static const IID* gResultAccess = nullptr;
void QorMMUIResultAccess::SetInterface(const IID& iIID)
{
  static IID keep;
  keep = iIID;
  gResultAccess = &keep;
}
const IID& QorMMUIResultAccess::GetInterface() { return gResultAccess ? *gResultAccess : IID_QorIMMResultAccess; }
QorISpecObject_var QorMMUIResultAccess::GetResultFeature(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return {};
  void* out = nullptr;
  if (SUCCEEDED(static_cast<QorBaseUnknown*>(iFeature)->QueryInterface(GetInterface(), &out)) && out) {
    auto* ra = static_cast<QorIResultAccess*>(out);
    QorISpecObject* r = nullptr;
    HRESULT hr = ra->GetResultFeature(&r);
    ra->Release();
    if (SUCCEEDED(hr) && r) return Spec(r);
  }
  return iFeature;
}
