#pragma once
// Basic (theoretically exact) dimension (super type QorITPSDimension).
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

// GetLinkedComponents: a new list (the caller's) of the objects linked to the basic dimension; a list the
// pointer held is replaced, not appended to.

#define QorITPSBasicDim_OPS(X) \
  X(HRESULT, GetLinkedComponents, (QorITPSList** oComponents), (oComponents), )
QOR_DECLARE_INTERFACE(QorITPSBasicDim, QorBaseUnknown, QorITPSBasicDim_OPS)
#pragma GCC visibility pop
