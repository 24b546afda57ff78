/*
 * These shared helpers let the sheet-metal factories read and write feature attributes, create
 * features through the modeler, make parameters and formulas, and delete objects. The attribute
 * helpers look the attribute up by name on each call and report a missing one with an empty
 * handle, 0 or E_FAIL, so callers choose whether that matters. The creation helpers instead raise
 * an error: a definition method fills the object definitions and attribute rows, the modeler
 * builds from them, and anything but a created object raises. No state is held here; the one
 * cache, for transformation lists, belongs to the caller and is passed in.
 */
#include "QorShfInternal.h"

#include "QorIShmFactory.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorIShmFeature.h"
#include "QorIShmMapFactory.h"
#include "QorIShmPart.h"
#include "ShfAttributeNameTable.h"

#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <memory>

// An attribute that already exists is returned as it is, without comparing its kind or quality
// with the ones asked for. iElementKind counts only for kind 25, a list; for other kinds it is
// ignored.
QorISpecAttribute_var QorShfAttrOrAdd(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, int iKind,
                                      int iQuality, int iElementKind)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (a || !iFeature) return a;
  if (iKind == 25) return QorISpecAttribute_var(iFeature->AddAttribute(iName, 25, iElementKind, iQuality), QorAdopt);
  return QorISpecAttribute_var(iFeature->AddAttribute(iName, iKind, iQuality), QorAdopt);
}

// A null value clears the attribute rather than failing; E_FAIL here means that the attribute does
// not exist.
HRESULT QorShfSetObject(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorBaseUnknown* iValue)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return E_FAIL;
  if (!iValue) return a->Unset();
  return a->SetSpecObject(iValue, 0, 0, 0);
}

// Positions count from 1, so a list of two elements receives the new one at position 3. Unlike
// QorShfSetObject, a null value is refused.
HRESULT QorShfAppendObject(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorBaseUnknown* iValue)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a || !iValue) return E_FAIL;
  return a->SetSpecObject(iValue, a->Size() + 1, 0, 0);
}

// Removes each occurrence of iValue, duplicates included. The result is 0 only when the attribute
// is missing; 1 does not mean that something was removed.
int QorShfRemoveFromList(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorBaseUnknown* iValue)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return 0;
  // Walking from the end keeps the positions still to be visited valid: removing position 2 of 3
  // moves only the old third element, which has already been checked. A null iValue ends the loop
  // at once.
  for (int i = a->Size(); i >= 1 && iValue; --i) {
    QorISpecObject_var element(a->GetSpecObject(i), QorAdopt);
    if (element && element->IsEqual(iValue)) a->RemovePosition(i);
  }
  return 1;
}

// oList is emptied first, even when the attribute turns out to be missing. Empty elements are
// skipped, so indexes may differ from attribute positions: with position 2 of 3 empty, the third
// element lands at index 2.
int QorShfListOf(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorListValQorISpecObject_var& oList)
{
  oList.RemoveAll();
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return 0;
  for (int i = 1; i <= a->Size(); ++i) {
    QorISpecObject_var element(a->GetSpecObject(i), QorAdopt);
    if (element) oList.Append(element);
  }
  return 1;
}

HRESULT QorShfSetInteger(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, int iValue)
{
  QorISpecAttribute_var a = QorShmAttr(iFeature, iName);
  if (!a) return E_FAIL;
  return a->SetInteger(iValue, 0);
}

QorISpecObject_var QorShfGetObject(const QorISpecObject_var& iFeature, const QorUnicodeString& iName)
{
  return QorShmHeld(QorShmAttr(iFeature, iName));
}

// Finds the feature's transformation list, or creates it on first use and stores it on the feature
// so that the next call finds the same one. iFeature must be set, since its container is asked for
// when there is no list yet.
QorIShmMapListTransfo_var QorShfListTransfoOf(const QorISpecObject_var& iFeature)
{
  const QorUnicodeString& key = ShfAttributeNameTable.ListTransfo;
  QorISpecObject_var list = QorShfGetObject(iFeature, key);
  if (!list) {
    QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
    QorIShmMapFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (factory) list = factory->CreateListTransfo(container);
    if (list) QorShfSetObject(iFeature, key, list);
  }
  return QorIShmMapListTransfo_var(static_cast<QorBaseUnknown*>(list));
}

// Asks the caller's cache first, keyed by the feature's implementation, and falls back on the
// overload above, which may create the list. The null test comes first because both the key and
// that overload dereference the feature.
QorIShmMapListTransfo_var QorShfListTransfoOf(const QorISpecObject_var& iFeature,
                                              QorSpecKept<QorIShmMapListTransfo_var>& ioKept)
{
  if (!iFeature) return QorIShmMapListTransfo_var();
  if (QorIShmMapListTransfo_var kept = ioKept.Get(iFeature->GetImpl())) return kept;
  QorIShmMapListTransfo_var list = QorShfListTransfoOf(iFeature);
  ioKept.Keep(iFeature->GetImpl(), ShfAttributeNameTable.ListTransfo, list);
  return list;
}

void QorShfAddDescendant(const QorISpecObject_var& iFeature, QorBaseUnknown* iChild)
{
  QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(iFeature));
  if (descendants && iChild) descendants->AddChild(iChild);
}

// Accepts either a container or a feature: an object that is not itself a container is tried as a
// feature, and that feature's container supplies the factory.
QorIRweParmFactory_var QorShfParmFactory(QorBaseUnknown* iFeatureOrContainer)
{
  QorIContainer_var container(iFeatureOrContainer);
  if (!container) {
    QorISpecObject_var feature(iFeatureOrContainer);
    if (feature) container = QorIContainer_var(feature->GetFeatContainer(), QorAdopt);
  }
  return QorIRweParmFactory_var(static_cast<QorBaseUnknown*>(container));
}

void QorShfSetManipulator(const QorIRweParmFactory_var& iFactory, const QorIRweParm_var& iParm, double iLow,
                          double iHigh, double iStep)
{
  if (!iFactory || !iParm) return;
  QorIParmManipulator_var manipulator = iFactory->CreateManipulator();
  if (!manipulator) return;
  manipulator->SetRange(iLow, QorRwe::True, iHigh, QorRwe::True);
  manipulator->SetStep(iStep);
  iParm->SetManipulator(manipulator);
}

// Returns 0.0 when the object does not offer the stored-value interface, which a caller cannot
// tell from a stored zero.
double QorShfStoredValue(QorBaseUnknown* iParm)
{
  QorIParmAsStored_var stored(iParm);
  return stored ? stored->GetStoredValue() : 0.0;
}

QorIRweRelationExp_var QorShfCopyFormula(const QorIRweParmFactory_var& iFactory, const QorUnicodeString& iName,
                                         const QorUnicodeString& iComment, QorBaseUnknown* iOutput,
                                         QorBaseUnknown* iInput, const QorISpecObject_var& iPart)
{
  if (!iFactory || !iOutput || !iInput) return QorIRweRelationExp_var();
  QorListValQorBaseUnknown_var inputs;
  inputs.Append(QorBaseUnknown_var(iInput));
  QorIParmPublisher_var publisher = QorKweServices::GetPublisher(iPart);
  // The body "a1" stands for the single entry of inputs, so the output simply takes the input's
  // value.
  return iFactory->CreateFormula(iName, iComment, "", iOutput, inputs, "a1", publisher, QorRwe::False);
}

// Callers go on to use the missing object without another test, so they depend on control not
// coming back from here. iFile and iLine are the place to report, handed in by the caller.
void QorShfRaiseMissing(const char* iWhat, const char* iFile, int iLine)
{
  QorRaise(new QorMfErrNullPointerAccess(iWhat), iFile, iLine);
}

// Raises both when iPart is no sheet-metal part and when it has no parameters feature, with iWho
// as the message in either case.
QorISpecObject_var QorShfPartParameters(const QorISpecObject_var& iPart, const char* iWho)
{
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(iPart));
  QorISpecObject_var parameters = part ? part->GetSheetMetalParametersFeature() : QorISpecObject_var();
  if (!parameters) QorShfRaiseMissing(iWho, __FILE__, __LINE__);
  return parameters;
}

QorISpecObject_var QorShfCreateFeature(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                       QorShfTripleDefinition iDefinition, const char* iWho)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature, folded, flat;
  QorListValQorShmAttrMap maps;
  (definitions.*iDefinition)(feature, folded, flat, maps);
  QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var created;
  // A missing modeler, a failed call and a success that yields no object are treated alike, so
  // callers may use the result untested.
  if (!modeler || FAILED(modeler->CreateFeature(iPart, 0, feature, folded, flat, maps, created)) || !created)
    QorShfRaiseMissing(iWho, __FILE__, __LINE__);
  return created;
}

// Same course as QorShfCreateFeature, but the definition method fills one generator instead of a
// folded and a flat-pattern build.
QorISpecObject_var QorShfCreateEvolutive(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                         QorShfPairDefinition iDefinition, const char* iWho)
{
  QorShfFeatDefinitions definitions;
  QorShmObjDef feature, generator;
  QorListValQorShmAttrMap maps;
  (definitions.*iDefinition)(feature, generator, maps);
  QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var created;
  if (!modeler || FAILED(modeler->CreateEvolutiveFeature(iPart, feature, generator, maps, created)) || !created)
    QorShfRaiseMissing(iWho, __FILE__, __LINE__);
  return created;
}

// The status of the lookup is dropped, so callers must test the returned handle for null.
QorISpecObject_var QorShfComponent(const QorISpecObject_var& iFeature, int iView)
{
  QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var component;
  if (feature) feature->GetComponent(iView, component);
  return component;
}

// The caller's handle is cleared even when the body has no factory to remove it, so it cannot be
// left pointing at a removed body.
void QorShfRemoveBody(QorBody_var& ioBody)
{
  if (ioBody && ioBody->GetGeoFactory()) ioBody->GetGeoFactory()->Remove(ioBody.Ptr());
  ioBody = QorBody_var();
}

void QorShfDelete(QorBaseUnknown* iObject)
{
  if (!iObject) return;
  QorListValQorBaseUnknown_var objects;
  objects.Append(QorBaseUnknown_var(iObject));
  (void)QorSpecDelete(objects);
}

// The values are copied out before the list is emptied, because afterwards the attribute could no
// longer name them. Emptying first also means that the list no longer refers to the objects while
// they are deleted one by one. The unique_ptr frees the returned list, which may be null.
void QorShfDeleteReferences(const QorISpecAttribute_var& iList)
{
  if (!iList) return;
  std::unique_ptr<QorListValQorISpecObject_var> references(iList->ListValues());
  iList->RemoveAll();
  for (int i = 1; references && i <= references->Size(); ++i) QorShfDelete((*references)[i]);
}
