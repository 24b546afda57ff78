#pragma once
// Automation interface "NonSemanticGDT" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAAnnotation.h"

QOR_DECLARE_INTERFACE(QorIANonSemanticGDT, QorIAAnnotation, QOR_NO_OPS)
#pragma GCC visibility pop
