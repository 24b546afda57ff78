// Constants, errors and services of the modeler.
#include "QorMfInternal.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <algorithm>
#include <memory>

#define MF_CONST(F, text)                       \
  const QorUnicodeString& F()                   \
  {                                             \
    static const QorUnicodeString s(text);      \
    return s;                                   \
  }
MF_CONST(MfSolidGeom, "MfSolidGeom")
MF_CONST(MfRoot, "MfRoot")
MF_CONST(MfShapeFeature, "MfShapeFeature")
MF_CONST(MfInternalFeature, "MfInternalFeature")
MF_CONST(MaResultIN, "ResultIN")
MF_CONST(MaActivity, "Activity")
MF_CONST(MfKeyNone, "None")
MF_CONST(MfKeyExtrudedFrom, "ExtrudedFrom")
QorUnicodeString QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias() { return QorUnicodeString("Alias"); }

static const QorErrDsc gMfErrors[] = {{0, "MfNullPointer", nullptr, nullptr}};
static const QorErrDsc gPrtErrors[] = {{0x20001, "PrtInp1", nullptr, nullptr}, {0x20003, "PrtInt3", nullptr, nullptr}};
QOR_IMPLEMENT_ERROR(QorMfErrNullPointerAccess, QorInternalError, "QorMechanicalModeler", gMfErrors)
QOR_IMPLEMENT_ERROR(QorPrtInputError, QorInputError, "QorMechanicalModeler", gPrtErrors)
QOR_IMPLEMENT_ERROR(QorPrtInternalError, QorInternalError, "QorMechanicalModeler", gPrtErrors)

QorMfErrNullPointerAccess::QorMfErrNullPointerAccess() : QorInternalError(0, "MfNullPointer", "QorMechanicalModeler") {}
QorMfErrNullPointerAccess::QorMfErrNullPointerAccess(const char* iWhat)
    : QorInternalError(0, "MfNullPointer", "QorMechanicalModeler"), _what(iWhat ? iWhat : "")
{
  const char* p[1] = {_what.c_str()};
  SetNLSParameters(1, p);
}
QorUnicodeString QorMfErrNullPointerAccess::GetNLSMessage() const { return QorUnicodeString(_what.c_str()); }
QorPrtInputError::QorPrtInputError(unsigned int iId, const char* iKey) : QorInputError(iId, iKey, "QorPrtErrorMsg") {}
QorPrtInternalError::QorPrtInternalError(unsigned int iId, const char* iKey)
    : QorInternalError(iId, iKey, "QorPrtErrorMsg")
{
}

namespace QorMf {

std::string Utf8(const QorUnicodeString& s) { return s.ToUtf8(); }

bool IsBody(const QorISpecObject_var& o) { return o && QorIMechanicalTool_var(static_cast<QorBaseUnknown*>(o)); }
bool IsShape(const QorISpecObject_var& o) { return o && o->IsSubTypeOf("MechanicalShapeFeature"); }

std::vector<QorISpecObject_var> BodyFeatures(const QorISpecObject_var& iBody)
{
  std::vector<QorISpecObject_var> r;
  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(iBody));
  if (!d) return r;
  int n = d->GetChildrenCount();
  for (int i = 1; i <= n; ++i) {
    QorBaseUnknown* c = d->GetChild(i);
    QorISpecObject_var s(c);
    if (c) c->Release();
    if (s) r.push_back(s);
  }
  return r;
}

// The part's bodies among its children (a part also holds other features, its sheet-metal parameters).
std::vector<QorISpecObject_var> PartBodies(const QorISpecObject_var& iPart)
{
  std::vector<QorISpecObject_var> r;
  for (auto& c : BodyFeatures(iPart))
    if (IsBody(c) || c->IsSubTypeOf("WsmTool")) r.push_back(c);
  return r;
}

QorISpecObject_var BodyOf(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return {};
  QorISpecObject_var f = Spec(iFeature->GetFather());
  if (f && f->IsSubTypeOf("MechanicalTool")) return f;
  if (f && f->IsSubTypeOf("WsmTool")) return f;
  return {};
}

static std::vector<QorISpecAttribute_var> Plugs(const QorISpecObject_var& f, bool in)
{
  std::vector<QorISpecAttribute_var> r;
  QorIShapeInOutPlugs_var p(static_cast<QorBaseUnknown*>(f));
  QorListValQorISpecAttribute_var l;
  HRESULT hr = E_NOTIMPL;
  if (p) hr = in ? p->GetInPlugs(l) : p->GetOutPlugs(l);
  if (FAILED(hr)) {
    l.RemoveAll();
    if (auto a = QorMfAttr(f, in ? "ResultIN" : "ResultOUT")) l.Append(a);
  }
  for (auto& a : l) r.push_back(a);
  return r;
}

static void LinkIfNeeded(const QorISpecAttribute_var& in, const QorISpecAttribute_var& src)
{
  if (!in) return;
  QorISpecAttribute_var cur = QorISpecAttribute_var(in->GetLinkedAttribute(), QorAdopt);
  if (src && cur && cur == src) return;
  if (!src && !cur) return;
  in->Link(src, 0);
}

void RelinkBody(const QorISpecObject_var& iBody)
{
  std::vector<QorISpecObject_var> shapes;
  for (auto& f : BodyFeatures(iBody))
    if (IsShape(f)) shapes.push_back(f);
  if (shapes.empty()) {
    LinkIfNeeded(QorMfAttr(iBody, "ResultOUT"), QorMfAttr(iBody, "ResultIN"));
    // Other outputs let go of the features that left the body (an automatic feature's tool links them
    // to its inputs again when it is empty).
    std::unique_ptr<QorListValQorISpecAttribute_var> attributes(iBody->ListAttributes());
    for (int i = 1; attributes && i <= attributes->Size(); ++i) {
      const QorISpecAttribute_var& a = (*attributes)[i];
      if (a->GetName() == QorUnicodeString("ResultOUT") || Utf8(a->GetName()).rfind("ResultOUT", 0) != 0) continue;
      QorISpecAttribute_var cur(a->GetLinkedAttribute(), QorAdopt);
      QorISpecObject_var owner = cur ? QorISpecObject_var(cur->GetOwner(), QorAdopt) : QorISpecObject_var();
      if (owner && owner != iBody) a->Link(nullptr, 0);
    }
    return;
  }
  // First: each input plug from the body's attribute of the same name.
  // A plug the body has no attribute for keeps a link to another attribute of its own feature (a
  // sheet-metal feature's folded input reads its plain input), which its insertion made.
  for (auto& a : Plugs(shapes.front(), true)) {
    QorISpecAttribute_var src = QorMfAttr(iBody, Utf8(a->GetName()).c_str());
    if (!src) {
      QorISpecAttribute_var cur(a->GetLinkedAttribute(), QorAdopt);
      QorISpecObject_var curOwner = cur ? QorISpecObject_var(cur->GetOwner(), QorAdopt) : QorISpecObject_var();
      if (curOwner && curOwner == shapes.front()) continue;
    }
    LinkIfNeeded(a, src);
  }
  for (size_t i = 1; i < shapes.size(); ++i) {
    const auto& P = shapes[i - 1];
    const auto& N = shapes[i];
    QorListValQorISpecAttribute_var in, out;
    HRESULT hr = E_NOTIMPL;
    if (QorIShapeInOutPlugs_var p{static_cast<QorBaseUnknown*>(P)}) hr = p->GetInOutPlugsWith(N, in, out);
    if (FAILED(hr)) {
      in.RemoveAll();
      out.RemoveAll();
      for (auto& a : Plugs(N, true)) in.Append(a);
      for (auto& a : Plugs(P, false)) out.Append(a);
    }
    for (int k = 1; k <= std::min(in.Size(), out.Size()); ++k) LinkIfNeeded(in[k], out[k]);
  }
  // The body's end: each of its attributes named like an output plug of the last shape feature reads that
  // plug ("ResultOUT"; the tool of an automatic feature also has the sheet-metal results of each view).
  for (auto& src : Plugs(shapes.back(), false)) LinkIfNeeded(QorMfAttr(iBody, Utf8(src->GetName()).c_str()), src);
}

QorISpecObject_var ResultOut(const QorISpecObject_var& iFeature, bool iCreate)
{
  QorISpecAttribute_var out = QorMfAttr(iFeature, "ResultOUT");
  if (!out) return {};
  QorISpecAttribute_var src = QorISpecAttribute_var(out->GetLinkedAttribute(), QorAdopt);
  if (src) {
    QorISpecObject_var owner = Spec(src->GetOwner());
    return QorMfHeld(src) ? QorMfHeld(src) : (owner && owner != iFeature ? ResultOut(owner, iCreate) : QorISpecObject_var());
  }
  QorISpecObject_var held = Spec(out->GetSpecObject(0));
  if (held || !iCreate) return held;
  QorIContainer_var c = QorIContainer_var(iFeature->GetFeatContainer(), QorAdopt);
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", MfSolidGeom(), MfSolidGeom(), c));
  if (!su) (new QorMfErrNullPointerAccess("MfSolidGeom"))->Throw(__FILE__, __LINE__);
  QorISpecObject_var solid = Spec(su->Instanciate("", c, 0));
  if (auto list = QorMfAttr(iFeature, "_FtrList")) list->SetSpecObject(solid, 0, 0, 0);
  out->SetSpecObject(solid, 0, 0, 0);
  return solid;
}

QorListValQorBaseUnknown_var InputBodies(const QorISpecObject_var& iFeature)
{
  QorISpecAttribute_var in = QorMfAttr(iFeature, "ResultIN");
  if (!in) return {};
  QorISpecObject_var solid = QorMfHeld(in);
  if (!solid) return {};
  return QorMfGetResultBodies(solid);
}

void DropBodies(const QorListValQorBaseUnknown_var& iBodies, const QorListValQorBaseUnknown_var& iKeep)
{
  for (auto& b : iBodies) {
    bool keep = false;
    for (auto& k : iKeep)
      if (k.Ptr() == b.Ptr()) keep = true;
    if (keep) continue;
    if (auto* body = dynamic_cast<QorBody*>(b.Ptr()))
      if (QorGeoFactory* f = body->GetGeoFactory()) f->Remove(body);
  }
}

}  // namespace QorMf

using namespace QorMf;

QorISpecAttribute_var QorMfAttr(const QorISpecObject_var& iObject, const char* iName)
{
  if (!iObject) return {};
  return QorISpecAttribute_var(iObject->GetAttribute(iName), QorAdopt);
}

QorISpecAttribute_var QorMfEnsureAttr(const QorISpecObject_var& iObject, const char* iName, int iKind, int iQuality,
                                      int iElementKind)
{
  QorISpecAttribute_var a = QorMfAttr(iObject, iName);
  if (!a && iObject)
    a = QorISpecAttribute_var(iKind == tk_list ? iObject->AddAttribute(iName, iKind, iElementKind, iQuality)
                                                     : iObject->AddAttribute(iName, iKind, iQuality), QorAdopt);
  return a;
}

QorISpecObject_var QorMfHeld(const QorISpecAttribute_var& iAttribute)
{
  if (!iAttribute) return {};
  return Spec(iAttribute->GetSpecObject(0));
}

QorISpecObject_var QorMfGetPart(QorBaseUnknown* iObject)
{
  QorILinkableObject_var l(iObject);
  QorDocument* d = l ? l->GetDocument() : nullptr;
  if (!d) return {};
  QorListValQorBaseUnknown_var roots = d->GetRoots();
  if (roots.Size() < 1) return {};
  QorISpecObject_var p(roots[1].Ptr());
  if (!p || !p->IsSubTypeOf("MechanicalPart")) return {};
  return p;
}

QorGeoFactory* QorMfGetGeoFactory(QorBaseUnknown* iObject)
{
  QorISpecObject_var part = QorMfGetPart(iObject);
  if (!part) return nullptr;
  QorListValQorBaseUnknown_var* v = part->GetImplementationValue("TpkGeom");
  QorGeoFactory* f = nullptr;
  if (v && v->Size() > 0) f = dynamic_cast<QorGeoFactory*>((*v)[1].Ptr());
  delete v;
  if (f) return f;
  f = new QorGeoFactory();
  QorListValQorBaseUnknown_var* all = part->GetImplementationValue("");
  QorListValQorBaseUnknown_var nv;
  if (all) nv = *all;
  delete all;
  nv.Append(QorBaseUnknown_var(f));
  part->SetImplementationValue(nv);
  f->Release();
  RestoreResults(part, f);
  return f;
}

QorListValQorBaseUnknown_var QorMfGetResultBodies(const QorISpecObject_var& iFeature)
{
  QorListValQorBaseUnknown_var r;
  if (!iFeature) return r;
  // A loaded part reads its stored results when its geometry is first needed.
  const QorISpecAttribute_var stored = QorMfAttr(iFeature, "_MfResult");
  if ((stored && stored->IsValuated()) || QorMfIsMadeWhenRead(iFeature)) QorMfGetGeoFactory(iFeature);
  QorListValQorBaseUnknown_var* v = iFeature->GetImplementationValue("QorBody");
  if (v) r = *v;
  delete v;
  return r;
}

void QorMfSetResultBodies(const QorISpecObject_var& iFeature, const QorListValQorBaseUnknown_var& iBodies)
{
  if (!iFeature) return;
  // A result made when read and not read yet is not made only to be replaced.
  if (QorMfIsMadeWhenRead(iFeature)) QorSpecSetImplementationOnDemand(static_cast<QorBaseUnknown*>(iFeature), false);
  QorListValQorBaseUnknown_var old = QorMfGetResultBodies(iFeature);
  QorListValQorBaseUnknown_var* all = iFeature->GetImplementationValue("");
  QorListValQorBaseUnknown_var nv;
  if (all)
    for (auto& o : *all)
      if (!dynamic_cast<QorBody*>(o.Ptr())) nv.Append(o);
  delete all;
  for (auto& b : iBodies) nv.Append(b);
  iFeature->SetImplementationValue(nv);
  StoreResult(iFeature, iBodies);
  // A replaced body leaves the factory unless another feature still holds it (pass-through).
  QorIContainer_var c = QorIContainer_var(iFeature->GetFeatContainer(), QorAdopt);
  QorListValQorBaseUnknown_var gone;
  for (auto& b : old) {
    bool kept = false;
    for (auto& n : iBodies)
      if (n.Ptr() == b.Ptr()) kept = true;
    if (c)
      for (auto& h : QorSpecListImplementationHolders(c, b.Ptr()))
        if (h != iFeature) kept = true;
    if (!kept && !HeldAside(b.Ptr())) gone.Append(b);
  }
  DropBodies(gone, QorListValQorBaseUnknown_var());
}

QorBody* QorMfGetResultBody(const QorISpecObject_var& iFeature)
{
  QorListValQorBaseUnknown_var b = QorMfGetResultBodies(iFeature);
  if (b.Size() == 0) {
    QorISpecObject_var s = ResultOut(iFeature, false);
    if (s && s != iFeature) b = QorMfGetResultBodies(s);
  }
  return b.Size() ? dynamic_cast<QorBody*>(b[1].Ptr()) : nullptr;
}

QorBody* QorMfGetInputBody(const QorISpecObject_var& iFeature)
{
  QorListValQorBaseUnknown_var b = InputBodies(iFeature);
  return b.Size() ? dynamic_cast<QorBody*>(b[1].Ptr()) : nullptr;
}

void QorMfUpdatePart(const QorISpecObject_var& iPart)
{
  if (!iPart) return;
  QorMfGetGeoFactory(iPart);
  for (auto& body : PartBodies(iPart)) {
    // A current feature whose output holds no result (none was stored) is rebuilt.
    for (auto& f : BodyFeatures(body)) {
      if (!IsShape(f) || !f->IsUpToDate(QorIDomain_var())) continue;
      QorISpecObject_var s = ResultOut(f, false);
      if (s && !QorMfHasResult(s)) f->SetUpToDate(0);
    }
    {
      // The features in one update pass while nothing read by what it updated changes: each walks only what
      // the ones before did not update. The body's update after it asks everything again in a pass of its own.
      QorSpecUpdateSeries series;
      // The body's features listed again only when its children changed (its change stamp moved).
      std::vector<QorISpecObject_var> list;
      unsigned long long listed = 0;
      for (size_t i = 0;; ++i) {
        const unsigned long long stamp = QorSpecGetChangeStamp(static_cast<QorBaseUnknown*>(body));
        if (i == 0 || stamp != listed) {
          list = BodyFeatures(body);
          listed = stamp;
        }
        if (i >= list.size()) break;
        // What a result made when read will read is built now, in the feature's own update pass (where what
        // the feature built answers at once).
        QorSpecUpdateThen(list[i], QorIDomain_var(),
                          [&] { PrepareWhenRead(QorMMUIResultAccess::GetResultFeature(list[i])); });
        // A part saved under the former names: its references mapped before the next feature reads them.
        MakeLegacyWhenRead();
      }
    }
    body->Update(QorIDomain_var());
  }
}

namespace {
// A user undo or redo brings back values, not the results built from them: a part whose geometry is in use
// is built again. An update error stays on its feature, as after the update of a command.
void RebuildAfterReplay(QorDocument* iDocument)
{
  QorListValQorBaseUnknown_var roots = iDocument->GetRoots();
  QorISpecObject_var part(roots.Size() > 0 ? roots[1].Ptr() : nullptr);
  if (!part || !part->IsSubTypeOf("MechanicalPart")) return;
  QorListValQorBaseUnknown_var* geometry = part->GetImplementationValue("TpkGeom");
  const bool inUse = geometry && geometry->Size() > 0;
  delete geometry;
  if (!inUse) return;
  try {
    QorMfUpdatePart(part);
  } catch (QorError* e) {
    e->Flush();
  }
}
const bool gRebuildAfterReplay = (QorUndoLog::AddReplayObserver(&RebuildAfterReplay), true);

// An object that leaves the model for good (the undone build that made it dropped with the redo history) takes
// its build record along, and its result bodies leave the factory unless a side result or an object of the
// document still holds them. Nothing else changes: its scope and bodies go with its implementation values.
void ReleaseDisposed(QorBaseUnknown* iObject)
{
  QorMfForgetBuildRecord(iObject);
  QorISpecObject_var self(iObject);
  if (!self) return;
  DropSideResult(self);
  QorListValQorBaseUnknown_var* held = self->GetImplementationValue("QorBody");
  QorListValQorBaseUnknown_var bodies;
  if (held) bodies = *held;
  delete held;
  DropUnheldBodies(self, bodies);
}
const bool gReleaseDisposed = (QorSpecAddDisposalHook(&ReleaseDisposed), true);
}  // namespace
