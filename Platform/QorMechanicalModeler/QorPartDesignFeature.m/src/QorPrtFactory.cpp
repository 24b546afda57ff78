// The part-design factory of a feature container.
#include "QorPrtInternal.h"

#include <cmath>

using namespace QorMf;
using namespace prt;

// Creates part-design features inside the container it extends. Make instantiates the startup,
// then the typed methods fill in values through attribute setters or the feature's own interfaces.
class QorPrtFactoryExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtFactoryExt)
public:
  QorIContainer_var Cont() { return QorIContainer_var(GetImpl()); }
  // The parent name matters only if the type has no startup yet; MakeIn then derives one from it.
  QorISpecObject_var Make(const char* type, const char* parent, const char* name)
  {
    return MakeIn(Cont(), type, parent, name);
  }
  QorISpecObject_var Prism(const char* type, const char* name, const QorISpecObject_var& profile, double a, double b)
  {
    // Checked before Make, so a NaN or infinite length returns a null object and leaves no
    // half-filled feature in the container.
    if (!std::isfinite(a) || !std::isfinite(b)) return {};
    QorISpecObject_var f = Make(type, "MechanicalFormFeature", name);
    SetObj(f, "Profile", profile, QorAttrIn);
    // The prism is initialised before its limit lengths are set, so the caller's a and b are
    // written last and are the values that remain.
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
  // Both counts and steps are stored as given, while the two direction lines start empty. For n1 =
  // 3 and s1 = 20, "Nb1" holds 3 and "Step1" holds 20. Non-finite steps yield a null object before
  // anything is created.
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
  // Builds a purely angular layout: one radial row with a zero radial step. For n = 6,
  // "RadialNumber" stays 1 and "AngularNumber" becomes 6.
  QorISpecObject_var CreateCircPattern(const QorISpecObject_var& item, const QorMathPoint& o, const QorMathDirection& d,
                                       int n, double step, int crown)
  {
    if (!std::isfinite(step)) return {};
    QorISpecObject_var f = Make("CircPattern", "MechanicalFormFeature", "CircPattern");
    Common(f, item);
    // Here "Direction" holds an axis object as a component, unlike the list of three doubles that
    // an axis keeps under the same name. CreateAxis makes that axis in the same container as the
    // pattern.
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
    // A vector this short has no usable direction to build a QorMathDirection from. The axis is
    // still returned, with its origin set and its direction left as the startup provides it.
    if (d.Norm() > 1e-12) ax->SetDirection(QorMathDirection(d));
    return f;
  }
  // Makes a standalone limit object and sets its type before its length. A non-finite length
  // returns null before any object exists.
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
// Attached to the feature container type, which is why GetImpl() can be used directly as the
// container for new features.
QOR_IMPLEMENT_CLASS(QorPrtFactoryExt, QorExtensionAdapter, QorKindCodeExtension, "QorFeatCont", "QorMechanicalModeler")
QOR_TIE(QorIPrtFactory, QorPrtFactoryExt)
