/*
 * Declares the operations through which callers read and change a bend: its two walls and their
 * orientations, thickness and K-factor, computed geometry, end features and corner relieves. One
 * X-macro table holds the signatures, and the declaring macro at the end receives that table
 * together with the base interface. The results come back through reference parameters, which
 * leaves the int return free for a status. The visibility push also covers the nested include and
 * must stay paired with the pop, or code after this header would inherit default visibility.
 */
#pragma once
// QorIBend: a bend between two walls.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 3 follow the first 34 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIBend_OPS(X) \
  X(int, GetShePart, (QorISpecObject_var& oShePart), (oShePart), ) \
  X(int, GetWall1, (QorISpecObject_var& oWall), (oWall), ) \
  X(int, GetOrientation1, (int& oOrientation), (oOrientation), ) \
  X(int, GetWall2, (QorISpecObject_var& oWall), (oWall), ) \
  X(int, GetOrientation2, (int& oOrientation), (oOrientation), ) \
  X(int, SetWall1, (const QorISpecObject_var& iWall), (iWall), ) \
  X(int, SetOrientation1, (int iOrientation), (iOrientation), ) \
  X(int, InvertOrientation1, (), (), ) \
  X(int, SetWall2, (const QorISpecObject_var& iWall), (iWall), ) \
  X(int, SetOrientation2, (int iOrientation), (iOrientation), ) \
  X(int, InvertOrientation2, (), (), ) \
  X(int, ComputeOrientations, (), (), ) \
  X(int, GetThicknessParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetThickness, (double& oThickness), (oThickness), ) \
  X(int, GetKFactorParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetKFactor, (double& oKFactor), (oKFactor), ) \
  X(int, GetOpenAngle, (double& oAngle), (oAngle), ) \
  X(int, ComputeAngle, (), (), ) \
  X(int, ComputeAllowance, (), (), ) \
  X(int, GetBendLength, (double& oLength), (oLength), ) \
  X(int, GetBendAxis, (QorMathAxis& oAxis), (oAxis), ) \
  X(int, GetListTransfo, (QorIShmMapListTransfo_var& oListTransfo), (oListTransfo), ) \
  X(int, GetBendExtremities, (QorListValQorISpecObject_var& oExtremities), (oExtremities), ) \
  X(int, SetNegativeShape, (int iSide, const QorISpecObject_var& iFeature), (iSide, iFeature), ) \
  X(int, GetNegativeShape, (int iSide, QorBody_var& oBody), (iSide, oBody), ) \
  X(int, GetManageCornerRelieves, (int& oManage), (oManage), ) \
  X(int, SetManageCornerRelieves, (int iManage), (iManage), ) \
  X(int, GetCornerRelieves, (QorListValQorISpecObject_var& oRelieves), (oRelieves), ) \
  X(int, SetCornerRelieves, (const QorListValQorISpecObject_var& iRelieves), (iRelieves), ) \
  X(int, RemoveCornerRelief, (const QorBaseUnknown_var& iRelief), (iRelief), ) \
  X(int, RemoveAllCornerRelieves, (), (), ) \
  X(int, DeleteCornerRelief, (const QorBaseUnknown_var& iRelief), (iRelief), ) \
  X(int, GetBuildCornerRelieves, (QorListValQorISpecObject_var& oRelieves), (oRelieves), ) \
  X(int, SetBuildCornerRelieves, (const QorListValQorISpecObject_var& iRelieves), (iRelieves), ) \
  X(int, GetNegativeShapeFeature, (int iSide, QorISpecObject_var& oFeature), (iSide, oFeature), ) \
  X(int, SetCornerRelieves, (const QorISpecObject_var& iRelief), (iRelief), ) \
  X(int, SetBuildCornerRelieves, (const QorISpecObject_var& iRelief), (iRelief), )

// Each row gives return type, name, parenthesised parameters, matching argument names and an empty
// fifth field, so a renamed parameter must change in both lists. Names are not unique:
// SetCornerRelieves is row 29 with a list and row 36 with a single object, and
// SetBuildCornerRelieves is likewise rows 34 and 37. Inserting a row earlier would shift all later
// positions under callers already compiled.
QOR_DECLARE_INTERFACE(QorIBend, QorBaseUnknown, QorIBend_OPS)
#pragma GCC visibility pop
