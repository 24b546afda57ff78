#pragma once
// QorIShmRefFeature: marks a feature that may serve as the part's reference feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// No operation of its own.
#define QorIShmRefFeature_OPS(X)

QOR_DECLARE_INTERFACE(QorIShmRefFeature, QorBaseUnknown, QorIShmRefFeature_OPS)
#pragma GCC visibility pop
