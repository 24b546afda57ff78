#pragma once
// QorIRolledWall: the rolled (cylindrical) wall.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 2 follow the first 5 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIRolledWall_OPS(X) \
  X(int, GetShePart, (QorISpecObject_var& oShePart), (oShePart), ) \
  X(int, GetNeutralFibreRadius, (double& oRadius), (oRadius), ) \
  X(int, GetInnerRadius, (double& oRadius), (oRadius), ) \
  X(int, GetLimitsDistance, (double& oDistance), (oDistance), ) \
  X(int, GetListTransfo, (QorIShmMapListTransfo_var& oListTransfo), (oListTransfo), ) \
  X(int, GetThickness, (double& oRadius), (oRadius), ) \
  X(int, GetExtrusionExtent, (double& oRadius), (oRadius), )

QOR_DECLARE_INTERFACE(QorIRolledWall, QorBaseUnknown, QorIRolledWall_OPS)
#pragma GCC visibility pop
