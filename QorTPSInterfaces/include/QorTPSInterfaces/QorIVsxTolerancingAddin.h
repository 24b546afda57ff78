#pragma once
// Add-in of the tolerancing workbench, found by its identifier.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"

QOR_DECLARE_INTERFACE(QorIVsxTolerancingAddin, QorIWorkbenchAddin, QOR_NO_OPS)
#pragma GCC visibility pop
