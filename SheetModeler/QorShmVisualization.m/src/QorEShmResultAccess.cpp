// Result access per view: which feature stands for a sheet-metal feature and which result is shown, folded
// (QorIMMResultAccess, QorIShmResultAccess) or flattened (QorIShmResultAccessFP).
#include "QorIShmResultAccess.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"

#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmShapeFeatureBody.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

namespace {
// Hands the object over with one reference for the caller.
void Give(const QorISpecObject_var& iObject, QorISpecObject** oObject)
{
  *oObject = iObject ? static_cast<QorISpecObject*>(iObject) : nullptr;
  // The handle that supplied the object drops its own reference when it goes out of scope, so the
  // caller needs one of its own and has to release it.
  if (*oObject) (*oObject)->AddRef();
}
}  // namespace

// Answers for a sheet-metal feature in two steps: the feature gives its component for one view,
// and the component gives its result for another. The classes made by the macro below choose the
// views and pass them to GetViewResult and GetViewComponent, which derived classes may replace.
class QorEShmResAccBaseRoot : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmResAccBaseRoot)
public:
  virtual HRESULT GetViewResult(QorShmViewKind iComponentView, QorShmViewKind iResultView, QorISpecObject** oResult);
  // The base has no view of its own to choose, so it declines; the concrete classes override this
  // with their pair of views.
  virtual HRESULT GetResultFeature(QorISpecObject** oResult)
  {
    *oResult = nullptr;
    return E_NOTIMPL;
  }
  virtual HRESULT GetViewComponent(QorShmViewKind iView, QorISpecObject** oComponent);
  HRESULT GetSymbol(QorBaseUnknown** oSymbol)
  {
    *oSymbol = nullptr;
    return E_NOTIMPL;
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorEShmResAccBaseRoot, QorExtensionAdapter, QorKindClass, "QorNull", "SheetModeler")

// The display, the measures and the exports ask these answers: a feature whose sheet-metal structure is
// damaged answers E_FAIL and carries the error, nothing is raised to them.
HRESULT QorEShmResAccBaseRoot::GetViewComponent(QorShmViewKind iView, QorISpecObject** oComponent)
{
  *oComponent = nullptr;
  // The output is cleared before this call and filled as the last step, so an error on the way
  // leaves it null.
  return QorShmAnswer(GetImpl(), "QorEShmResAccBaseRoot::GetViewComponent", [&] {
    QorIShmFeature_var feature(GetImpl());
    if (!feature) QOR_SHM_RAISE();
    QorISpecObject_var component;
    feature->GetComponent(iView, component);
    Give(component, oComponent);
    return S_OK;
  });
}

// The component view and the result view are independent. With QORKX_SHMPROCVIEW at "1", the
// flattened access takes the flattened component and asks it for its unmerged folded result.
HRESULT QorEShmResAccBaseRoot::GetViewResult(QorShmViewKind iComponentView, QorShmViewKind iResultView,
                                             QorISpecObject** oResult)
{
  *oResult = nullptr;
  return QorShmAnswer(GetImpl(), "QorEShmResAccBaseRoot::GetViewResult", [&] {
    QorIShmFeature_var feature(GetImpl());
    if (!feature) QOR_SHM_RAISE();
    QorISpecObject_var component, result;
    feature->GetComponent(iComponentView, component);
    QorIShmComponent_var shm(static_cast<QorBaseUnknown*>(component));
    // A feature without a component for that view ends here as well, as the handle is then null.
    if (!shm) QOR_SHM_RAISE();
    shm->GetResultOUT(iResultView, result);
    Give(result, oResult);
    return S_OK;
  });
}

// Variant for features that stand for themselves: the feature is its own component, and its result
// comes from the last member it generated or, failing that, from its own body.
class QorEShmResAccBaseEvolutive : public QorEShmResAccBaseRoot {
  QOR_DECLARE_CLASS(QorEShmResAccBaseEvolutive)
public:
  HRESULT GetViewResult(QorShmViewKind iComponentView, QorShmViewKind iResultView, QorISpecObject** oResult) override;
  HRESULT GetViewComponent(QorShmViewKind iView, QorISpecObject** oComponent) override;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorEShmResAccBaseEvolutive, QorEShmResAccBaseRoot, QorKindClass, "QorNull",
                             "SheetModeler")

HRESULT QorEShmResAccBaseEvolutive::GetViewComponent(QorShmViewKind iView, QorISpecObject** oComponent)
{
  *oComponent = nullptr;
  return QorShmAnswer(GetImpl(), "QorEShmResAccBaseEvolutive::GetViewComponent", [&] {
    // Only the two plain views are accepted, and both give the feature itself; the unmerged kinds
    // are an error here.
    if (iView != QorShmViewFolded && iView != QorShmViewFlat) QOR_SHM_RAISE();
    QorISpecObject_var self(GetImpl());
    if (!self) QOR_SHM_RAISE();
    Give(self, oComponent);
    return S_OK;
  });
}

// The component view is ignored, because the folded component is used whatever the caller asks.
// Only the result view has an effect.
HRESULT QorEShmResAccBaseEvolutive::GetViewResult(QorShmViewKind, QorShmViewKind iResultView, QorISpecObject** oResult)
{
  *oResult = nullptr;
  return QorShmAnswer(GetImpl(), "QorEShmResAccBaseEvolutive::GetViewResult", [&] {
    QorIShmFeature_var feature(GetImpl());
    if (!feature) QOR_SHM_RAISE();
    QorISpecObject_var component;
    feature->GetComponent(QorShmViewFolded, component);
    QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(component));
    if (!generator) QOR_SHM_RAISE();
    QorListValQorISpecObject_var generated;
    generator->ListResults("QorIShmMember", generated);
    // The list counts from 1, so with three generated members generated[3], the last one, provides
    // the result.
    if (generated.Size()) {
      QorIShmShapeFeatureBody_var last(static_cast<QorBaseUnknown*>(generated[generated.Size()]));
      if (!last) QOR_SHM_RAISE();
      Give(last->GetResultOUT(iResultView), oResult);
      // The answer is S_OK even if that member has no result for the view, so callers must test
      // the object as well as the code.
      return S_OK;
    }
    // Nothing was generated, so the component's own body is asked.
    QorIShmShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(component));
    if (!body) QOR_SHM_RAISE();
    QorISpecObject_var result;
    HRESULT answer = body->GetExistingResultOUT(iResultView, result);
    // Without a result for the requested view, the default display result is used instead. The
    // code returned is then that of this second call, so it matches the object handed over.
    if (!result) answer = body->GetResult(Keys::VisuDefaultResult, result);
    Give(result, oResult);
    return answer;
  });
}

// The four concrete answers.
#define QOR_SHM_RESACC(C, Base, lateType, view, flat)                                          \
  class C : public Base {                                                                      \
    QOR_DECLARE_CLASS(C)                                                                       \
  public:                                                                                      \
    HRESULT GetResultFeature(QorISpecObject** oResult) override                                \
    {                                                                                          \
      QorShmViewKind first = QorShmViewFolded, second = QorShmViewFolded;                      \
      if (flat) GetDualViewValues(first, second);                                              \
      return GetViewResult(first, second, oResult);                                            \
    }                                                                                          \
    virtual HRESULT GetGeoFeature(QorISpecObject** oFeature) { return GetViewComponent(view, oFeature); } \
  };                                                                                           \
  QOR_IMPLEMENT_CLASS(C, Base, QorKindCodeExtension, lateType, "SheetModeler")

// The last two arguments are the view given by GetGeoFeature and whether the result views come
// from GetDualViewValues; with false, both are folded. Each folded class serves two interfaces,
// QorIMMResultAccess and QorIShmResultAccess, and each flattened class serves
// QorIShmResultAccessFP. The flattened root class still names the folded component as its
// geometric feature, although its result follows the dual views, so the two answers can come from
// different components.
QOR_SHM_RESACC(QorEShmResAccFDRoot, QorEShmResAccBaseRoot, "ShmRoot", QorShmViewFolded, false)
QOR_TIE(QorIMMResultAccess, QorEShmResAccFDRoot)
QOR_TIE(QorIShmResultAccess, QorEShmResAccFDRoot)
QOR_SHM_RESACC(QorEShmResAccFPRoot, QorEShmResAccBaseRoot, "ShmRoot", QorShmViewFolded, true)
QOR_TIE(QorIShmResultAccessFP, QorEShmResAccFPRoot)
QOR_SHM_RESACC(QorEShmResAccFDEvolutive, QorEShmResAccBaseEvolutive, "ShmEvolutive", QorShmViewFolded, false)
QOR_TIE(QorIMMResultAccess, QorEShmResAccFDEvolutive)
QOR_TIE(QorIShmResultAccess, QorEShmResAccFDEvolutive)
QOR_SHM_RESACC(QorEShmResAccFPEvolutive, QorEShmResAccBaseEvolutive, "ShmEvolutive", QorShmViewFlat, true)
QOR_TIE(QorIShmResultAccessFP, QorEShmResAccFPEvolutive)
