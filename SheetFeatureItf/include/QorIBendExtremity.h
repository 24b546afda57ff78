#pragma once
// QorIBendExtremity: the relief at each end of a bend.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIBendExtremity_OPS(X) \
  X(int, GetBendExtremityTypeParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetBendExtremityType, (int& oType), (oType), ) \
  X(int, SetBendExtremityType, (const int& iType), (iType), ) \
  X(int, GetReliefRadialLengthParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetReliefRadialLength, (double& oLength), (oLength), ) \
  X(int, GetReliefAxialLengthParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetReliefAxialLength, (double& oLength), (oLength), )

QOR_DECLARE_INTERFACE(QorIBendExtremity, QorBaseUnknown, QorIBendExtremity_OPS)
#pragma GCC visibility pop
