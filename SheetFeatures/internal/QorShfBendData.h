#pragma once
// The bend zone's formulas and the frame of a wall seen from a bend, shared by the bend's data, tools and
// builds. Angles in degrees; the formulas convert to radians themselves.
#pragma GCC visibility push(default)
#include "QorShmPlatformTypes.h"

#include "Kernbase/QorUnicodeString.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathVector.h"

#include <initializer_list>

// K-factor of the DIN formula for the inner radius and the thickness: ln(min(100, max(20 R, T) / T)) / ln 100 / 2.
double QorShfDinKFactor(double iRadius, double iThickness);
// The developed angle of a bend angle, in radians: pi - |A|; a negative stored angle develops as its
// absolute value.
double QorShfDevelopedAngle(double iAngle);
// Bend allowance: (R + K T) a - 2 (R + T) tan(min(a, pi/2) / 2), a the developed angle.
double QorShfBendAllowance(double iRadius, double iThickness, double iKFactor, double iAngle);
// Developed length of the bend zone from its allowance: B + 2 (R + T) tan(min(a, pi/2) / 2).
double QorShfBendZoneLength(double iRadius, double iThickness, double iAngle, double iAllowance);

// A wall's prism as a bend sees it: unit extrusion direction D, sketch plane, reference point and the
// oriented sign s (prism sign times the bend's orientation for that wall); s D is the oriented normal.
struct QorShfWallFrame {
  bool valid = false;
  bool hasPlane = false;
  QorMathVector direction{1, 0, 0};
  QorMathPlane plane;
  QorMathPoint point;
  int sign = 0;
};
// The bend axis between two walls: the crossing of the sketch planes moved along s D by R + T (s = 1) or
// R (s = -1); X = -s1 D1, Z along s1 D1 x s2 D2, Y = Z x X. 0 for parallel walls or planes that do not cross.
int QorShfComputeBendAxis(const QorShfWallFrame& iFirst, const QorShfWallFrame& iSecond, double iRadius,
                          double iThickness, QorMathAxis& oAxis);

// The inputs of a procedural report of the bend builds, in order, and as many "none" keys.
QorListValQorISpecObject_var QorShfReportInputs(std::initializer_list<QorISpecObject_var> iFeatures);
QorListVal<QorUnicodeString> QorShfNoKeys(int iCount);
#pragma GCC visibility pop
