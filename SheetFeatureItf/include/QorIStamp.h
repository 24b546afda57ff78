#pragma once
// QorIStamp: the stamp: its punch, die, relief and folded scar.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIStamp_OPS(X) \
  X(int, SetPunch, (const QorISpecObject_var& iPunch), (iPunch), ) \
  X(int, GetPunch, (QorISpecObject_var& oPunch), (oPunch), ) \
  X(int, SetMatrix, (const QorISpecObject_var& iMatrix), (iMatrix), ) \
  X(int, GetMatrix, (QorISpecObject_var& oMatrix), (oMatrix), ) \
  X(int, SetRelief, (const QorISpecObject_var& iRelief), (iRelief), ) \
  X(int, GetRelief, (QorISpecObject_var& oRelief), (oRelief), ) \
  X(int, GetFoldedScar, (QorISpecObject_var& oScar), (oScar), )

QOR_DECLARE_INTERFACE(QorIStamp, QorBaseUnknown, QorIStamp_OPS)
#pragma GCC visibility pop
