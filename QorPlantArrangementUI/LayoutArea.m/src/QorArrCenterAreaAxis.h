#pragma once
#include "Kernbase/QorDictionary.h"
#include "Plantitf/QorILayoutArea.h"

// The area's axis at the centre of its contours, the contours that move with it put back in place; nothing
// changes for an empty handle, an area without a centre (no contour, nothing enclosed) or one that cannot move.
QOR_VISIBLE_FOR_TESTS void QorArrCenterAreaAxis(const QorILayoutArea_var& iArea);
