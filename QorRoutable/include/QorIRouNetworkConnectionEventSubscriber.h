#pragma once
// Subscription of a connection to the model events of the products between its ends and their common ancestor.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

#define QorIRouNetworkConnectionEventSubscriber_OPS(X) \
  X(HRESULT, Subscribe, (), (), ) \
  X(HRESULT, UnSubscribe, (), (), ) \
  X(HRESULT, IsSubscribed, (unsigned char& oFlag), (oFlag), )
QOR_DECLARE_INTERFACE(QorIRouNetworkConnectionEventSubscriber, QorBaseUnknown, QorIRouNetworkConnectionEventSubscriber_OPS)
#pragma GCC visibility pop
