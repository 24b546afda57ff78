#pragma once
// Basic dimensions attached to a tolerance.
#include "QorTPSInterfaces/QorITPSList.h"

#define QorITPSAssociatedBasicDim_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetBasicDimensions, (QorITPSList** oBasicDims), (oBasicDims), )
QOR_DECLARE_INTERFACE(QorITPSAssociatedBasicDim, QorBaseUnknown, QorITPSAssociatedBasicDim_OPS)
