#pragma once
// 3D display of legacy tolerancing objects: the browser's switches and the annotation planes.
#pragma GCC visibility push(default)
#include <cstdint>

#include "QorMathematics/QorMathSingle.h"

// 0 while the browser's 3D command shows the tolerances of the sets, 1 otherwise.
extern "C" int QorTPSVisuTol3DState;
// 0 while the browser's related-surfaces command shows the faces of the sets' related surfaces, 1 otherwise.
extern "C" int QorTPSVisuRelatedState;

// The plane of a drafting annotation of the current legacy model from the user database: origin (values 1, 4,
// 7), first and second directions (2, 5, 8 and 3, 6, 9), made unit. 0 (nothing written) when a value is
// missing or not finite, or a direction is zero or parallel to the other.
int QorTPSAnnotationPlane(int32_t iElement, QorMathPointf& oOrigin, QorMathDirectionf& oFirst,
                          QorMathDirectionf& oSecond);
#pragma GCC visibility pop
