#pragma once
// Connector carrying geometry.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 GetSubObject: the segment or node it was made from
//   2 Delete: deletes the connector feature

#define QorIRouConnector_OPS(X) \
  X(HRESULT, GetSubObject, (QorIRouSubObject_var& oSubObject), (oSubObject), ) \
  X(HRESULT, Delete, (), (), )
QOR_DECLARE_INTERFACE(QorIRouConnector, QorBaseUnknown, QorIRouConnector_OPS)

extern template class QorListDetail::ListCore<QorIRouConnector_var>;
extern template class QorListVal<QorIRouConnector_var>;
#pragma GCC visibility pop
