#pragma once
// Simple text (super type QorITPSText); marker.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSSimpleText, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
