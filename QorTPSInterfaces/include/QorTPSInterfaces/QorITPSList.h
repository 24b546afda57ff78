#pragma once
// Reference-counted list of tolerancing objects (items are base objects, indexes from 0). Made only through
// QorCreateQorITPSList.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSList_OPS(X)                                                         \
  X(HRESULT, Count, (int* oCount), (oCount), )                                    \
  X(HRESULT, Item, (int iIndex, QorBaseUnknown** oItem), (iIndex, oItem), )       \
  X(HRESULT, AddAt, (int iIndex, QorBaseUnknown* iItem), (iIndex, iItem), )       \
  X(HRESULT, Remove, (QorBaseUnknown * iItem), (iItem), )
QOR_DECLARE_INTERFACE(QorITPSList, QorBaseUnknown, QorITPSList_OPS)

// A new list in *oList (one reference, the caller's), holding the items of iSource in order when a source is
// given (one more reference on each). E_FAIL with *oList untouched when oList is null; E_FAIL with *oList null
// when the source cannot be read.
HRESULT QorCreateQorITPSList(const QorITPSList* iSource, QorITPSList** oList);
#pragma GCC visibility pop
