#pragma once
// QorIASheetMetalMfgFace: automation face of a face of a flattened part.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalMfgFace_OPS(X) \
  X(HRESULT, get_Area, (double& oArea), (oArea), ) \
  X(HRESULT, get_NbLoops, (long& oCount), (oCount), ) \
  X(HRESULT, GetLoop, (long iIndex, QorIASheetMetalMfgLoop*& oLoop), (iIndex, oLoop), )

QOR_DECLARE_INTERFACE(QorIASheetMetalMfgFace, QorIABase, QorIASheetMetalMfgFace_OPS)
#pragma GCC visibility pop
