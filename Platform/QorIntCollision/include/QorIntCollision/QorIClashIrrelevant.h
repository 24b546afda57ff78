#pragma once
// Clash irrelevance: an object tells that its clash with another object is expected (a part placed on a
// run, a connection at its end) and gives the reason shown to the user.
//   IsClashIrrelevant: 1 when the clash with iOther is irrelevant, oReason then set; 0 otherwise.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"

#define QorIClashIrrelevant_OPS(X)                                                                     \
  X(int, IsClashIrrelevant, (const QorBaseUnknown_var& iOther, QorUnicodeString& oReason), (iOther, oReason), )
QOR_DECLARE_INTERFACE(QorIClashIrrelevant, QorBaseUnknown, QorIClashIrrelevant_OPS)

// Asks iFirst about iSecond, then iSecond about iFirst: 1 with the reason of the first that calls the
// clash irrelevant; 0 with an empty reason when neither does (or either is null).
int QorSiIsClashIrrelevant(QorBaseUnknown* iFirst, QorBaseUnknown* iSecond, QorUnicodeString& oReason);
#pragma GCC visibility pop
