#pragma once
// QorIShePart: marks the part's sheet-metal parameters feature; same operations as its base.
#include "QorShfItfTypes.h"
#include "QorISheetMetalParameters.h"

// No operation of its own.
#define QorIShePart_OPS(X)

QOR_DECLARE_INTERFACE(QorIShePart, QorISheetMetalParameters, QorIShePart_OPS)
