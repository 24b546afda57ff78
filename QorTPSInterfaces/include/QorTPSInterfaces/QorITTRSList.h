#pragma once
// List of related surfaces (TTRS), indexes from 0; the related-surface modeler implements it.
#pragma GCC visibility push(default)
#include "Tolsurfmod/QorITTRSList.h"

// A new TTRS list in *oList, filled with the items of iSource when there is one: the modeler's
// QorCreateQorITTRSList, whose result is passed through. Tolerancing libraries make their TTRS lists here.
HRESULT QorCreateQorITTRSList2(const QorITTRSList* iSource, QorITTRSList** oList);
#pragma GCC visibility pop
