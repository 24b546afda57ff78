#pragma once
// Declared only: nothing implements or calls it.
#include "Kernbase/QorTie.h"

#define QorITPSFactory_OPS(X) \
  X(HRESULT, Reserved1, (), (), )
QOR_DECLARE_INTERFACE(QorITPSFactory, QorBaseUnknown, QorITPSFactory_OPS)
