#pragma once
// QorIShmToolInOutPlugs: repairs the links at the ends of a tool's sheet-metal chain after an insertion,
// records the tool's plug behaviour and passes an empty generated tool's inputs to its outputs.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#define QorIShmToolInOutPlugs_OPS(X)                                                                     \
  X(int, UpdateAfterInsertion,                                                                           \
    (const QorISpecObject_var& iPrevious, const QorISpecObject_var& iInserted, const QorISpecObject_var& iNext), \
    (iPrevious, iInserted, iNext), )                                                                     \
  X(int, SetBehaviour, (int iBehaviour), (iBehaviour), )                                                 \
  X(int, UpdateIfEmpty, (), (), )
QOR_DECLARE_INTERFACE(QorIShmToolInOutPlugs, QorBaseUnknown, QorIShmToolInOutPlugs_OPS)
#pragma GCC visibility pop
