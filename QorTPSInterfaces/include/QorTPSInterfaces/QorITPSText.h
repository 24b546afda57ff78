#pragma once
// Text annotation (super type).
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// GetText: a new copy of the text, deleted by the caller; E_FAIL without text.

#define QorITPSText_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetText, (wchar_t** oText), (oText), )
QOR_DECLARE_INTERFACE(QorITPSText, QorBaseUnknown, QorITPSText_OPS)
#pragma GCC visibility pop
