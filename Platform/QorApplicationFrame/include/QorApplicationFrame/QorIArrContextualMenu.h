#pragma once
// The contextual menu of an arrangement object: AppendMenuItems chains the object's items after the anchor
// item it is given (the anchor owns them, QorCmdAccess::SetNext). 0 when done. The frame's contextual menu
// (QorFrmContextMenu) lists them after the platform's items.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

class QorCmdAccess;

#define QorIArrContextualMenu_OPS(X) X(int, AppendMenuItems, (QorCmdAccess * iAnchor), (iAnchor), )
QOR_DECLARE_INTERFACE(QorIArrContextualMenu, QorBaseUnknown, QorIArrContextualMenu_OPS)
#pragma GCC visibility pop
