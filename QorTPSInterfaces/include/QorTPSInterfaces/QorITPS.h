#pragma once
// Root interface of a tolerancing object (tolerance, dimension, datum or text annotation).
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITTRSList.h"

// GetTTRS: a new list (the caller's) holding at index 0 the related surface of the toleranced element;
// E_FAIL when oTTRS is null.

#define QorITPS_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetTTRS, (QorITTRSList** oTTRS), (oTTRS), )
QOR_DECLARE_INTERFACE(QorITPS, QorBaseUnknown, QorITPS_OPS)
#pragma GCC visibility pop
