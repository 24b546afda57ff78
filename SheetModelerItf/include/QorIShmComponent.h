#pragma once
// QorIShmComponent: the folded or flat-pattern component of a sheet-metal feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmComponent_OPS(X) \
  X(int, GetResultIN, (QorShmViewKind iView, QorISpecObject_var& oResult), (iView, oResult), ) \
  X(int, GetResultOUT, (QorShmViewKind iView, QorISpecObject_var& oResult), (iView, oResult), ) \
  X(int, GetDual, (QorISpecObject_var& oDual), (oDual), ) \
  X(QorShmViewKind, GetViewType, (), (), )

QOR_DECLARE_INTERFACE(QorIShmComponent, QorBaseUnknown, QorIShmComponent_OPS)
#pragma GCC visibility pop
