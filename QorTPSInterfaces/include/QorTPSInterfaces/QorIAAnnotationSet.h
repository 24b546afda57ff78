#pragma once
// Automation interface "AnnotationSet" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotationSet, QorIABase, QOR_NO_OPS)
#pragma GCC visibility pop
