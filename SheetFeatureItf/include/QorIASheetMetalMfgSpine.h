#pragma once
// QorIASheetMetalMfgSpine: automation face of the spine of a flattened part.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIASheetMetalMfgSpine_OPS(X) \
  X(HRESULT, get_NbFaces, (long& oCount), (oCount), ) \
  X(HRESULT, GetFace, (long iIndex, QorIASheetMetalMfgFace*& oFace), (iIndex, oFace), )

QOR_DECLARE_INTERFACE(QorIASheetMetalMfgSpine, QorIABase, QorIASheetMetalMfgSpine_OPS)
#pragma GCC visibility pop
