/*
 * Declares the inputs of a generated flange profile (angle, radius, length, direction and type),
 * along with the profile sketch itself, the guide curves and the support. The table is handed to
 * the declaring macro as a whole. Angle, radius and length can each be set, read as a double, or
 * fetched as a parameter object; direction and type are plain integers without such an object.
 */
#pragma once
// QorIFlangeSketchGenerator: draws a flange profile from an angle, a radius and a length.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIFlangeSketchGenerator_OPS(X) \
  X(int, SetSketchGeneratorAngle, (const double& iAngle), (iAngle), ) \
  X(int, GetSketchGeneratorAngleParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetSketchGeneratorAngle, (double& oAngle), (oAngle), ) \
  X(int, SetSketchGeneratorRadius, (const double& iRadius), (iRadius), ) \
  X(int, GetSketchGeneratorRadiusParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetSketchGeneratorRadius, (double& oRadius), (oRadius), ) \
  X(int, SetSketchGeneratorLength, (const double& iLength), (iLength), ) \
  X(int, GetSketchGeneratorLengthParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetSketchGeneratorLength, (double& oLength), (oLength), ) \
  X(int, SetSketchGeneratorDirection, (const int& iDirection), (iDirection), ) \
  X(int, GetSketchGeneratorDirection, (int& oDirection), (oDirection), ) \
  X(int, SetSketchGeneratorType, (const int& iType), (iType), ) \
  X(int, GetSketchGeneratorType, (int& oType), (oType), ) \
  X(int, SetSketchGeneratorProfile, (const QorISpecObject_var& iSketch), (iSketch), ) \
  X(int, ClearSketchGeneratorProfile, (), (), ) \
  X(int, GetSketchGeneratorProfile, (QorISpecObject_var& oSketch), (oSketch), ) \
  X(int, GetListGuideCurve, (QorListValQorISpecObject_var& oCurves), (oCurves), ) \
  X(int, GetSupport, (QorISpecObject_var& oSupport), (oSupport), )

// Here a dimension's rows run setter, parameter object, value: the angle has rows 1 to 3, the
// radius 4 to 6, the length 7 to 9. QorIRelief puts its setters last, so row offsets cannot be
// carried over from one interface to the other.
QOR_DECLARE_INTERFACE(QorIFlangeSketchGenerator, QorBaseUnknown, QorIFlangeSketchGenerator_OPS)
#pragma GCC visibility pop
