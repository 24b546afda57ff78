#pragma once
// Add-in of the tolerancing configuration workbench, found by its identifier.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"

QOR_DECLARE_INTERFACE(QorITPSCfgAddin, QorIWorkbenchAddin, QOR_NO_OPS)
#pragma GCC visibility pop
