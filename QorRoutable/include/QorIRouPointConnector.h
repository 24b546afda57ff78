#pragma once
// Point connector.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouConnector.h"

#define QorIRouPointConnector_OPS(X) \
  X(HRESULT, GetPoint, (const QorIMovable_var& iAxis, QorMathPoint& oPoint), (iAxis, oPoint), ) \
  X(HRESULT, SetPoint, (const QorIMovable_var& iAxis, const QorMathPoint& iPoint), (iAxis, iPoint), )
QOR_DECLARE_INTERFACE(QorIRouPointConnector, QorIRouConnector, QorIRouPointConnector_OPS)
#pragma GCC visibility pop
