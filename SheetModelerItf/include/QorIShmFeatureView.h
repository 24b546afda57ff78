#pragma once
// QorIShmFeatureView: the view in which a feature was defined.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmFeatureView_OPS(X) \
  X(QorShmViewKind, GetDefinitionView, (), (), ) \
  X(int, IsDefinitionViewCurrent, (), (), const)

QOR_DECLARE_INTERFACE(QorIShmFeatureView, QorBaseUnknown, QorIShmFeatureView_OPS)
#pragma GCC visibility pop
