#pragma once
// Annotation view: the tolerancing objects it holds.
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

#define QorITPSView_OPS(X) \
  X(HRESULT, GetComponents, (QorITPSList** ioComponents), (ioComponents), )
QOR_DECLARE_INTERFACE(QorITPSView, QorBaseUnknown, QorITPSView_OPS)
#pragma GCC visibility pop
