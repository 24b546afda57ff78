/*
 * Offers one named operation, GetValue, second among six whose others are reserved. The reserved
 * entries still count: 16 base slots plus 6 give the 22 that the interface table test compares
 * with this list.
 */
#pragma once
// Value of the tolerance zone of a geometric tolerance.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSToleranceZone_OPS(X) \
  X(HRESULT, Reserved1, (void* iArg1, void* iArg2), (iArg1, iArg2), ) \
  X(HRESULT, GetValue, (double* oValue), (oValue), ) \
  X(HRESULT, Reserved2, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved3, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved4, (void* iArg1, void* iArg2, void* iArg3), (iArg1, iArg2, iArg3), ) \
  X(HRESULT, Reserved5, (void* iArg1, void* iArg2, void* iArg3), (iArg1, iArg2, iArg3), )
QOR_DECLARE_INTERFACE(QorITPSToleranceZone, QorBaseUnknown, QorITPSToleranceZone_OPS)
#pragma GCC visibility pop
