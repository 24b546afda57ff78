#pragma once
// Line connector.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouConnector.h"

#define QorIRouLineConnector_OPS(X) \
  X(HRESULT, GetLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, SetLine, (const QorIMovable_var& iAxis, const QorMathLine& iLine), (iAxis, iLine), )
QOR_DECLARE_INTERFACE(QorIRouLineConnector, QorIRouConnector, QorIRouLineConnector_OPS)

extern template class QorListDetail::ListCore<QorIRouLineConnector_var>;
extern template class QorListVal<QorIRouLineConnector_var>;
#pragma GCC visibility pop
