// Copy, cut, paste and deletion rules of sheet-metal features, and the paste context they share.
#include "QorEShmCCP.h"
#include "QorShmCCPManager.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmShapeFeatureBody.h"

#include "QorSketcherInterfaces/QorSketcher.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorPathElement.h"

#include <memory>

using Keys = QorShmPrivateStringDefs;

// Answers whether a sheet-metal feature may be copied, deleted or pasted, and gives its sketches,
// anchor point and normal. The answers with a message ask the plain ones through
// QorIMechanicalCCP, so the rules stay in one place. Paste questions build a short-lived
// QorShmCCPManager around the feature, which searches the selected path. Protection and generation
// are read through QorIShmFeature, and the anchor and normal come from the first sketch found
// among the feature's attributes.
QOR_IMPLEMENT_CLASS(QorEShmCCP, QorMfShapeFeature, QorKindDataExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIShapeFeatureProperties, QorEShmCCP)
QOR_TIE(QorIMechanicalCCP, QorEShmCCP)
QOR_TIE(QorIMfShapeCCP, QorEShmCCP)
QOR_TIE(QorICCPable, QorEShmCCP)

namespace {
QorISpecObject_var Feature(QorBaseUnknown* iImpl) { return QorISpecObject_var(iImpl); }
}  // namespace

QorEShmCCP::QorEShmCCP() {}
QorEShmCCP::~QorEShmCCP() {}

int QorEShmCCP::IsAFreeFormFeature() { return 1; }
QorUnicodeString QorEShmCCP::GetPolarity() { return Keys::strPrtAdd; }
int QorEShmCCP::CanBePatterned() { return 0; }

// Walks the feature's own attributes and keeps the objects they hold that offer the interface. The
// result follows the attribute order, and an object held by two attributes appears twice.
QorListValQorISpecObject_var QorEShmCCP::GiveMeYourFavoriteSpecifications(const char* iInterfaceName)
{
  QorListValQorISpecObject_var favourites;
  QorISpecObject_var self = Feature(GetImpl());
  if (!self) QOR_SHM_RAISE();
  std::unique_ptr<QorListValQorISpecAttribute_var> attributes(self->ListAttributes());
  if (!attributes) QOR_SHM_RAISE();
  for (int i = 1; i <= attributes->Size(); ++i) {
    QorISpecAttribute_var a = (*attributes)[i];
    const int kind = a->GetKind();
    if ((kind != 23 && kind != 26) || !a->IsValuated()) continue;
    QorShmTraceNote("  QorEShmCCP::GiveMeYourFavoriteSpecifications/Protected - 1 Attribute candidate");
    QorISpecObject_var held = QorShmHeld(a);
    if (!held) continue;
    QorShmTraceNote("  QorEShmCCP::GiveMeYourFavoriteSpecifications/Protected - 1 feature candidate");
    void* offered = nullptr;
    if (SUCCEEDED(held->QueryInterface(iInterfaceName, &offered)) && offered) {
      // A successful QueryInterface hands over a reference. Just the fact of the offer matters
      // here, so the reference is given back at once and the list takes the held object instead.
      static_cast<QorBaseUnknown*>(offered)->Release();
      QorShmTraceNote("  QorEShmCCP::GiveMeYourFavoriteSpecifications/Protected - Elected feature! ");
      favourites.Append(held);
    }
  }
  return favourites;
}

// Naming the class in the call rules out virtual dispatch, so a derived class that replaces the
// search by interface does not change the sketches found here.
QorListValQorISpecObject_var QorEShmCCP::GiveMeYourFavoriteSketches()
{
  return QorEShmCCP::GiveMeYourFavoriteSpecifications("QorISketch");
}

// Without an interface name the favourites are the sketches, the same list as
// GiveMeYourFavoriteSketches.
QorListValQorISpecObject_var QorEShmCCP::GiveMeYourFavoriteSpecifications()
{
  return QorEShmCCP::GiveMeYourFavoriteSpecifications("QorISketch");
}

// Automatic features are refused before the path is looked at. For other features the manager's
// constructor raises when the feature is not a QorIShmMember, so the outcome may be an error and
// not a 0.
int QorEShmCCP::IsElementValidForPaste(QorPathElement* iPath)
{
  QorShmTraceNote("-> <- QorEShmCCP::IsElementValidForPaste");
  if (QorIShmAutoFeature_var(GetImpl())) return 0;
  return QorShmCCPManager(Feature(GetImpl())).IsContextValidForPaste(iPath);
}

// Finding nothing still returns S_OK; the caller has to test oDestination for null.
HRESULT QorEShmCCP::SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  QorShmTraceNote("-> <- QorEShmCCP::SearchShapeFeatureDestination");
  return QorShmCCPManager(Feature(GetImpl())).SearchShapeFeatureDestination(iPath, oDestination);
}

// Takes the origin of the first sketch; later sketches are ignored. Without a sketch the answer is
// (0, 0, 0), which a caller cannot tell from a sketch placed there.
QorMathPoint QorEShmCCP::GetAnchorPoint()
{
  QorMathPoint anchor(0, 0, 0);
  QorListValQorISpecObject_var sketches = GiveMeYourFavoriteSketches();
  if (sketches.Size())
    if (QorISketch_var sketch{static_cast<QorBaseUnknown*>(sketches[1])}) {
      QorMathDirection h, v;
      sketch->GetAbsoluteAxis(anchor, h, v);
    }
  return anchor;
}

QorMathDirection QorEShmCCP::GetReferenceNormal()
{
  // Without a sketch the platform's default direction stands for "no normal".
  QorMathDirection normal;
  QorListValQorISpecObject_var sketches = GiveMeYourFavoriteSketches();
  if (sketches.Size())
    if (QorISketch_var sketch{static_cast<QorBaseUnknown*>(sketches[1])}) {
      QorMathPoint origin;
      QorMathDirection h, v;
      // The order of the product fixes the side: H (1, 0, 0) and V (0, 1, 0) give (0, 0, 1), and
      // swapping them would reverse it. A failed axis query keeps the default direction.
      if (SUCCEEDED(sketch->GetAbsoluteAxis(origin, h, v))) normal = QorMathDirection(h.Cross(v));
    }
  return normal;
}

// Protection is tested first, then the cases with nothing to guard, then the part's reference
// feature, which may not go while other members follow. A generated feature starts protected, so
// it is normally refused by the first test.
int QorEShmCCP::CanBeDeleted(const QorListValQorISpecObject_var&)
{
  QorIShmFeature_var feature(GetImpl());
  QorIMechanicalFeature_var mechanical(GetImpl());
  // A missing mechanical interface or part ends in a null reference, and a null reference allows
  // the deletion further down.
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(mechanical ? mechanical->GetPart() : QorISpecObject_var()));
  QorISpecObject_var ref = part ? part->GetReferenceFeature() : QorISpecObject_var();
  if (feature && feature->GetCCPProtection() == 1) {
    QorShmTraceNote("-> <- QorEShmCCP::CanBeDeleted - Feature is NOT ck_CCPable");
    return 0;
  }
  QorShmTraceNote("-> <- QorEShmCCP::CanBeDeleted - Feature is ck_CCPable");
  // A generated feature whose protection was lifted is accepted here; the version with a message
  // refuses it before asking.
  if (!feature || feature->IsGenerated() || !ref) return 1;
  QorIShmShapeFeatureBody_var body(GetImpl());
  // True when the body has a later member. An object without a body interface counts as having
  // none.
  const bool followed = body && body->GetClosestNextShape("QorIShmMember");
  QorISpecObject_var self = Feature(GetImpl());
  if (ref == self && followed) {
    QorShmTraceNote("-> <- QorEShmCCP::CanBeDeleted - Delete on ReferenceFeature not alone : REFUSED ");
    return 0;
  }
  QorIShmFeature_var refShm(static_cast<QorBaseUnknown*>(ref));
  // The same rule one level up: the reference is not this feature but was generated by it, and
  // would go with it. GetGeneratorFeature gives null for a reference that is not generated, so the
  // comparison then fails.
  if (QorIShmAutoFeature_var(GetImpl()) && refShm && refShm->GetGeneratorFeature() == self && followed) {
    QorShmTraceNote(
        "-> <- QorEShmCCP::CanBeDeleted - Delete of Evolutive Feature not Isolated And Generating ReferenceFeature: "
        "REFUSED ");
    return 0;
  }
  return 1;
}

// Refuses protected, automatic and generated features. The last test still matters when the
// protection of a generated feature has been lifted.
int QorEShmCCP::CanBeCopied()
{
  QorIShmFeature_var feature(GetImpl());
  if (feature && feature->GetCCPProtection() == 1) {
    QorShmTraceNote("-> <- QorEShmCCP::CanBeCopied - Feature is NOT ck_CCPable");
    return 0;
  }
  if (QorIShmAutoFeature_var(GetImpl())) return 0;
  if (feature && feature->IsGenerated()) return 0;
  return 1;
}

// S_OK means the question was answered, not that deletion is allowed; that is in oAnswer, which
// stays 0 unless the plain version agrees. Generated features are refused here whatever their
// protection.
HRESULT QorEShmCCP::CanBeDeleted(const QorListValQorBaseUnknown_var&, int& oAnswer, QorUnicodeString& oMessage)
{
  oMessage = QorUnicodeString("");
  oAnswer = 0;
  QorIShmFeature_var feature(GetImpl());
  if (feature && feature->IsGenerated()) {
    QorShmTraceNote("-> <- QorEShmCCP::CanBeDeleted - Delete of Generated Feature: REFUSED ");
  } else if (QorIMechanicalCCP_var ccp{GetImpl()}) {
    oAnswer = ccp->CanBeDeleted(QorListValQorISpecObject_var());
  }
  return S_OK;
}

// An object without QorIMechanicalCCP gets the answer 0. Generated features need no test here, as
// the plain version already refuses them.
HRESULT QorEShmCCP::CanBeCopied(const QorListValQorBaseUnknown_var&, int& oAnswer, QorUnicodeString& oMessage)
{
  oMessage = QorUnicodeString("");
  QorIMechanicalCCP_var ccp(GetImpl());
  oAnswer = ccp ? ccp->CanBeCopied() : 0;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
QorShmCCPManager::QorShmCCPManager(QorISpecObject_var iFeatToAdapt)
{
  // Tested before the feature is stored, so a manager built from a feature holds one that offers
  // QorIShmMember.
  if (!QorShmOffers(iFeatToAdapt, IID_QorIShmMember)) QOR_SHM_RAISE();
  _featToAdapt = iFeatToAdapt;
  QorShmTraceNote(" -> <- QorShmCCPManager::QorShmCCPManager(hFeatToAdapt)");
}

QorShmCCPManager::QorShmCCPManager(const QorShmCCPManager& iOther) : _featToAdapt(iOther._featToAdapt)
{
  QorShmTraceNote(" -> <- QorShmCCPManager::CopyCtor");
}

QorShmCCPManager& QorShmCCPManager::operator=(const QorShmCCPManager& iOther)
{
  QorShmTraceNote(" -> <- QorShmCCPManager::operator=");
  _featToAdapt = iOther._featToAdapt;
  return *this;
}

QorShmCCPManager::~QorShmCCPManager() { QorShmTraceNote(" -> <- QorShmCCPManager::~QorShmCCPManager"); }

namespace {
// The object of the path offering the interface (a handle holds the only reference).
QorBaseUnknown_var Found(QorPathElement* iPath, const char* iInterfaceName)
{
  QorBaseUnknown* found = iPath ? iPath->SearchObject(iInterfaceName) : nullptr;
  QorBaseUnknown_var handle(found);
  // Released after the handle has taken its own reference; the other way round, the object could
  // be freed before the handle holds it.
  if (found) found->Release();
  return handle;
}
}  // namespace

// When the member's definition view is current, the path is accepted unseen, even a null one.
// Otherwise the path needs a mechanical tool, so a null path gives 0.
int QorShmCCPManager::IsContextValidForPaste(QorPathElement* iPath) const
{
  QorShmTraceNote("-> <- QorShmCCPManager::IsContextValidForPaste");
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(_featToAdapt));
  if (member && member->IsDefinitionViewCurrent()) return 1;
  if (!Found(iPath, "QorIMechanicalTool")) {
    QorShmTraceNote("QorShmCCPManager::IsContextValidForPaste - Tool - FALSE");
    return 0;
  }
  // Either interface on the path refuses the paste, even though a tool was found on it as well.
  if (Found(iPath, "QorIRSur") || Found(iPath, "QorIREdge")) {
    QorShmTraceNote("QorShmCCPManager::IsContextValidForPaste - Geom - FALSE");
    return 0;
  }
  return 1;
}

HRESULT QorShmCCPManager::SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination) const
{
  QorShmTraceEntry("-> QorShmCCPManager::SearchShapeFeatureDestination");
  oDestination = QorBaseUnknown_var();
  // The order is a priority: a path with both an automatic feature and one of its members yields
  // the automatic feature, and a plain object is taken when neither is there.
  for (const char* name : {"QorIShmAutoFeature", "QorIShmMember", "QorISpecObject"}) {
    oDestination = Found(iPath, name);
    if (oDestination) break;
  }
  if (oDestination) QorShmTraceObject(" CCP - selected_position: ", QorISpecObject_var(oDestination.Ptr()));
  QorShmTraceExit("<- QorShmCCPManager::SearchShapeFeatureDestination");
  return S_OK;
}
