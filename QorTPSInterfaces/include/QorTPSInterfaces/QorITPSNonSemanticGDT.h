#pragma once
// Marker of a geometric tolerance without semantics; nothing implements it.
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSNonSemanticGDT, QorBaseUnknown, QOR_NO_OPS)
