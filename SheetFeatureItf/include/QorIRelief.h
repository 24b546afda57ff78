/*
 * Declares reading and writing of a relief's type, radial and axial lengths, and support. Each
 * length is reachable as a parameter object or directly as a double.
 */
#pragma once
// QorIRelief: a relief feature ("Relief": "ReliefType", "ReliefRadialLength", "ReliefAxialLength").
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIRelief_OPS(X) \
  X(int, GetReliefType, (int& oType), (oType), ) \
  X(int, SetReliefType, (const int& iType), (iType), ) \
  X(int, GetReliefRadialLengthParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetReliefRadialLength, (double& oLength), (oLength), ) \
  X(int, SetReliefRadialLength, (const double& iLength), (iLength), ) \
  X(int, GetReliefAxialLengthParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetReliefAxialLength, (double& oLength), (oLength), ) \
  X(int, SetReliefAxialLength, (const double& iLength), (iLength), ) \
  X(int, GetSupport, (QorISpecObject_var& oSupport), (oSupport), ) \
  X(int, SetSupport, (const QorISpecObject_var& iSupport), (iSupport), )

// Rows 3 to 5 serve the radial length and 6 to 8 the axial one. GetReliefRadialLength is row 4
// here but row 5 in QorIBendExtremity.
QOR_DECLARE_INTERFACE(QorIRelief, QorBaseUnknown, QorIRelief_OPS)
#pragma GCC visibility pop
