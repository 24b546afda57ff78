#pragma once
// Automation interface "Annotation" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotation, QorIABase, QOR_NO_OPS)
#pragma GCC visibility pop
