#pragma once
// QorIShmCaution: the part's insertion and navigation rules.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmCaution_OPS(X) \
  X(int, Insertable, \
    (const QorISpecObject_var& hDestination, const QorISpecObject_var& hCandidate), \
    (hDestination, hCandidate), ) \
  X(int, IsFeatureNavigable, (const QorISpecObject_var& iFeature), (iFeature), ) \
  X(int, IsNecessaryToHideExternalCommands, (), (), ) \
  X(HRESULT, IsInCurrentView, (const QorISpecObject_var& iFeature), (iFeature), )

QOR_DECLARE_INTERFACE(QorIShmCaution, QorBaseUnknown, QorIShmCaution_OPS)
#pragma GCC visibility pop
