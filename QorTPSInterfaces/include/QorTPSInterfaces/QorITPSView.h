#pragma once
// Annotation view: the tolerancing objects it holds.
#include "QorTPSInterfaces/QorITPSList.h"

#define QorITPSView_OPS(X) \
  X(HRESULT, GetComponents, (QorITPSList** ioComponents), (ioComponents), )
QOR_DECLARE_INTERFACE(QorITPSView, QorBaseUnknown, QorITPSView_OPS)
