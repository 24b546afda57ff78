#pragma once
// Input error of the mathematics: raised on degenerate input (a line from two coincident points, a
// direction from a null vector, a plane from parallel directions, the inverse of a singular
// transformation). Raised as a pointer; the catcher releases it with Flush().
#pragma GCC visibility push(default)
#include "Kernbase/QorError.h"

class QorMathInputError : public QorInputError {
  QOR_DECLARE_ERROR(QorMathInputError)
public:
  QorMathInputError(unsigned int id, const char* key, const char* catalogue) : QorInputError(id, key, catalogue) {}
  explicit QorMathInputError(unsigned int id) : QorInputError(id) {}
  QorMathInputError(const QorMathInputError& other) : QorInputError(other) {}
};

// Identifiers of the errors (catalogue "QorMathErrorMsg").
enum QorMathInputErrorId : unsigned int {
  QorMathErrDegenerateLine = 0x4D0001,
  QorMathErrNullDirection = 0x4D0002,
  QorMathErrDegeneratePlane = 0x4D0003,
  QorMathErrSingularTransformation = 0x4D0004,
  QorMathErrBadCoefficientCount = 0x4D0005
};

// Raises the error of that identifier at the caller's location (its key comes from the class's table).
#define QOR_MATH_RAISE(id) QOR_RAISE(new QorMathInputError(id, nullptr, "QorMathErrorMsg"))
#pragma GCC visibility pop
