/*
 * Declares six reserved operations, four with one untyped argument and two with two; they bring
 * the table to 22 slots, and dropping an entry would fail the interface table test.
 */
#pragma once
// Roughness: a kind that is its own super type.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSRoughness_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved2, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved3, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved4, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved5, (void* iArg1, void* iArg2), (iArg1, iArg2), ) \
  X(HRESULT, Reserved6, (void* iArg1, void* iArg2), (iArg1, iArg2), )
QOR_DECLARE_INTERFACE(QorITPSRoughness, QorBaseUnknown, QorITPSRoughness_OPS)
#pragma GCC visibility pop
