#pragma once
// QorIShmRefFeature: marks a feature that may serve as the part's reference feature.
#include "QorShmItfTypes.h"

// No operation of its own.
#define QorIShmRefFeature_OPS(X)

QOR_DECLARE_INTERFACE(QorIShmRefFeature, QorBaseUnknown, QorIShmRefFeature_OPS)
