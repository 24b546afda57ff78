#pragma once
// Declared only: nothing implements or calls it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSSetFactory_OPS(X) \
  X(HRESULT, Reserved1, (), (), )
QOR_DECLARE_INTERFACE(QorITPSSetFactory, QorBaseUnknown, QorITPSSetFactory_OPS)
#pragma GCC visibility pop
