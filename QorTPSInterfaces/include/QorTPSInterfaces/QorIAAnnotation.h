#pragma once
// Automation interface "Annotation" of annotations; declared only.
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotation, QorIABase, QOR_NO_OPS)
