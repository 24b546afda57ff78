#pragma once
// Constants of the mathematics. Lengths are model millimetres.
#pragma GCC visibility push(default)

// Pi and the angle unit factors (multiply degrees by QorDegreeToRadian to get radians).
inline constexpr double QorPI = 3.14159265358979323846;
inline constexpr double QorDegreeToRadian = QorPI / 180.0;
inline constexpr double QorRadianToDegree = 180.0 / QorPI;

// Length tolerance compared with squared lengths (a vector shorter than 1.0e-3 mm is degenerate), and its square.
inline constexpr double QorEpsilon = 1.0e-6;
inline constexpr double QorSquareEpsilon = 1.0e-12;
// Geometric epsilon: matrix coefficients not above it count as 0.
inline constexpr double QorEpsg = 1.0e-10;
// "No limit" value of parameter ranges and laws.
inline constexpr double QorMathInfinite = 1.0e10;

// Tolerances of the library's own classifications.
inline constexpr double QorMathAngularTolerance = 1.0e-9; // radians: parallel, orthogonal
inline constexpr double QorMathLengthTolerance = 1.0e-6;  // mm: coinciding lines, line parallel to a plane
// Shortest vector a direction can be made from.
inline constexpr double QorMathNullVectorLength = 1.0e-12;
#pragma GCC visibility pop
