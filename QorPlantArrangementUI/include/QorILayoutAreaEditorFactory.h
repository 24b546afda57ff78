#pragma once
// The factory interface of the area property editor ("QorLayoutAreaEditor"), an extension of the editor manager.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"

QOR_DECLARE_INTERFACE(QorILayoutAreaEditorFactory, QorIGenericFactory, QOR_NO_OPS)
#pragma GCC visibility pop
