#pragma once
// Datum (super type).
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// GetLabel: a new copy of the label (its letter), deleted by the caller; E_FAIL without label.

#define QorITPSDatum_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetLabel, (wchar_t** oLabel), (oLabel), )
QOR_DECLARE_INTERFACE(QorITPSDatum, QorBaseUnknown, QorITPSDatum_OPS)
#pragma GCC visibility pop
