#pragma once
// The interface that addins of the plant-layout workbench implement.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"

#define QorIHixCfgAddin_OPS(X)
QOR_DECLARE_INTERFACE(QorIHixCfgAddin, QorIWorkbenchAddin, QorIHixCfgAddin_OPS)
#pragma GCC visibility pop
