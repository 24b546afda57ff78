#pragma once
// Automation interface "Annotations" of annotations; declared only.
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotations, QorIACollection, QOR_NO_OPS)
