#pragma once
// QorIRecognizeGenerator: the thickness that the recognition generator finds in an existing solid.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIRecognizeGenerator_OPS(X) \
  X(int, GetComputedThickness, (double& oThickness), (oThickness), )

QOR_DECLARE_INTERFACE(QorIRecognizeGenerator, QorBaseUnknown, QorIRecognizeGenerator_OPS)
#pragma GCC visibility pop
