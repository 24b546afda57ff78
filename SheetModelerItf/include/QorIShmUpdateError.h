#pragma once
// QorIShmUpdateError: update-error handling of sheet-metal features.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmUpdateError_OPS(X) \
  X(QorMfErrUpdate*, SetUpdateError, (QorError*& ioError), (ioError), ) \
  X(void, UnsetUpdateError, (), (), ) \
  X(int, HasUpdateError, (), (), )

QOR_DECLARE_INTERFACE(QorIShmUpdateError, QorBaseUnknown, QorIShmUpdateError_OPS)
#pragma GCC visibility pop
