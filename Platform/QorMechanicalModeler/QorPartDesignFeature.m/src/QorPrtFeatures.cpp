// Part-design features: pad, pocket, patterns and their factory.
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMfInternal.h"

#include "Kernbase/QorSettingRepository.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <cmath>
#include <map>
#include <string>

using namespace QorMf;

QOR_IMPLEMENT_INTERFACE(QorIPrtProfile, QorBaseUnknown, "{F8FCF8D0-0801-4954-B2B1-B623B2E74BD2}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrism, QorBaseUnknown, "{88CB5273-8A86-4C9A-A9BD-446F04A8A420}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPocket, QorBaseUnknown, "{32017D8A-B196-4771-876C-655F2927C3AC}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtToolShape, QorBaseUnknown, "{E9867B20-ED13-448C-BBC8-94F019876B18}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtPattern, QorBaseUnknown, "{3286154A-2EF5-4ACF-844E-00DB81A5D913}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtSite, QorBaseUnknown, "{1AC98B62-1A36-4C83-A776-F27AFC9F8A6C}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtAxis1, QorBaseUnknown, "{4F1B8E27-93C6-4A0D-B5E2-7C6A1D9F3B58}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrismLimit, QorBaseUnknown, "{9D3E6A12-5C8B-4F71-A0E4-2B7D9C1F6E83}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIShape, QorBaseUnknown, "{E25C7B49-1A3D-4E86-9F0B-6D4A8C2E1B97}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtToPattern, QorBaseUnknown, "{37A9D1F4-8E2B-4C65-B3D7-0F5E9A6C2D14}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtManageFeatBuild, QorBaseUnknown, "{6B2D9E47-A183-4C5F-9E20-D4F7B1A3C865}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtFactory, QorBaseUnknown, "{8BFB6ED3-EC7F-4511-82CA-2F9E494BA471}", "QorMechanicalModeler")

namespace {

[[noreturn]] void Fail(const QorISpecObject_var& f, const char* text)
{
  auto* e = new QorMfErrUpdate();
  e->SetDiagnostic(1, text);
  if (f) e->AddSickFeature(f);
  e->Throw(__FILE__, __LINE__);
}

double Dbl(const QorISpecObject_var& f, const char* n, double def = 0.0)
{
  auto a = QorMfAttr(f, n);
  return a && a->IsValuated() ? a->GetDouble(0) : def;
}
int Int(const QorISpecObject_var& f, const char* n, int def = 0)
{
  auto a = QorMfAttr(f, n);
  return a && a->IsValuated() ? a->GetInteger(0) : def;
}
void SetDbl(const QorISpecObject_var& f, const char* n, double v)
{
  QorMfEnsureAttr(f, n, tk_double)->SetDouble(v, 0);
}
void SetInt(const QorISpecObject_var& f, const char* n, int v)
{
  QorMfEnsureAttr(f, n, tk_integer)->SetInteger(v, 0);
}
void SetObj(const QorISpecObject_var& f, const char* n, const QorISpecObject_var& v, int quality)
{
  QorMfEnsureAttr(f, n, tk_specobject, quality)->SetSpecObject(v, 0, 0, 0);
}

// A procedural report open for one build: abandoned when the build leaves without storing.
class Report {
public:
  Report(const QorISpecObject_var& iFeature, const QorListValQorISpecObject_var& iInputs,
         const QorListValQorUnicodeString& iKeys)
      : _r(static_cast<QorBaseUnknown*>(iFeature))
  {
    if (!_r) (new QorMfErrNullPointerAccess("QorIMfProcReport"))->Throw(__FILE__, __LINE__);
    _r->CreateProcReport(iInputs, iKeys, 1, QorISpecObject_var());
  }
  ~Report()
  {
    if (_r->IsProcReportOpen()) _r->AbandonProcReport();
  }
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  QorIMfProcReport* operator->() { return _r.operator->(); }

private:
  QorIMfProcReport_var _r;
};

// Applies a tool to a body: union (add) or subtraction (remove). The result belongs to the caller.
QorBody* Apply(QorGeoFactory* fac, QorBody* input, QorBody* tool, bool remove, QorTpkJournalList* j)
{
  QorDynCreateBoolean op(fac, remove ? QorBooleanSubtraction : QorBooleanUnion, input, tool, j);
  if (op.Run() != 0) return nullptr;
  return op.GetResult();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sub-objects of prisms and patterns.
QorISpecObject_var QorMf::MakeIn(const QorIContainer_var& c, const char* type, const char* parent, const char* name)
{
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", type, type, c));
  if (!su) {
    QorISpecObject_var p = Spec(FindStartUp("QorISpecObject", parent, parent, c));
    if (!p) (new QorMfErrNullPointerAccess(parent))->Throw(__FILE__, __LINE__);
    su = Spec(CreateStartUp(type, type, "QorISpecObject", c, parent, p));
  }
  return Spec(su->Instanciate(name, c, 0));
}

namespace {
QorMathVector Vec(const QorISpecObject_var& f, const char* n, const QorMathVector& def)
{
  auto a = QorMfAttr(f, n);
  QorListValdouble* v = a && a->IsValuated() ? a->GetListDouble() : nullptr;
  QorMathVector r = def;
  if (v && v->Size() == 3) r = QorMathVector((*v)[1], (*v)[2], (*v)[3]);
  delete v;
  return r;
}
void SetVec(const QorISpecObject_var& f, const char* n, double x, double y, double z)
{
  QorISpecAttribute_var a = QorMfEnsureAttr(f, n, tk_list, QorAttrNeutral, tk_double);
  QorListValdouble v;
  v.Append(x);
  v.Append(y);
  v.Append(z);
  a->SetListDouble(v);
}

// Plane of a plane feature, of a planar face feature, or of a profile.
bool PlaneOf(const QorISpecObject_var& e, QorMathPlane& oPlane)
{
  if (!e) return false;
  if (QorIWsmPlane_var p{static_cast<QorBaseUnknown*>(e)})
    if (SUCCEEDED(p->GetPlane(oPlane))) return true;
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    for (int k = 1; k <= cells.Size(); ++k)
      if (cells[k]->GetDimension() == 2)
        if (auto* pl = dynamic_cast<QorPlane*>(static_cast<QorFace*>(cells[k])->GetSurface())) {
          oPlane = pl->GetMathPlane();
          return true;
        }
  }
  if (QorIPrtProfile_var prof{static_cast<QorBaseUnknown*>(e)}) return SUCCEEDED(prof->GetProfilePlane(oPlane));
  return false;
}

// Direction of a line-like element: an axis, a line edge feature, or a plane's normal.
bool DirectionOf(const QorISpecObject_var& e, QorMathVector& oDir, QorMathPoint* oPoint = nullptr)
{
  if (!e) return false;
  if (QorIPrtAxis1_var ax{static_cast<QorBaseUnknown*>(e)}) {
    QorMathPoint o;
    if (FAILED(ax->GetDirection(oDir)) || oDir.Norm() < 1e-12) return false;
    ax->GetOrigin(o);
    if (oPoint) *oPoint = o;
    return true;
  }
  if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) {
    if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    for (int k = 1; k <= cells.Size(); ++k)
      if (cells[k]->GetDimension() == 1) {
        auto* edge = static_cast<QorEdge*>(cells[k]);
        if (!edge->GetStartVertex() || !edge->GetEndVertex()) continue;
        QorMathPoint a = edge->GetStartVertex()->GetMathPoint(), z = edge->GetEndVertex()->GetMathPoint();
        oDir = z - a;
        if (oDir.Norm() < 1e-9) continue;
        if (oPoint) *oPoint = a;
        return true;
      }
  }
  QorMathPlane pl;
  if (PlaneOf(e, pl)) {
    oDir = pl.GetNormal().GetVector();
    if (oPoint) *oPoint = pl.GetOrigin();
    return true;
  }
  return false;
}
}  // namespace

// An axis feature.
class QorPrtAxisExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtAxisExt)
public:
  int Build() override { return 1; }
  HRESULT GetOrigin(QorMathPoint& o)
  {
    QorMathVector v = Vec(Self(), "Origin", QorMathVector(0, 0, 0));
    o = QorMathPoint(v.GetX(), v.GetY(), v.GetZ());
    return S_OK;
  }
  HRESULT GetDirection(QorMathVector& d)
  {
    QorISpecObject_var self = Self();
    QorMathPlane plane;
    if (QorMfAttr(self, "Direction") && QorMfAttr(self, "Direction")->IsValuated())
      d = Vec(self, "Direction", QorMathVector(0, 0, 1));
    else if (PlaneOf(QorMfHeld(QorMfAttr(self, "Reference")), plane))
      d = plane.GetNormal().GetVector();
    else
      return E_FAIL;
    if (Int(self, "Reversed")) d = -1.0 * d;
    return S_OK;
  }
  HRESULT SetOrigin(const QorMathPoint& o)
  {
    SetVec(Self(), "Origin", o.GetX(), o.GetY(), o.GetZ());
    return S_OK;
  }
  HRESULT SetDirection(const QorMathDirection& d)
  {
    SetVec(Self(), "Direction", d.GetX(), d.GetY(), d.GetZ());
    SetInt(Self(), "Reversed", 0);
    return S_OK;
  }
  HRESULT Reverse()
  {
    SetInt(Self(), "Reversed", Int(Self(), "Reversed") ? 0 : 1);
    return S_OK;
  }
  HRESULT SetReference(const QorISpecObject_var& iProfile)
  {
    SetObj(Self(), "Reference", iProfile, QorAttrIn);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtAxisExt, QorMfMechanicalFeature, QorKindDataExtension, "PrtAxis", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtAxisExt)
QOR_TIE(QorIPrtAxis1, QorPrtAxisExt)

// A prism limit: nothing to build; its values live in its attributes.
class QorPrtLimitBuild : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtLimitBuild)
public:
  int Build() override { return 1; }
};
QOR_IMPLEMENT_CLASS(QorPrtLimitBuild, QorMfMechanicalFeature, QorKindDataExtension, "PrtPrismLimit", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtLimitBuild)

class QorPrtLimitExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtLimitExt)
public:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  HRESULT SetType(int t)
  {
    if (t != 0 && t != 3 && t != 4) return E_INVALIDARG;
    SetInt(Self(), "Type", t);
    return S_OK;
  }
  int GetType() { return Int(Self(), "Type", 0); }
  HRESULT SetLength(double l)
  {
    if (!std::isfinite(l)) return E_INVALIDARG;
    SetDbl(Self(), "Length", l);
    return S_OK;
  }
  double GetLength() { return Dbl(Self(), "Length", 0.0); }
  HRESULT SetLimitingElement(const QorISpecObject_var& e)
  {
    SetObj(Self(), "LimitingElement", e, QorAttrIn);
    return S_OK;
  }
  QorISpecObject_var GetLimitingElement() { return QorMfHeld(QorMfAttr(Self(), "LimitingElement")); }
  int GetPropagationType() { return Int(Self(), "Propagation", 0); }
  HRESULT SetPropagationType(int t)
  {
    SetInt(Self(), "Propagation", t);
    return S_OK;
  }
  HRESULT GetGeometry(QorMathPlane& oPlane) { return PlaneOf(GetLimitingElement(), oPlane) ? S_OK : E_FAIL; }
  HRESULT GetCells(QorListPtrQorCell& oCells)
  {
    QorISpecObject_var e = GetLimitingElement();
    QorIMfBRep_var b(static_cast<QorBaseUnknown*>(e));
    if (!b) return E_FAIL;
    if (!e->IsUpToDate(QorIDomain_var())) e->Update(QorIDomain_var());
    QorListPtrQorCell cells;
    b->GetCells(QorISpecObject_var(), cells);
    if (GetPropagationType() == 1 && cells.Size()) {
      // Tangent-continuous neighbours: faces of the same body sharing the surface.
      if (QorBody* body = b->GetBody()) {
        QorListPtrQorCell all;
        body->GetAllCells(all, 2);
        for (int k = 1; k <= all.Size(); ++k)
          for (int m = 1; m <= cells.Size(); ++m)
            if (all[k] != cells[m] && cells[m]->GetDimension() == 2 &&
                static_cast<QorFace*>(all[k])->GetSurface() == static_cast<QorFace*>(cells[m])->GetSurface()) {
              cells.Append(all[k]);
              break;
            }
      }
    }
    for (int k = 1; k <= cells.Size(); ++k) oCells.Append(cells[k]);
    return S_OK;
  }
  QorBody* GetBody()
  {
    QorISpecObject_var e = GetLimitingElement();
    if (QorIMfBRep_var b{static_cast<QorBaseUnknown*>(e)}) return b->GetBody();
    return e ? QorMfGetResultBody(e) : nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtLimitExt, QorExtensionAdapter, QorKindCodeExtension, "PrtPrismLimit", "QorMechanicalModeler")
QOR_TIE(QorIPrismLimit, QorPrtLimitExt)

// A part-design profile: ordered elements, sketches first; the contours of its elements in turn.
class QorPrtProfileExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtProfileExt)
public:
  int Build() override { return 1; }
  std::vector<QorISpecObject_var> Elements()
  {
    std::vector<QorISpecObject_var> r;
    auto a = QorMfAttr(Self(), "Elements");
    if (!a) return r;
    for (int i = 1; i <= a->Size(); ++i)
      if (QorISpecObject_var e = Spec(a->GetSpecObject(i))) r.push_back(e);
    return r;
  }
  int GetElementCount() { return int(Elements().size()); }
  QorISpecObject_var GetElement(int i)
  {
    auto l = Elements();
    return i >= 1 && i <= int(l.size()) ? l[size_t(i - 1)] : QorISpecObject_var();
  }
  HRESULT AddElement(const QorISpecObject_var& e)
  {
    if (!e) return E_FAIL;
    QorISpecAttribute_var a = QorMfEnsureAttr(Self(), "Elements", tk_list, QorAttrIn, tk_specobject);
    // Sketches first.
    int pos = a->Size() + 1;
    if (e->IsSubTypeOf("PRTSketch"))
      for (int i = 1; i <= a->Size(); ++i)
        if (QorISpecObject_var x = Spec(a->GetSpecObject(i)); x && !x->IsSubTypeOf("PRTSketch")) {
          pos = i;
          break;
        }
    return pos > a->Size() ? a->SetSpecObject(e, pos, 0, 0) : a->InsertSpecObject(e, pos);
  }
  template <class F>
  void EachContourOwner(F&& fn)
  {
    for (auto& e : Elements())
      if (QorIPrtProfile_var p{static_cast<QorBaseUnknown*>(e)})
        if (!fn(p)) return;
  }
  int GetContourCount()
  {
    int n = 0;
    EachContourOwner([&](QorIPrtProfile_var& p) { return n += p->GetContourCount(), true; });
    return n;
  }
  HRESULT GetContour(int i, QorListPtrQorCell& oEdges, QorRawCollint& oOrient, int& oCount)
  {
    HRESULT hr = E_FAIL;
    oCount = 0;
    EachContourOwner([&](QorIPrtProfile_var& p) {
      int n = p->GetContourCount();
      if (i > n) {
        i -= n;
        return true;
      }
      hr = p->GetContour(i, oEdges, oOrient, oCount);
      return false;
    });
    return hr;
  }
  HRESULT GetProfilePlane(QorMathPlane& oPlane)
  {
    for (auto& e : Elements())
      if (QorIPrtProfile_var p{static_cast<QorBaseUnknown*>(e)}) return p->GetProfilePlane(oPlane);
    return E_FAIL;
  }
  QorBody* GetProfileBody()
  {
    for (auto& e : Elements())
      if (QorIPrtProfile_var p{static_cast<QorBaseUnknown*>(e)}) return p->GetProfileBody();
    return nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtProfileExt, QorMfMechanicalFeature, QorKindDataExtension, "PrtProfile", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtProfileExt)
QOR_TIE(QorIPrtProfile, QorPrtProfileExt)

// A site: the suppressed instances of a pattern, as (i, j, state) triples.
class QorPrtSiteExt : public QorMfMechanicalFeature {
  QOR_DECLARE_CLASS(QorPrtSiteExt)
public:
  int Build() override { return 1; }
  int GetInstanceState(int i, int j)
  {
    auto a = QorMfAttr(Self(), "States");
    QorListValdouble* v = a && a->IsValuated() ? a->GetListDouble() : nullptr;
    int r = -1;
    if (v)
      for (int k = 1; k + 2 <= v->Size(); k += 3)
        if (int((*v)[k]) == i && int((*v)[k + 1]) == j) r = int((*v)[k + 2]);
    delete v;
    return r;
  }
  HRESULT SetInstanceState(int i, int j, int s)
  {
    QorISpecAttribute_var a = QorMfEnsureAttr(Self(), "States", tk_list, QorAttrNeutral, tk_double);
    QorListValdouble* v = a->IsValuated() ? a->GetListDouble() : nullptr;
    QorListValdouble n;
    if (v)
      for (int k = 1; k + 2 <= v->Size(); k += 3)
        if (!(int((*v)[k]) == i && int((*v)[k + 1]) == j)) n.Append((*v)[k]), n.Append((*v)[k + 1]), n.Append((*v)[k + 2]);
    delete v;
    if (s != -1) n.Append(i), n.Append(j), n.Append(s);
    a->SetListDouble(n);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtSiteExt, QorMfMechanicalFeature, QorKindDataExtension, "PrtSite", "QorMechanicalModeler")
QOR_TIE(QorISpecObject, QorPrtSiteExt)
QOR_TIE(QorIPrtSite, QorPrtSiteExt)

namespace {
double DefaultValue(const QorUnicodeString& name, double fallback)
{
  double v = fallback;
  QorSettingRepository* r = QorSettingRepository::GetRepository("PartDesign");
  if (!r || FAILED(r->ReadSetting(name.ToUtf8().c_str(), &v, 1))) return fallback;
  return v;
}

// Creates the direction axis and the two limits of a prism when missing.
void InitPrism(const QorISpecObject_var& f)
{
  QorIContainer_var c = QorIContainer_var(f->GetFeatContainer(), QorAdopt);
  auto component = [&](const char* attr, const char* type, const char* name) {
    QorISpecAttribute_var a = QorMfAttr(f, attr);
    if (a && a->IsValuated()) return QorMfHeld(a);
    if (!a) a = QorISpecAttribute_var(f->AddAttribute(attr, tk_component, QorAttrIn), QorAdopt);
    QorISpecObject_var o = MakeIn(c, type, "GeometricalElement3D", name);
    a->SetSpecObject(o, 0, 0, 0);
    return o;
  };
  QorISpecObject_var axis = component("DirectionAxis", "PrtAxis", "Direction");
  if (QorIPrtAxis1_var ax{static_cast<QorBaseUnknown*>(axis)})
    if (!QorMfHeld(QorMfAttr(axis, "Reference")))
      if (QorISpecObject_var prof = QorMfHeld(QorMfAttr(f, "Profile"))) ax->SetReference(prof);
  component("FirstLimit", "PrtPrismLimit", "FirstLimit");
  component("SecondLimit", "PrtPrismLimit", "SecondLimit");
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Prism and pattern builds, on the feature's attributes (any build class deriving QorPrtSpec).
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
  if (lim->GetType() == 4 && SUCCEEDED(lim->GetCells(cells)) && cells.Size() > 0) {
    QorBody* body = lim->GetBody();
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
  QorShellFromWireOperator face(fac, wires, surf, j);
  if (face.Run() != 0) Fail(self, "The profile is not closed.");
  QorBody* faceBody = face.GetResult();
  if (!faceBody) Fail(self, "The profile is not closed.");
  QorMathDirection dir = plane.GetNormal();
  if (QorIPrtAxis1_var ax = Axis(self)) {
    QorMathVector v;
    if (SUCCEEDED(ax->GetDirection(v)) && v.Norm() > 1e-12) dir = QorMathDirection(v);
  } else if (Int(self, "Reversed")) {
    dir = -dir;
  }
  QorIPrismLimit_var l1 = Limit(self, "FirstLimit"), l2 = Limit(self, "SecondLimit");
  int t1 = l1 ? l1->GetType() : 0, t2 = l2 ? l2->GetType() : 0;
  // An up-to end runs past its limit (the operator cuts it there).
  QorTopCreatePrism prism(fac, faceBody, dir, -SecondLength(self), FirstLength(self), j);
  if (t1 && !SetUpTo(prism, 1, l1, fac)) {
    fac->Remove(faceBody);
    Fail(self, "The first limit cannot be used.");
  }
  if (t2 && !SetUpTo(prism, 0, l2, fac)) {
    fac->Remove(faceBody);
    Fail(self, "The second limit cannot be used.");
  }
  int rc = prism.Run();
  QorBody* tool = rc == 0 ? prism.GetResult() : nullptr;
  fac->Remove(faceBody);
  if (!tool) Fail(self, "The prism cannot be computed.");
  return tool;
}

int PrismShape(const QorISpecObject_var& self)
{
  QorGeoFactory* fac = QorMfGetGeoFactory(self);
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  if (QorISpecObject_var in = QorMfHeld(QorMfAttr(self, "ResultIN"))) inputs.Append(in), keys.Append(MfKeyNone());
  if (QorISpecObject_var p = Profile(self)) inputs.Append(p), keys.Append(MfKeyExtrudedFrom());
  Report report(self, inputs, keys);
  QorTpkJournalList& journal = *report->GetProcJournal();
  QorBody* tool = PrismTool(self, &journal);
  QorBody* input = QorMfGetInputBody(self);
  QorBody* result = nullptr;
  if (!input) {
    if (IsPocket(self)) {
      fac->Remove(tool);
      Fail(self, "Pocket : there is no material to remove.");
    }
    result = tool;
  } else {
    result = Apply(fac, input, tool, IsPocket(self), &journal);
    fac->Remove(tool);
    if (!result) Fail(self, "The boolean operation failed.");
  }
  report->StoreProcReport(result, 1, 1);
  return 1;
}

bool IsCircular(const QorISpecObject_var& f) { return f->IsSubTypeOf("CircPattern"); }
QorISpecObject_var Item(const QorISpecObject_var& f) { return QorMfHeld(QorMfAttr(f, "Item")); }
void GridCounts(const QorISpecObject_var& f, int& n1, int& n2)
{
  if (IsCircular(f)) {
    n1 = Int(f, "RadialNumber", 1);
    n2 = Int(f, "AngularNumber", 1);
  } else {
    n1 = Int(f, "Nb1", 1);
    n2 = Int(f, "Nb2", 1);
  }
}
// The item's plane and anchor point (its profile's).
bool ItemFrame(const QorISpecObject_var& f, QorMathPlane& plane, QorMathPoint& anchor)
{
  QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(Profile(Item(f))));
  if (!prof || FAILED(prof->GetProfilePlane(plane))) {
    plane = QorMathPlane();
    anchor = QorMathPoint();
    return false;
  }
  anchor = plane.GetOrigin();
  if (QorBody* b = prof->GetProfileBody()) {
    QorMathBox box;
    b->GetBoundingBox(box);
    if (!box.IsEmpty()) anchor = box.GetCenter();
  }
  return true;
}
// Axis of a circular pattern: "Direction" (axis or line), origin "OriginPoint" or the axis's point.
bool CircAxis(const QorISpecObject_var& f, QorMathPoint& org, QorMathVector& ax)
{
  if (!DirectionOf(QorMfHeld(QorMfAttr(f, "Direction")), ax, &org)) return false;
  if (QorISpecObject_var op = QorMfHeld(QorMfAttr(f, "OriginPoint")))
    if (QorIPrtAxis1_var a{static_cast<QorBaseUnknown*>(op)}) a->GetOrigin(org);
  if (Int(f, "AxialSens", 1) < 0) ax = -1.0 * ax;
  return true;
}
QorMathVector Offset(const QorISpecObject_var& f, int i, int j)
{
  QorMathPlane plane;
  QorMathPoint anchor;
  ItemFrame(f, plane, anchor);
  if (IsCircular(f)) {
    QorMathPoint org;
    QorMathVector ax;
    if (!CircAxis(f, org, ax) || i == 0) return QorMathVector(0, 0, 0);
    QorMathVector w = anchor - org;
    QorMathVector u = ax * (1.0 / ax.Norm());
    QorMathVector radial = w - w.Dot(u) * u;
    if (radial.Norm() < 1e-9) return QorMathVector(0, 0, 0);
    return (i * Dbl(f, "RadialStep", 0.0) / radial.Norm()) * radial;
  }
  double a = Dbl(f, "AngleXY", 0.0) * M_PI / 180.0;
  QorMathVector h = plane.GetFirstDirection().GetVector(), w = plane.GetSecondDirection().GetVector();
  QorMathVector u1 = std::cos(a) * h + std::sin(a) * w, u2 = -std::sin(a) * h + std::cos(a) * w;
  QorMathVector d;
  if (DirectionOf(QorMfHeld(QorMfAttr(f, "Line1")), d)) u1 = d * (1.0 / d.Norm());
  if (DirectionOf(QorMfHeld(QorMfAttr(f, "Line2")), d)) u2 = d * (1.0 / d.Norm());
  double s1 = Int(f, "Sens1", 1) < 0 ? -1 : 1, s2 = Int(f, "Sens2", 1) < 0 ? -1 : 1;
  return i * Dbl(f, "Step1") * s1 * u1 + j * Dbl(f, "Step2") * s2 * u2;
}
// The instance transformation alone: a rotation for circular patterns, identity otherwise.
HRESULT InstanceTransformation(const QorISpecObject_var& f, int i, int j, QorMathTransformation& oT)
{
  oT = QorMathTransformation();
  if (!IsCircular(f)) return S_OK;
  QorMathPoint org;
  QorMathVector ax;
  if (!CircAxis(f, org, ax)) return E_FAIL;
  int n = Int(f, "AngularNumber", 1);
  double step = Int(f, "CompleteCrown") && n > 0 ? 360.0 / n : Dbl(f, "AngularStep", 0.0);
  oT = QorMathTransformation(QorMathLine(org, ax), j * step);
  return S_OK;
}
// The full placement of instance (i, j) relative to the item (grid positions from the item's).
QorMathTransformation Placement(const QorISpecObject_var& f, int i, int j)
{
  QorMathTransformation r;
  InstanceTransformation(f, i, j, r);
  QorMathVector v = Offset(f, i, j);
  if (IsCircular(f) && !Int(f, "InstanceRotation", 1)) {
    // Translated to the rotated position of the anchor.
    QorMathPlane plane;
    QorMathPoint anchor;
    ItemFrame(f, plane, anchor);
    QorMathPoint moved = r * (anchor + v);
    return QorMathTransformation(moved - anchor);
  }
  return r * QorMathTransformation(v);
}

int PatternShape(const QorISpecObject_var& self)
{
  QorISpecObject_var item = Item(self);
  QorIPrtToolShape_var ts(static_cast<QorBaseUnknown*>(item));
  QorIShapeFeatureProperties_var props(static_cast<QorBaseUnknown*>(item));
  QorIPrtToPattern_var tp(static_cast<QorBaseUnknown*>(item));
  QorIPrtManageFeatBuild_var record(static_cast<QorBaseUnknown*>(item));
  QorBody* recorded = record ? record->GetBodyToPattern() : nullptr;
  if ((!ts && !recorded) || !props || (tp && !tp->IsPatternable())) Fail(self, "Pattern : the item cannot be patterned.");
  bool remove = props->GetPolarity() == QorUnicodeString("Remove");
  QorGeoFactory* fac = QorMfGetGeoFactory(self);
  QorBody* input = QorMfGetInputBody(self);
  if (!input) Fail(self, "Pattern : there is no input body.");
  int n1 = 1, n2 = 1;
  GridCounts(self, n1, n2);
  if (static_cast<long long>(n1) * n2 > QorPrtMaxPatternInstances)
    Fail(self, ("Pattern : more than " + std::to_string(QorPrtMaxPatternInstances) + " instances.").c_str());
  QorIPrtSite_var site(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(self, "Site"))));
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  if (QorISpecObject_var in = QorMfHeld(QorMfAttr(self, "ResultIN"))) inputs.Append(in), keys.Append(MfKeyNone());
  Report report(self, inputs, keys);
  QorTpkJournalList& journal = *report->GetProcJournal();
  // The item's recorded tool when it set one (not ours to remove), else its own tool.
  QorBody* tool = recorded ? recorded : ts->MakeToolBody();
  bool ownTool = !recorded;
  QorBody* current = input;
  int i0 = Int(self, "i", 0), j0 = Int(self, "j", 0);
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      if (i == i0 && j == j0) continue;
      if (site && site->GetInstanceState(i, j) != -1) continue;
      QorDynCreateTransformation move(fac, tool, nullptr);
      move.SetTransformation(Placement(self, i - i0, j - j0));
      move.SetMode(1);
      if (move.Run() != 0) continue;
      QorBody* inst = move.GetResult();
      QorBody* next = Apply(fac, current, inst, remove, &journal);
      fac->Remove(inst);
      if (!next) {
        if (ownTool) fac->Remove(tool);
        Fail(self, "Pattern : an instance cannot be applied.");
      }
      if (current != input) fac->Remove(current);
      current = next;
    }
  if (ownTool) fac->Remove(tool);
  // Every instance suppressed: the output is the input itself.
  report->StoreProcReport(current, 0, 1);
  return 1;
}
}  // namespace prt

QOR_IMPLEMENT_CLASS(QorPrtSpec, QorMfShapeFeature, QorKindDataExtension, "QorNull", "QorMechanicalModeler")

int QorPrtSpec::Build() { return QorMfShapeFeature::Build(); }

int QorPrtSpec::BuildShape()
{
  QorISpecObject_var self = Self();
  if (self->IsSubTypeOf("RectPattern") || self->IsSubTypeOf("CircPattern")) return prt::PatternShape(self);
  if (self->IsSubTypeOf("Pocket") || self->IsSubTypeOf("Pad") || QorMfAttr(self, "Profile")) return prt::PrismShape(self);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Pad and pocket.
class QorPrtPrismBuild : public QorPrtSpec {
  QOR_DECLARE_CLASS(QorPrtPrismBuild)
public:
  QorUnicodeString GetPolarity() override { return QorUnicodeString(prt::IsPocket(Self()) ? "Remove" : "Add"); }
  QorListValQorISpecObject_var GiveMeYourFavoriteSketches() override
  {
    QorListValQorISpecObject_var l;
    if (auto s = GetSketch()) l.Append(s);
    return l;
  }
  using QorMfShapeFeature::HasAnAxis;
  int HasAnAxis() override { return 1; }

  QorBody* MakeToolBody() { return prt::PrismTool(Self(), nullptr); }

  // QorIPrism.
  HRESULT SetLength(const char* limit, const char* attr, double v)
  {
    if (!std::isfinite(v)) return E_INVALIDARG;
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
    return plane.GetNormal().Dot(v) < 0 ? 0 : 1;
  }
  HRESULT ReverseDirection()
  {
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
QOR_IMPLEMENT_CLASS(QorPrtPocketMarker, QorExtensionAdapter, QorKindCodeExtension, "Pocket", "QorMechanicalModeler")
QOR_TIE(QorIPocket, QorPrtPocketMarker)

// Whether a shape feature may be patterned: its CanBePatterned; instances never need the whole body.
class QorMfToPatternExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfToPatternExt)
public:
  int IsPatternable()
  {
    QorIShapeFeatureProperties_var p(GetImpl());
    return p && p->CanBePatterned() ? 1 : 0;
  }
  int IsPatternedWithBody() { return 0; }
};
QOR_IMPLEMENT_CLASS(QorMfToPatternExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIPrtToPattern, QorMfToPatternExt)

// ---------------------------------------------------------------------------------------------
// Patterns.
class QorPrtPatternBuild : public QorPrtSpec {
  QOR_DECLARE_CLASS(QorPrtPatternBuild)
public:
  int CanBePatterned() override { return 0; }
  QorISpecObject_var GetItem() { return prt::Item(Self()); }
  HRESULT GetGridCounts(int& n1, int& n2)
  {
    prt::GridCounts(Self(), n1, n2);
    return S_OK;
  }
  QorMathGridOfVectors* GetGrid()
  {
    int n1 = 1, n2 = 1;
    prt::GridCounts(Self(), n1, n2);
    auto* g = new QorMathGridOfVectors(n1, n2);
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j) g->SetVector(i, j, prt::Offset(Self(), i - 1, j - 1));
    return g;
  }
  HRESULT GetInstanceTransformation(int i, int j, QorMathTransformation& oT)
  {
    return prt::InstanceTransformation(Self(), i, j, oT);
  }
  // QorIShape.
  HRESULT Init() { return S_OK; }
  double GetDefaultValue(const QorUnicodeString& name, double fallback) { return DefaultValue(name, fallback); }
};
QOR_IMPLEMENT_CLASS(QorPrtPatternBuild, QorPrtSpec, QorKindDataExtension, "RectPattern", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorPrtPatternBuild, "CircPattern")
QOR_TIE(QorISpecObject, QorPrtPatternBuild)
QOR_TIE(QorIShapeFeatureProperties, QorPrtPatternBuild)
QOR_TIE(QorIPrtPattern, QorPrtPatternBuild)
QOR_TIE(QorIShape, QorPrtPatternBuild)

// ---------------------------------------------------------------------------------------------
// Build records.
namespace {
struct BuildRecord {
  int report = 1, shape = 0, multi = 0, both = 0;
  QorBody *body = nullptr, *operand = nullptr, *toPattern = nullptr, *boolean = nullptr;
  QorTpkJournalList *journal = nullptr, *booleanJournal = nullptr;
  QorMathTransformation sketch;
};
std::map<QorBaseUnknown*, BuildRecord>& Records()
{
  static auto* m = new std::map<QorBaseUnknown*, BuildRecord>;
  return *m;
}
}  // namespace

void QorMfForgetBuildRecord(QorBaseUnknown* iObject) { Records().erase(iObject); }

QOR_IMPLEMENT_CLASS(QorPrtManageFeatBuildExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIPrtManageFeatBuild, QorPrtManageFeatBuildExt)
QorPrtManageFeatBuildExt::QorPrtManageFeatBuildExt() = default;
QorPrtManageFeatBuildExt::~QorPrtManageFeatBuildExt() = default;
#define MF_REC Records()[GetImpl()]
int QorPrtManageFeatBuildExt::BuildNecessity()
{
  QorISpecObject_var s(GetImpl());
  return s && !s->IsUpToDate(QorIDomain_var()) ? 1 : 0;
}
void QorPrtManageFeatBuildExt::ReportIsNecessary() { MF_REC.report = 1; }
void QorPrtManageFeatBuildExt::ReportIsNotNecessary() { MF_REC.report = 0; }
int QorPrtManageFeatBuildExt::ReportNecessity() { return MF_REC.report; }
void QorPrtManageFeatBuildExt::ShapeIsUpToDate() { MF_REC.shape = 1; }
void QorPrtManageFeatBuildExt::ShapeIsNotUpToDate() { MF_REC.shape = 0; }
int QorPrtManageFeatBuildExt::ShapeNecessity() { return MF_REC.shape ? 0 : 1; }
void QorPrtManageFeatBuildExt::SetBody(QorBody* b) { MF_REC.body = b; }
QorBody* QorPrtManageFeatBuildExt::GetBody() { return MF_REC.body; }
void QorPrtManageFeatBuildExt::SetCurrentJournal(QorTpkJournalList* j) { MF_REC.journal = j; }
QorTpkJournalList* QorPrtManageFeatBuildExt::GetCurrentJournal() { return MF_REC.journal; }
void QorPrtManageFeatBuildExt::SetOperand(QorBody* b) { MF_REC.operand = b; }
QorBody* QorPrtManageFeatBuildExt::GetOperand() { return MF_REC.operand; }
void QorPrtManageFeatBuildExt::SetMultiBody(int m) { MF_REC.multi = m; }
int QorPrtManageFeatBuildExt::GetMultiBody() { return MF_REC.multi; }
void QorPrtManageFeatBuildExt::SetBodyToPattern(QorBody* b) { MF_REC.toPattern = b; }
QorBody* QorPrtManageFeatBuildExt::GetBodyToPattern() { return MF_REC.toPattern; }
void QorPrtManageFeatBuildExt::SetLocalSketchTransfo(const QorMathTransformation& t) { MF_REC.sketch = t; }
QorMathTransformation QorPrtManageFeatBuildExt::GetLocalSketchTransfo() { return MF_REC.sketch; }
void QorPrtManageFeatBuildExt::SetBothMode(int b) { MF_REC.both = b; }
int QorPrtManageFeatBuildExt::IsBothMode() { return MF_REC.both; }
void QorPrtManageFeatBuildExt::SetBooleanBody(QorBody* b) { MF_REC.boolean = b; }
QorBody* QorPrtManageFeatBuildExt::GetBooleanBody() { return MF_REC.boolean; }
void QorPrtManageFeatBuildExt::SetBooleanJournal(QorTpkJournalList* j) { MF_REC.booleanJournal = j; }
QorTpkJournalList* QorPrtManageFeatBuildExt::GetBooleanJournal() { return MF_REC.booleanJournal; }
#undef MF_REC

// ---------------------------------------------------------------------------------------------
// Factory.
class QorPrtFactoryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtFactoryExt)
public:
  QorIContainer_var Cont() { return QorIContainer_var(GetImpl()); }
  QorISpecObject_var Make(const char* type, const char* parent, const char* name)
  {
    return MakeIn(Cont(), type, parent, name);
  }
  QorISpecObject_var Prism(const char* type, const char* name, const QorISpecObject_var& profile, double a, double b)
  {
    if (!std::isfinite(a) || !std::isfinite(b)) return {};
    QorISpecObject_var f = Make(type, "MechanicalFormFeature", name);
    SetObj(f, "Profile", profile, QorAttrIn);
    InitPrism(f);
    QorIPrism_var pr(static_cast<QorBaseUnknown*>(f));
    pr->SetFirstLimitLength(a);
    pr->SetSecondLimitLength(b);
    return f;
  }
  QorISpecObject_var CreatePad(const QorISpecObject_var& p, double a, double b) { return Prism("Pad", "Pad", p, a, b); }
  QorISpecObject_var CreatePocket(const QorISpecObject_var& p, double a, double b)
  {
    return Prism("Pocket", "Pocket", p, a, b);
  }
  // Pattern layouts are declared by the "RectPattern"/"CircPattern" startups: the factory only sets
  // values ("Shape" is filled by modelers that adapt the pattern). The setters add an attribute only
  // for a startup of an older catalogue that lacks it.
  void Common(const QorISpecObject_var& f, const QorISpecObject_var& item)
  {
    SetObj(f, "Item", item, QorAttrIn);
    SetInt(f, "i", 0);
    SetInt(f, "j", 0);
    SetDbl(f, "AngleXY", 0.0);
    SetObj(f, "Site", QorISpecObject_var(), QorAttrIn);
    SetObj(f, "Shape", QorISpecObject_var(), QorAttrNeutral);
  }
  QorISpecObject_var CreateRectPattern(const QorISpecObject_var& item, int n1, double s1, int n2, double s2)
  {
    if (!std::isfinite(s1) || !std::isfinite(s2)) return {};
    QorISpecObject_var f = Make("RectPattern", "MechanicalFormFeature", "RectPattern");
    Common(f, item);
    SetObj(f, "Line1", QorISpecObject_var(), QorAttrIn);
    SetObj(f, "Line2", QorISpecObject_var(), QorAttrIn);
    SetInt(f, "Nb1", n1);
    SetInt(f, "Nb2", n2);
    SetDbl(f, "Step1", s1);
    SetDbl(f, "Step2", s2);
    SetInt(f, "Sens1", 1);
    SetInt(f, "Sens2", 1);
    SetInt(f, "Nu", 0);
    SetInt(f, "Nv", 0);
    return f;
  }
  QorISpecObject_var CreateCircPattern(const QorISpecObject_var& item, const QorMathPoint& o, const QorMathDirection& d,
                                       int n, double step, int crown)
  {
    if (!std::isfinite(step)) return {};
    QorISpecObject_var f = Make("CircPattern", "MechanicalFormFeature", "CircPattern");
    Common(f, item);
    QorISpecAttribute_var a = QorMfEnsureAttr(f, "Direction", tk_component, QorAttrIn);
    a->SetSpecObject(CreateAxis(o, d.GetVector()), 0, 0, 0);
    SetObj(f, "OriginPoint", QorISpecObject_var(), QorAttrIn);
    SetInt(f, "RadialNumber", 1);
    SetInt(f, "AngularNumber", n);
    SetDbl(f, "RadialStep", 0.0);
    SetDbl(f, "AngularStep", step);
    SetInt(f, "RadialPosition", 0);
    SetInt(f, "AngularPosition", 0);
    SetInt(f, "CompleteCrown", crown);
    SetInt(f, "AxialSens", 1);
    SetInt(f, "InstanceRotation", 1);
    return f;
  }
  QorISpecObject_var CreateAxis(const QorMathPoint& o, const QorMathVector& d)
  {
    QorISpecObject_var f = Make("PrtAxis", "GeometricalElement3D", "Axis");
    QorIPrtAxis1_var ax(static_cast<QorBaseUnknown*>(f));
    ax->SetOrigin(o);
    if (d.Norm() > 1e-12) ax->SetDirection(QorMathDirection(d));
    return f;
  }
  QorISpecObject_var CreatePrismLimit(double l)
  {
    if (!std::isfinite(l)) return {};
    QorISpecObject_var f = Make("PrtPrismLimit", "GeometricalElement3D", "Limit");
    QorIPrismLimit_var lim(static_cast<QorBaseUnknown*>(f));
    lim->SetType(0);
    lim->SetLength(l);
    return f;
  }
  QorISpecObject_var CreateProfile() { return Make("PrtProfile", "GeometricalElement3D", "Profile"); }
  QorISpecObject_var CreateSite() { return Make("PrtSite", "GeometricalElement3D", "Site"); }
};
QOR_IMPLEMENT_CLASS(QorPrtFactoryExt, QorExtensionAdapter, QorKindCodeExtension, "QorFeatCont", "QorMechanicalModeler")
QOR_TIE(QorIPrtFactory, QorPrtFactoryExt)
