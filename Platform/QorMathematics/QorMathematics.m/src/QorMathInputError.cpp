// Input error of the mathematics.
#include "QorMathematics/QorMathInputError.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Pairs each mathematics error code with a named entry; the macro below attaches the table to
// QorMathInputError, so a new code raised in the mathematics needs its row here.
static const QorErrDsc kMathErrors[] = {
    {QorMathErrDegenerateLine, "MathDegenerateLine", "", ""},
    {QorMathErrNullDirection, "MathNullDirection", "", ""},
    {QorMathErrDegeneratePlane, "MathDegeneratePlane", "", ""},
    {QorMathErrSingularTransformation, "MathSingularTransformation", "", ""},
    {QorMathErrBadCoefficientCount, "MathBadCoefficientCount", "", ""},
};

QOR_IMPLEMENT_ERROR(QorMathInputError, QorInputError, "QorMathematics", kMathErrors)
