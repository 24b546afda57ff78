#pragma once
// The rules a punch's dimensions must follow, by punch type, and the formulas derived from them.
#pragma GCC visibility push(default)

struct QorShfPunchValues {
  int type = 0;
  double height = 0, length1 = 0, length2 = 0, angle1 = 0, angle2 = 0, radius1 = 0, radius2 = 0;
  double resolution = 1.0e-3, thickness = 0;
  // Smallest arc radius of a curve or surface stamp's profile; 0 when the profile has no arc.
  double smallestArc = 0;
};

// Every rule of the type holds (angles in degrees; a comparison with NaN does not hold).
bool QorShfPunchRulesHold(const QorShfPunchValues& iValues);

// Height of a stiffening rib of length L1 on a bend of inner radius Rb opened by iOpenAngle degrees.
double QorShfPunchRibHeight(double iLength1, double iBendRadius, double iOpenAngle);

// Radius of the hole an extruded hole leaves in the flat pattern: L1/2 - H/tan(A1), A1 in degrees.
double QorShfDevelopedHoleRadius(double iLength1, double iHeight, double iAngle1);
#pragma GCC visibility pop
