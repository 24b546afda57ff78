// The extruded wall's data: lengths kept by knowledge parameters in metres and answered in millimetres,
// the thickness side, the profile kind, the two prism limits made on first use; and its isolation.
#include "QorShfExtrude.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIExtrude.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

// Reads and writes the settings of an extruded wall on its feature object: two lengths, the
// extrude and sketch kinds, and a start and an end limit. It can also replace the feature by its
// separate walls. The public length and limit methods are mostly thin fronts that pick an
// attribute key for a shared helper, so a change to a helper reaches both ends of the wall. Values
// are looked up on the feature at each call. A limit has to be created or copied before its type
// can be set. Isolate deletes the feature, so nothing may be asked of it afterwards.
QOR_IMPLEMENT_CLASS(QorShfExtrude, QorExtensionAdapter, QorKindDataExtension, "EvolutiveExtrude", "SheetFeatures")
QOR_TIE(QorIExtrude, QorShfExtrude)
QOR_TIE(QorIIsolate, QorShfExtrude)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Model units (mm) to the knowledge parameters' metres.
constexpr double MetresPerModelUnit = 0.001;

}  // namespace

QorShfExtrude::~QorShfExtrude() = default;

QorISpecObject_var QorShfExtrude::Feature() const { return QorISpecObject_var(GetImpl()); }

int QorShfExtrude::GetShePart(QorISpecObject_var& oShePart)
{
  oShePart = QorShfTools::GetShePartService(Feature());
  return 1;
}

int QorShfExtrude::GetLength(const QorUnicodeString& iKey, double& oLength)
{
  // A missing parameter reads as 0.0 with the answer still 1, so the caller cannot tell it from a
  // real zero.
  oLength = 0.0;
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(QorShfGetObject(Feature(), iKey)));
  if (stored) oLength = stored->GetStoredValue();
  return 1;
}

int QorShfExtrude::SetLength(const QorUnicodeString& iKey, double iLength)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Feature(), iKey)));
  // Valuate gets metres: 25 becomes 0.025. GetLength does no scaling back, since the stored value
  // is answered in model units.
  if (parm) parm->Valuate(iLength * MetresPerModelUnit);
  return 1;
}

int QorShfExtrude::GetExtrudeLength1(double& oLength) { return GetLength(Keys().ExtrudeLength1, oLength); }
int QorShfExtrude::SetExtrudeLength1(const double& iLength) { return SetLength(Keys().ExtrudeLength1, iLength); }
int QorShfExtrude::GetExtrudeLength2(double& oLength) { return GetLength(Keys().ExtrudeLength2, oLength); }
int QorShfExtrude::SetExtrudeLength2(const double& iLength) { return SetLength(Keys().ExtrudeLength2, iLength); }

int QorShfExtrude::GetExtrudeLength1Parm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Feature(), Keys().ExtrudeLength1);
  return 1;
}

int QorShfExtrude::GetExtrudeLength2Parm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Feature(), Keys().ExtrudeLength2);
  return 1;
}

int QorShfExtrude::IsExtrudeLengthFormulaActive(unsigned char& oActive)
{
  oActive = 0;
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Feature(), Keys().ExtrudeLength2)));
  if (!parm) return 1;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  // A formula is reported when the first relation that has the second length as its output is
  // active; further relations are not looked at.
  if (relations.Size() > 0 && relations[1] && relations[1]->IsActivated()) oActive = 1;
  return 1;
}

int QorShfExtrude::GetExtrudeTypeAttribute(QorISpecAttribute_var& oAttribute)
{
  oAttribute = QorShmAttr(Feature(), Keys().ExtrudeType);
  return 1;
}

int QorShfExtrude::GetExtrudeType(int& oType)
{
  oType = 1;
  QorISpecAttribute_var attribute = QorShmAttr(Feature(), Keys().ExtrudeType);
  if (!attribute) return 1;
  const int stored = attribute->GetInteger(0);
  // Anything outside 1 to 3 reads as 1. SetExtrudeType stores 0 for such values, so a 7 is kept as
  // 0 and read back as 1.
  if (stored >= 1 && stored <= 3) oType = stored;
  return 1;
}

int QorShfExtrude::SetExtrudeType(const int& iType)
{
  QorShfSetInteger(Feature(), Keys().ExtrudeType, iType >= 1 && iType <= 3 ? iType : 0);
  return 1;
}

int QorShfExtrude::GetExtrudeSketchType(int& oType)
{
  oType = 0;
  QorISpecAttribute_var attribute = QorShmAttr(Feature(), Keys().ExtrudeSketchType);
  // Here a missing attribute answers 0, unlike GetExtrudeType, which falls back to a default and
  // answers 1.
  if (!attribute) return 0;
  oType = attribute->GetInteger(0);
  return 1;
}

int QorShfExtrude::SetExtrudeSketchType(int iType)
{
  return SUCCEEDED(QorShfSetInteger(Feature(), Keys().ExtrudeSketchType, iType)) ? 1 : 0;
}

// The limit attribute, made on the feature and on its folded component (linked to the feature's) when missing.
QorISpecAttribute_var QorShfExtrude::LimitAttribute(const QorUnicodeString& iKey)
{
  QorISpecObject_var feature = Feature();
  QorISpecAttribute_var attribute = QorShmAttr(feature, iKey);
  // The folded component gets its linked attribute just when the feature's own is first made. The
  // get methods come through here too, so even a read can add attributes to the feature.
  if (attribute || !feature) return attribute;
  attribute = QorShfAttrOrAdd(feature, iKey, 23, 1);
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(feature));
  QorISpecObject_var folded;
  if (shm) shm->GetComponent(QorShmViewKind(0), folded);
  if (folded && attribute) {
    QorISpecAttribute_var mirror = QorShfAttrOrAdd(folded, iKey, 23, 1);
    if (mirror) mirror->Link(attribute, 0);
  }
  return attribute;
}

int QorShfExtrude::SetLimitType(const QorUnicodeString& iKey, int iType)
{
  QorIPrismLimit_var limit(static_cast<QorBaseUnknown*>(QorShmHeld(LimitAttribute(iKey))));
  // Without a limit the type is dropped and the answer is still 1; CreateLimit or CopyLimit must
  // have run before.
  if (limit) limit->SetType(iType);
  return 1;
}

int QorShfExtrude::CreateLimit(const QorUnicodeString& iKey, const QorISpecObject_var& iElement)
{
  QorISpecAttribute_var attribute = LimitAttribute(iKey);
  if (!attribute) return 1;
  QorISpecObject_var feature = Feature();
  // A limit already held is kept, so a second call changes nothing but the limiting element.
  if (!QorShmHeld(attribute)) {
    QorIContainer_var container(feature->GetFeatContainer(), QorAdopt);
    QorIPrtFactory_var part(static_cast<QorBaseUnknown*>(container));
    QorISpecObject_var created = part ? part->CreatePrismLimit(0.0) : QorISpecObject_var();
    QorIPrismLimit_var limit(static_cast<QorBaseUnknown*>(created));
    // Leaves before anything is attached, so the attribute stays empty and a later call can try
    // again.
    if (!limit) return 1;
    limit->SetType(0);
    attribute->SetSpecObject(created, 0, 0, 0);
    QorIDescendants_var children(static_cast<QorBaseUnknown*>(feature));
    if (children) children->Append(created);
  }
  QorIPrismLimit_var held(static_cast<QorBaseUnknown*>(QorShmHeld(attribute)));
  if (iElement && held) held->SetLimitingElement(iElement);
  return 1;
}

int QorShfExtrude::CopyLimit(const QorUnicodeString& iKey, const QorISpecObject_var& iLimit)
{
  QorISpecAttribute_var attribute = LimitAttribute(iKey);
  if (!attribute) return 1;
  QorISpecObject_var held = QorShmHeld(attribute);
  if (!held) {
    if (iLimit) attribute->SetSpecObject(iLimit, 0, 0, 0);
    return 1;
  }
  // A replacement that is no prism limit leaves the old one in place; this must be known before
  // the old one is deleted below.
  if (!QorIPrismLimit_var(static_cast<QorBaseUnknown*>(iLimit))) return 1;
  // Let go of the old limit first: a deletion leaves alone what others still refer to.
  attribute->Unset();
  QorShfDelete(held);
  attribute->SetSpecObject(iLimit, 0, 0, 0);
  return 1;
}

int QorShfExtrude::GetLimit(const QorUnicodeString& iKey, QorISpecObject_var& oLimit)
{
  oLimit = QorShmHeld(LimitAttribute(iKey));
  return 1;
}

int QorShfExtrude::GetLimitType(const QorUnicodeString& iKey, int& oType)
{
  // 0 is also the type CreateLimit sets, so this answer does not show whether a limit exists.
  oType = 0;
  QorIPrismLimit_var limit(static_cast<QorBaseUnknown*>(QorShmHeld(LimitAttribute(iKey))));
  if (limit) oType = limit->GetType();
  return 1;
}

int QorShfExtrude::SetStartLimitType(const int& iType) { return SetLimitType(Keys().StartLimit, iType); }
int QorShfExtrude::CreateStartLimit(const QorISpecObject_var& iElement) { return CreateLimit(Keys().StartLimit, iElement); }
int QorShfExtrude::CopyStartLimit(const QorISpecObject_var& iLimit) { return CopyLimit(Keys().StartLimit, iLimit); }
int QorShfExtrude::GetStartLimit(QorISpecObject_var& oLimit) { return GetLimit(Keys().StartLimit, oLimit); }
int QorShfExtrude::GetStartLimitType(int& oType) { return GetLimitType(Keys().StartLimit, oType); }
int QorShfExtrude::SetEndLimitType(const int& iType) { return SetLimitType(Keys().EndLimit, iType); }
int QorShfExtrude::CreateEndLimit(const QorISpecObject_var& iElement) { return CreateLimit(Keys().EndLimit, iElement); }
int QorShfExtrude::CopyEndLimit(const QorISpecObject_var& iLimit) { return CopyLimit(Keys().EndLimit, iLimit); }
int QorShfExtrude::GetEndLimit(QorISpecObject_var& oLimit) { return GetLimit(Keys().EndLimit, oLimit); }
int QorShfExtrude::GetEndLimitType(int& oType) { return GetLimitType(Keys().EndLimit, oType); }

int QorShfExtrude::Isolate()
{
  QorISpecObject_var extrude = Feature();
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(extrude));
  QorISpecObject_var partObject = mechanical ? mechanical->GetPart() : QorISpecObject_var();
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(partObject));
  // Taken before the feature is deleted; the last step needs to know whether the extrusion itself
  // was current.
  const QorISpecObject_var current = part ? part->GetCurrentFeature() : QorISpecObject_var();
  const bool notCurrent = current != extrude;

  QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(extrude));
  QorISpecObject_var folded;
  if (automatic) automatic->GetFoldedComponent(folded);
  QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(folded));
  QorListValQorISpecObject_var walls;
  if (generator) generator->ListResults(QorIShmFeature::ClassName(), walls);

  QorIShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(extrude));
  QorISpecObject_var anchor = shape ? shape->GetPreviousShape() : QorISpecObject_var();
  if (!anchor) anchor = QorISpecObject_var(extrude->GetFather(), QorAdopt);

  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(partObject));
  // Each wall is inserted with the one before it as anchor, which keeps their order: starting from
  // shape P, W1 gets P and W2 gets W1. generator is not null inside this loop, as the list is
  // empty without it.
  for (int i = 1; i <= walls.Size(); ++i) {
    const QorISpecObject_var& wall = walls[i];
    const bool reference = shmPart && shmPart->GetReferenceFeature() == wall;
    // Cleared while the wall is moved and set again once it is in its new place.
    if (reference) shmPart->SetReferenceFeature(QorISpecObject_var());
    generator->TakeOutOfResult(wall);
    QorIPrtProceduralView_var procedural(static_cast<QorBaseUnknown*>(wall));
    if (procedural) procedural->Insert(anchor);
    anchor = wall;
    if (reference) shmPart->SetReferenceFeature(wall);
  }

  QorIPrtProceduralView_var procedural(static_cast<QorBaseUnknown*>(extrude));
  // Comes after the loop, because the walls must be out of the feature's result before it is
  // deleted.
  if (procedural) procedural->Remove();
  QorShfDelete(extrude);

  if (partObject) {
    try {
      partObject->Update(QorIDomain_var());
    } catch (QorError* error) {
      // A failing update leaves its errors on the walls; the isolation stands.
      error->Flush();
    }
  }
  QorIPrtManagement_var management(static_cast<QorBaseUnknown*>(partObject));
  // If the extrusion was current, the last wall takes over, or the starting anchor when there were
  // no walls; otherwise the earlier current feature is restored.
  if (management) management->SetCurrentFeature(notCurrent ? current : anchor);
  return 0;
}
