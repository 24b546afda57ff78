/*
 * Pairs a reserved operation with one that hands back a list of dimensions through oBasicDims; 16
 * base slots plus 2 make 18.
 */
#pragma once
// Basic dimensions attached to a tolerance.
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

#define QorITPSAssociatedBasicDim_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetBasicDimensions, (QorITPSList** oBasicDims), (oBasicDims), )
QOR_DECLARE_INTERFACE(QorITPSAssociatedBasicDim, QorBaseUnknown, QorITPSAssociatedBasicDim_OPS)
#pragma GCC visibility pop
