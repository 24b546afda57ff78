// Part-design features: pad, pocket, patterns and their factory.
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMfInternal.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <cmath>

using namespace QorMf;

QOR_IMPLEMENT_INTERFACE(QorIPrtProfile, QorBaseUnknown, "{F8FCF8D0-0801-4954-B2B1-B623B2E74BD2}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrism, QorBaseUnknown, "{88CB5273-8A86-4C9A-A9BD-446F04A8A420}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPocket, QorBaseUnknown, "{32017D8A-B196-4771-876C-655F2927C3AC}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtToolShape, QorBaseUnknown, "{E9867B20-ED13-448C-BBC8-94F019876B18}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtPattern, QorBaseUnknown, "{3286154A-2EF5-4ACF-844E-00DB81A5D913}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtSite, QorBaseUnknown, "{1AC98B62-1A36-4C83-A776-F27AFC9F8A6C}", "QorMechanicalModeler")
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
  auto a = QorMfAttr(f, n);
  if (!a) a = Take<QorISpecAttribute_var>(f->AddAttribute(n, tk_double, QorAttrNeutral));
  a->SetDouble(v, 0);
}
void SetInt(const QorISpecObject_var& f, const char* n, int v)
{
  auto a = QorMfAttr(f, n);
  if (!a) a = Take<QorISpecAttribute_var>(f->AddAttribute(n, tk_integer, QorAttrNeutral));
  a->SetInteger(v, 0);
}
void SetObj(const QorISpecObject_var& f, const char* n, const QorISpecObject_var& v, int quality)
{
  auto a = QorMfAttr(f, n);
  if (!a) a = Take<QorISpecAttribute_var>(f->AddAttribute(n, tk_specobject, quality));
  a->SetSpecObject(v, 0, 0, 0);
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
// Pad and pocket.
class QorPrtPrismBuild : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorPrtPrismBuild)
public:
  bool IsPocket() { return Self()->IsSubTypeOf("Pocket"); }
  QorUnicodeString GetPolarity() override { return QorUnicodeString(IsPocket() ? "Remove" : "Add"); }
  QorListValQorISpecObject_var GiveMeYourFavoriteSketches() override
  {
    QorListValQorISpecObject_var l;
    if (auto s = GetSketch()) l.Append(s);
    return l;
  }

  QorBody* MakeToolBody() { return MakeTool(nullptr); }

  QorBody* MakeTool(QorTpkJournalList* j)
  {
    QorISpecObject_var self = Self();
    QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(GetProfile()));
    if (!prof) Fail(self, "The profile is missing.");
    QorGeoFactory* fac = QorMfGetGeoFactory(GetImpl());
    QorBody* wires = prof->GetProfileBody();
    QorMathPlane plane;
    if (!wires || FAILED(prof->GetProfilePlane(plane))) Fail(self, "The profile has no geometry.");
    QorPlane* surf = fac->CreatePlane(plane);
    QorShellFromWireOperator face(fac, wires, surf, j);
    if (face.Run() != 0) Fail(self, "The profile is not closed.");
    QorBody* faceBody = face.GetResult();
    if (!faceBody) Fail(self, "The profile is not closed.");
    QorMathDirection dir = plane.GetNormal();
    if (Int(self, "Reversed")) dir = -dir;
    QorTopCreatePrism prism(fac, faceBody, dir, -GetSecondLimitLength(), GetFirstLimitLength(), j);
    int rc = prism.Run();
    QorBody* tool = rc == 0 ? prism.GetResult() : nullptr;
    fac->Remove(faceBody);
    if (!tool) Fail(self, "The prism cannot be computed.");
    return tool;
  }

  int BuildShape() override
  {
    QorISpecObject_var self = Self();
    QorGeoFactory* fac = QorMfGetGeoFactory(GetImpl());
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    if (QorISpecObject_var in = QorMfHeld(QorMfAttr(self, "ResultIN"))) inputs.Append(in), keys.Append(MfKeyNone());
    if (QorISpecObject_var p = GetProfile()) inputs.Append(p), keys.Append(MfKeyExtrudedFrom());
    Report report(self, inputs, keys);
    QorTpkJournalList& journal = *report->GetProcJournal();
    QorBody* tool = MakeTool(&journal);
    QorBody* input = QorMfGetInputBody(self);
    QorBody* result = nullptr;
    if (!input) {
      if (IsPocket()) {
        fac->Remove(tool);
        Fail(self, "Pocket : there is no material to remove.");
      }
      result = tool;
    } else {
      result = Apply(fac, input, tool, IsPocket(), &journal);
      fac->Remove(tool);
      if (!result) Fail(self, "The boolean operation failed.");
    }
    report->StoreProcReport(result, 1, 1);
    return 1;
  }

  // QorIPrism.
  HRESULT SetFirstLimitLength(double v)
  {
    SetDbl(Self(), "FirstLength", v);
    return S_OK;
  }
  HRESULT SetSecondLimitLength(double v)
  {
    SetDbl(Self(), "SecondLength", v);
    return S_OK;
  }
  double GetFirstLimitLength() { return Dbl(Self(), "FirstLength", 20.0); }
  double GetSecondLimitLength() { return Dbl(Self(), "SecondLength", 0.0); }
  QorISpecObject_var GetProfile() { return QorMfHeld(QorMfAttr(Self(), "Profile")); }
  QorISpecObject_var GetSketch()
  {
    QorISpecObject_var p = GetProfile();
    return p && p->IsSubTypeOf("PRTSketch") ? p : QorISpecObject_var();
  }
  int IsOrientationSame() { return Int(Self(), "Reversed") ? 0 : 1; }
  HRESULT ReverseDirection()
  {
    SetInt(Self(), "Reversed", Int(Self(), "Reversed") ? 0 : 1);
    return S_OK;
  }

  static void QorMfRecordNaming(const QorISpecObject_var& self, QorBody* result, QorTpkJournalList* journal);
};
QOR_IMPLEMENT_CLASS(QorPrtPrismBuild, QorMfShapeFeature, QorKindDataExtension, "Pad", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorPrtPrismBuild, "Pocket")
QOR_TIE(QorISpecObject, QorPrtPrismBuild)
QOR_TIE(QorIShapeFeatureProperties, QorPrtPrismBuild)
QOR_TIE(QorIPrism, QorPrtPrismBuild)
QOR_TIE(QorIPrtToolShape, QorPrtPrismBuild)

void QorMfNameResult(const QorISpecObject_var& iFeature, QorBody* iResult, QorTpkJournalList* iJournal);
void QorPrtPrismBuild::QorMfRecordNaming(const QorISpecObject_var& self, QorBody* result, QorTpkJournalList* journal)
{
  QorMfNameResult(self, result, journal);
}

class QorPrtPocketMarker : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtPocketMarker)
};
QOR_IMPLEMENT_CLASS(QorPrtPocketMarker, QorExtensionAdapter, QorKindCodeExtension, "Pocket", "QorMechanicalModeler")
QOR_TIE(QorIPocket, QorPrtPocketMarker)

// ---------------------------------------------------------------------------------------------
// Patterns.
class QorPrtPatternBuild : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorPrtPatternBuild)
public:
  bool IsCircular() { return Self()->IsSubTypeOf("CircPattern"); }
  int CanBePatterned() override { return 0; }
  QorISpecObject_var GetItem() { return QorMfHeld(QorMfAttr(Self(), "Item")); }
  HRESULT GetGridCounts(int& n1, int& n2)
  {
    if (IsCircular()) {
      n1 = Int(Self(), "RadialNumber", 1);
      n2 = Int(Self(), "AngularNumber", 1);
    } else {
      n1 = Int(Self(), "Nb1", 1);
      n2 = Int(Self(), "Nb2", 1);
    }
    return S_OK;
  }
  HRESULT GetInstanceTransformation(int i, int j, QorMathTransformation& oT)
  {
    QorISpecObject_var self = Self();
    if (IsCircular()) {
      auto o = Take<QorISpecAttribute_var>(self->GetAttribute("_Axis"));
      QorListValdouble* v = o ? o->GetListDouble() : nullptr;
      if (!v || v->Size() < 6) {
        delete v;
        return E_FAIL;
      }
      QorMathPoint org((*v)[1], (*v)[2], (*v)[3]);
      QorMathVector ax((*v)[4], (*v)[5], (*v)[6]);
      delete v;
      int n = Int(self, "AngularNumber", 1);
      double step = Int(self, "CompleteCrown") && n > 0 ? 360.0 / n : Dbl(self, "AngularStep", 0.0);
      oT = QorMathTransformation(QorMathLine(org, ax), j * step * (Int(self, "AxialSens", 1) < 0 ? -1 : 1));
      return S_OK;
    }
    QorMathPlane plane;
    QorISpecObject_var item = GetItem();
    QorIPrism_var pr(static_cast<QorBaseUnknown*>(item));
    QorIPrtProfile_var prof(pr ? static_cast<QorBaseUnknown*>(pr->GetProfile()) : nullptr);
    if (!prof || FAILED(prof->GetProfilePlane(plane))) plane = QorMathPlane();
    double a = Dbl(self, "AngleXY", 0.0) * M_PI / 180.0;
    QorMathVector h = plane.GetFirstDirection().GetVector(), w = plane.GetSecondDirection().GetVector();
    QorMathVector u1 = std::cos(a) * h + std::sin(a) * w, u2 = -std::sin(a) * h + std::cos(a) * w;
    double s1 = Int(self, "Sens1", 1) < 0 ? -1 : 1, s2 = Int(self, "Sens2", 1) < 0 ? -1 : 1;
    oT = QorMathTransformation(i * Dbl(self, "Step1") * s1 * u1 + j * Dbl(self, "Step2") * s2 * u2);
    return S_OK;
  }

  int BuildShape() override
  {
    QorISpecObject_var self = Self();
    QorISpecObject_var item = GetItem();
    QorIPrtToolShape_var ts(static_cast<QorBaseUnknown*>(item));
    QorIShapeFeatureProperties_var props(static_cast<QorBaseUnknown*>(item));
    if (!ts || !props) Fail(self, "Pattern : the item cannot be patterned.");
    bool remove = props->GetPolarity() == QorUnicodeString("Remove");
    QorGeoFactory* fac = QorMfGetGeoFactory(GetImpl());
    QorBody* input = QorMfGetInputBody(self);
    if (!input) Fail(self, "Pattern : there is no input body.");
    QorIPrtSite_var site(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(self, "Site"))));
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    if (QorISpecObject_var in = QorMfHeld(QorMfAttr(self, "ResultIN"))) inputs.Append(in), keys.Append(MfKeyNone());
    Report report(self, inputs, keys);
    QorTpkJournalList& journal = *report->GetProcJournal();
    QorBody* tool = ts->MakeToolBody();
    QorBody* current = input;
    int n1 = 1, n2 = 1;
    GetGridCounts(n1, n2);
    for (int i = 0; i < n1; ++i)
      for (int j = 0; j < n2; ++j) {
        if (i == 0 && j == 0) continue;
        if (site && site->GetInstanceState(i, j) != -1) continue;
        QorMathTransformation t;
        GetInstanceTransformation(i, j, t);
        QorDynCreateTransformation move(fac, tool, nullptr);
        move.SetTransformation(t);
        move.SetMode(1);
        if (move.Run() != 0) continue;
        QorBody* inst = move.GetResult();
        QorBody* next = Apply(fac, current, inst, remove, &journal);
        fac->Remove(inst);
        if (!next) {
          fac->Remove(tool);
          Fail(self, "Pattern : an instance cannot be applied.");
        }
        if (current != input) fac->Remove(current);
        current = next;
      }
    fac->Remove(tool);
    // Every instance suppressed: the output is the input itself.
    report->StoreProcReport(current, 0, 1);
    return 1;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtPatternBuild, QorMfShapeFeature, QorKindDataExtension, "RectPattern", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorPrtPatternBuild, "CircPattern")
QOR_TIE(QorISpecObject, QorPrtPatternBuild)
QOR_TIE(QorIShapeFeatureProperties, QorPrtPatternBuild)
QOR_TIE(QorIPrtPattern, QorPrtPatternBuild)

// ---------------------------------------------------------------------------------------------
// Factory.
class QorPrtFactoryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtFactoryExt)
public:
  QorIContainer_var Cont() { return QorIContainer_var(GetImpl()); }
  QorISpecObject_var Make(const char* type, const char* parent, const char* name)
  {
    QorIContainer_var c = Cont();
    QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", type, type, c));
    if (!su) {
      QorISpecObject_var p = Spec(FindStartUp("QorISpecObject", parent, parent, c));
      if (!p) (new QorMfErrNullPointerAccess(parent))->Throw(__FILE__, __LINE__);
      su = Spec(CreateStartUp(type, type, "QorISpecObject", c, parent, p));
    }
    return Spec(su->Instanciate(name, c, 0));
  }
  QorISpecObject_var Prism(const char* type, const char* name, const QorISpecObject_var& profile, double a, double b)
  {
    QorISpecObject_var f = Make(type, "MechanicalFormFeature", name);
    SetObj(f, "Profile", profile, QorAttrIn);
    SetDbl(f, "FirstLength", a);
    SetDbl(f, "SecondLength", b);
    SetInt(f, "Reversed", 0);
    return f;
  }
  QorISpecObject_var CreatePad(const QorISpecObject_var& p, double a, double b) { return Prism("Pad", "Pad", p, a, b); }
  QorISpecObject_var CreatePocket(const QorISpecObject_var& p, double a, double b)
  {
    return Prism("Pocket", "Pocket", p, a, b);
  }
  QorISpecObject_var CreateRectPattern(const QorISpecObject_var& item, int n1, double s1, int n2, double s2)
  {
    QorISpecObject_var f = Make("RectPattern", "MechanicalFormFeature", "RectPattern");
    SetObj(f, "Item", item, QorAttrIn);
    SetInt(f, "Nb1", n1);
    SetInt(f, "Nb2", n2);
    SetDbl(f, "Step1", s1);
    SetDbl(f, "Step2", s2);
    SetInt(f, "Sens1", 1);
    SetInt(f, "Sens2", 1);
    SetDbl(f, "AngleXY", 0.0);
    SetObj(f, "Site", QorISpecObject_var(), QorAttrIn);
    return f;
  }
  QorISpecObject_var CreateCircPattern(const QorISpecObject_var& item, const QorMathPoint& o, const QorMathDirection& d,
                                       int n, double step, int crown)
  {
    QorISpecObject_var f = Make("CircPattern", "MechanicalFormFeature", "CircPattern");
    SetObj(f, "Item", item, QorAttrIn);
    SetInt(f, "RadialNumber", 1);
    SetInt(f, "AngularNumber", n);
    SetDbl(f, "AngularStep", step);
    SetInt(f, "CompleteCrown", crown);
    SetInt(f, "AxialSens", 1);
    auto a = Take<QorISpecAttribute_var>(f->AddAttribute("_Axis", tk_list, tk_double, QorAttrNeutral));
    QorListValdouble v;
    for (double x : {o.GetX(), o.GetY(), o.GetZ(), d.GetX(), d.GetY(), d.GetZ()}) v.Append(x);
    a->SetListDouble(v);
    SetObj(f, "Site", QorISpecObject_var(), QorAttrIn);
    return f;
  }
};
QOR_IMPLEMENT_CLASS(QorPrtFactoryExt, QorExtensionAdapter, QorKindCodeExtension, "QorFeatCont", "QorMechanicalModeler")
QOR_TIE(QorIPrtFactory, QorPrtFactoryExt)
