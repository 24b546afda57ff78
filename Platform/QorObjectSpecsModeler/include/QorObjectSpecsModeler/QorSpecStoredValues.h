#pragma once
// Services for libraries that keep data of their own in documents (binary attribute values, implementation
// values made from them).
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"

#include <cstddef>
#include <string>

// Adds a check of the binary values of a type: a file holding one the check refuses is refused as damaged
// ("SpmFileDamaged", with the check's reason) before anything of it is loaded. Answers true (for static
// set-up).
bool QorSpecAddBinaryCheck(const char* iType,
                           bool (*iCheck)(const unsigned char* iBytes, std::size_t iCount, std::string& oReason));

// Implementation values made on demand: an object marked gets them from the provider (one for the process)
// the first time they are asked for (GetImplementationValue), unless they were set before.
void QorSpecSetImplementationProvider(void (*iProvide)(QorBaseUnknown* iObject));
void QorSpecSetImplementationOnDemand(QorBaseUnknown* iObject, bool iOnDemand);
#pragma GCC visibility pop
