#pragma once
// QorIShmMapFactory: creation of stored transformations in a feature container.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShmMapFactory_LIST(X) \
  X(QorISpecObject_var, CreateListTransfo, (const QorIContainer_var& iContainer), (iContainer), ) \
  X(QorISpecObject_var, CreateTransfo, \
    (const QorIContainer_var& iContainer, QorShmMapTransfoType iType), \
    (iContainer, iType), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShmMapFactoryTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShmMapFactory_OPS(X) QorIShmMapFactory_LIST(QOR_DEFERRED_OP_##X)
#define QorIShmMapFactory_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShmMapFactory, R, N, P, A, Q)

QOR_DECLARE_INTERFACE(QorIShmMapFactory, QorBaseUnknown, QorIShmMapFactory_OPS)
#pragma GCC visibility pop
