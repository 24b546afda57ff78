#pragma once
// QorIASheetMetalFactory: automation factory of a part's sheet-metal parameters.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalFactory_OPS(X) \
  X(HRESULT, GetSheetMetalParameters, (QorIASheetMetalParameters*& oParameters), (oParameters), )

QOR_DECLARE_INTERFACE(QorIASheetMetalFactory, QorIAFactory, QorIASheetMetalFactory_OPS)
#pragma GCC visibility pop
