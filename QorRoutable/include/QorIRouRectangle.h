#pragma once
// Rectangular contour.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouContour.h"

//   8 Initialize: E_FAIL when the product already carries line connectors
//   12 GetLimitedEdgeLine: E_FAIL for a connector not among the four
//   13 FlipLineConnectors: swaps edge connectors 2 and 4 and resets the four edge lines

#define QorIRouRectangle_OPS(X) \
  X(HRESULT, Initialize, (const QorIMovable_var& iAxis, const QorMathTransformation& iPosition, double iXLength, double iYLength), (iAxis, iPosition, iXLength, iYLength), ) \
  X(HRESULT, GetDimensions, (double& oXLength, double& oYLength), (oXLength, oYLength), ) \
  X(HRESULT, SetDimensions, (double iXLength, double iYLength), (iXLength, iYLength), ) \
  X(HRESULT, GetEdgeLineConnectors, (QorListValQorIRouLineConnector_var& oConnectors), (oConnectors), ) \
  X(HRESULT, GetLimitedEdgeLine, (const QorIMovable_var& iAxis, const QorIRouLineConnector_var& iConnector, QorMathLine& oLine), (iAxis, iConnector, oLine), ) \
  X(HRESULT, FlipLineConnectors, (), (), )
QOR_DECLARE_INTERFACE(QorIRouRectangle, QorIRouContour, QorIRouRectangle_OPS)
#pragma GCC visibility pop
