#pragma once
// PdmLink's exported functions: connection to the PDM, batch mode, the PDM's file types.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorUnicodeString.h"

typedef QorListVal<QorUnicodeString> QorListValQorUnicodeString;

// Connects to the PDM: 1 when connected, 0 otherwise.
int VaultrixInitialize();
// Disconnects (only clears the state when not connected).
void VaultrixTerminate();
// -1 when not connected, else 1 when the PDM runs in batch mode, 0 when not.
int VaultrixGetBatchModeState();
void VaultrixBatchModeTrue();
void VaultrixBatchModeFalse();
// Appends the names of the PDM's file types of this application: 0, or the failure code.
int VaultrixGetListOfFileTypes(QorListValQorUnicodeString& list);
#pragma GCC visibility pop
