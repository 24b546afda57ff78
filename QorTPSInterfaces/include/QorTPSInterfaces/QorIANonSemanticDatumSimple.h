#pragma once
// Automation interface "NonSemanticDatumSimple" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAAnnotation.h"

QOR_DECLARE_INTERFACE(QorIANonSemanticDatumSimple, QorIAAnnotation, QOR_NO_OPS)
#pragma GCC visibility pop
