#pragma once
// Debugging probe counting creations and deletions of the tolerancing classes (class "QorTPSPurifyImpl").
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "Kernbase/QorString.h"

// -1: "TPSPURIFY" not read yet; 0: not set; 1: set. Shared by every library that links TpsInterfaces.
extern "C" int QorTPSPurifyEnv;

// Debug hook of the constructors (iCreation 1) and destructors (0) of the tolerancing classes: when
// "TPSPURIFY" is set, reports the class name to an instance of "QorTPSPurifyImpl" created by name, or
// prints "===========> QorITPSPurify KO KO KO" when none can be created. Never fails.
void QorTPSPurifyProbe(const char* iClassName, int iCreation);

#define QorITPSPurify_OPS(X) \
  X(HRESULT, RecordDeletion, (QorString iClassName), (iClassName), ) \
  X(HRESULT, RecordCreation, (QorString iClassName), (iClassName), ) \
  X(HRESULT, Reserved1, (), (), )
QOR_DECLARE_INTERFACE(QorITPSPurify, QorBaseUnknown, QorITPSPurify_OPS)
#pragma GCC visibility pop
