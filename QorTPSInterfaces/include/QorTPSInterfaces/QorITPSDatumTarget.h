/*
 * Leads from a datum target to its simple datum and to its target element, each handed back
 * through an out argument.
 */
#pragma once
// Datum target (super type QorITPSDatum).
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSDatumSimple.h"

#define QorITPSDatumTarget_OPS(X) \
  X(HRESULT, GetDatum, (QorITPSDatumSimple** oDatum), (oDatum), ) \
  X(HRESULT, GetTargetElement, (QorBaseUnknown** oElement), (oElement), )
QOR_DECLARE_INTERFACE(QorITPSDatumTarget, QorBaseUnknown, QorITPSDatumTarget_OPS)
#pragma GCC visibility pop
