#pragma once
// Add-in of the tolerancing configuration workbench, found by its identifier.
#include "QorTPSInterfaces/QorTPSPlatformBases.h"

QOR_DECLARE_INTERFACE(QorITPSCfgAddin, QorIWorkbenchAddin, QOR_NO_OPS)
