#pragma once
// QorIShmFeature: generic services of every sheet-metal feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShmFeature_LIST(X) \
  X(int, GetComponent, (QorShmViewKind iView, QorISpecObject_var& oComponent), (iView, oComponent), ) \
  X(HRESULT, GetBaseFeature, (const char* iAttributeName, QorISpecObject_var& oBase), (iAttributeName, oBase), ) \
  X(HRESULT, SetBaseFeature, \
    (const char* iAttributeName, const QorISpecObject_var& iBase), \
    (iAttributeName, iBase), ) \
  X(int, IsGenerated, (), (), ) \
  X(QorISpecObject_var, GetGeneratorFeature, (), (), ) \
  X(HRESULT, SetActivityAccess, (int iAccess), (iAccess), ) \
  X(HRESULT, SetCCPProtection, (int iProtection), (iProtection), ) \
  X(int, GetCCPProtection, (), (), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShmFeatureTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShmFeature_OPS(X) QorIShmFeature_LIST(QOR_DEFERRED_OP_##X)
#define QorIShmFeature_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShmFeature, R, N, P, A, Q)

QOR_DECLARE_INTERFACE(QorIShmFeature, QorBaseUnknown, QorIShmFeature_OPS)
#pragma GCC visibility pop
