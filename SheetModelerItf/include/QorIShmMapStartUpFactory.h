#pragma once
// QorIShmMapStartUpFactory: the startups of the stored transformations.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShmMapStartUpFactory_LIST(X) \
  X(QorISpecObject_var, CreateListTransfoStartUp, (), (), ) \
  X(QorISpecObject_var, CreateTransfoStartUp, (QorShmMapTransfoType iType), (iType), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShmMapStartUpFactoryTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShmMapStartUpFactory_OPS(X) QorIShmMapStartUpFactory_LIST(QOR_DEFERRED_OP_##X)
#define QorIShmMapStartUpFactory_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShmMapStartUpFactory, R, N, P, A, Q)

QOR_DECLARE_INTERFACE(QorIShmMapStartUpFactory, QorBaseUnknown, QorIShmMapStartUpFactory_OPS)
#pragma GCC visibility pop
