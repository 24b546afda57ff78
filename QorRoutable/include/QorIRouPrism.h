#pragma once
// Volume between two planes bounded by contours.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   11 GetHeight: distance between the bottom and the top plane

#define QorIRouPrism_OPS(X) \
  X(HRESULT, Initialize, (const QorIMovable_var& iAxis, const QorMathTransformation& iPosition, const QorMathPlane& iTopPlane, const QorMathPlane& iBottomPlane, QorRouPrismVisuMode iVisuMode), (iAxis, iPosition, iTopPlane, iBottomPlane, iVisuMode), ) \
  X(HRESULT, GetPositiveContours, (QorListValQorIRouContour_var& oContours), (oContours), ) \
  X(HRESULT, GetNegativeContours, (QorListValQorIRouContour_var& oContours), (oContours), ) \
  X(HRESULT, AddPositiveContour, (const QorIRouContour_var& iContour), (iContour), ) \
  X(HRESULT, AddNegativeContour, (const QorIRouContour_var& iContour), (iContour), ) \
  X(HRESULT, RemovePositiveContour, (const QorIRouContour_var& iContour), (iContour), ) \
  X(HRESULT, RemoveNegativeContour, (const QorIRouContour_var& iContour), (iContour), ) \
  X(HRESULT, GetAreaCenterAndSize, (const QorIMovable_var& iAxis, QorMathPoint& oCenter, double& oArea), (iAxis, oCenter, oArea), ) \
  X(HRESULT, GetTopPlaneConnector, (QorIRouPlaneConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetBottomPlaneConnector, (QorIRouPlaneConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetHeight, (double& oHeight), (oHeight), ) \
  X(HRESULT, GetVisuMode, (QorRouPrismVisuMode& oMode), (oMode), ) \
  X(HRESULT, SetVisuMode, (QorRouPrismVisuMode iMode), (iMode), )
QOR_DECLARE_INTERFACE(QorIRouPrism, QorBaseUnknown, QorIRouPrism_OPS)

extern template class QorListDetail::ListCore<QorIRouPrism_var>;
extern template class QorListVal<QorIRouPrism_var>;
#pragma GCC visibility pop
