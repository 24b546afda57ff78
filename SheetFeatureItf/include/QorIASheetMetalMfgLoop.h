#pragma once
// QorIASheetMetalMfgLoop: automation face of a loop of a flattened face.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalMfgLoop_OPS(X) \
  X(HRESULT, get_NbEdges, (long& oCount), (oCount), ) \
  X(HRESULT, GetEdge, (long iIndex, QorIASheetMetalMfgEdge*& oEdge), (iIndex, oEdge), )

QOR_DECLARE_INTERFACE(QorIASheetMetalMfgLoop, QorIABase, QorIASheetMetalMfgLoop_OPS)
#pragma GCC visibility pop
