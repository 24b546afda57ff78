// The part, its bodies, mechanical features and the procedural view.
#include "QorMfInternal.h"

#include "QorGeometricObjects/QorGeoFactory.h"
#include "Kernbase/QorPathElement.h"

using namespace QorMf;

namespace {
// GetImpl is called through a const_cast so that the const accessors Part, Body and Self can use
// this too.
QorISpecObject_var ObjOf(const QorBaseUnknown* ext)
{
  return QorISpecObject_var(const_cast<QorBaseUnknown*>(ext)->GetImpl());
}


// Appends the new body as the part's last child, so PartBodies lists it after the existing ones.
// The current feature is left as it was. Throws when no MechanicalTool startup can be found.
QorISpecObject_var NewBody(const QorISpecObject_var& part, const QorUnicodeString& name)
{
  QorIContainer_var c = QorIContainer_var(part->GetFeatContainer(), QorAdopt);
  QorISpecObject_var su = Spec(FindStartUp("QorISpecObject", "MechanicalTool", "MechanicalTool", c));
  if (!su) (new QorMfErrNullPointerAccess("MechanicalTool"))->Throw(__FILE__, __LINE__);
  QorISpecObject_var body = Spec(su->Instanciate(name, c, 0));
  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(part));
  d->AddChild(body);
  // Without shape features yet, this links the body's ResultOUT to its own ResultIN, so an empty
  // body passes its input through.
  RelinkBody(body);
  return body;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The part.
class QorMfPartExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfPartExt)
public:
  QorISpecObject_var Part() const { return ObjOf(this); }
  // Falls back to the first body when no current feature is stored. It creates nothing, unlike
  // GetMainTool, so the answer is null when the part has no body.
  QorISpecObject_var GetCurrentFeature()
  {
    QorISpecObject_var c = QorMfHeld(QorMfAttr(Part(), "_CurrentFeature"));
    if (!c) {
      auto bodies = PartBodies(Part());
      if (!bodies.empty()) return bodies.front();
    }
    return c;
  }
  QorIBasicTool_var GetCurrentTool()
  {
    // A null current feature is not a body and BodyOf gives null for it, so a part without bodies
    // yields a null tool.
    QorISpecObject_var c = GetCurrentFeature();
    if (IsBody(c)) return QorIBasicTool_var(static_cast<QorBaseUnknown*>(c));
    return QorIBasicTool_var(static_cast<QorBaseUnknown*>(BodyOf(c)));
  }
  // This getter can change the model: the first call on a part without bodies creates "PartBody".
  QorIBasicTool_var GetMainTool()
  {
    auto bodies = PartBodies(Part());
    if (bodies.empty()) {
      QorISpecObject_var b = NewBody(Part(), "PartBody");
      return QorIBasicTool_var(static_cast<QorBaseUnknown*>(b));
    }
    return QorIBasicTool_var(static_cast<QorBaseUnknown*>(bodies.front()));
  }
  HRESULT GetBodies(QorListValQorISpecObject_var& oBodies)
  {
    // Called for its side effect, so that the main body exists before the list is read. Bodies are
    // appended to oBodies, whatever it already holds.
    GetMainTool();
    for (auto& b : PartBodies(Part())) oBodies.Append(b);
    return S_OK;
  }
  QorISpecObject_var CreateBody(const QorUnicodeString& iName)
  {
    // The main body has to come first among the part's children, so on an empty part this call
    // makes two bodies: "PartBody", then the requested one.
    GetMainTool();
    return NewBody(Part(), iName.IsEmpty() ? QorUnicodeString("Body") : iName);
  }
  // Accepts a body or a feature directly under one, and only from this part. Null is refused, so
  // the stored value cannot be cleared this way.
  HRESULT SetCurrentFeature(const QorISpecObject_var& iFeature)
  {
    if (!iFeature) return E_FAIL;
    QorISpecObject_var f = iFeature;
    if (f->IsSubTypeOf(MfSolidGeom())) {
      // A result solid stands for the feature that owns it.
      f = Spec(f->GetFather());
      if (!f) return E_FAIL;
    }
    if (!IsBody(f) && !BodyOf(f)) return E_FAIL;
    if (QorMfGetPart(f) != Part()) return E_FAIL;
    QorMfEnsureAttr(Part(), "_CurrentFeature", tk_specobject)->SetSpecObject(f, 0, 0, 0);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorMfPartExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalPart", "QorMechanicalModeler")
QOR_TIE(QorIPrtPart, QorMfPartExt)
QOR_TIE(QorIPrtManagement, QorMfPartExt)
// The part is what an editor makes UI-active.
QOR_TIE(QorIUIActivate, QorMfPartExt)

// ---------------------------------------------------------------------------------------------
// The part's feature container.
class QorMfPrtContainerExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfPrtContainerExt)
public:
  QorISpecObject_var GetPart() { return QorMfGetPart(GetImpl()); }
  // The first request on a part creates the factory and reads the stored results into it. The
  // part's implementation values hold the factory, so the caller gets a borrowed pointer, null
  // when the object belongs to no part.
  QorGeoFactory* GetGeometricContainer() { return QorMfGetGeoFactory(GetImpl()); }
  QorIContainer_var GetScopeContainer() { return QorIContainer_var(GetImpl()); }
  QorIContainer_var GetSpecContainer() { return QorIContainer_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorMfPrtContainerExt, QorExtensionAdapter, QorKindCodeExtension, "QorFeatCont",
                    "QorMechanicalModeler")
QOR_TIE(QorIPrtContainer, QorMfPrtContainerExt)

// ---------------------------------------------------------------------------------------------
// Bodies.
class QorMfToolExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfToolExt)
public:
  QorISpecObject_var Body() const { return ObjOf(this); }
  QorISpecObject_var GetFirstFeature()
  {
    auto l = BodyFeatures(Body());
    return l.empty() ? QorISpecObject_var() : l.front();
  }
  QorISpecObject_var GetLastFeature()
  {
    auto l = BodyFeatures(Body());
    return l.empty() ? QorISpecObject_var() : l.back();
  }
  // RelinkBody keeps this linked to the last shape feature's output, or to the body's ResultIN
  // when there is no shape feature.
  QorISpecAttribute_var GetResultAttribute() { return QorMfAttr(Body(), "ResultOUT"); }
  QorISpecObject_var GetResultShapeFeature()
  {
    auto l = BodyFeatures(Body());
    // Searched from the end, skipping features that are not shapes: for shape, shape, non-shape
    // the second is returned, while GetLastFeature gives the third.
    for (auto it = l.rbegin(); it != l.rend(); ++it)
      if (IsShape(*it)) return *it;
    return {};
  }
};
QOR_IMPLEMENT_CLASS(QorMfToolExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalTool", "QorMechanicalModeler")
QOR_TIE(QorIMechanicalTool, QorMfToolExt)
QOR_TIE(QorIBasicTool, QorMfToolExt)

class QorMfWsmToolExt : public QorExtensionAdapter {
  // No QorIMechanicalTool is tied here, and that is the interface IsBody tests; PartBodies and
  // BodyOf recognise a WsmTool by its type name instead.
  QOR_DECLARE_CLASS(QorMfWsmToolExt)
};
QOR_IMPLEMENT_CLASS(QorMfWsmToolExt, QorExtensionAdapter, QorKindCodeExtension, "WsmTool", "QorMechanicalModeler")
QOR_TIE(QorIBasicTool, QorMfWsmToolExt)
QOR_TIE(QorIWsmTool, QorMfWsmToolExt)

// ---------------------------------------------------------------------------------------------
// Mechanical features and the procedural view.
class QorMfFeatureExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfFeatureExt)
public:
  QorISpecObject_var Self() const { return ObjOf(this); }
  QorISpecObject_var GetPart() { return QorMfGetPart(GetImpl()); }
  QorISpecObject_var GetMechanicalFather() { return BodyOf(Self()); }
  HRESULT SetMechanicalFather(const QorISpecObject_var& iBody)
  {
    if (!iBody || !IsBody(iBody)) return E_FAIL;
    // Insert refuses a feature that already has a body, so it is taken out first.
    if (BodyOf(Self())) Remove();
    QorISpecObject_var part = GetPart();
    QorISpecObject_var cur;
    // Read after Remove and before Insert: Remove may already have moved the current feature to a
    // neighbour, and Insert makes this feature current. Restoring the value afterwards keeps a
    // move between bodies from changing where the user works.
    if (QorIPrtPart_var p{static_cast<QorBaseUnknown*>(part)}) cur = p->GetCurrentFeature();
    HRESULT hr = Insert(iBody, true);
    if (cur) SetCurrent(cur);
    return hr;
  }
  // The body's feature before this one, from its place among the body's children (builds ask for it often).
  QorISpecObject_var GetPreviousFeature()
  {
    QorISpecObject_var self = Self();
    QorINewDescendants_var children(static_cast<QorBaseUnknown*>(BodyOf(self)));
    if (!children) return {};
    // Positions count from 1, so a feature at 4 tries 3, 2, then 1, and the first one has no
    // predecessor. The result may be a feature that is not a shape.
    for (int i = children->GetChildPosition(static_cast<QorBaseUnknown*>(self)) - 1; i >= 1; --i) {
      QorBaseUnknown* c = children->GetChild(i);
      QorISpecObject_var feature(c);
      // The handle above holds its own reference; this gives back the one GetChild returned.
      if (c) c->Release();
      if (feature) return feature;
    }
    return {};
  }
  HRESULT SetUsedBy(const QorISpecObject_var& iConsumer)
  {
    QorISpecAttribute_var a = QorMfEnsureAttr(Self(), "_UsedBy", tk_specobject);
    return a ? a->SetSpecObject(iConsumer, 0, 0, 0) : E_FAIL;
  }
  QorISpecObject_var GetUsedBy() { return QorMfHeld(QorMfAttr(Self(), "_UsedBy")); }

  HRESULT Insert(const QorISpecObject_var& iAnchor) { return Insert(iAnchor, false); }

  // Places the feature after an anchor feature, or first or last in an anchor body, then relinks
  // the result chain and makes the feature current. Without an anchor the current feature serves,
  // or the main body.
  HRESULT Insert(const QorISpecObject_var& iAnchor, bool iAtEnd)
  {
    QorISpecObject_var F = Self();
    QorISpecObject_var part = GetPart();
    QorIPrtPart_var p(static_cast<QorBaseUnknown*>(part));
    if (!p || BodyOf(F) || IsBody(F)) return E_FAIL;
    QorISpecObject_var body;
    int pos = 1;
    QorISpecObject_var anchor = iAnchor;
    if (!anchor) {
      anchor = p->GetCurrentFeature();
      if (!anchor) anchor = QorISpecObject_var(static_cast<QorBaseUnknown*>(p->GetMainTool()));
      // A body reached by default means append; a body passed explicitly with iAtEnd false means
      // insert at the front.
      if (IsBody(anchor)) iAtEnd = true;
    }
    if (QorMfGetPart(anchor) != part) return E_FAIL;
    if (IsBody(anchor)) {
      body = anchor;
      pos = iAtEnd ? int(BodyFeatures(body).size()) + 1 : 1;
    } else {
      body = BodyOf(anchor);
      if (!body) return E_FAIL;
      auto l = BodyFeatures(body);
      // One step turns the index into a position counted from 1, the other goes past the anchor:
      // in A, B, C with anchor B, i is 1 and the feature lands at 3, before C.
      for (size_t i = 0; i < l.size(); ++i)
        if (l[i] == anchor) pos = int(i) + 2;
    }
    QorINewDescendants_var d(static_cast<QorBaseUnknown*>(body));
    if (FAILED(d->InsertChild(F, pos))) return E_FAIL;
    // The chain is relinked before UpdateAfterInsertion, so the feature's own plug handling starts
    // from links that already include it.
    RelinkBody(body);
    if (IsShape(F)) {
      QorISpecObject_var P, N;
      auto l = BodyFeatures(body);
      bool seen = false;
      for (auto& x : l) {
        if (x == F) { seen = true; continue; }
        if (!IsShape(x)) continue;
        // P is overwritten until F is met and ends as the nearest shape before it; N is set once,
        // to the nearest shape after it. Either stays null at an end of the body.
        if (!seen) P = x;
        else if (!N) N = x;
      }
      if (QorIShapeInOutPlugs_var plugs{static_cast<QorBaseUnknown*>(F)}) {
        HRESULT hr = plugs->UpdateAfterInsertion(P, N);
        // E_NOTIMPL is no failure here, since RelinkBody has already made the default links.
        if (FAILED(hr) && hr != E_NOTIMPL) return hr;
      }
    }
    // Being current, this feature is the default anchor of the next insertion, so successive
    // insertions without an anchor follow one another.
    SetCurrent(F);
    F->SetUpToDate(0);
    return S_OK;
  }

  HRESULT Remove()
  {
    QorISpecObject_var F = Self();
    QorISpecObject_var body = BodyOf(F);
    if (!body) return E_FAIL;
    QorISpecObject_var part = GetPart();
    QorIPrtPart_var p(static_cast<QorBaseUnknown*>(part));
    // This and the previous feature are read while the feature is still a child; once removed, it
    // has no place in the body to search from.
    bool wasCurrent = p && p->GetCurrentFeature() == F;
    QorISpecObject_var prev = GetPreviousFeature();
    QorINewDescendants_var d(static_cast<QorBaseUnknown*>(body));
    if (FAILED(d->RemoveChild(F))) return E_FAIL;
    // ResultIN is unlinked by name because a feature may lack QorIShapeInOutPlugs; the plugs it
    // does report are unlinked below.
    for (const char* n : {"ResultIN"})
      if (auto a = QorMfAttr(F, n)) a->Link(nullptr, 0);
    if (QorIShapeInOutPlugs_var plugs{static_cast<QorBaseUnknown*>(F)}) {
      QorListValQorISpecAttribute_var in;
      if (SUCCEEDED(plugs->GetInPlugs(in)))
        for (auto& a : in) a->Link(nullptr, 0);
    }
    // Closes the gap: with shapes A, F, C, removing F makes C's input read A's output.
    RelinkBody(body);
    if (wasCurrent) SetCurrent(prev ? prev : body);
    return S_OK;
  }

private:
  // The outcome of SetCurrentFeature is not passed on, so a refusal does not fail the insertion or
  // removal.
  void SetCurrent(const QorISpecObject_var& f)
  {
    if (QorIPrtManagement_var m{static_cast<QorBaseUnknown*>(GetPart())}) m->SetCurrentFeature(f);
  }
};
QOR_IMPLEMENT_CLASS(QorMfFeatureExt, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorIMechanicalFeature, QorMfFeatureExt)
QOR_TIE(QorIPrtProceduralView, QorMfFeatureExt)

// ---------------------------------------------------------------------------------------------
// User alias of mechanical features.
class QorMfAliasExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfAliasExt)
public:
  void SetAlias(const QorUnicodeString& iAlias)
  {
    QorISpecObject_var f = ObjOf(this);
    const std::string key = QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8();
    // An empty alias unsets an existing attribute and never adds one, after which GetAlias answers
    // with the feature's name.
    if (iAlias.IsEmpty()) {
      if (QorISpecAttribute_var a = QorMfAttr(f, key.c_str())) a->Unset();
      return;
    }
    if (QorISpecAttribute_var a = QorMfEnsureAttr(f, key.c_str(), tk_string)) a->SetString(iAlias, 0);
  }
  QorUnicodeString GetAlias()
  {
    QorISpecObject_var f = ObjOf(this);
    QorISpecAttribute_var a = QorMfAttr(f, QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8().c_str());
    // An attribute without a value or with an empty string counts as no alias.
    if (a && a->IsValuated() && !a->GetString(0).IsEmpty()) return a->GetString(0);
    return f ? f->GetName() : QorUnicodeString();
  }
};
QOR_IMPLEMENT_CLASS(QorMfAliasExt, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "QorMechanicalModeler")
QOR_TIE(QorIAlias, QorMfAliasExt)
