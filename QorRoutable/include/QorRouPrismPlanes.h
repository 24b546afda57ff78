#pragma once
// The bottom and top planes of a prism, in the prism's own frame (its plane connectors' planes read with
// no axis system): S_OK, or E_FAIL with both planes left as they were when a connector or its plane is
// missing.
#pragma GCC visibility push(default)
#include "QorIRouPrism.h"
#include "QorMathematics/QorMathPlane.h"

HRESULT QorRouGetPrismPlanes(const QorIRouPrism_var& iPrism, QorMathPlane& oBottom, QorMathPlane& oTop);
#pragma GCC visibility pop
