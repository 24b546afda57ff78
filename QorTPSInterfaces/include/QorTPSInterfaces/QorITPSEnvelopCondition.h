/*
 * Answers the flag as an int through oValue, because the HRESULT returned only tells whether the
 * call succeeded.
 */
#pragma once
// Envelope-condition flag of a dimension.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSEnvelopCondition_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetEnvelopCondition, (int* oValue), (oValue), )
QOR_DECLARE_INTERFACE(QorITPSEnvelopCondition, QorBaseUnknown, QorITPSEnvelopCondition_OPS)
#pragma GCC visibility pop
