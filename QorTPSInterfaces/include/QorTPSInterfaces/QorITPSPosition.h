#pragma once
// Kind (super type) of tolerancing object; marker.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSPosition, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
