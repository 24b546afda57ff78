#pragma once
// Kind of tolerancing object (super type QorITPSForm); marker.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSPatternTruePosition, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
