#pragma once
// Envelope-condition flag of a dimension.
#include "Kernbase/QorTie.h"

#define QorITPSEnvelopCondition_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetEnvelopCondition, (int* oValue), (oValue), )
QOR_DECLARE_INTERFACE(QorITPSEnvelopCondition, QorBaseUnknown, QorITPSEnvelopCondition_OPS)
