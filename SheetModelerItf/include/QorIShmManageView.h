#pragma once
// QorIShmManageView: the part's view manager (folded or flattened).
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmManageView_OPS(X) \
  X(int, GetCurrentView, (QorShmViewKind& oView), (oView), ) \
  X(int, IsViewSwapable, (), (), ) \
  X(int, SwapView, (), (), ) \
  X(int, GetMarker, (), (), ) \
  X(void, SetMarker, (), (), ) \
  X(void, ClearMarker, (), (), )

QOR_DECLARE_INTERFACE(QorIShmManageView, QorBaseUnknown, QorIShmManageView_OPS)
#pragma GCC visibility pop
