#pragma once
// Automation interface "NonSemanticGDT" of annotations; declared only.
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAAnnotation.h"

QOR_DECLARE_INTERFACE(QorIANonSemanticGDT, QorIAAnnotation, QOR_NO_OPS)
