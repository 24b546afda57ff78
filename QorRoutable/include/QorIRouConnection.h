#pragma once
// Connection feature.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 Delete: through the QorIRouFactory of its container

#define QorIRouConnection_OPS(X) \
  X(HRESULT, Delete, (), (), )
QOR_DECLARE_INTERFACE(QorIRouConnection, QorBaseUnknown, QorIRouConnection_OPS)

extern template class QorListDetail::ListCore<QorIRouConnection_var>;
extern template class QorListVal<QorIRouConnection_var>;
#pragma GCC visibility pop
