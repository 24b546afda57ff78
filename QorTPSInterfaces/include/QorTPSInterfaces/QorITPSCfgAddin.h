#pragma once
// Add-in of the tolerancing configuration workbench, found by its identifier.
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"

QOR_DECLARE_INTERFACE(QorITPSCfgAddin, QorIWorkbenchAddin, QOR_NO_OPS)
