#pragma once
// QorIShmMapTransfoRig: rigid transformation of a wall (12 coefficients).
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorIShmMapTransfo.h"

// Operations in table order; callers address them by position.
#define QorIShmMapTransfoRig_OPS(X) \
  X(int, SetMatrix, (const double* iMatrix), (iMatrix), ) \
  X(int, GetMatrix, (double* oMatrix), (oMatrix), )

QOR_DECLARE_INTERFACE(QorIShmMapTransfoRig, QorIShmMapTransfo, QorIShmMapTransfoRig_OPS)
#pragma GCC visibility pop
