#pragma once
// Position of a product (or movable feature).
//   GetPosition: this object's position relative to iReference (an empty handle: the father's frame);
//     callers pass a zero ioContext and iFlag 1.
#include "Kernbase/QorTie.h"
#include "QorMathematics/QorMathTransformation.h"

class QorIMovable_var;

#define QorIMovable_OPS(X)                                                                         \
  X(HRESULT, GetPosition,                                                                         \
    (QorMathTransformation & oPosition, const QorIMovable_var& iReference, int& ioContext, int iFlag), \
    (oPosition, iReference, ioContext, iFlag), )
QOR_DECLARE_INTERFACE(QorIMovable, QorBaseUnknown, QorIMovable_OPS)
