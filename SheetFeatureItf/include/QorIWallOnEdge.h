/*
 * Expands one table into the interface of a wall built on selected edges. Its first part reads and
 * writes the stored inputs: edges, vertices, dimensions, constraints and integer options. Its
 * later part works on geometry, from checking the selection and finding an edge's ends to building
 * or updating the profile sketch and its plane. Several dimensions are offered both as a parameter
 * object and as a plain double; Height also has a setter here, while Angle, Length1 and Length2
 * have none.
 */
#pragma once
// QorIWallOnEdge: a wall raised on an edge of the part, drawn by a profile sketch it builds itself.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 1 follow the first 41 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIWallOnEdge_OPS(X) \
  X(int, GetListOfSpecEdge, (QorListValQorISpecObject_var& oEdges), (oEdges), ) \
  X(int, SetListOfSpecEdge, (const QorListValQorISpecObject_var& iEdges), (iEdges), ) \
  X(int, GetListVertex, (QorListValQorISpecObject_var& oVertices), (oVertices), ) \
  X(int, SetListVertex, (const QorListValQorISpecObject_var& iVertices), (iVertices), ) \
  X(int, GetHeightParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetHeight, (double& oHeight), (oHeight), ) \
  X(int, SetHeight, (const double& iHeight), (iHeight), ) \
  X(int, GetAngleParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetAngle, (double& oAngle), (oAngle), ) \
  X(int, GetFirstConstraint, (QorISpecObject_var& oConstraint), (oConstraint), ) \
  X(int, SetFirstConstraint, (const QorISpecObject_var& iConstraint), (iConstraint), ) \
  X(int, GetFirstConstraintValue, (double& oValue), (oValue), ) \
  X(int, SetFirstConstraintValue, (const double& iValue), (iValue), ) \
  X(int, GetSecondConstraint, (QorISpecObject_var& oConstraint), (oConstraint), ) \
  X(int, SetSecondConstraint, (const QorISpecObject_var& iConstraint), (iConstraint), ) \
  X(int, GetSecondConstraintValue, (double& oValue), (oValue), ) \
  X(int, SetSecondConstraintValue, (const double& iValue), (iValue), ) \
  X(int, GetLength1Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetLength1, (double& oLength1), (oLength1), ) \
  X(int, GetLength2Parm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetLength2, (double& oLength2), (oLength2), ) \
  X(int, GetOML, (int& oOML), (oOML), ) \
  X(int, SetOML, (const int& iOML), (iOML), ) \
  X(int, GetRefCotation, (int& oRefCotation), (oRefCotation), ) \
  X(int, SetRefCotation, (const int& iRefCotation), (iRefCotation), ) \
  X(int, GetUserBend, (int& oUserBend), (oUserBend), ) \
  X(int, SetUserBend, (const int& iUserBend), (iUserBend), ) \
  X(int, GetMatterSide, (int& oMatterSide), (oMatterSide), ) \
  X(int, SetMatterSide, (const int& iMatterSide), (iMatterSide), ) \
  X(int, GetSketchDirection, (int& oSketchDirection), (oSketchDirection), ) \
  X(int, SetSketchDirection, (const int& iSketchDirection), (iSketchDirection), ) \
  X(int, ComputeRemainingLengths, \
    (int iRefCotation, double iLength1, double iLength2, double& oFirst, double& oSecond), \
    (iRefCotation, iLength1, iLength2, oFirst, oSecond), ) \
  X(int, BuildProfileSketch, (QorISpecObject_var& oPlane, QorISpecObject_var& oSketch), (oPlane, oSketch), ) \
  X(int, CreateSketchPlane, \
    (const QorISpecObject_var& iEdge, QorISpecObject_var& oPlane, const QorISpecObject_var& iResult, \
     const QorIContainer_var& iContainer), \
    (iEdge, oPlane, iResult, iContainer), ) \
  X(int, GetEdgeDomain, (const QorISpecObject_var& iEdge, QorWire_var& oWire), (iEdge, oWire), ) \
  X(int, FeaturizeEdgeVertices, \
    (const QorISpecObject_var& iEdge, QorISpecObject_var& oStart, QorISpecObject_var& oEnd), \
    (iEdge, oStart, oEnd), ) \
  X(int, CheckEdgeSelection, (), (), ) \
  X(int, ComputeSketchAxis, \
    (double& oLength, double oOrigin[3], double oFirst[3], double oSecond[3]), \
    (oLength, oOrigin, oFirst, oSecond), ) \
  X(int, GetEdgeExtremities, \
    (const QorISpecObject_var& iEdge, double oStart[3], double oEnd[3]), \
    (iEdge, oStart, oEnd), ) \
  X(int, GetGeneratedWall, (const QorISpecObject_var& iFeature, QorISpecObject_var& oWall), (iFeature, oWall), ) \
  X(int, UpdateProfileSketch, (), (), ) \
  X(int, GetSupportWall, (const QorISpecObject_var& iEdge, QorISpecObject_var& oWall), (iEdge, oWall), )

// Parameters written as double[3], such as the three of ComputeSketchAxis, are plain pointers to
// the compiler, so a caller must provide room for three doubles in each. In a row the argument
// names must repeat the parameter order: exchanging iLength1 and iLength2 in
// ComputeRemainingLengths would still compile, both being double, and would silently swap the
// values when forwarded. GetSupportWall stands 42nd, after UpdateProfileSketch; a new row placed
// above it would move it to 43rd and break callers that use its position.
QOR_DECLARE_INTERFACE(QorIWallOnEdge, QorBaseUnknown, QorIWallOnEdge_OPS)
#pragma GCC visibility pop
