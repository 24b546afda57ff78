// Out-of-process objects.
#include "QorOutOfProcess.h"

HRESULT QorLocalServerCreate(const CLSID&, const std::string&, IDispatch** out)
{
  *out = nullptr;
  return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT QorConnectActiveObject(const CLSID&, IDispatch** out)
{
  *out = nullptr;
  return MK_E_UNAVAILABLE;
}
