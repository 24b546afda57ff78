#pragma once
// QorIASheetMetalPart: automation face of a sheet-metal part.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalPart_OPS(X) \
  X(HRESULT, get_SheetMetalParameters, (QorIASheetMetalParameters*& oParameters), (oParameters), )

QOR_DECLARE_INTERFACE(QorIASheetMetalPart, QorIABase, QorIASheetMetalPart_OPS)
#pragma GCC visibility pop
