#pragma once
// Helpers shared by the modules of SheetFeatures: attributes, descendants and knowledge parameters.
#pragma GCC visibility push(default)
#include "QorIShmMapListTransfo.h"
#include "QorShfFeatDefinitions.h"
#include "QorShmTraces.h"

#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecKept.h"

// The attribute of that name, added with the kind (list kind 25 with its element kind) and quality
// when the feature lacks it.
QorISpecAttribute_var QorShfAttrOrAdd(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, int iKind,
                                      int iQuality, int iElementKind = 0);
// Stores the object in the attribute (single value); E_FAIL when the feature lacks the attribute.
HRESULT QorShfSetObject(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorBaseUnknown* iValue);
// Appends the object to a list attribute.
HRESULT QorShfAppendObject(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorBaseUnknown* iValue);
// Removes every occurrence of the object from a list attribute (each element after a removal is still
// looked at); 0 when the feature lacks the attribute.
int QorShfRemoveFromList(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorBaseUnknown* iValue);
// The elements of a list attribute, empty ones skipped; 0 when the feature lacks the attribute.
int QorShfListOf(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, QorListValQorISpecObject_var& oList);
HRESULT QorShfSetInteger(const QorISpecObject_var& iFeature, const QorUnicodeString& iName, int iValue);
// The object held by the attribute; empty when the attribute is missing or holds nothing.
QorISpecObject_var QorShfGetObject(const QorISpecObject_var& iFeature, const QorUnicodeString& iName);
// The feature's transformation list for the unfolding (attribute "ListTransfo"), created by the map factory
// of the feature's container and stored when the feature holds none yet.
QorIShmMapListTransfo_var QorShfListTransfoOf(const QorISpecObject_var& iFeature);
// The same, kept in ioKept between questions.
QorIShmMapListTransfo_var QorShfListTransfoOf(const QorISpecObject_var& iFeature,
                                              QorSpecKept<QorIShmMapListTransfo_var>& ioKept);
// Records the child among the feature's new descendants.
void QorShfAddDescendant(const QorISpecObject_var& iFeature, QorBaseUnknown* iChild);
// The parameter factory of a feature's container (or of a container).
QorIRweParmFactory_var QorShfParmFactory(QorBaseUnknown* iFeatureOrContainer);
// Gives the parameter a manipulator with the range (both bounds included) and the step.
void QorShfSetManipulator(const QorIRweParmFactory_var& iFactory, const QorIRweParm_var& iParm, double iLow,
                          double iHigh, double iStep);
// The stored value of a parameter object (millimetres, degrees); 0 for an empty handle.
double QorShfStoredValue(QorBaseUnknown* iParm);
// A "DefaultValue"-like formula output := a1 with the publisher of the part; empty when not made.
QorIRweRelationExp_var QorShfCopyFormula(const QorIRweParmFactory_var& iFactory, const QorUnicodeString& iName,
                                         const QorUnicodeString& iComment, QorBaseUnknown* iOutput,
                                         QorBaseUnknown* iInput, const QorISpecObject_var& iPart);
// The part's sheet-metal parameters feature; raises naming iWho when the part has none.
QorISpecObject_var QorShfPartParameters(const QorISpecObject_var& iPart, const char* iWho);
// A feature with its folded and flat-pattern builds, or an evolutive feature with its generator, made by
// the modeler in the part (definition view 0) from the type's definitions; raises naming iWho on failure.
typedef void (QorShfFeatDefinitions::*QorShfTripleDefinition)(QorShmObjDef&, QorShmObjDef&, QorShmObjDef&,
                                                               QorListValQorShmAttrMap&);
typedef void (QorShfFeatDefinitions::*QorShfPairDefinition)(QorShmObjDef&, QorShmObjDef&, QorListValQorShmAttrMap&);
QorISpecObject_var QorShfCreateFeature(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                       QorShfTripleDefinition iDefinition, const char* iWho);
QorISpecObject_var QorShfCreateEvolutive(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                         QorShfPairDefinition iDefinition, const char* iWho);
// Raises the platform's null-pointer error naming what is missing.
[[noreturn]] void QorShfRaiseMissing(const char* iWhat, const char* iFile, int iLine);
#define QOR_SHF_RAISE_MISSING(what) QorShfRaiseMissing((what), __FILE__, __LINE__)
// The sheet-metal feature's component of the view (0 folded, 1 flat pattern); empty for another feature.
QorISpecObject_var QorShfComponent(const QorISpecObject_var& iFeature, int iView);
// Removes the body from its geometry factory and empties the handle.
void QorShfRemoveBody(QorBody_var& ioBody);
// Deletes an object of the model (one that refuses stays).
void QorShfDelete(QorBaseUnknown* iObject);
// Empties a list of references and deletes them (they are referred to by the list alone).
void QorShfDeleteReferences(const QorISpecAttribute_var& iList);
#pragma GCC visibility pop
