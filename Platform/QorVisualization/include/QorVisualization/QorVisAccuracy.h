#pragma once
// Display accuracy: the setting repository "Visualization", read at each call (a change made through the
// repository applies to the next tessellation or discretisation).
//   "AccuracyMode" (int, default 0: proportional; any other value: fixed)
//   "FixedAccuracy" (float, a model length, default 0.2)
//   "ProportionalAccuracy" (float, default 0.2)
#pragma GCC visibility push(default)

// Name of the repository.
extern const char* const QorVisAccuracyRepository;

int QorGet3DAccuracyMode();
float QorGet3DFixedAccuracy();
float QorGet3DProportionnalAccuracy();

// Chordal deviation (sag) for tessellating an object whose bounding radius is iSize: the fixed accuracy
// in fixed mode, proportional accuracy x iSize x 0.01 in proportional mode; never below 1.0e-6 x iSize.
double QorGet3DSagForSize(double iSize);
#pragma GCC visibility pop
