// Per-view results of a feature.
#include "QorShmResultAdapter.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmManageView.h"
#include "QorIShmMember.h"
#include "QorIShmShapeFeatureBodyTie.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

namespace {
// Finds and creates the results of a feature for each view. QorEShmFeatureView is the extension
// that callers reach, and it forwards result calls to a QorShmResultAdapter. The adapter first
// resolves the feature that carries the geometry for the view, then asks QorShmProcAttr for the
// attribute name, and reads the solid held there. Outputs get their solid on demand through
// QorShmSolidAdapter, while inputs follow their link to the attribute that supplies them.
bool IsMember(const QorISpecObject_var& iFeature)
{
  return bool(QorIShmMember_var(static_cast<QorBaseUnknown*>(iFeature)));
}
}  // namespace

QorShmResultAdapter::QorShmResultAdapter(const QorISpecObject_var& iFeature) : _feature(iFeature)
{
  // A null feature is refused, as is one that is neither a sheet-metal member nor a component.
  if (!_feature || (!IsMember(_feature) && !_feature->IsSubTypeOf(QorShmStringDefs::strShmSubRoot))) QOR_SHM_RAISE();
}

QorShmResultAdapter::~QorShmResultAdapter() = default;

QorShmFeatKind QorShmResultAdapter::GetFeatKind()
{
  // The sheet-metal types are tested before the member interface, so a feature that satisfies both
  // is of kind 0.
  if (_feature->IsSubTypeOf(QorShmStringDefs::strShmRoot) || _feature->IsSubTypeOf(QorShmStringDefs::strShmSubRoot))
    return 0;
  if (IsMember(_feature)) return 1;
  QOR_SHM_RAISE();
}

// Resolves the feature whose attributes hold the geometry. A feature without QorIShmFeature stands
// for itself, an ordinary sheet-metal feature answers with its component for the view, and an
// automatic one passes the question to a feature it generated. The answer can be null.
QorISpecObject_var QorShmResultAdapter::GetGeometricalFeature(QorShmViewKind iView)
{
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(_feature));
  if (!shm) return _feature;
  QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(_feature));
  if (!automatic) {
    QorIShmFeatureView_var view(static_cast<QorBaseUnknown*>(_feature));
    // Components are looked up only for features defined in the folded view; another definition
    // view raises.
    if (view && view->GetDefinitionView() != QorShmViewFolded) QOR_SHM_RAISE();
    QorISpecObject_var component;
    // Each view other than folded is mapped to the flat component.
    shm->GetComponent(iView == QorShmViewFolded ? QorShmViewFolded : QorShmViewFlat, component);
    return component;
  }
  QorListValQorISpecObject_var generated;
  automatic->ListGeneratedFeatures("QorIShmFeature", generated);
  if (generated.Size() == 0) return QorISpecObject_var();
  // The last generated feature carries the final state. The list counts from 1, so with three
  // generated features generated[3] is resolved, which may lead to a further step if it is
  // automatic too.
  return QorShmResultAdapter(generated[generated.Size()]).GetGeometricalFeature(iView);
}

HRESULT QorShmResultAdapter::GetAttributeIN(QorShmViewKind iView, QorISpecAttribute_var& oAttribute)
{
  QorISpecObject_var geometrical = GetGeometricalFeature(iView);
  // The name depends on the kind of _feature, but the attribute is looked up on the geometrical
  // feature, which may be a component.
  oAttribute = QorShmAttr(geometrical, QorShmProcAttr(geometrical, GetFeatKind()).GetINAttrName(iView));
  return S_OK;
}

HRESULT QorShmResultAdapter::GetAttributeOUT(QorShmViewKind iView, QorISpecAttribute_var& oAttribute)
{
  QorISpecObject_var geometrical = GetGeometricalFeature(iView);
  oAttribute = QorShmAttr(geometrical, QorShmProcAttr(geometrical, GetFeatKind()).GetOUTAttrName(iView));
  return S_OK;
}

// An input owns no solid: the result is whatever the linked source attribute holds. A missing
// attribute or link gives null, and nothing is created.
QorISpecObject_var QorShmResultAdapter::GetResultIN(QorShmViewKind iView)
{
  QorISpecAttribute_var in;
  GetAttributeIN(iView, in);
  if (!in) return QorISpecObject_var();
  QorISpecAttribute_var source = QorISpecAttribute_var(in->GetLinkedAttribute(), QorAdopt);
  return source ? QorShmHeld(source) : QorISpecObject_var();
}

// Never answers null: a view not chosen, a missing geometrical feature or a missing attribute
// raises, and an empty output gets a new solid. Callers that must not alter the model use
// GetExistingResultOUT.
QorISpecObject_var QorShmResultAdapter::GetResultOUT(QorShmViewKind iView)
{
  try {
    if (iView == QorShmViewNotChosen) QOR_SHM_RAISE();
    QorISpecObject_var geometrical = GetGeometricalFeature(iView);
    if (!geometrical) QOR_SHM_RAISE();
    QorISpecAttribute_var out =
        QorShmAttr(geometrical, QorShmProcAttr(geometrical, GetFeatKind()).GetOUTAttrName(iView));
    if (!out) QOR_SHM_RAISE();
    return GetSolid(out, geometrical);
  } catch (QorError*) {
    QorShmTraceException("QorShmResultAdapter::GetResultOUT");
    // The same error goes on to the caller after the trace.
    throw;
  }
}

HRESULT QorShmResultAdapter::GetExistingResultOUT(QorShmViewKind iView, QorISpecObject_var& oResult)
{
  oResult = QorISpecObject_var();
  if (iView == QorShmViewNotChosen) QOR_SHM_RAISE();
  QorISpecObject_var geometrical = GetGeometricalFeature(iView);
  // Having no geometry yet is a normal state here, answered by S_OK and a null result, whereas
  // GetResultOUT raises.
  if (!geometrical) return S_OK;
  QorISpecAttribute_var out = QorShmAttr(geometrical, QorShmProcAttr(geometrical, GetFeatKind()).GetOUTAttrName(iView));
  if (!out) QOR_SHM_RAISE();
  // Reading only a valued output keeps this method free of the creation step in GetSolid.
  if (out->IsValuated()) {
    oResult = QorShmHeld(out);
    QorShmTraceNote("QorShmResultAdapter::GetExistingResultOUT - Valuation OK");
  }
  return S_OK;
}

QorListValQorBaseUnknown_var* QorShmResultAdapter::GetBodyIN(QorShmViewKind iView, const char* iTypeName)
{
  QorISpecObject_var result = GetResultIN(iView);
  // The list passes to the caller, who has to delete it, as FirstBody does.
  return result ? result->GetImplementationValue(iTypeName) : nullptr;
}

QorListValQorBaseUnknown_var* QorShmResultAdapter::GetBodyOUT(QorShmViewKind iView, const char* iTypeName)
{
  // The result needs no null test because GetResultOUT raises rather than return null.
  return GetResultOUT(iView)->GetImplementationValue(iTypeName);
}

namespace {
// Takes ownership of the list and deletes it. The first body is copied into its handle before
// that, and further bodies are ignored. A null or empty list gives a null body with S_OK.
HRESULT FirstBody(QorListValQorBaseUnknown_var* iList, QorBody_var& oBody)
{
  oBody = QorBody_var();
  if (iList && iList->Size() > 0) oBody = (*iList)[1];
  delete iList;
  return S_OK;
}
}  // namespace

HRESULT QorShmResultAdapter::GetBodyIN(QorShmViewKind iView, QorBody_var& oBody)
{
  return FirstBody(GetBodyIN(iView, "QorBody"), oBody);
}

HRESULT QorShmResultAdapter::GetBodyOUT(QorShmViewKind iView, QorBody_var& oBody)
{
  return FirstBody(GetBodyOUT(iView, "QorBody"), oBody);
}

// The caller keeps ownership of iBodies. The output solid is created if it does not exist yet,
// even when there are no bodies to store.
HRESULT QorShmResultAdapter::SetBodyInListOUT(QorShmViewKind iView, QorListValQorBaseUnknown_var* iBodies)
{
  QorISpecObject_var result = GetResultOUT(iView);
  QorISpecObject_var geometrical = GetGeometricalFeature(iView);
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(geometrical));
  if (mechanical)
    if (QorIModelEvents_var events{static_cast<QorBaseUnknown*>(mechanical->GetPart())})
      events->ConnectTo(result->GetImpl());
  // A null or empty list leaves the bodies already on the solid in place; it does not clear them.
  if (iBodies && iBodies->Size() > 0) result->SetImplementationValue(*iBodies);
  return S_OK;
}

// Works on a named attribute of the feature itself, without going through a view or a component.
// Both the attribute and its solid are created when missing.
HRESULT QorShmResultAdapter::GetResult(const QorUnicodeString& iName, QorISpecObject_var& oResult)
{
  oResult = QorISpecObject_var();
  QorISpecAttribute_var a = QorShmAttr(_feature, iName);
  if (!a) {
    a = QorISpecAttribute_var(_feature->AddAttribute(iName, 23, 0), QorAdopt);
    if (!a) QOR_SHM_RAISE();
    QorShmTraceNote("QorShmResultAdapter::GetResult - Attribute Creation OK");
  }
  // A linked attribute takes its value from its source, so it is refused rather than given a solid
  // of its own.
  if (QorISpecAttribute_var(a->GetLinkedAttribute(), QorAdopt)) QOR_SHM_RAISE();
  oResult = GetSolid(a, _feature);
  return S_OK;
}

HRESULT QorShmResultAdapter::GetBody(const QorUnicodeString&, QorBody_var&) { QOR_SHM_RAISE(); }

QorISpecObject_var QorShmResultAdapter::GetSolid(const QorISpecAttribute_var& iAttribute,
                                                 const QorISpecObject_var& iOwner)
{
  return QorShmSolidAdapter().GetSolid(iAttribute, iOwner);
}

// ---------------------------------------------------------------------------------------------
QorShmSolidAdapter::QorShmSolidAdapter() = default;
QorShmSolidAdapter::~QorShmSolidAdapter() = default;

// Repeated calls give the same solid: one already held by the attribute is returned as it is, and
// a new one is instantiated in the container of the owner otherwise.
QorISpecObject_var QorShmSolidAdapter::GetSolid(QorISpecAttribute_var iAttribute, QorISpecObject_var iOwner)
{
  QorISpecObject_var solid = QorShmHeld(iAttribute);
  if (!solid) {
    QorShmTraceNote("QorShmSolidAdapter::GetSolid - Instanciation Case");
    QorIContainer_var container = QorIContainer_var(iOwner->GetFeatContainer(), QorAdopt);
    QorISpecObject_var startUp =
        QorISpecObject_var(FindStartUp("QorISpecObject", MfSolidGeom(), MfSolidGeom(), container), QorAdopt);
    if (!startUp) QOR_SHM_RAISE();
    // The owner's list is checked first: a solid no list owns would stay in the container for good.
    QorISpecAttribute_var list = QorShmAttr(iOwner, Keys::strFtrList);
    if (!list) QOR_SHM_RAISE();
    solid = QorISpecObject_var(startUp->Instanciate(QorUnicodeString(), container, 0), QorAdopt);
    if (!solid) QOR_SHM_RAISE();
    // The list owns the solid and the attribute then refers to it. The position is one past the
    // end, so a list of three receives the solid as its fourth entry.
    list->SetSpecObject(solid, list->Size() + 1, 0, 0);
    iAttribute->SetSpecObject(solid, 0, 0, 0);
  } else {
    QorShmTraceNote("QorShmSolidAdapter::GetSolid - Already Existing Value Case");
  }
  if (!solid) QOR_SHM_RAISE();
  return solid;
}

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(QorEShmFeatureView, QorExtensionAdapter, QorKindCodeExtension, "GeometricalElement3D",
                    "SheetModeler")
QOR_TIE(QorIShmFeatureView, QorEShmFeatureView)
QOR_TIE(QorIShmShapeFeatureBody, QorEShmFeatureView)

QorShmViewKind QorEShmFeatureView::GetDefinitionView()
{
  QorISpecAttribute_var a = QorShmAttr(Feature(), Keys::strShmFPViewOnOff);
  // Folded is the default: the attribute must exist, be valued and differ from 0 to mean flat.
  return a && a->IsValuated() && a->GetInteger(0) != 0 ? QorShmViewFlat : QorShmViewFolded;
}

int QorEShmFeatureView::IsDefinitionViewCurrent() const
{
  // If the part or its view manager cannot be reached, current stays not chosen. It then matches
  // neither flat nor folded, and the answer is 0.
  QorShmViewKind current = QorShmViewNotChosen;
  QorIMechanicalFeature_var mechanical(GetImpl());
  if (mechanical)
    if (QorIShmManageView_var view{static_cast<QorBaseUnknown*>(mechanical->GetPart())}) view->GetCurrentView(current);
  // The cast is needed because GetDefinitionView is not declared const; here it merely reads an
  // attribute.
  return const_cast<QorEShmFeatureView*>(this)->GetDefinitionView() == current ? 1 : 0;
}

// Walks the shapes in one direction and returns the first that offers the interface. The starting
// feature itself is not tested. In a chain A, B, C where A alone is a member, asking from C for
// the previous QorIShmMember passes over B and returns A. SetCurrentFeature of the part relies on
// this when it enters the flat view.
QorIShmShapeFeatureBody_var QorEShmFeatureView::Closest(const char* iInterfaceName, int iForward, const char* iName)
{
  QorISpecObject_var feature = Feature();
  // Components are given no neighbours, so the answer is null before the shape interface is
  // required.
  if (feature->IsSubTypeOf(QorShmStringDefs::strShmSubRoot)) return QorIShmShapeFeatureBody_var();
  QorIShapeFeatureBody_var body(GetImpl());
  if (!body) QOR_SHM_RAISE();
  QorISpecObject_var candidate = iForward ? body->GetNextShape() : body->GetPreviousShape();
  while (candidate) {
    if (QorShmActivation()) QorShmPrint(QorShmStackChannel(), std::string(iName) + " - Current feature is", candidate);
    QorBaseUnknown* answer = nullptr;
    if (SUCCEEDED(candidate->QueryInterface(iInterfaceName, reinterpret_cast<void**>(&answer))) && answer) {
      // The query serves as a test, so the reference it added is given back at once. The candidate
      // handle keeps the object alive.
      answer->Release();
      QorIShmShapeFeatureBody_var elected(static_cast<QorBaseUnknown*>(candidate));
      // A shape that offers the requested interface must also offer QorIShmShapeFeatureBody, or
      // the search raises instead of moving on.
      if (!elected) QOR_SHM_RAISE();
      if (QorShmActivation())
        QorShmPrint(QorShmStackChannel(), std::string(iName) + "    ** Elected feature is ** ", candidate);
      return elected;
    }
    QorIShapeFeatureBody_var next(static_cast<QorBaseUnknown*>(candidate));
    // A candidate without the shape interface ends the walk, since it cannot name its neighbour.
    candidate = next ? (iForward ? next->GetNextShape() : next->GetPreviousShape()) : QorISpecObject_var();
  }
  return QorIShmShapeFeatureBody_var();
}

QorIShmShapeFeatureBody_var QorEShmFeatureView::GetClosestPreviousShape(const char* iInterfaceName)
{
  return Closest(iInterfaceName, 0, "QorEShmFeatureView::GetClosestPreviousShape");
}

QorIShmShapeFeatureBody_var QorEShmFeatureView::GetClosestNextShape(const char* iInterfaceName)
{
  return Closest(iInterfaceName, 1, "QorEShmFeatureView::GetClosestNextShape");
}

HRESULT QorEShmFeatureView::GetAttributeIN(QorShmViewKind iView, QorISpecAttribute_var& oAttribute) const
{
  return Adapter().GetAttributeIN(iView, oAttribute);
}
QorISpecObject_var QorEShmFeatureView::GetResultIN(QorShmViewKind iView) { return Adapter().GetResultIN(iView); }
HRESULT QorEShmFeatureView::GetBodyIN(QorShmViewKind iView, QorBody_var& oBody) const
{
  return Adapter().GetBodyIN(iView, oBody);
}
QorListValQorBaseUnknown_var* QorEShmFeatureView::GetBodyIN(QorShmViewKind iView, const char* iTypeName) const
{
  return Adapter().GetBodyIN(iView, iTypeName);
}
HRESULT QorEShmFeatureView::GetAttributeOUT(QorShmViewKind iView, QorISpecAttribute_var& oAttribute) const
{
  return Adapter().GetAttributeOUT(iView, oAttribute);
}
QorISpecObject_var QorEShmFeatureView::GetResultOUT(QorShmViewKind iView) { return Adapter().GetResultOUT(iView); }
HRESULT QorEShmFeatureView::GetBodyOUT(QorShmViewKind iView, QorBody_var& oBody)
{
  return Adapter().GetBodyOUT(iView, oBody);
}
// The returned list has to be deleted by the caller, unlike the overload that fills a body handle.
QorListValQorBaseUnknown_var* QorEShmFeatureView::GetBodyOUT(QorShmViewKind iView, const char* iTypeName)
{
  return Adapter().GetBodyOUT(iView, iTypeName);
}
HRESULT QorEShmFeatureView::SetBodyInListOUT(QorShmViewKind iView, QorListValQorBaseUnknown_var* iBodies)
{
  return Adapter().SetBodyInListOUT(iView, iBodies);
}
HRESULT QorEShmFeatureView::SetBodyOUT(QorShmViewKind iView, const QorBody_var& iBody)
{
  QorListValQorBaseUnknown_var one;
  one.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iBody)));
  // A list on the stack is enough, because the adapter reads it during the call and does not
  // delete it.
  return SetBodyInListOUT(iView, &one);
}
HRESULT QorEShmFeatureView::GetExistingResultOUT(QorShmViewKind iView, QorISpecObject_var& oResult) const
{
  return Adapter().GetExistingResultOUT(iView, oResult);
}
HRESULT QorEShmFeatureView::GetResult(const QorUnicodeString& iName, QorISpecObject_var& oResult)
{
  return Adapter().GetResult(iName, oResult);
}
HRESULT QorEShmFeatureView::GetBody(const QorUnicodeString& iName, QorBody_var& oBody) const
{
  return Adapter().GetBody(iName, oBody);
}

// Answers 1 when the object offers QorIShapeFeatureBody, the interface that Closest needs to reach
// the neighbouring shapes.
int QorIShmShapeFeatureBodyPreCond(QorBaseUnknown* iObject)
{
  QorShmTraceNote("-> <- QorIShmShapeFeatureBodyPreCond");
  return QorIShapeFeatureBody_var(iObject) ? 1 : 0;
}
