#pragma once
// Automation interface "AnnotationFactory" of annotations; declared only.
#include "Kernbase/QorAutomation.h"

QOR_DECLARE_INTERFACE(QorIAAnnotationFactory, QorIAFactory, QOR_NO_OPS)
