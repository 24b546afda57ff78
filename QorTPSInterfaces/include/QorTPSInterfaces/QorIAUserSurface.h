#pragma once
// Automation interface "UserSurface" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAUserSurface, QorIABase, QOR_NO_OPS)
#pragma GCC visibility pop
