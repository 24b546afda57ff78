#pragma once
// Marker of a geometric tolerance without semantics; nothing implements it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSNonSemanticGDT, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
