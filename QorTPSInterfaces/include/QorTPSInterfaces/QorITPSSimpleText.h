#pragma once
// Simple text (super type QorITPSText); marker.
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSSimpleText, QorBaseUnknown, QOR_NO_OPS)
