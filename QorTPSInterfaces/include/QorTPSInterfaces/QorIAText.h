#pragma once
// Automation interface "Text" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAAnnotation.h"

QOR_DECLARE_INTERFACE(QorIAText, QorIAAnnotation, QOR_NO_OPS)
#pragma GCC visibility pop
