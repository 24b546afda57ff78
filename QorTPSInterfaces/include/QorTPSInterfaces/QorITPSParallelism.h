#pragma once
// Kind of tolerancing object (super type QorITPSOrientation); marker.
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSParallelism, QorBaseUnknown, QOR_NO_OPS)
