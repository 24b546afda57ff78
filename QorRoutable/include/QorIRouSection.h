#pragma once
// Section of a string.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 GetSectionType: 1 rectangular, 2 round; unchanged for another kind
//   2 GetSetPointLine: line through the set point of the section placed at (x, y, angle)

#define QorIRouSection_OPS(X) \
  X(HRESULT, GetSectionType, (int& oType), (oType), ) \
  X(HRESULT, GetSetPointLine, (const QorMathLine& iSegmentLine, const QorMathPlane& iOrientationPlane, const int& iSetPoint, double iX, double iY, double iAngle, const int& iSetPointIndex, const QorIMovable_var& iReference, QorMathLine& oLine), (iSegmentLine, iOrientationPlane, iSetPoint, iX, iY, iAngle, iSetPointIndex, iReference, oLine), ) \
  X(HRESULT, ListParams, (QorListValQorBaseUnknown_var& oParameters), (oParameters), )
QOR_DECLARE_INTERFACE(QorIRouSection, QorBaseUnknown, QorIRouSection_OPS)
#pragma GCC visibility pop
