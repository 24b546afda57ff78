// Routable input error: no table of its own, every error carries its number, key and catalogue.
#include "QorRouInputError.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <cstdio>

// Creates input errors through a factory function that passes the number, key and message
// catalogue to the constructor and attaches an optional value as a text parameter, while
// GetErrorTable reports an empty table.
QOR_IMPLEMENT_CLASS_NOCREATE(QorRouInputError, QorInputError, QorKindClass, "QorNull", "QorRoutable")

const QorErrDsc* const QorRouInputError::errorTable = nullptr;
const unsigned int QorRouInputError::errorTableLength = 0;

void QorRouInputError::GetErrorTable(unsigned int* oLength, const QorErrDsc** oTable) const
{
  if (oLength) *oLength = errorTableLength;
  if (oTable) *oTable = errorTable;
}

QorRouInputError* QorRouInputError::Setup(const char* iText, int iValue)
{
  QorInputError::Setup(iText, iValue);
  return this;
}

QorRouInputError* QorRouNewInputError(unsigned int iId, const char* iKey, const double* iValue)
{
  auto* e = new QorRouInputError(iId, iKey, "QorRoutable");
  if (iValue) {
    char text[64];
    // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06; the result fits the
    // buffer well.
    std::snprintf(text, sizeof text, "%g", *iValue);
    QorUnicodeString p(text);
    e->SetNLSParameters(1, &p);
  }
  return e;
}
