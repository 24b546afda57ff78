#pragma once
// Kind of a tolerancing object and the value interfaces it answers.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// GetType and GetSuperType point at exported identifiers (IID_QorITPSFlatness ...), never freed.
// GetInterfaces: a new array (deleted by the caller, not the identifiers): the type, the super type, then the
// value interfaces the object offers, in a fixed order.

#define QorITPSSemanticValidity_OPS(X) \
  X(HRESULT, GetValidity, (int* oValidity), (oValidity), ) \
  X(HRESULT, GetType, (const IID** oType), (oType), ) \
  X(HRESULT, GetSuperType, (const IID** oSuperType), (oSuperType), ) \
  X(HRESULT, GetAllowedInterfaces, (int* oCount, const IID*** oInterfaces), (oCount, oInterfaces), ) \
  X(HRESULT, GetInterfaces, (int* oCount, const IID*** oInterfaces), (oCount, oInterfaces), )
QOR_DECLARE_INTERFACE(QorITPSSemanticValidity, QorBaseUnknown, QorITPSSemanticValidity_OPS)
#pragma GCC visibility pop
