#pragma once
// A boundary of a layout (a wall line): a product of late type "ArrBoundary", a segments string whose
// segments bound areas.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

#define QorIArrBoundary_OPS(X) X(HRESULT, ListSegments, (QorListValQorIRouSegment_var& oSegments), (oSegments), )
QOR_DECLARE_INTERFACE(QorIArrBoundary, QorBaseUnknown, QorIArrBoundary_OPS)

// Makes a boundary under iProduct through the points (given relative to iAxis; an empty axis means the
// product's own coordinates): one segment per pair of consecutive points. S_OK with the boundary, or
// E_FAIL with an empty handle (fewer than two points, a product that cannot hold routable products).
HRESULT QorArrCreateBoundary(const QorIProduct_var& iProduct, const QorIMovable_var& iAxis,
                             const QorListValQorMathPoint& iPoints, QorIArrBoundary_var& oBoundary);
#pragma GCC visibility pop
