#pragma once
// QorIShfPrism: a wall, stamp or extrusion seen as a prism: a sketch swept along a direction over a
// thickness.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order. The last 1 follow the first 17 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIShfPrism_OPS(X) \
  X(int, SetSketch, (const QorISpecObject_var& iSketch), (iSketch), ) \
  X(int, GetSketch, (QorISpecObject_var& oSketch), (oSketch), ) \
  X(int, HasSketch, (), (), ) \
  X(int, GetProfile, (QorISpecObject_var& oProfile), (oProfile), ) \
  X(int, CheckDirection, (QorISpecObject_var& oPlane), (oPlane), ) \
  X(int, GetPlane, (QorPlane_var& oPlane), (oPlane), ) \
  X(int, GetDirection, (double oDirection[3]), (oDirection), ) \
  X(int, GetDirectionOrigin, (double oPoint[3]), (oPoint), ) \
  X(int, InvertDirection, (), (), ) \
  X(int, GetOrientedNormal, (int& oSign), (oSign), ) \
  X(int, GetThickness, (double& oThickness), (oThickness), ) \
  X(int, GetThicknessParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetSketchNormal, (double oNormal[3]), (oNormal), ) \
  X(int, GetResolution, (double& oResolution), (oResolution), ) \
  X(int, IsParallelToDirection, (const double iVector[3], double& oProduct), (iVector, oProduct), ) \
  X(int, IsPlaneNormalToDirection, (const QorMathPlane& iPlane), (iPlane), ) \
  X(int, UpdateDimensions, (), (), ) \
  X(int, GetDirectionVector, (double oPoint[3]), (oPoint), )

QOR_DECLARE_INTERFACE(QorIShfPrism, QorBaseUnknown, QorIShfPrism_OPS)
#pragma GCC visibility pop
