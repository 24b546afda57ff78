#pragma once
// Kind of tolerancing object (super type QorITPSOrientation); marker.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSAngularity, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
