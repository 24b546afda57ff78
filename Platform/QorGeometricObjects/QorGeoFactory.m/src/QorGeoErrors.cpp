// Failures of the kernel, raised as the platform's internal error.
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorError.h"

void QorOcct::RaiseFailure(const char* iWhat, const char* iFile, int iLine)
{
  QorInternalError* e = new QorInternalError(0x47450001u, "TopOpeFailure", "QorGeometricObjectsMsg");
  const char* params[1] = {iWhat ? iWhat : ""};
  e->SetNLSParameters(1, params);
  e->Throw(iFile, iLine, 0);
  __builtin_unreachable();
}
