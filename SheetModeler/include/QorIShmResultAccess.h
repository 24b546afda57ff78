#pragma once
// Result access of sheet-metal features per view: QorIShmResultAccess for the folded view (answered like
// the platform's QorIMMResultAccess), QorIShmResultAccessFP while a part is flattened. Both carry the
// operations of QorIResultAccess; returned objects carry one reference for the caller.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

QOR_DECLARE_INTERFACE(QorIShmResultAccess, QorIResultAccess, QOR_NO_OPS)
QOR_DECLARE_INTERFACE(QorIShmResultAccessFP, QorIResultAccess, QOR_NO_OPS)

// The pair (component view, result view) the flattened display shows: (1, 1) unless "QORKX_SHMPROCVIEW"
// starts with '0' (0, 0), '1' (1, 2) or '2' (1, 3); the variable is read once per process.
void GetDualViewValues(QorShmViewKind& oFirst, QorShmViewKind& oSecond);
#pragma GCC visibility pop
