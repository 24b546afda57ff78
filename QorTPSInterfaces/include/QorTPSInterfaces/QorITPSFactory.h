#pragma once
// Declared only: nothing implements or calls it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSFactory_OPS(X) \
  X(HRESULT, Reserved1, (), (), )
QOR_DECLARE_INTERFACE(QorITPSFactory, QorBaseUnknown, QorITPSFactory_OPS)
#pragma GCC visibility pop
