/*
 * Reserves six operations without arguments, so the table has 22 slots with the base object's 16,
 * as the interface table test expects.
 */
#pragma once
// Declared only: nothing implements or calls it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSDrawable_OPS(X) \
  X(HRESULT, Reserved1, (), (), ) \
  X(HRESULT, Reserved2, (), (), ) \
  X(HRESULT, Reserved3, (), (), ) \
  X(HRESULT, Reserved4, (), (), ) \
  X(HRESULT, Reserved5, (), (), ) \
  X(HRESULT, Reserved6, (), (), )
QOR_DECLARE_INTERFACE(QorITPSDrawable, QorBaseUnknown, QorITPSDrawable_OPS)
#pragma GCC visibility pop
