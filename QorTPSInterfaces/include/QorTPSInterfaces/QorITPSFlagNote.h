#pragma once
// Flag note (super type QorITPSText).
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// GetText: a new text, deleted by the caller: the lines of each text block joined by newlines, the blocks
// following each other directly.

#define QorITPSFlagNote_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetText, (wchar_t** oText), (oText), )
QOR_DECLARE_INTERFACE(QorITPSFlagNote, QorBaseUnknown, QorITPSFlagNote_OPS)
#pragma GCC visibility pop
