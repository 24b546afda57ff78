/*
 * Declares the full set of inputs of a punch: its type, the geometry that places it, the faces it
 * cuts or opens, seven dimensions and the stamping direction. Cutting faces and opened faces each
 * come in two lists, a user list and one without that prefix, with separate getters and setters.
 * The user lists also accept one face at a time through their Add operations. All signatures sit
 * in one table that the declaring macro receives, so a change to a row reaches whatever that macro
 * generates from it.
 */
#pragma once
// QorIPunch: the punch of a stamp: its kind, dimensions, placement inputs and stamping direction.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 3 follow the first 59 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIPunch_OPS(X) \
  X(int, GetType, (int& oType), (oType), ) \
  X(int, SetType, (const int& iType), (iType), ) \
  X(int, SetParametersForType, (const int* iType), (iType), ) \
  X(int, GetLimitsOption, (int& oOption), (oOption), ) \
  X(int, SetLimitsOption, (const int& iOption), (iOption), ) \
  X(int, GetSupport, (QorISpecObject_var& oSupport), (oSupport), ) \
  X(int, SetSupport, (const QorISpecObject_var& iSupport), (iSupport), ) \
  X(int, GetRefPlane, (QorISpecObject_var& oPlane), (oPlane), ) \
  X(int, SetRefPlane, (const QorISpecObject_var& iPlane), (iPlane), ) \
  X(int, GetSketch, (QorISpecObject_var& oSketch), (oSketch), ) \
  X(int, AttachSketch, (const QorISpecObject_var& iSketch), (iSketch), ) \
  X(int, SetSketch, (const QorISpecObject_var& iSketch), (iSketch), ) \
  X(int, GetOrientation, (int& oOrientation), (oOrientation), ) \
  X(int, SetOrientation, (const int& iOrientation), (iOrientation), ) \
  X(int, GetBody, (QorISpecObject_var& oBody), (oBody), ) \
  X(int, SetBody, (const QorISpecObject_var& iBody), (iBody), ) \
  X(int, GetCuttingFaces, (QorListValQorISpecObject_var& oFaces), (oFaces), ) \
  X(int, SetCuttingFaces, (const QorListValQorISpecObject_var& iFaces), (iFaces), ) \
  X(int, ClearCuttingFaces, (), (), ) \
  X(int, GetUserCuttingFaces, (QorListValQorISpecObject_var& oFaces), (oFaces), ) \
  X(int, SetUserCuttingFaces, (const QorListValQorISpecObject_var& iFaces), (iFaces), ) \
  X(int, AddUserCuttingFace, (const QorISpecObject_var& iFace), (iFace), ) \
  X(int, GetEdge, (QorISpecObject_var& oEdge), (oEdge), ) \
  X(int, SetEdge, (const QorISpecObject_var& iEdge), (iEdge), ) \
  X(int, GetBend, (QorISpecObject_var& oBend), (oBend), ) \
  X(int, SetBend, (const QorISpecObject_var& iBend), (iBend), ) \
  X(int, GetLength1Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetLength1, (double& oLength1), (oLength1), ) \
  X(int, SetLength1, (const double& iLength1), (iLength1), ) \
  X(int, GetLength2Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetLength2, (double& oLength2), (oLength2), ) \
  X(int, SetLength2, (const double& iLength2), (iLength2), ) \
  X(int, GetHeightParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetHeight, (double& oHeight), (oHeight), ) \
  X(int, SetHeight, (const double& iHeight), (iHeight), ) \
  X(int, GetAngle1Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetAngle1, (double& oAngle1), (oAngle1), ) \
  X(int, SetAngle1, (const double& iAngle1), (iAngle1), ) \
  X(int, GetAngle2Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetAngle2, (double& oAngle2), (oAngle2), ) \
  X(int, SetAngle2, (const double& iAngle2), (iAngle2), ) \
  X(int, GetRadius1Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetRadius1, (double& oRadius1), (oRadius1), ) \
  X(int, SetRadius1, (const double& iRadius1), (iRadius1), ) \
  X(int, GetRadius2Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetRadius2, (double& oRadius2), (oRadius2), ) \
  X(int, SetRadius2, (const double& iRadius2), (iRadius2), ) \
  X(int, UpdateStampingDirection, (), (), ) \
  X(int, SetStampingDirection, \
    (const QorMathPoint& iOrigin, const QorMathDirection& iDirection), \
    (iOrigin, iDirection), ) \
  X(int, GetStampingDirection, (QorISpecObject_var& oAxis), (oAxis), ) \
  X(int, GetStampingAxis, (double oOrigin[3], double oDirection[3]), (oOrigin, oDirection), ) \
  X(int, ComputePositionOnSupport, \
    (QorMathPoint& oPoint, QorMathDirection& ioDirection), \
    (oPoint, ioDirection), ) \
  X(int, ComputeSketchDirection, (QorMathVector& oDirection), (oDirection), ) \
  X(int, GetUserOpenedFaces, (QorListValQorISpecObject_var& oFaces), (oFaces), ) \
  X(int, SetUserOpenedFaces, (const QorListValQorISpecObject_var& iFaces), (iFaces), ) \
  X(int, AddUserOpenedFace, (const QorISpecObject_var& iFace), (iFace), ) \
  X(int, GetOpenedFaces, (QorListValQorISpecObject_var& oFaces), (oFaces), ) \
  X(int, SetOpenedFaces, (const QorListValQorISpecObject_var& iFaces), (iFaces), ) \
  X(int, CheckParameters, (int& oValid), (oValid), ) \
  X(int, ShareUserCuttingFaces, (), (), ) \
  X(int, GetStampingAxis, (QorMathPoint& oOrigin, QorMathDirection& oDirection), (oOrigin, oDirection), ) \
  X(int, MoveSketchToPoint, (const QorMathPoint& iPoint), (iPoint), )

// The dimensions fill rows 27 to 47, three rows each, in the order parameter object, getter,
// setter. Length1 starts at row 27 and Height, the third dimension, at 27 + 2 * 3 = 33, so
// GetHeight is row 34 and SetHeight row 35. A new dimension placed among them would move every
// later operation, which is why additions belong at the end. GetStampingAxis needs care as well:
// row 51 fills two arrays of three doubles, while row 61 fills a point and a direction.
// SetParametersForType takes a pointer to the type, whereas SetType takes a reference.
QOR_DECLARE_INTERFACE(QorIPunch, QorBaseUnknown, QorIPunch_OPS)
#pragma GCC visibility pop
