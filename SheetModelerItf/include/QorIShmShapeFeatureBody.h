/*
 * Declares the interface that gives access to a feature's attributes, bodies and results for one
 * view at a time, and finds neighbouring shapes by interface name. The operation list is written
 * once and expanded for two uses: pure operations in the interface, and forwarders in the adapter
 * that are only declared here. Their bodies come from the companion Tie header, which walks the
 * same list again. GetBodyIN and GetBodyOUT each have two forms, one filling a single body handle
 * and one returning a list filtered by a type name.
 */
#pragma once
// QorIShmShapeFeatureBody: per-view inputs, outputs, bodies and results of a feature, and its closest
// sheet-metal neighbours.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShmShapeFeatureBody_LIST(X) \
  X(QorIShmShapeFeatureBody_var, GetClosestPreviousShape, (const char* iInterfaceName), (iInterfaceName), ) \
  X(QorIShmShapeFeatureBody_var, GetClosestNextShape, (const char* iInterfaceName), (iInterfaceName), ) \
  X(HRESULT, GetAttributeIN, \
    (QorShmViewKind iView, QorISpecAttribute_var& oAttribute), \
    (iView, oAttribute), const) \
  X(HRESULT, GetAttributeOUT, \
    (QorShmViewKind iView, QorISpecAttribute_var& oAttribute), \
    (iView, oAttribute), const) \
  X(HRESULT, GetBodyIN, (QorShmViewKind iView, QorBody_var& oBody), (iView, oBody), const) \
  X(QorListValQorBaseUnknown_var*, GetBodyIN, \
    (QorShmViewKind iView, const char* iTypeName), \
    (iView, iTypeName), const) \
  X(HRESULT, GetBodyOUT, (QorShmViewKind iView, QorBody_var& oBody), (iView, oBody), ) \
  X(QorListValQorBaseUnknown_var*, GetBodyOUT, \
    (QorShmViewKind iView, const char* iTypeName), \
    (iView, iTypeName), ) \
  X(HRESULT, SetBodyInListOUT, \
    (QorShmViewKind iView, QorListValQorBaseUnknown_var* iBodies), \
    (iView, iBodies), ) \
  X(HRESULT, SetBodyOUT, (QorShmViewKind iView, const QorBody_var& iBody), (iView, iBody), ) \
  X(QorISpecObject_var, GetResultIN, (QorShmViewKind iView), (iView), ) \
  X(QorISpecObject_var, GetResultOUT, (QorShmViewKind iView), (iView), ) \
  X(HRESULT, GetExistingResultOUT, (QorShmViewKind iView, QorISpecObject_var& oResult), (iView, oResult), const) \
  X(HRESULT, GetResult, (const QorUnicodeString& iName, QorISpecObject_var& oResult), (iName, oResult), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShmShapeFeatureBodyTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShmShapeFeatureBody_OPS(X) QorIShmShapeFeatureBody_LIST(QOR_DEFERRED_OP_##X)
// Fixes the interface name so that the list can pass its usual five arguments. For GetResultIN the
// body becomes return this->TieInstance()->GetResultIN(iView). Q carries const or nothing, and
// must agree with the declared forwarder.
#define QorIShmShapeFeatureBody_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShmShapeFeatureBody, R, N, P, A, Q)

// The closest-shape operations return the handle that this line itself declares, which works
// because QorShmItfTypes.h declares its name ahead.
QOR_DECLARE_INTERFACE(QorIShmShapeFeatureBody, QorBaseUnknown, QorIShmShapeFeatureBody_OPS)
#pragma GCC visibility pop
