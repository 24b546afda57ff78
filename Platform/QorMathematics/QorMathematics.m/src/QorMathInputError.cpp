// Input error of the mathematics.
#include "QorMathematics/QorMathInputError.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

static const QorErrDsc kMathErrors[] = {
    {QorMathErrDegenerateLine, "MathDegenerateLine", "", ""},
    {QorMathErrNullDirection, "MathNullDirection", "", ""},
    {QorMathErrDegeneratePlane, "MathDegeneratePlane", "", ""},
    {QorMathErrSingularTransformation, "MathSingularTransformation", "", ""},
    {QorMathErrBadCoefficientCount, "MathBadCoefficientCount", "", ""},
};

QOR_IMPLEMENT_ERROR(QorMathInputError, QorInputError, "QorMathematics", kMathErrors)

void QorMathRaise(QorMathInputErrorId id, const char* file, int line)
{
  const char* key = "";
  for (const QorErrDsc& d : kMathErrors)
    if (d.id == id) key = d.key;
  (new QorMathInputError(id, key, "QorMathErrorMsg"))->Throw(file, line, 0);
  __builtin_unreachable();
}
