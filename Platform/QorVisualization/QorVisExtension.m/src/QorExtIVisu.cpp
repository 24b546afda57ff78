// Visualisation extension base: building on demand, keeping, identificators and model events.
#include "QorVisualization/QorExtIVisu.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "QorVisualization/QorRep.h"
#include "QorVisualization/QorRepPath.h"

#include <vector>

// Builds an object's representation on first demand, keeps it, and drops it when an event makes it
// stale. GetRep calls the virtual BuildRep, settles who keeps the result, applies the look and
// subscribes; events then arrive through OnEvent in DecodeGraphic, which by default drops the
// representation so that the next GetRep builds a new one. _rep and _borrowed go together: a
// borrowed representation is held by a reference and released, an own one is marked with this
// extension as keeper and destroyed when no parent owns it.
QOR_IMPLEMENT_CLASS_NOCREATE(QorExtIVisu, QorExtensionAdapter, QorKindDataExtension, "QorNull", "QorVisualization")

QorExtIVisu::QorExtIVisu() {}

QorExtIVisu::~QorExtIVisu()
{
  // The callbacks capture this, so they are removed before anything else is taken down.
  Unsubscribe();
  UnreferenceRep();
  if (_object) QorVisForgetObject(_object);
}

QorRep* QorExtIVisu::GiveRep()
{
  if (_rep && _rep->IsDestroyed()) UnreferenceRep();
  return _rep;
}

QorRep* QorExtIVisu::GetRep()
{
  if (GiveRep()) return _rep;
  if (_inBuild) return nullptr; // a BuildRep asking for its own representation
  _inBuild = true;
  QorRep* r = nullptr;
  try {
    r = BuildRep();
  } catch (...) {
    // Without this reset a failed build would leave the flag set, and later calls would return
    // null without trying again.
    _inBuild = false;
    throw;
  }
  _inBuild = false;
  if (!r) return nullptr;
  ++_builds;
  QorBaseUnknown* object = GetImpl();
  // Remembered from the first successful build, for the destructor's call to QorVisForgetObject.
  if (!_object) _object = object;
  if (!r->HasModelIdentificator()) r->SetModelIdentificator(QorModelIdentificator(object));
  if (r->GetKeeper() && r->GetKeeper() != this) {
    // Another extension keeps it: shown here, owned there.
    r->AddRef();
    _borrowed = true;
  } else {
    r->SetKeeper(this);
    _borrowed = false;
  }
  _rep = r;
  QorIGraphicProperties_var props(object);
  if (props && props->GetShowState() == 0) r->SetShowMode(1, 0);
  // An object in check mode (a sketch) is drawn with its constraint diagnosis.
  if (props && props->GetCheckMode()) r->SetCheckMode(1);
  QorVisApplyProductLook(object, r);
  Subscribe();
  return _rep;
}

QorRep* QorExtIVisu::BuildRep() { return nullptr; }

void QorVisApplyProductLook(QorBaseUnknown* iObject, QorRep* iRep)
{
  if (!iRep) return;
  int red, green, blue, opacity, colorSet, show;
  if (!QorAsmGetGraphicProperties(iObject, red, green, blue, opacity, colorSet, show)) return;
  if (show == 0) iRep->SetShowMode(1, 0);
  // Tested after the show state, so a product with no colour of its own can still be hidden.
  if (!colorSet) return;
  // The instance's colour goes over everything drawn below it.
  iRep->SetColorRGBA(red, green, blue, 255);
  iRep->SetInheritanceMode(QorGraphicAttributeSet::InheritColor);
  // A negative opacity leaves transparency untouched. 128 turns it on and is stored as the
  // opacity, while 255 turns it off.
  if (opacity >= 0) {
    QorGraphicAttributeSet& a = iRep->GetGraphicAttributeSet();
    a.SetTransparency(opacity < 255 ? 1 : 0);
    a.SetOpacity(opacity);
  }
}

void QorExtIVisu::ModifyRep()
{
  UnreferenceRep();
  GetRep();
}

void QorExtIVisu::UnreferenceRep()
{
  if (!_rep) return;
  QorRep* r = _rep;
  // Cleared before the release or destruction below, so a call coming back here meanwhile no
  // longer finds the old representation.
  _rep = nullptr;
  if (_borrowed) {
    _borrowed = false;
    r->Release();
    return;
  }
  r->SetKeeper(nullptr);
  // A bag holding it owns it from now on.
  if (!r->IsDestroyed() && r->OwningParentCount() == 0) r->Destroy();
}

void QorExtIVisu::ForgetRep(QorRep* iRep)
{
  // A borrowed pointer stays, because UnreferenceRep still has to give back the reference taken in
  // GetRep.
  if (iRep == _rep && !_borrowed) _rep = nullptr;
}

QorRepPath* QorExtIVisu::BuildRepPath()
{
  QorRep* leaf = GiveRep();
  if (!leaf) return nullptr;
  std::vector<QorRep*> chain;
  // Follows first parents only. The seen test ends the walk on a cycle, and the size limit bounds
  // its length.
  for (QorRep* r = leaf; r && chain.size() < 10000; r = r->GetFirstParent()) {
    bool seen = false;
    for (QorRep* c : chain) seen = seen || c == r;
    if (seen) break;
    chain.push_back(r);
  }
  auto* path = new QorRepPath;
  // The chain was collected from leaf to root and is read backwards: leaf, bag, root becomes the
  // path root, bag, leaf.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path->AddRep(*it);
  return path;
}

HRESULT QorExtIVisu::BuildHighlightLook(QorRep* iRep)
{
  QorRep* r = iRep ? iRep : GiveRep();
  if (!r) return E_FAIL;
  r->SetHighlightMode(1, 0);
  return S_OK;
}

HRESULT QorExtIVisu::DecodeGraphic(QorNotification* iEvent, QorRep*)
{
  if (iEvent && iEvent->IsAKindOf("QorMuiAppendConstraint")) {
    if (GiveRep()) _rep->SetConstraintsShown(1);
    return S_OK;
  }
  if (iEvent && iEvent->IsAKindOf("QorMuiRemoveConstraint")) {
    if (GiveRep()) _rep->SetConstraintsShown(0);
    return S_OK;
  }
  if (auto* del = dynamic_cast<QorDelete*>(iEvent)) {
    QorBaseUnknown* gone = del->GetObject() ? del->GetObject()->GetImpl() : nullptr;
    if (gone && gone == GetImpl() && GiveRep() && !_borrowed) {
      // The object leaves the document: its representation leaves the display.
      QorRep* r = _rep;
      _rep = nullptr;
      r->SetKeeper(nullptr);
      r->Destroy();
      return S_OK;
    }
  }
  // Reached by other events, including a null one, and by a deletion that concerns another object
  // or a borrowed representation. Nothing is rebuilt here.
  UnreferenceRep();
  return S_OK;
}

void QorExtIVisu::Subscribe()
{
  QorBaseUnknown* object = GetImpl();
  if (!object) return;
  // Each identifier is tested separately, so calling this after every build adds no duplicate, and
  // a publisher that was unavailable earlier gets another try.
  if (!_eventId) {
    QorIModelEvents_var events(object);
    if (events) {
      if (QorNotificationDispatcher* d = events->GetDispatcher()) {
        _eventId = QorAddCallback(
            this, d, d->GetConnexion(),
            [this](QorCallbackEvent e, void*, QorNotification* n, void*, QorCallback) { OnEvent(e, n); }, nullptr);
      }
    }
  }
  if (!_redrawId) {
    if (QorCallbackManager* m = GetDefaultCallbackManager(object)) {
      _redrawId = QorAddCallback(
          this, m, "QorRedrawNotification",
          [this](QorCallbackEvent e, void*, QorNotification* n, void*, QorCallback) { OnEvent(e, n); }, nullptr);
    }
  }
  // Dialog agents publish their modify signal themselves.
  if (!_agentId) {
    _agentId = QorAddCallback(
        this, object, "QorAgentModified",
        [this](QorCallbackEvent e, void*, QorNotification* n, void*, QorCallback) { OnEvent(e, n); }, nullptr);
  }
}

void QorExtIVisu::Unsubscribe()
{
  // Every subscription of this extension, whatever its publisher (which may be gone already).
  QorRemoveSubscriberCallbacks(this, nullptr);
  _eventId = _redrawId = _agentId = 0;
}

void QorExtIVisu::OnEvent(QorCallbackEvent, QorNotification* iEvent)
{
  // Hold the extension while it reacts (its object may be deleted by the same event).
  AddRef();
  DecodeGraphic(iEvent, _rep);
  Release();
}
