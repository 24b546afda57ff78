#pragma once
// QorICornerRelief: the corner relief where bends meet.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 3 follow the first 16 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorICornerRelief_OPS(X) \
  X(int, GetCornerReliefTypeParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetCornerReliefType, (int& oType), (oType), ) \
  X(int, SetCornerReliefType, (const int& iType), (iType), ) \
  X(int, GetCornerRelievesModeParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetCornerRelievesMode, (int& oMode), (oMode), ) \
  X(int, SetCornerRelievesMode, (const int& iMode), (iMode), ) \
  X(int, GetBends, (QorListValQorISpecObject_var& oBends), (oBends), ) \
  X(int, CreateBends, (const QorListValQorISpecObject_var& iBends), (iBends), ) \
  X(int, ClearBends, (), (), ) \
  X(int, SetBends, (const QorListValQorISpecObject_var& iBends), (iBends), ) \
  X(int, RemoveBend, (const QorBaseUnknown_var& iBend), (iBend), ) \
  X(int, RemoveBuildCornerRelief, (const QorBaseUnknown_var& iRelief), (iRelief), ) \
  X(int, GetCornerReliefRadiusParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetCornerReliefRadius, (double& oRadius), (oRadius), ) \
  X(int, GetDualShape, (QorBody_var& oBody), (oBody), ) \
  X(int, SetForceUpdate, (), (), ) \
  X(int, GetBuildingBend, (QorISpecObject_var& oBend), (oBend), ) \
  X(int, SetBends, (const QorISpecObject_var& iBend), (iBend), ) \
  X(int, GetDualShape, (QorISpecObject_var& oSolid), (oSolid), )

QOR_DECLARE_INTERFACE(QorICornerRelief, QorBaseUnknown, QorICornerRelief_OPS)
#pragma GCC visibility pop
