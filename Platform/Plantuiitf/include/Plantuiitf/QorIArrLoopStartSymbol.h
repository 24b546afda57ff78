#pragma once
// Marker of the loop-start symbol shown at the first boundary picked when a loop is selected line by line:
// picking it ends the selection.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorIArrLoopStartSymbol_OPS(X)
QOR_DECLARE_INTERFACE(QorIArrLoopStartSymbol, QorBaseUnknown, QorIArrLoopStartSymbol_OPS)

// Marker of an editor's arrangement data.
#define QorIArrEditorData_OPS(X)
QOR_DECLARE_INTERFACE(QorIArrEditorData, QorBaseUnknown, QorIArrEditorData_OPS)
#pragma GCC visibility pop
