#pragma once
// Declared only: nothing implements or calls it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSFreeState_OPS(X) \
  X(HRESULT, Reserved1, (), (), ) \
  X(HRESULT, Reserved2, (), (), )
QOR_DECLARE_INTERFACE(QorITPSFreeState, QorBaseUnknown, QorITPSFreeState_OPS)
#pragma GCC visibility pop
