#pragma once
// Tolerancing set.
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

// GetComponents appends the set's objects, as QorITPSComponent, after the listed items (the list is created
// when *ioComponents is null); E_FAIL when ioComponents is null.

#define QorITPSSet_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetComponents, (QorITPSList** ioComponents), (ioComponents), )
QOR_DECLARE_INTERFACE(QorITPSSet, QorBaseUnknown, QorITPSSet_OPS)
#pragma GCC visibility pop
