// Generators: the component of an automatic feature that appends the features it produces to its generated
// tool, one relay each in the automatic feature's "ShmRelays", and removes or takes them out again.
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmToolInOutPlugs.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "Kernbase/QorDictionary.h"

#include <memory>

using Keys = QorShmPrivateStringDefs;

// Keeps three things in step for a produced feature: its place in the generated tool, one relay
// whose strThrough attribute references it, and that relay's entry in the automatic feature's
// list. AppendToResult sets them up in that order and undoes the insertion if the relay fails;
// RemoveFromResult and TakeOutOfResult start from the relay link. The generator's father is the
// automatic feature, and the tool is read from the generator's own attribute.
class QorEShmGenerativeFeature : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmGenerativeFeature)
public:
  QorEShmGenerativeFeature();
  ~QorEShmGenerativeFeature() override;
  virtual int AppendToResult(const QorISpecObject_var& iFeature);
  virtual int RemoveFromResult(QorISpecObject_var& ioFeature);
  virtual HRESULT TakeOutOfResult(const QorISpecObject_var& iFeature);
  virtual int ListResults(const char* iInterfaceName, QorListValQorISpecObject_var& ioFeatures);

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  QorISpecObject_var GetGeneratedTool();
  QorISpecObject_var GetAutomaticFeature();
  QorISpecObject_var GetPart();
  void CreateRelayLinkedWith(const QorISpecObject_var& iFeature);
  QorISpecAttribute_var RelayLinkOf(const QorISpecObject_var& iFeature);
  HRESULT RedirectRelayLinks(const QorISpecObject_var& iFeature);
};
QOR_IMPLEMENT_CLASS(QorEShmGenerativeFeature, QorExtensionAdapter, QorKindCodeExtension, "ShmGenerator", "SheetModeler")
QOR_TIE(QorIShmGenerativeFeature, QorEShmGenerativeFeature)

namespace {
QorISpecObject_var Spec(QorBaseUnknown* iObject) { return QorISpecObject_var(iObject); }

// Puts the part's current feature back to the one noted before an operation moved it.
void RestoreCurrent(const QorIPrtPart_var& iPart, const QorISpecObject_var& iNoted, const char* iTrace)
{
  // Nothing is done when the noted feature is already current. With no noted feature, the current
  // one stays where the operation left it.
  if (!iPart || iPart->GetCurrentFeature() == iNoted || !iNoted) return;
  if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(iPart)}) {
    management->SetCurrentFeature(iNoted);
    QorShmTraceNote(iTrace);
  }
}

// Deletes an object made by an operation that then failed.
void Discard(const QorIContainer_var& iContainer, const QorISpecObject_var& iObject)
{
  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(iContainer));
  // Returns quietly instead of raising, so callers may pass a null relay and then raise their own
  // error.
  if (!ccp || !iObject) return;
  QorListValQorBaseUnknown_var objects, boundary;
  objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iObject)));
  // Remove works on the list that BoundaryRemove fills from the object, so both calls are needed,
  // in this order.
  ccp->BoundaryRemove(boundary, &objects, nullptr);
  ccp->Remove(boundary, nullptr);
}

// The inverse links of a feature's relay ("ShmThrough" attributes referencing it).
std::unique_ptr<QorListValQorISpecAttribute_var> ThroughLinks(const QorISpecObject_var& iFeature)
{
  // The caller owns the list through this pointer, which can be null; both callers test for that.
  return std::unique_ptr<QorListValQorISpecAttribute_var>(
      iFeature->InverseAttrLink(Keys::strIATT.ToUtf8().c_str(), Keys::strThrough));
}
}  // namespace

QorEShmGenerativeFeature::QorEShmGenerativeFeature()
{
  QorShmTraceNote(" => <= QorEShmGenerativeFeature::QorEShmGenerativeFeature");
}

QorEShmGenerativeFeature::~QorEShmGenerativeFeature()
{
  QorShmTraceNote(" => <= QorEShmGenerativeFeature::~QorEShmGenerativeFeature");
}

QorISpecObject_var QorEShmGenerativeFeature::GetGeneratedTool()
{
  // Like the two getters below, this raises instead of returning null, so callers use the result
  // without testing it.
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys::strShmGeneratedTool);
  if (!a) QOR_SHM_RAISE();
  QorISpecObject_var tool = QorShmHeld(a);
  if (!tool) QOR_SHM_RAISE();
  return tool;
}

QorISpecObject_var QorEShmGenerativeFeature::GetAutomaticFeature()
{
  QorISpecObject_var father = QorShmFather(Self());
  if (!father) QOR_SHM_RAISE();
  return father;
}

QorISpecObject_var QorEShmGenerativeFeature::GetPart()
{
  QorIMechanicalFeature_var mechanical(GetImpl());
  if (!mechanical) QOR_SHM_RAISE();
  QorISpecObject_var part = mechanical->GetPart();
  if (!part) QOR_SHM_RAISE();
  return part;
}

void QorEShmGenerativeFeature::CreateRelayLinkedWith(const QorISpecObject_var& iFeature)
{
  QorShmTraceFrame frame("QorEShmGenerativeFeature::CreateRelayLinkedWith");
  QorISpecObject_var automatic = GetAutomaticFeature();
  QorIContainer_var container(Self()->GetFeatContainer(), QorAdopt);
  if (!container) QOR_SHM_RAISE();
  QorISpecObject_var su(FindStartUp(Keys::strISO.ToUtf8().c_str(), Keys::strShmRelay, Keys::strShmRelay, container),
                        QorAdopt);
  if (!su) QOR_SHM_RAISE();
  QorISpecAttribute_var relays = QorShmAttr(automatic, Keys::strRelays);
  QorISpecObject_var relay;
  // Instantiated only when the automatic feature has its relay attribute, so a missing list leaves
  // no stray relay to discard.
  if (relays) relay = QorISpecObject_var(su->Instanciate(QorUnicodeString(""), container, 0), QorAdopt);
  if (!relay || !relays) {
    Discard(container, relay);
    QOR_SHM_RAISE();
  }
  QorISpecAttribute_var through = QorShmAttr(relay, Keys::strThrough);
  if (!through) {
    Discard(container, relay);
    QOR_SHM_RAISE();
  }
  // The relay is complete before it enters the list.
  through->SetSpecObject(iFeature, 0, 0, 0);
  // SetFeature links the relay back to the automatic feature, and writes that link only if the
  // relay's base attribute has no value yet.
  QorShmRelay(relay).SetFeature(QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(automatic)));
  // Positions start at 1, so Size() + 1 appends: with three relays in the list the new one becomes
  // number 4.
  relays->InsertSpecObject(relay, relays->Size() + 1);
  frame.Done();
}

// Returns the referencing attribute, not the relay that owns it, so that RemoveFromResult can
// unset it and set it again after a refusal.
QorISpecAttribute_var QorEShmGenerativeFeature::RelayLinkOf(const QorISpecObject_var& iFeature)
{
  std::unique_ptr<QorListValQorISpecAttribute_var> links = ThroughLinks(iFeature);
  // CreateRelayLinkedWith makes one link per feature. With none or several there is no single link
  // to clear, and the caller stops before it has changed anything.
  if (!links || links->Size() != 1) QOR_SHM_RAISE();
  return (*links)[1];
}

// Makes whatever used the relay use the feature itself, so that those links still lead to the
// feature once it leaves the tool.
HRESULT QorEShmGenerativeFeature::RedirectRelayLinks(const QorISpecObject_var& iFeature)
{
  std::unique_ptr<QorListValQorISpecAttribute_var> links = ThroughLinks(iFeature);
  if (!links || links->Size() != 1) return E_FAIL;
  QorISpecObject_var relay((*links)[1]->GetOwner(), QorAdopt);
  if (!relay) return E_FAIL;
  QorISpecObject_var automatic = GetAutomaticFeature();
  std::unique_ptr<QorListValQorISpecAttribute_var> users(relay->InverseAttrLink(Keys::strISO.ToUtf8().c_str(), ""));
  for (int i = 1; users && i <= users->Size(); ++i) {
    QorISpecAttribute_var user = (*users)[i];
    QorISpecObject_var owner(user->GetOwner(), QorAdopt);
    // The automatic feature's own links stay on the relay; redirecting its relay list would put
    // the feature where a relay belongs.
    if (owner == automatic) continue;
    const int position = user->Locate(relay);
    if (user->Size() > 1 && position > 0) {
      // Replaces at the same place to keep the order: in [A, relay, B] the position is 2, removal
      // gives [A, B] and insertion at 2 gives [A, feature, B].
      user->RemovePosition(position);
      user->InsertSpecObject(iFeature, position);
    } else {
      // A single value is overwritten, as there is no position to keep.
      user->SetSpecObject(iFeature, 0, 0, 0);
    }
  }
  return S_OK;
}

// Works in a fixed order: checks, insertion, relay, current feature put back, protection.
// Protection comes last, so an append that fails before it does not leave the feature protected.
int QorEShmGenerativeFeature::AppendToResult(const QorISpecObject_var& iFeature)
{
  QorShmTraceFrame frame("QorEShmGenerativeFeature::AppendToResult");
  try {
    if (!iFeature) QOR_SHM_RAISE();
    QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(iFeature));
    if (!QorShmOffers(iFeature, IID_QorIShmMember)) QOR_SHM_RAISE();
    QorIPrtPart_var part(static_cast<QorBaseUnknown*>(GetPart()));
    if (!part) QOR_SHM_RAISE();
    // Noted before Insert, which may move the part's current feature; the success path and the
    // relay failure path both put it back.
    const QorISpecObject_var noted = part->GetCurrentFeature();
    QorISpecObject_var toolObject = GetGeneratedTool();
    QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(toolObject));
    if (!tool) QOR_SHM_RAISE();
    if (!QorShmOffers(iFeature, IID_QorIShapeFeatureBody)) QOR_SHM_RAISE();
    // Features are chained after the last one: a tool holding A then B gives B as the anchor, and
    // an empty tool is its own anchor.
    QorISpecObject_var anchor = tool->GetLastFeature();
    if (!anchor) {
      QorShmTraceNote("QorEShmGenerativeFeature::AppendToResult - First In Tool");
      anchor = toolObject;
    } else {
      QorShmTraceNote("QorEShmGenerativeFeature::AppendToResult - n+1 In Tool");
    }
    if (!anchor) QOR_SHM_RAISE();
    QorIPrtProceduralView_var procedural(static_cast<QorBaseUnknown*>(iFeature));
    if (!procedural || FAILED(procedural->Insert(anchor))) QOR_SHM_RAISE();
    try {
      CreateRelayLinkedWith(iFeature);
    } catch (QorError*) {
      // A feature without its relay never stays in the result.
      procedural->Remove();
      RestoreCurrent(part, noted, "QorEShmGenerativeFeature::AppendToResult - SetCurrent Feature Done");
      // Goes on to the outer handler, which writes the trace and passes the error to the caller.
      throw;
    }
    RestoreCurrent(part, noted, "QorEShmGenerativeFeature::AppendToResult - SetCurrent Feature Done");
    // shm may be null: a feature that offers QorIShmMember but not QorIShmFeature is appended
    // without these two settings.
    if (shm) {
      shm->SetActivityAccess(0);
      shm->SetCCPProtection(1);
    }
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    throw;
  }
  frame.Done();
  return 1;
}

// Deletes the feature. ioFeature serves as input and output: null after success, still the
// caller's feature after a failure.
int QorEShmGenerativeFeature::RemoveFromResult(QorISpecObject_var& ioFeature)
{
  QorShmTraceFrame frame("QorEShmGenerativeFeature::RemoveFromResult");
  QorIShmFeature_var shm;
  QorISpecAttribute_var through;  // set once the relay link is cleared
  try {
    if (!ioFeature) QOR_SHM_RAISE();
    shm = QorIShmFeature_var(static_cast<QorBaseUnknown*>(ioFeature));
    if (!QorShmOffers(ioFeature, IID_QorIShmMember)) QOR_SHM_RAISE();
    // Every check comes before the first change.
    QorISpecAttribute_var link = RelayLinkOf(ioFeature);
    QorISpecObject_var toolObject = GetGeneratedTool();
    QorIMechanicalTool_var tool(static_cast<QorBaseUnknown*>(toolObject));
    QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(toolObject));
    QorIShmToolInOutPlugs_var toolPlugs(static_cast<QorBaseUnknown*>(toolObject));
    if (!tool || !descendants || !toolPlugs || !QorShmOffers(ioFeature, IID_QorIShapeFeatureBody)) QOR_SHM_RAISE();
    QorISpecObject_var partObject = GetPart();
    QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(partObject));
    QorIPrtPart_var part(static_cast<QorBaseUnknown*>(partObject));
    if (!shmPart || !part) QOR_SHM_RAISE();
    QorIContainer_var container(ioFeature->GetFeatContainer(), QorAdopt);
    QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(container));
    if (!ccp) QOR_SHM_RAISE();
    const QorISpecObject_var noted = part->GetCurrentFeature();
    QorBaseUnknown_var first(descendants->GetFirstChild(), QorAdopt);
    if (first && first->GetImpl() == ioFeature->GetImpl())
      QorShmTraceNote("QorEShmGenerativeFeature::RemoveFromResult - First In Tool");

    // The relay lets the feature go, then the deletion is asked; a refusal gives everything back.
    link->Unset();
    // Tells the handler that the link was cleared and must be set again; before this line through
    // is null and nothing is relinked.
    through = link;
    if (shm) shm->SetCCPProtection(0);
    QorListValQorBaseUnknown_var objects, boundary;
    objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(ioFeature)));
    QorShmTraceNote("QorEShmGenerativeFeature::RemoveFromResult - Call BoundaryRemove");
    ccp->BoundaryRemove(boundary, &objects, nullptr);
    // The deletion goes ahead only if the boundary includes the feature itself. GetImpl is
    // compared because one object can be reached through handles on different interfaces.
    bool found = false;
    for (int i = 1; i <= boundary.Size() && !found; ++i)
      found = boundary[i] && boundary[i]->GetImpl() == ioFeature->GetImpl();
    if (!found) {
      QorShmTraceNote("QorEShmGenerativeFeature::RemoveFromResult - Bad List");
      QOR_SHM_RAISE();
    }
    // The part must not go on referencing a deleted feature, so the reference is cleared before
    // Remove and given back if Remove raises.
    const bool wasReference = shmPart->GetReferenceFeature() == ioFeature;
    if (wasReference) shmPart->SetReferenceFeature(QorISpecObject_var());
    QorShmTraceNote("QorEShmGenerativeFeature::RemoveFromResult - Call Remove");
    try {
      ccp->Remove(boundary, nullptr);
    } catch (QorError*) {
      if (wasReference) shmPart->SetReferenceFeature(ioFeature);
      throw;
    }
    // The feature is gone, so an error in the two calls below must not link the relay to it again.
    through = QorISpecAttribute_var();
    toolPlugs->UpdateIfEmpty();
    RestoreCurrent(part, noted, "QorEShmGenerativeFeature::RemoveFromResult - SetCurrent Feature Done");
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    if (through) through->SetSpecObject(ioFeature, 0, 0, 0);
    if (shm) shm->SetCCPProtection(1);
    throw;
  }
  ioFeature = QorISpecObject_var();
  frame.Done();
  return 1;
}

// Unlike RemoveFromResult, this lets the feature live on: it is removed from the procedural view,
// not deleted. After success its protection stays lifted; an error sets it back to 1.
HRESULT QorEShmGenerativeFeature::TakeOutOfResult(const QorISpecObject_var& iFeature)
{
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(iFeature));
  try {
    RedirectRelayLinks(iFeature);
    QorISpecObject_var toolObject = GetGeneratedTool();
    QorIShmPart_var part(static_cast<QorBaseUnknown*>(GetPart()));
    // Cleared only if this feature is the part's reference; any other reference stays.
    if (part && part->GetReferenceFeature() == iFeature) part->SetReferenceFeature(QorISpecObject_var());
    if (shm) shm->SetCCPProtection(0);
    QorIPrtProceduralView_var procedural(static_cast<QorBaseUnknown*>(iFeature));
    if (!procedural) QOR_SHM_RAISE();
    procedural->Remove();
    QorIShmToolInOutPlugs_var toolPlugs(static_cast<QorBaseUnknown*>(toolObject));
    if (!toolPlugs) QOR_SHM_RAISE();
    toolPlugs->UpdateIfEmpty();
  } catch (QorError*) {
    if (shm) shm->SetCCPProtection(1);
    throw;
  }
  return S_OK;
}

// Appends to what ioFeatures already holds, without emptying it first. After an error the list is
// empty, earlier entries included.
int QorEShmGenerativeFeature::ListResults(const char* iInterfaceName, QorListValQorISpecObject_var& ioFeatures)
{
  QorShmTraceFrame frame("QorEShmGenerativeFeature::ListResults");
  try {
    QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(GetGeneratedTool()));
    if (!descendants) QOR_SHM_RAISE();
    std::unique_ptr<QorListValQorBaseUnknown_var> found(descendants->ListChildren(iInterfaceName));
    // A null list counts as no children, and a child that gives no spec object is skipped, so
    // fewer features than children may come back.
    for (int i = 1; found && i <= found->Size(); ++i)
      if (QorISpecObject_var f = Spec((*found)[i].Ptr())) ioFeatures.Append(f);
  } catch (QorError*) {
    QorShmTraceException(frame.Name());
    ioFeatures = QorListValQorISpecObject_var();
    throw;
  }
  frame.Done();
  return 1;
}
