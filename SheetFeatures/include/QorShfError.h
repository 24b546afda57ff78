#pragma once
// The input error of the sheet-metal feature library: ids 0x20001 to 0x20008, keys "ShfInp1" to
// "ShfInp8", catalogue "QorShfErrorMsg".
#pragma GCC visibility push(default)
#include "Kernbase/QorError.h"

class QorShfError : public QorInputError {
  QOR_DECLARE_ERROR(QorShfError)
public:
  static const QorErrDsc errorTable[];
  static const unsigned int errorTableLength;

  explicit QorShfError(unsigned int iId = 0x20001);
  QorShfError(unsigned int iId, const char* iKey, const char* iCatalog);
  QorShfError(const QorShfError& iOther);
  ~QorShfError() override;

  // The base's set-up (source text and line), answering the error itself so a raise is one expression.
  QorShfError* Setup(const char* iText, int iValue);
};
#pragma GCC visibility pop
