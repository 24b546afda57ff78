#pragma once
// Node or segment of a routable product.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 Parent: routable product owning the sub-object
//   2 GetConnection: network connection attached; empty when none
//   3 ListConnections: its connections
//   4 ListConnectors: connectors made from it

#define QorIRouSubObject_OPS(X) \
  X(HRESULT, Parent, (QorIRouProduct_var& oProduct), (oProduct), ) \
  X(HRESULT, GetConnection, (QorIRouNetworkConnection_var& oConnection), (oConnection), ) \
  X(HRESULT, ListConnections, (QorListValQorIRouConnection_var& oConnections), (oConnections), ) \
  X(HRESULT, ListConnectors, (QorListValQorIRouConnector_var& oConnectors), (oConnectors), )
QOR_DECLARE_INTERFACE(QorIRouSubObject, QorBaseUnknown, QorIRouSubObject_OPS)
#pragma GCC visibility pop
