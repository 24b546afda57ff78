#pragma once
// The profile of a swept flange in its sketch (u along the wall away from it, v away from the wall's
// face): it starts at P0 = (0, 0) on the guide edge, bends on the circle of radius R centred at (0, R)
// and ends in a straight leg of length L from P1 to P2.
#pragma GCC visibility push(default)

struct QorShfFlangeProfile {
  bool arc = true;  // the bend is an arc through P1, Pm, P0; otherwise a line from P1 to P0
  double p0[2] = {0.0, 0.0};
  double pm[2] = {0.0, 0.0};  // the arc's middle point
  double p1[2] = {0.0, 0.0};  // the end of the bend
  double p2[2] = {0.0, 0.0};  // the free end of the leg
};

// The profile of a flange kind (1 flange, 2 hem, 3 tear drop) for a radius, a leg length and, for a
// flange, the angle between the leg and the wall in degrees (exactly 180: two collinear lines).
// Answers 0 for any other kind (a user flange, 4, draws nothing).
int QorShfFlangeProfilePoints(int iKind, double iRadius, double iLength, double iAngle, QorShfFlangeProfile& oProfile);
#pragma GCC visibility pop
