#pragma once
// QorIShmMapTransfoCyl: cylindrical transformation of a bend.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorIShmMapTransfo.h"

// Operations in table order; callers address them by position.
// Dump(container) hides QorIShmMapTransfo::Dump() in this class: call that one through a
// QorIShmMapTransfo handle.
#define QorIShmMapTransfoCyl_OPS(X) \
  X(int, SetFDAxis, (const QorMathAxis& iAxis), (iAxis), ) \
  X(int, SetFPAxis, (const QorMathAxis& iAxis), (iAxis), ) \
  X(int, SetBendAngle, (double iAngle), (iAngle), ) \
  X(int, SetBendLength, (double iLength), (iLength), ) \
  X(int, GetFDAxis, (QorMathAxis& oAxis), (oAxis), ) \
  X(int, GetFPAxis, (QorMathAxis& oAxis), (oAxis), ) \
  X(int, GetBendAngle, (double& oAngle), (oAngle), ) \
  X(int, GetBendLength, (double& oLength), (oLength), ) \
  X(int, Dump, (const QorITpkContainer_var& iContainer), (iContainer), )

QOR_DECLARE_INTERFACE(QorIShmMapTransfoCyl, QorIShmMapTransfo, QorIShmMapTransfoCyl_OPS)
#pragma GCC visibility pop
