#pragma once
// Tolerancing content of a document: its tolerancing sets.
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

#define QorITPSDocument_OPS(X) \
  X(HRESULT, GetSets, (QorITPSList** ioSets), (ioSets), )
QOR_DECLARE_INTERFACE(QorITPSDocument, QorBaseUnknown, QorITPSDocument_OPS)
#pragma GCC visibility pop
