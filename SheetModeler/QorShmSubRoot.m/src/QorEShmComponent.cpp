// Components of sheet-metal features: their results per view, dual component, view, plugs, ancestry,
// alias and visible feature (their owner's), and their shape body (always the folded view).
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmShapeFeatureBody.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

// Holds no data of its own: each answer is worked out from the object it extends and from its
// father, the owning feature. GetViewType finds which of the owner's attributes holds the
// component, and GetDual builds on it to ask the owner for the other view.
class QorEShmComponent : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmComponent)
public:
  virtual int GetResultIN(QorShmViewKind iView, QorISpecObject_var& oResult);
  virtual int GetResultOUT(QorShmViewKind iView, QorISpecObject_var& oResult);
  virtual int GetDual(QorISpecObject_var& oDual);
  virtual QorShmViewKind GetViewType();
  virtual QorListValQorBaseUnknown_var GetAncestry();
  virtual HRESULT GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut);
  virtual HRESULT GetInPlugs(QorListValQorISpecAttribute_var& oIn);
  virtual HRESULT GetOutPlugs(QorListValQorISpecAttribute_var& oOut);
  virtual HRESULT GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                                    QorListValQorISpecAttribute_var& oOut);
  virtual HRESULT UpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iNext);
  virtual void SetAlias(const QorUnicodeString& iAlias);
  virtual QorUnicodeString GetAlias();
  virtual HRESULT GetVisibleFeature(QorISpecObject_var& oFeature);

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorEShmComponent, QorExtensionAdapter, QorKindCodeExtension, "ShmSubRoot", "SheetModeler")
QOR_TIE(QorIShmComponent, QorEShmComponent)
QOR_TIE(QorIShapeInOutPlugs, QorEShmComponent)
QOR_TIE(QorIAncestry, QorEShmComponent)
QOR_TIE(QorIAlias, QorEShmComponent)
QOR_TIE(QorIMfHiddenGeomElt, QorEShmComponent)

int QorEShmComponent::GetResultIN(QorShmViewKind iView, QorISpecObject_var& oResult)
{
  QorShmTraceNote("-> <- QorEShmComponent::GetResultIN");
  QorIShmShapeFeatureBody_var body(GetImpl());
  oResult = body ? body->GetResultIN(iView) : QorISpecObject_var();
  // Returns 1 even when oResult is null, unlike GetResultOUT, so callers have to test oResult
  // itself.
  return 1;
}

int QorEShmComponent::GetResultOUT(QorShmViewKind iView, QorISpecObject_var& oResult)
{
  QorShmTraceNote("-> <- QorEShmComponent::GetResultOUT");
  QorIShmShapeFeatureBody_var body(GetImpl());
  oResult = body ? body->GetResultOUT(iView) : QorISpecObject_var();
  // Here the return code follows the result: 0 goes with a null oResult, whether the object has no
  // body interface or the view has no result.
  return oResult ? 1 : 0;
}

QorShmViewKind QorEShmComponent::GetViewType()
{
  QorShmTraceFrame frame("QorEShmComponent::GetViewType");
  QorShmTraceObject("QorEShmComponent::GetViewType - Component is", Self());
  // Declared outside the try so that the handler can free a list still held when an error is
  // raised.
  QorListValQorISpecAttribute_var* links = nullptr;
  try {
    QorISpecObject_var self = Self();
    if (!self) QOR_SHM_RAISE();
    // The view is the one whose component attribute, on the owner, holds this component exactly once.
    for (QorShmViewKind view : {QorShmViewFolded, QorShmViewFlat}) {
      // Reads the link backwards: which attributes with this view's component name reference this
      // component. For a flat component the folded pass gives 0 and the flat pass gives 1, so
      // QorShmViewFlat is returned.
      links = self->InverseAttrLink(Keys::strISO.ToUtf8().c_str(), QorShmViewMap(view).GetCompAttrName());
      if (!links) QOR_SHM_RAISE();
      const int count = links->Size();
      delete links;
      // Cleared after the delete, or the handler below would delete the same list again on a later
      // raise.
      links = nullptr;
      if (count > 2) QOR_SHM_RAISE();
      if (count == 1) {
        frame.Done();
        return view;
      }
    }
    // Neither attribute gave a count of one, so no view can be named; callers get an error, not a
    // default view.
    QOR_SHM_RAISE();
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    delete links;
    throw;
  }
}

int QorEShmComponent::GetDual(QorISpecObject_var& oDual)
{
  QorShmTraceFrame frame("QorEShmComponent::GetDual");
  try {
    // GetViewType returns only folded or flat, the two views that QorShmViewMap accepts.
    QorShmViewMap map(GetViewType());
    QorISpecObject_var self = Self();
    if (!self) QOR_SHM_RAISE();
    QorISpecObject_var owner = QorShmFather(self);
    if (!owner) QOR_SHM_RAISE();
    QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(owner));
    if (!feature) QOR_SHM_RAISE();
    // A folded component asks its owner for the flat one, and the reverse. The owner's return code
    // is passed on as it is.
    const int rc = feature->GetComponent(map.GetDualView(), oDual);
    QorShmTraceObject("QorEShmComponent::GetDual - Owner is", owner);
    QorShmTraceObject("QorEShmComponent::GetDual - Dual is", oDual);
    frame.Done();
    return rc;
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    // On failure the caller gets a null dual, not a value left over from before the call.
    oDual = QorISpecObject_var();
    throw;
  }
}

QorListValQorBaseUnknown_var QorEShmComponent::GetAncestry()
{
  QorShmTraceFrame frame("QorEShmComponent::GetAncestry");
  QorISpecObject_var owner = QorShmFather(Self());
  if (!owner) QOR_SHM_RAISE();
  QorIAncestry_var ancestry(static_cast<QorBaseUnknown*>(owner));
  if (!ancestry) QOR_SHM_RAISE();
  // The owner's list is returned as it is; the component does not add itself.
  QorListValQorBaseUnknown_var list = ancestry->GetAncestry();
  frame.Done();
  return list;
}

HRESULT QorEShmComponent::GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut)
{
  QorShmTraceFrame frame("QorEShmComponent::GetInOutPlugs");
  // Kind 0 covers the plain result attribute and the four per-view ones. A missing attribute
  // raises; if it is an output one, oIn is already filled by then.
  QorShmProcAttr attributes(Self(), 0);
  attributes.ListINAttributes(oIn);
  attributes.ListOUTAttributes(oOut);
  frame.Done();
  return S_OK;
}

// These variants leave the lists as the caller passed them; GetInOutPlugs is the one that fills
// them.
HRESULT QorEShmComponent::GetInPlugs(QorListValQorISpecAttribute_var&) { return E_NOTIMPL; }
HRESULT QorEShmComponent::GetOutPlugs(QorListValQorISpecAttribute_var&) { return E_NOTIMPL; }
HRESULT QorEShmComponent::GetInOutPlugsWith(const QorISpecObject_var&, QorListValQorISpecAttribute_var&,
                                            QorListValQorISpecAttribute_var&)
{
  return E_NOTIMPL;
}
HRESULT QorEShmComponent::UpdateAfterInsertion(const QorISpecObject_var&, const QorISpecObject_var&)
{
  return E_NOTIMPL;
}

void QorEShmComponent::SetAlias(const QorUnicodeString&)
{
  QorShmTraceNote("-> <- QorEShmComponent::SetAlias - NOT IMPLEMENTED");
}

QorUnicodeString QorEShmComponent::GetAlias()
{
  QorShmTraceNote("-> <- QorEShmComponent::GetAlias");
  QorISpecObject_var self = Self();
  // The component's own name is only the fallback when it has no father. Otherwise the owner's
  // alias comes first, then the owner's name; SetAlias stores nothing that could change this.
  QorUnicodeString alias = self->GetName();
  QorISpecObject_var owner = QorShmFather(self);
  if (!owner) return alias;
  if (QorIAlias_var ownerAlias{static_cast<QorBaseUnknown*>(owner)}) {
    QorShmTraceNote(" QorEShmComponent::GetAlias - Father Alias");
    return ownerAlias->GetAlias();
  }
  QorShmTraceNote(" QorEShmComponent::GetAlias - Father Name");
  return owner->GetName();
}

HRESULT QorEShmComponent::GetVisibleFeature(QorISpecObject_var& oFeature)
{
  // S_OK is returned even for a component without a father, where oFeature is null.
  oFeature = QorShmFather(Self());
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
class QorEShmComponentShapeBody : public QorMfShapeBody {
  QOR_DECLARE_CLASS(QorEShmComponentShapeBody)
public:
  QorISpecObject_var GetResultOUT() override;
  int SetBodyOUT(const QorBaseUnknown_var& iBody) override;
  int SetBodyOUT(QorListValQorBaseUnknown_var* iBodies) override;
  QorListValQorBaseUnknown_var* GetBodyIN(const char* iClass) override;
};
QOR_IMPLEMENT_CLASS(QorEShmComponentShapeBody, QorMfShapeBody, QorKindCodeExtension, "ShmSubRoot", "SheetModeler")
QOR_TIE(QorIShapeFeatureBody, QorEShmComponentShapeBody)

QorISpecObject_var QorEShmComponentShapeBody::GetResultOUT()
{
  QorShmTraceNote("-> <- QorEShmComponentShapeBody::GetResultOUT");
  // Relies on the component also offering QorIShmShapeFeatureBody, whose methods take a view. The
  // interface served here has no view argument, so the folded one is fixed.
  return QorIShmShapeFeatureBody_var(GetImpl())->GetResultOUT(QorShmViewFolded);
}

int QorEShmComponentShapeBody::SetBodyOUT(const QorBaseUnknown_var& iBody)
{
  QorShmTraceNote("-> <- QorEShmComponentShapeBody::SetBodyOUT");
  // A single body goes to the base class; the list form below is the one that names the folded
  // view itself.
  return QorMfShapeBody::SetBodyOUT(iBody);
}

int QorEShmComponentShapeBody::SetBodyOUT(QorListValQorBaseUnknown_var* iBodies)
{
  QorShmTraceNote("-> <- QorEShmComponentShapeBody::SetBodyOUT");
  // Turns any nonzero code into 1: 2 gives 1, and 0 stays 0.
  return QorIShmShapeFeatureBody_var(GetImpl())->SetBodyInListOUT(QorShmViewFolded, iBodies) != 0 ? 1 : 0;
}

QorListValQorBaseUnknown_var* QorEShmComponentShapeBody::GetBodyIN(const char* iClass)
{
  QorShmTraceNote("-> <- QorEShmComponentShapeBody::GetBodyIN");
  return QorIShmShapeFeatureBody_var(GetImpl())->GetBodyIN(QorShmViewFolded, iClass);
}
