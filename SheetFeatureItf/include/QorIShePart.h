#pragma once
// QorIShePart: marks the part's sheet-metal parameters feature; same operations as its base.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"
#include "QorISheetMetalParameters.h"

// No operation of its own.
#define QorIShePart_OPS(X)

QOR_DECLARE_INTERFACE(QorIShePart, QorISheetMetalParameters, QorIShePart_OPS)
#pragma GCC visibility pop
