#pragma once
// Simple datum (super type QorITPSDatum).
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

// GetDatumTargets inserts the datum targets at indexes 0, 1, ... ahead of the listed items.

#define QorITPSDatumSimple_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetDatumTargets, (QorITPSList** ioTargets), (ioTargets), )
QOR_DECLARE_INTERFACE(QorITPSDatumSimple, QorBaseUnknown, QorITPSDatumSimple_OPS)
#pragma GCC visibility pop
