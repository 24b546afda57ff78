#pragma once
// Rectangular section (model units).
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouSection.h"

#define QorIRouRectSection_OPS(X) \
  X(HRESULT, GetWidth, (double& oWidth), (oWidth), ) \
  X(HRESULT, SetWidth, (double iWidth), (iWidth), ) \
  X(HRESULT, GetHeight, (double& oHeight), (oHeight), ) \
  X(HRESULT, SetHeight, (double iHeight), (iHeight), )
QOR_DECLARE_INTERFACE(QorIRouRectSection, QorIRouSection, QorIRouRectSection_OPS)
#pragma GCC visibility pop
