#pragma once
// QorIShfSketch: sheet-metal queries on a sketch.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 1 follow the first 8 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIShfSketch_OPS(X) \
  X(int, GetNbBodies, (int& oCount), (oCount), ) \
  X(int, IsSingleBody, (unsigned char& oSingle), (oSingle), ) \
  X(int, GetBoundingBoxCentre, (double oCentre[3]), (oCentre), ) \
  X(int, GetCurves, (QorListPtrQorCurve& oCurves, QorRawCollint& oOrientations), (oCurves, oOrientations), ) \
  X(int, FindCircle, (unsigned char& oFound, QorI2DCircle_var& oCircle), (oFound, oCircle), ) \
  X(int, HasCircle, (unsigned char& oFound), (oFound), ) \
  X(int, GetProfileType, (int& oType), (oType), ) \
  X(int, SetCheckMode, (int iMode), (iMode), ) \
  X(int, GetBoundingBox, (double oCentre[3]), (oCentre), )

QOR_DECLARE_INTERFACE(QorIShfSketch, QorBaseUnknown, QorIShfSketch_OPS)
#pragma GCC visibility pop
