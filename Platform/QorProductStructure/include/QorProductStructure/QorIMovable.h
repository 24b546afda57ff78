#pragma once
// Position of a product (or movable feature), in millimetres; X * Y applies Y first.
//   GetPosition: this object's position relative to iReference (an empty handle: the father's frame);
//     callers pass a zero ioContext and iFlag 1.
//   GetAbsPosition: the position in the root's frame.
//   SetPosition: writes the position relative to iReference (empty: the father's frame).
//   ApplyTransformation: composes iTransformation (acting in iReference's frame, or the father's when
//     empty) onto the position.
// Set and apply answer E_FAIL on a reference product (it has no position) and change nothing then.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorProductStructure/QorPrdOptional.h"

class QorIMovable_var;

#define QorIMovable_OPS(X)                                                                              \
  X(HRESULT, GetPosition,                                                                              \
    (QorMathTransformation & oPosition, const QorIMovable_var& iReference, int& ioContext, int iFlag),  \
    (oPosition, iReference, ioContext, iFlag), )                                                       \
  QOR_ASM_OPTIONAL_##X(HRESULT, GetAbsPosition, (QorMathTransformation & oPosition), (oPosition), )    \
  QOR_ASM_OPTIONAL_##X(HRESULT, SetPosition,                                                           \
                       (const QorMathTransformation& iPosition, const QorIMovable_var& iReference,     \
                        int* ioContext, int iFlag),                                                    \
                       (iPosition, iReference, ioContext, iFlag), )                                    \
  QOR_ASM_OPTIONAL_##X(HRESULT, ApplyTransformation,                                                   \
                       (const QorMathTransformation& iTransformation, const QorIMovable_var& iReference, \
                        int* ioContext, int iFlag),                                                    \
                       (iTransformation, iReference, ioContext, iFlag), )
QOR_DECLARE_INTERFACE(QorIMovable, QorBaseUnknown, QorIMovable_OPS)
#pragma GCC visibility pop
