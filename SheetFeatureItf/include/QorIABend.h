#pragma once
// QorIABend: automation face of a bend.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIABend_OPS(X) \
  X(HRESULT, get_Radius, (double& oRadius), (oRadius), ) \
  X(HRESULT, get_Angle, (double& oAngle), (oAngle), ) \
  X(HRESULT, get_KFactor, (double& oKFactor), (oKFactor), )

QOR_DECLARE_INTERFACE(QorIABend, QorIABase, QorIABend_OPS)
#pragma GCC visibility pop
