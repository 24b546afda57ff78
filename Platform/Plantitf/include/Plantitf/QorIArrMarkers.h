#pragma once
// Markers of arrangement objects the space analysis treats apart:
//   QorIArrGrid, QorIArrNet: grids and networks, never checked for inclusion;
//   QorIArrObjectVisu: the display of an arrangement object that has no QorI3DGeoVisu of its own (grids,
//     nets, boxes): GetRepresentations answers its representations in a new array the caller deletes with
//     delete[] (null and 0 when it has none).
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

class QorRep;

QOR_DECLARE_INTERFACE(QorIArrGrid, QorBaseUnknown, QOR_NO_OPS)
QOR_DECLARE_INTERFACE(QorIArrNet, QorBaseUnknown, QOR_NO_OPS)

#define QorIArrObjectVisu_OPS(X) \
  X(HRESULT, GetRepresentations, (int& oCount, QorRep**& oReps), (oCount, oReps), )
QOR_DECLARE_INTERFACE(QorIArrObjectVisu, QorBaseUnknown, QorIArrObjectVisu_OPS)
#pragma GCC visibility pop
