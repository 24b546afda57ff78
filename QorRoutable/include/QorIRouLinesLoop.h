#pragma once
// Contour bounded by line connectors.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouContour.h"

#define QorIRouLinesLoop_OPS(X) \
  X(HRESULT, Initialize, (const QorIMovable_var& iAxis, const QorMathPlane& iPlane, const QorListValQorIRouLineConnector_var& iConnectors), (iAxis, iPlane, iConnectors), ) \
  X(HRESULT, GetLineConnectors, (QorListValQorIRouLineConnector_var& oConnectors), (oConnectors), ) \
  X(HRESULT, SetLineConnectors, (const QorListValQorIRouLineConnector_var& iConnectors), (iConnectors), )
QOR_DECLARE_INTERFACE(QorIRouLinesLoop, QorIRouContour, QorIRouLinesLoop_OPS)
#pragma GCC visibility pop
