#pragma once
// Limits of a toleranced dimension.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// Limit modes answered by GetLimitMode; GetLimits fails unless the mode is QorTPSLimitNumeric.
enum QorTPSLimitMode {
  QorTPSLimitNotSet = -1,
  QorTPSLimitNumeric = 0,
  QorTPSLimitMaximum = 1,  // "MAXI"
  QorTPSLimitMinimum = 2,  // "MINI"
  QorTPSLimitPare = 3      // "PARE"
};

#define QorITPSDimensionLimits_OPS(X) \
  X(HRESULT, Reserved1, (void* iArg1, void* iArg2, void* iArg3, void* iArg4), (iArg1, iArg2, iArg3, iArg4), ) \
  X(HRESULT, GetLimits, (double* oFirst, double* oSecond), (oFirst, oSecond), ) \
  X(HRESULT, Reserved2, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetLimitMode, (int* oMode), (oMode), )
QOR_DECLARE_INTERFACE(QorITPSDimensionLimits, QorBaseUnknown, QorITPSDimensionLimits_OPS)
#pragma GCC visibility pop
