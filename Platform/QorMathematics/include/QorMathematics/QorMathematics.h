#pragma once
// Every class of the mathematics.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMath2D.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathCurves.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathInputError.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathSingle.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMathematics/QorMathVector.h"
#pragma GCC visibility pop
