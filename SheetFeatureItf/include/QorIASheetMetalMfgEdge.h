#pragma once
// QorIASheetMetalMfgEdge: automation face of an edge of a flattened part.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalMfgEdge_OPS(X) \
  X(HRESULT, get_Length, (double& oLength), (oLength), )

QOR_DECLARE_INTERFACE(QorIASheetMetalMfgEdge, QorIABase, QorIASheetMetalMfgEdge_OPS)
#pragma GCC visibility pop
