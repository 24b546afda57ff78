#pragma once
// Material-condition modifiers of a tolerance and of its datums.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// Codes answered by GetMaterialCondition.
enum QorTPSMaterialConditionCode {
  QorTPSMaterialNoValue = -1,
  QorTPSMaterialNoModifier = 0,
  QorTPSMaterialMaximum = 1,   // M
  QorTPSMaterialLeast = 2,     // L
  QorTPSMaterialRegardless = 3 // S
};

#define QorITPSMaterialCondition_OPS(X) \
  X(HRESULT, Reserved1, (void* iArg1, void* iArg2), (iArg1, iArg2), ) \
  X(HRESULT, GetMaterialCondition, (int* oCode, QorBaseUnknown* iDatum), (oCode, iDatum), )
QOR_DECLARE_INTERFACE(QorITPSMaterialCondition, QorBaseUnknown, QorITPSMaterialCondition_OPS)
#pragma GCC visibility pop
