#pragma once
// Automation interface "Text" of annotations; declared only.
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAAnnotation.h"

QOR_DECLARE_INTERFACE(QorIAText, QorIAAnnotation, QOR_NO_OPS)
