/*
 * Declares the inputs that place a die (support, reference plane, sketch, orientation, body, edge
 * and second angle) and the operations on its stamping direction. Many operations share their
 * names with QorIPunch, but the tables are separate and their positions differ:
 * UpdateStampingDirection is row 22 here and row 48 there. Code that addresses operations by
 * position must therefore use the table of the interface it holds.
 */
#pragma once
// QorIMatrix: the die of a stamp.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 3 follow the first 21 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIMatrix_OPS(X) \
  X(int, GetSupport, (QorISpecObject_var& oSupport), (oSupport), ) \
  X(int, SetSupport, (const QorISpecObject_var& iSupport), (iSupport), ) \
  X(int, GetRefPlane, (QorISpecObject_var& oPlane), (oPlane), ) \
  X(int, SetRefPlane, (const QorISpecObject_var& iPlane), (iPlane), ) \
  X(int, GetSketch, (QorISpecObject_var& oSketch), (oSketch), ) \
  X(int, SetSketch, (const QorISpecObject_var& iSketch), (iSketch), ) \
  X(int, GetOrientation, (int& oOrientation), (oOrientation), ) \
  X(int, SetOrientation, (const int& iOrientation), (iOrientation), ) \
  X(int, GetBody, (QorISpecObject_var& oBody), (oBody), ) \
  X(int, SetBody, (const QorISpecObject_var& iBody), (iBody), ) \
  X(int, GetEdge, (QorISpecObject_var& oEdge), (oEdge), ) \
  X(int, SetEdge, (const QorISpecObject_var& iEdge), (iEdge), ) \
  X(int, GetAngle2Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetAngle2, (double& oAngle2), (oAngle2), ) \
  X(int, SetAngle2, (const double& iAngle2), (iAngle2), ) \
  X(int, GetSketchPlaneAxis, (), (), ) \
  X(int, SetStampingDirection, \
    (const QorMathPoint& iOrigin, const QorMathDirection& iDirection), \
    (iOrigin, iDirection), ) \
  X(int, GetStampingDirection, (QorISpecObject_var& oAxis), (oAxis), ) \
  X(int, GetStampingAxis, (double oOrigin[3], double oDirection[3]), (oOrigin, oDirection), ) \
  X(int, ComputePositionOnSupport, \
    (QorMathPoint& oPoint, QorMathDirection& ioDirection), \
    (oPoint, ioDirection), ) \
  X(int, ComputeSketchDirection, (QorMathVector& oDirection), (oDirection), ) \
  X(int, UpdateStampingDirection, (), (), ) \
  X(int, GetStampingAxis, (QorMathPoint& oOrigin, QorMathDirection& oDirection), (oOrigin, oDirection), ) \
  X(int, MoveSketchToPoint, (const QorMathPoint& iPoint), (iPoint), )

// GetStampingAxis is row 19 with two double arrays and row 23 with a point and a direction. The
// [3] in the array form is not enforced, since C++ turns such parameters into double pointers; the
// caller has to provide three doubles for each.
QOR_DECLARE_INTERFACE(QorIMatrix, QorBaseUnknown, QorIMatrix_OPS)
#pragma GCC visibility pop
