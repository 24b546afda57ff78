#pragma once
// Factory of connections on a product container.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 CreateConnection: connection feature of that late type
//   3 ListConnections: connections held by the container

#define QorIRouFactory_OPS(X) \
  X(HRESULT, CreateConnection, (const QorString& iLateType, QorIRouConnection_var& oConnection), (iLateType, oConnection), ) \
  X(HRESULT, DeleteConnection, (const QorBaseUnknown_var& iConnection), (iConnection), ) \
  X(HRESULT, ListConnections, (QorListValQorIRouConnection_var& oConnections), (oConnections), )
QOR_DECLARE_INTERFACE(QorIRouFactory, QorBaseUnknown, QorIRouFactory_OPS)
#pragma GCC visibility pop
