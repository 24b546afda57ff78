// Generic services of every sheet-metal feature: components, base features through relays, generated
// features, activity access, copy/paste protection; and its ancestry.
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmFeatureTie.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorSpecKept.h"

using Keys = QorShmPrivateStringDefs;

// Gives sheet-metal features their common services by reading the attributes that hold components,
// bases and relays, and by climbing the mechanical fathers. SetBaseFeature may store a relay in
// place of the base, and GetBaseFeature follows it back, so the two have to agree on the relay's
// strThrough attribute. IsGenerated is the root of several answers: the starting protection, the
// generator feature and, through it, the ancestry. Components are kept between calls, while the
// protection is a plain member of the extension.
class QorEShmFeature : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmFeature)
public:
  // The protection is taken from IsGenerated at this moment and does not follow a later change of
  // father. IsGenerated raises without QorIMechanicalFeature, so the extension cannot be built on
  // such an object.
  QorEShmFeature();
  virtual int GetComponent(QorShmViewKind iView, QorISpecObject_var& oComponent);
  virtual HRESULT GetBaseFeature(const char* iAttributeName, QorISpecObject_var& oBase);
  virtual HRESULT SetBaseFeature(const char* iAttributeName, const QorISpecObject_var& iBase);
  virtual int IsGenerated();
  virtual QorISpecObject_var GetGeneratorFeature();
  virtual HRESULT SetActivityAccess(int iAccess);
  virtual HRESULT SetCCPProtection(int iProtection);
  virtual int GetCCPProtection();

private:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  // The copy and delete rules compare this with 1, so other values count as unprotected. The
  // constructor replaces the 0.
  int _protection = 0;
  // The folded and flat components, kept between questions.
  QorSpecKept<QorISpecObject_var> _components[2];
};
QOR_IMPLEMENT_CLASS(QorEShmFeature, QorExtensionAdapter, QorKindDataExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIShmFeature, QorEShmFeature)

QorEShmFeature::QorEShmFeature() { _protection = IsGenerated(); }

// Accepts the folded and flat views and raises for others. The returned 1 also covers a feature
// whose component attribute is empty; oComponent is then null and has to be tested.
int QorEShmFeature::GetComponent(QorShmViewKind iView, QorISpecObject_var& oComponent)
{
  QorShmTraceFrame frame("QorEShmFeature::GetComponent");
  oComponent = QorISpecObject_var();
  try {
    if (iView != QorShmViewFolded && iView != QorShmViewFlat) QOR_SHM_RAISE();
    QorSpecKept<QorISpecObject_var>& kept = _components[iView == QorShmViewFolded ? 0 : 1];
    oComponent = kept.Get(GetImpl());
    // A null may mean that nothing is kept or that there was no component, so in both cases the
    // attribute is read again.
    if (!oComponent) {
      const QorUnicodeString name = QorShmViewMap(iView).GetCompAttrName();
      QorISpecAttribute_var a = QorShmAttr(Self(), name);
      if (!a) QOR_SHM_RAISE();
      if (a->IsValuated()) {
        oComponent = QorShmHeld(a);
        // An empty attribute is a normal answer, but one that has a value and yields no object is
        // an error.
        if (!oComponent) QOR_SHM_RAISE();
      }
      kept.Keep(GetImpl(), name, oComponent);
    }
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    oComponent = QorISpecObject_var();
    throw;
  }
  QorShmTraceObject("QorEShmFeature::GetComponent - Found Component is", oComponent);
  frame.Done();
  return 1;
}

// An empty attribute gives a null base and S_OK. A relay is followed one step, to the object it
// leads to, so callers see the real base whichever way SetBaseFeature stored it.
HRESULT QorEShmFeature::GetBaseFeature(const char* iAttributeName, QorISpecObject_var& oBase)
{
  QorShmTraceFrame frame("QorEShmFeature::GetBaseFeature");
  oBase = QorISpecObject_var();
  // A feature without the named attribute is refused like a component asked of a missing view.
  QorISpecAttribute_var a = QorShmAttr(Self(), QorUnicodeString(iAttributeName ? iAttributeName : ""));
  if (!a) QOR_SHM_RAISE();
  if (a->IsValuated()) {
    oBase = QorShmHeld(a);
    if (!oBase) QOR_SHM_RAISE();
    QorShmTraceObject("QorEShmFeature::GetBaseFeature - 1st Found Base is", oBase);
    if (oBase->IsSubTypeOf(Keys::strShmRelay)) {
      oBase = QorShmHeld(QorShmAttr(oBase, Keys::strThrough));
      // A relay that leads nowhere raises; the relay itself is not handed out as a base.
      if (!oBase) QOR_SHM_RAISE();
      QorShmTraceObject("QorEShmFeature::GetBaseFeature - 2nd Found Base is", oBase);
    }
  }
  frame.Done();
  return S_OK;
}

// Stores the base directly or through its relay, depending on how many strThrough attributes point
// at it and whether it shares this feature's father. With none, or with the same father, the link
// is direct; with one and another father, the relay is stored.
HRESULT QorEShmFeature::SetBaseFeature(const char* iAttributeName, const QorISpecObject_var& iBase)
{
  QorShmTraceFrame frame("QorEShmFeature::SetBaseFeature");
  QorISpecObject_var self = Self();
  QorISpecAttribute_var a = QorShmAttr(self, QorUnicodeString(iAttributeName ? iAttributeName : ""));
  if (!a) QOR_SHM_RAISE();
  // A null base clears the attribute and leaves before the base is used below.
  if (!iBase) {
    a->Unset();
    frame.Done();
    return S_OK;
  }
  QorListValQorISpecAttribute_var* relays = iBase->InverseAttrLink(Keys::strIATT.ToUtf8().c_str(), Keys::strThrough);
  if (!relays) QOR_SHM_RAISE();
  const int count = relays->Size();
  // Taken out before the list is deleted; the handle keeps the attribute usable afterwards.
  QorISpecAttribute_var through = count == 1 ? (*relays)[1] : QorISpecAttribute_var();
  delete relays;
  // The father is compared whatever the count, so a base with two relays is still linked directly
  // by a sibling, while a feature under another father reaches the raise at the end, as the choice
  // of relay would be ambiguous.
  if (count == 0 || QorShmFather(iBase) == QorShmFather(self)) {
    QorShmTraceNote("QorEShmFeature::SetBaseFeature - Independant Case");
    a->SetSpecObject(iBase, 0, 0, 0);
  } else if (count == 1) {
    QorShmTraceNote("QorEShmFeature::SetBaseFeature - Evolutive Case");
    QorISpecObject_var relay = QorISpecObject_var(through->GetOwner(), QorAdopt);
    if (!relay) QOR_SHM_RAISE();
    a->SetSpecObject(relay, 0, 0, 0);
    QorIShmFeature_var base(static_cast<QorBaseUnknown*>(iBase));
    QorIShmAutoFeature_var automatic(base ? static_cast<QorBaseUnknown*>(base->GetGeneratorFeature()) : nullptr);
    // The relay is told which automatic feature generated the base; for a base that is not
    // generated this is null.
    QorShmRelay(relay).SetFeature(automatic);
  } else {
    QOR_SHM_RAISE();
  }
  frame.Done();
  return S_OK;
}

// The feature counts as generated when its mechanical father is a strShmTool. No father gives 0,
// while an object without the mechanical interface raises.
int QorEShmFeature::IsGenerated()
{
  QorShmTraceNote("-> <- QorEShmFeature::IsGenerated");
  QorIMechanicalFeature_var mechanical(GetImpl());
  if (!mechanical) QOR_SHM_RAISE();
  QorISpecObject_var father = mechanical->GetMechanicalFather();
  return father && father->IsSubTypeOf(Keys::strShmTool) ? 1 : 0;
}

// Null means not generated. A generated feature whose climb does not end on an automatic feature
// raises, so a result that is not null offers QorIShmAutoFeature.
QorISpecObject_var QorEShmFeature::GetGeneratorFeature()
{
  if (!IsGenerated()) return QorISpecObject_var();
  // Generated feature -> its tool -> the tool's generator -> the automatic feature.
  QorIMechanicalFeature_var mechanical(GetImpl());
  QorISpecObject_var f = QorShmFather(QorShmFather(mechanical->GetMechanicalFather()));
  if (!QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(f))) QOR_SHM_RAISE();
  return f;
}

// The requested access goes to the feature's own activity parameter, while its components are set
// to 0. With iAccess 1, a folded component at 1 becomes 0, a flat one at 0 is not written, and the
// feature ends at 1.
HRESULT QorEShmFeature::SetActivityAccess(int iAccess)
{
  QorShmTraceNote("-> <- QorEShmFeature::SetActivityAccess");
  // A feature whose activity parameter was never made has no access to restrict.
  auto parm = [](const QorISpecObject_var& f) {
    QorISpecAttribute_var a = QorShmAttr(f, MaActivity());
    if (!a) QOR_SHM_RAISE();
    return QorIRweParm_var(static_cast<QorBaseUnknown*>(QorShmHeld(a)));
  };
  for (QorShmViewKind view : {QorShmViewFolded, QorShmViewFlat}) {
    QorISpecObject_var component;
    GetComponent(view, component);
    // A view without a component is passed over, so a feature that has just a folded one is
    // handled too.
    if (!component) continue;
    QorIRweParm_var p = parm(component);
    if (p && p->GetUserAccess() != 0) p->SetUserAccess(0);
  }
  QorIRweParm_var own = parm(Self());
  if (own && own->GetUserAccess() != iAccess) own->SetUserAccess(iAccess);
  return S_OK;
}

// Replaces the value set at construction. With 0, a generated feature gets past the protection
// test of the copy and delete rules, though copying still refuses it for being generated.
HRESULT QorEShmFeature::SetCCPProtection(int iProtection)
{
  _protection = iProtection;
  return S_OK;
}

int QorEShmFeature::GetCCPProtection() { return _protection; }

// ---------------------------------------------------------------------------------------------
class QorEShmAncestry : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmAncestry)
public:
  // A generated feature has one ancestor, its automatic feature, and its sketches are not asked
  // for. Other features give their sketches, so the list may be empty.
  virtual QorListValQorBaseUnknown_var GetAncestry();
};
QOR_IMPLEMENT_CLASS(QorEShmAncestry, QorExtensionAdapter, QorKindCodeExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIAncestry, QorEShmAncestry)

QorListValQorBaseUnknown_var QorEShmAncestry::GetAncestry()
{
  QorShmTraceNote("-> <- QorEShmAncestry::GetAncestry");
  QorListValQorBaseUnknown_var list;
  QorIShmFeature_var feature(GetImpl());
  QorISpecObject_var generator = feature ? feature->GetGeneratorFeature() : QorISpecObject_var();
  if (generator) {
    list.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(generator)));
    return list;
  }
  QorIShapeFeatureProperties_var properties(GetImpl());
  // Required after the generated case has returned, so a generated feature does not need this
  // interface.
  if (!properties) QOR_SHM_RAISE();
  QorListValQorISpecObject_var sketches = properties->GiveMeYourFavoriteSketches();
  for (int i = 1; i <= sketches.Size(); ++i) list.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(sketches[i])));
  return list;
}
