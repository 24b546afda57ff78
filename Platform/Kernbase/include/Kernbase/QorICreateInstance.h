#pragma once
// Creation extensions: a late type (often a class name) answers this interface to make new instances.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorICreateInstance_OPS(X) X(HRESULT, CreateInstance, (void** oInstance), (oInstance), )
QOR_DECLARE_INTERFACE(QorICreateInstance, QorBaseUnknown, QorICreateInstance_OPS)
#pragma GCC visibility pop
