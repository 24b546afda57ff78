#pragma once
// Declared only: nothing implements or calls it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSControledRadius_OPS(X) \
  X(HRESULT, Reserved1, (), (), ) \
  X(HRESULT, Reserved2, (), (), )
QOR_DECLARE_INTERFACE(QorITPSControledRadius, QorBaseUnknown, QorITPSControledRadius_OPS)
#pragma GCC visibility pop
