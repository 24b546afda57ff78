#pragma once
// QorIASheetMetalParameters: automation face of the sheet-metal parameters.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalParameters_OPS(X) \
  X(HRESULT, get_Thickness, (double& oThickness), (oThickness), )

QOR_DECLARE_INTERFACE(QorIASheetMetalParameters, QorIABase, QorIASheetMetalParameters_OPS)
#pragma GCC visibility pop
