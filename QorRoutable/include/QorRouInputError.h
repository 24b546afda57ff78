#pragma once
// Input error of the routable operations, messages in the catalogue "QorRoutable":
//   0 "InvalidSectionHeight", 1 "InvalidSectionWidth", 2 "InvalidSectionDiameter" (parameter: the value, "%g"),
//   3 "ConcatenateStringsNotInSameAssembly", 4 "ConcatenateInvalidNodeOnMaster",
//   5 "ConcatenateInvalidNodeOnSlave", 6 "ConcatenateNodesNotCoincide".
// Its error table is empty (errorTableLength 0, errorTable no entry): every error is made with its number, key
// and catalogue.
#pragma GCC visibility push(default)
#include "Kernbase/QorError.h"

class QorRouInputError : public QorInputError {
public:
  QOR_DECLARE_ERROR(QorRouInputError)
public:
  static const QorErrDsc* const errorTable;
  static const unsigned int errorTableLength;

  explicit QorRouInputError(unsigned int iId) : QorInputError(iId) {}
  QorRouInputError(unsigned int iId, const char* iKey, const char* iCatalogue) : QorInputError(iId, iKey, iCatalogue) {}

  // The base's set-up (source text and line), answering the error itself so a raise is one expression.
  QorRouInputError* Setup(const char* iText, int iValue);
};

// A QorRouInputError of that number, key and catalogue "QorRoutable"; with iValue, its one message
// parameter is the value written with "%g".
QorRouInputError* QorRouNewInputError(unsigned int iId, const char* iKey, const double* iValue = nullptr);
#pragma GCC visibility pop
