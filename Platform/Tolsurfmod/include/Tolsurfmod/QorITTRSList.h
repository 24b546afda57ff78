#pragma once
// Reference-counted list of related surfaces, indexed from 0. Made only through QorCreateQorITTRSList.
#pragma GCC visibility push(default)
#include "Tolsurfmod/QorITTRS.h"

#define QorITTRSList_OPS(X)                                                       \
  X(HRESULT, Count, (int* oCount), (oCount), )                                   \
  X(HRESULT, Item, (int iIndex, QorITTRS** oItem), (iIndex, oItem), )            \
  X(HRESULT, AddAt, (int iIndex, QorITTRS* iItem), (iIndex, iItem), )            \
  X(HRESULT, Remove, (QorITTRS * iItem), (iItem), )
QOR_DECLARE_INTERFACE(QorITTRSList, QorBaseUnknown, QorITTRSList_OPS)

// A new list in *oList (one reference, the caller's), holding the items of iSource in order when a
// source is given. E_FAIL, with *oList untouched, when oList is null; E_FAIL with *oList null when
// reading the source fails.
HRESULT QorCreateQorITTRSList(const QorITTRSList* iSource, QorITTRSList** oList);
#pragma GCC visibility pop
