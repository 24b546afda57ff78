#pragma once
// Kind (super type) of tolerancing object; marker.
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSPosition, QorBaseUnknown, QOR_NO_OPS)
