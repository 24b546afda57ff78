#pragma once
// Placement of contour and prism products: the plane of a product's position relative to an axis
// (origin the translation, directions the first two matrix columns) and the position of a plane.
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorProductStructure/QorIMovable.h"

bool QorRouPlaneOfPosition(QorBaseUnknown* iProduct, const QorIMovable_var& iAxis, QorMathPlane& oPlane,
                           QorMathTransformation* oPosition);
QorMathTransformation QorRouPositionOfPlane(const QorMathPlane& iPlane);
