#pragma once
// QorIShfBreakSamples: bend radius, angle and allowance of the parameters feature or of a bend, with their
// sample tables.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 2 follow the first 15 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIShfBreakSamples_OPS(X) \
  X(int, GetRadiusTableParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetRadiusTable, (QorISpecObject_var& oTable), (oTable), ) \
  X(int, UpdateFromRadiusTable, (int iMode), (iMode), ) \
  X(int, GetBendTableParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetBendTable, (QorISpecObject_var& oTable), (oTable), ) \
  X(int, UpdateFromBendTable, (int iMode), (iMode), ) \
  X(int, GetBendRadiusParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, SetBendRadius, (const double& iRadius), (iRadius), ) \
  X(int, GetBendRadius, (double& oRadius), (oRadius), ) \
  X(int, GetAngleParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, SetAngle, (const double& iAngle), (iAngle), ) \
  X(int, GetAngle, (double& oAngle), (oAngle), ) \
  X(int, GetAllowanceParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetAllowance, (double& oAllowance), (oAllowance), ) \
  X(int, FindTableSample, \
    (const double& iThickness, const double& iRadius, const double& iAngle), \
    (iThickness, iRadius, iAngle), ) \
  X(int, UpdateFromRadiusTable, (), (), ) \
  X(int, UpdateFromBendTable, (), (), )

QOR_DECLARE_INTERFACE(QorIShfBreakSamples, QorBaseUnknown, QorIShfBreakSamples_OPS)
#pragma GCC visibility pop
