/*
 * Declares access to an extrusion's two lengths, its type and sketch type, and its start and end
 * limits. The table feeds the declaring macro, so row order and exact signatures form the contract
 * with compiled callers. Both limits offer the same five operations: set the type, create from an
 * element, copy from another limit, get the limit and get its type.
 */
#pragma once
// QorIExtrude: the extruded wall, also answered by the rolled wall for its extrusion.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIExtrude_OPS(X) \
  X(int, GetShePart, (QorISpecObject_var& oShePart), (oShePart), ) \
  X(int, GetExtrudeLength1, (double& oLength), (oLength), ) \
  X(int, SetExtrudeLength1, (const double& iLength), (iLength), ) \
  X(int, GetExtrudeLength1Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetExtrudeLength2, (double& oLength), (oLength), ) \
  X(int, SetExtrudeLength2, (const double& iLength), (iLength), ) \
  X(int, GetExtrudeLength2Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, IsExtrudeLengthFormulaActive, (unsigned char& oActive), (oActive), ) \
  X(int, GetExtrudeTypeAttribute, (QorISpecAttribute_var& oAttribute), (oAttribute), ) \
  X(int, GetExtrudeType, (int& oType), (oType), ) \
  X(int, SetExtrudeType, (const int& iType), (iType), ) \
  X(int, GetExtrudeSketchType, (int& oType), (oType), ) \
  X(int, SetExtrudeSketchType, (int iType), (iType), ) \
  X(int, SetStartLimitType, (const int& iType), (iType), ) \
  X(int, CreateStartLimit, (const QorISpecObject_var& iElement), (iElement), ) \
  X(int, CopyStartLimit, (const QorISpecObject_var& iLimit), (iLimit), ) \
  X(int, GetStartLimit, (QorISpecObject_var& oLimit), (oLimit), ) \
  X(int, GetStartLimitType, (int& oType), (oType), ) \
  X(int, SetEndLimitType, (const int& iType), (iType), ) \
  X(int, CreateEndLimit, (const QorISpecObject_var& iElement), (iElement), ) \
  X(int, CopyEndLimit, (const QorISpecObject_var& iLimit), (iLimit), ) \
  X(int, GetEndLimit, (QorISpecObject_var& oLimit), (oLimit), ) \
  X(int, GetEndLimitType, (int& oType), (oType), )

// The start limit takes rows 14 to 18 and the end limit rows 19 to 23, so each end operation sits
// five rows after its start counterpart. SetExtrudeType takes a const int& but
// SetExtrudeSketchType a plain int; making them alike would alter how compiled callers must pass
// the argument.
QOR_DECLARE_INTERFACE(QorIExtrude, QorBaseUnknown, QorIExtrude_OPS)
#pragma GCC visibility pop
