#pragma once
// Automation interface "AnnotationFactory" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotationFactory, QorIAFactory, QOR_NO_OPS)
#pragma GCC visibility pop
