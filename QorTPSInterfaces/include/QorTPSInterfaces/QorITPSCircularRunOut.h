#pragma once
// Kind of tolerancing object (super type QorITPSRunOut); marker.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSCircularRunOut, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
