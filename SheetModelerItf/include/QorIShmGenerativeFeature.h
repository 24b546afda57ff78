#pragma once
// QorIShmGenerativeFeature: a generator: the component that holds the features an automatic feature
// produces.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmGenerativeFeature_OPS(X) \
  X(int, AppendToResult, (const QorISpecObject_var& iFeature), (iFeature), ) \
  X(int, RemoveFromResult, (QorISpecObject_var& ioFeature), (ioFeature), ) \
  X(HRESULT, TakeOutOfResult, (const QorISpecObject_var& iFeature), (iFeature), ) \
  X(int, ListResults, \
    (const char* iInterfaceName, QorListValQorISpecObject_var& ioFeatures), \
    (iInterfaceName, ioFeatures), )

QOR_DECLARE_INTERFACE(QorIShmGenerativeFeature, QorBaseUnknown, QorIShmGenerativeFeature_OPS)
#pragma GCC visibility pop
