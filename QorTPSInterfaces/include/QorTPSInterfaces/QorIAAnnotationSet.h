#pragma once
// Automation interface "AnnotationSet" of annotations; declared only.
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotationSet, QorIABase, QOR_NO_OPS)
