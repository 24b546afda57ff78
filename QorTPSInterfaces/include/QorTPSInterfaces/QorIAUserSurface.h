#pragma once
// Automation interface "UserSurface" of annotations; declared only.
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAUserSurface, QorIABase, QOR_NO_OPS)
