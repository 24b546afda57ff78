#pragma once
// Round section (model units).
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouSection.h"

#define QorIRouRoundSection_OPS(X) \
  X(HRESULT, GetDiameter, (double& oDiameter), (oDiameter), ) \
  X(HRESULT, SetDiameter, (double iDiameter), (iDiameter), )
QOR_DECLARE_INTERFACE(QorIRouRoundSection, QorIRouSection, QorIRouRoundSection_OPS)
#pragma GCC visibility pop
