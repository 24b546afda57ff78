/*
 * Declares the factory interface through a macro table in which each row gives an operation's
 * return type, name, parameters, argument names and trailing qualifier. The creating operations
 * take definition records by const reference and hand the new feature back through oFeature, while
 * the HRESULT carries the status. CreateFeature takes separate records for the folded and flat
 * components, whereas CreateEvolutiveFeature takes one for a generator. The two reference
 * operations share a signature, one asking about an upgrade and the other performing it.
 */
#pragma once
// QorIShmFactory: creation of sheet-metal feature instances from definition records; offered by the feature
// container.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorShmObjDef.h"
#include "QorShmAttrMap.h"

// Operations in table order; callers address them by position.
#define QorIShmFactory_OPS(X) \
  X(HRESULT, OpenPrerequisiteCatalogs, (), (), ) \
  X(HRESULT, CreateFeature, \
    (const QorBaseUnknown_var& iDestination, QorShmViewKind iDefinitionView, const QorShmObjDef& iFeature, \
     const QorShmObjDef& iFolded, const QorShmObjDef& iFlat, const QorListValQorShmAttrMap& iMaps, \
     QorISpecObject_var& oFeature), \
    (iDestination, iDefinitionView, iFeature, iFolded, iFlat, iMaps, oFeature), ) \
  X(HRESULT, CreateEvolutiveFeature, \
    (const QorBaseUnknown_var& iDestination, const QorShmObjDef& iFeature, const QorShmObjDef& iGenerator, \
     const QorListValQorShmAttrMap& iMaps, QorISpecObject_var& oFeature), \
    (iDestination, iFeature, iGenerator, iMaps, oFeature), ) \
  X(HRESULT, CreateAdaptedFeature, \
    (const QorBaseUnknown_var& iDestination, const QorShmObjDef& iDefinition, QorShmViewKind iDefinitionView, \
     QorISpecObject_var& oFeature), \
    (iDestination, iDefinition, iDefinitionView, oFeature), ) \
  X(HRESULT, ReferenceUpgradeNeeded, \
    (const QorListValQorShmAttrMap& iMaps, const QorISpecObject_var& iFeature), \
    (iMaps, iFeature), ) \
  X(HRESULT, UpgradeReference, \
    (const QorListValQorShmAttrMap& iMaps, const QorISpecObject_var& iFeature), \
    (iMaps, iFeature), )

// The name and base given here must agree with the QOR_IMPLEMENT_INTERFACE line in
// QorShmInterfaces.cpp.
QOR_DECLARE_INTERFACE(QorIShmFactory, QorBaseUnknown, QorIShmFactory_OPS)
#pragma GCC visibility pop
