#pragma once
// Declared only: nothing implements or calls it.
#include "Kernbase/QorTie.h"

#define QorITPSToleranceUnitBasisValue_OPS(X) \
  X(HRESULT, Reserved1, (), (), ) \
  X(HRESULT, Reserved2, (), (), )
QOR_DECLARE_INTERFACE(QorITPSToleranceUnitBasisValue, QorBaseUnknown, QorITPSToleranceUnitBasisValue_OPS)
