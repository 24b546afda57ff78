/*
 * Declares the interface that turns definition records into startups. A creation call takes one
 * record per object plus the attribute maps that link them, and hands the new objects back through
 * reference parameters while the HRESULT reports the outcome. AddAttributesToStartUps takes the
 * same kind of maps, but designates the startups by name instead of by record.
 */
#pragma once
// QorIShmStartUpFactory: creation of sheet-metal feature types (startups) from definition records; offered
// by the feature container.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorShmObjDef.h"
#include "QorShmAttrMap.h"

// Operations in table order; callers address them by position.
#define QorIShmStartUpFactory_OPS(X) \
  X(HRESULT, OpenPrerequisiteCatalogs, (), (), ) \
  X(HRESULT, CreateFeatureStartUp, \
    (const QorShmObjDef& iFeature, const QorShmObjDef& iFolded, const QorShmObjDef& iFlat, \
     const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature, QorISpecObject_var& oFolded, \
     QorISpecObject_var& oFlat), \
    (iFeature, iFolded, iFlat, iMaps, oFeature, oFolded, oFlat), ) \
  X(HRESULT, CreateEvolutiveFeatureStartUp, \
    (const QorShmObjDef& iFeature, const QorShmObjDef& iGenerator, const QorListValQorShmAttrMap& iMaps, \
     QorISpecObject_var& oFeature, QorISpecObject_var& oGenerator), \
    (iFeature, iGenerator, iMaps, oFeature, oGenerator), ) \
  X(HRESULT, CreateAdaptedFeatureStartUp, \
    (const QorShmObjDef& iDefinition, QorISpecObject_var& oStartUp), \
    (iDefinition, oStartUp), ) \
  X(HRESULT, CreateInternalStartUps, (), (), ) \
  X(HRESULT, AddAttributesToStartUps, \
    (const QorListValQorShmAttrMap& iMaps, const QorUnicodeString& iFeature, const QorUnicodeString& iFolded, \
     const QorUnicodeString& iFlat), \
    (iMaps, iFeature, iFolded, iFlat), )

// No operation here takes or returns a handle by value, so the plain list is enough. One that did
// would need the deferred form with its own Tie header, as QorIShmPart has.
QOR_DECLARE_INTERFACE(QorIShmStartUpFactory, QorBaseUnknown, QorIShmStartUpFactory_OPS)
#pragma GCC visibility pop
