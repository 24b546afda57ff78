#pragma once
// Plane connector.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouConnector.h"

#define QorIRouPlaneConnector_OPS(X) \
  X(HRESULT, GetPlane, (const QorIMovable_var& iAxis, QorMathPlane& oPlane), (iAxis, oPlane), ) \
  X(HRESULT, SetPlane, (const QorIMovable_var& iAxis, const QorMathPlane& iPlane), (iAxis, iPlane), )
QOR_DECLARE_INTERFACE(QorIRouPlaneConnector, QorIRouConnector, QorIRouPlaneConnector_OPS)
#pragma GCC visibility pop
