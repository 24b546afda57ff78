#pragma once
// Automation interface "Annotations" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotations, QorIACollection, QOR_NO_OPS)
#pragma GCC visibility pop
