#pragma once
// Planar closed contour.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 GetPrisms: prisms using it as a positive or negative contour

#define QorIRouContour_OPS(X) \
  X(HRESULT, GetPrisms, (QorListValQorIRouPrism_var& oPrisms), (oPrisms), ) \
  X(HRESULT, GetEdges, (const QorIMovable_var& iAxis, QorListValQorMathLine& oEdges), (iAxis, oEdges), ) \
  X(HRESULT, GetVertices, (const QorIMovable_var& iAxis, QorListValQorMathPoint& oVertices), (iAxis, oVertices), ) \
  X(HRESULT, GetCenterAndSize, (const QorIMovable_var& iAxis, QorMathPoint& oCenter, double& oArea), (iAxis, oCenter, oArea), ) \
  X(HRESULT, GetPlane, (const QorIMovable_var& iAxis, QorMathPlane& oPlane), (iAxis, oPlane), ) \
  X(HRESULT, GetSpecIsBroken, (unsigned char& oFlag), (oFlag), ) \
  X(HRESULT, SetSpecIsBroken, (const unsigned char& iFlag), (iFlag), )
QOR_DECLARE_INTERFACE(QorIRouContour, QorBaseUnknown, QorIRouContour_OPS)

extern template class QorListDetail::ListCore<QorIRouContour_var>;
extern template class QorListVal<QorIRouContour_var>;
#pragma GCC visibility pop
