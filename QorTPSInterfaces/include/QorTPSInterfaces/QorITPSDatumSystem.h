#pragma once
// Datum reference frame (super type QorITPSDatum).
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSList.h"

// GetDatumRank: 1 primary, 2 secondary, 3 tertiary, the datum matched by implementation identity;
// S_OK with *oRank unchanged when the datum is not in the system.

#define QorITPSDatumSystem_OPS(X) \
  X(HRESULT, GetSystemType, (int* oType), (oType), ) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetDatums, (QorITPSList** oDatums), (oDatums), ) \
  X(HRESULT, GetDatumPrecedence, (QorBaseUnknown* iDatum, int* oRank), (iDatum, oRank), ) \
  X(HRESULT, GetDatumRank, (QorBaseUnknown* iDatum, int* oRank), (iDatum, oRank), )
QOR_DECLARE_INTERFACE(QorITPSDatumSystem, QorBaseUnknown, QorITPSDatumSystem_OPS)
#pragma GCC visibility pop
