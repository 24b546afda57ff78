/*
 * Defines an input error class whose identifiers 0x20001 to 0x20008 pair with the keys ShfInp1 to
 * ShfInp8 in a static table, which the implementing macro receives.
 */
#include "QorShfError.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

const QorErrDsc QorShfError::errorTable[] = {
    {0x20001, "ShfInp1", "", ""}, {0x20002, "ShfInp2", "", ""}, {0x20003, "ShfInp3", "", ""},
    {0x20004, "ShfInp4", "", ""}, {0x20005, "ShfInp5", "", ""}, {0x20006, "ShfInp6", "", ""},
    {0x20007, "ShfInp7", "", ""}, {0x20008, "ShfInp8", "", ""}};
// Must match the rows of errorTable: a row added there needs this 8 raised to 9.
const unsigned int QorShfError::errorTableLength = 8;

QOR_IMPLEMENT_ERROR(QorShfError, QorInputError, "SheetFeatures", QorShfError::errorTable)

QorShfError::QorShfError(unsigned int iId) : QorInputError(iId) {}
QorShfError::QorShfError(unsigned int iId, const char* iKey, const char* iCatalog) : QorInputError(iId, iKey, iCatalog)
{
}
QorShfError::QorShfError(const QorShfError& iOther) = default;
QorShfError::~QorShfError() = default;

QorShfError* QorShfError::Setup(const char* iText, int iValue)
{
  QorError::Setup(iText, iValue);
  return this;
}

