/*
 * Puts two reserved operations ahead of the one that hands back a datum through oDatum, which
 * makes 19 slots with the base object's 16.
 */
#pragma once
// Datum or datum system a tolerance refers to.
#pragma GCC visibility push(default)
#include "QorTPSInterfaces/QorITPSDatum.h"

#define QorITPSAssociatedReference_OPS(X) \
  X(HRESULT, Reserved1, (void* iReserved), (iReserved), ) \
  X(HRESULT, Reserved2, (void* iReserved), (iReserved), ) \
  X(HRESULT, GetDatumReference, (QorITPSDatum** oDatum), (oDatum), )
QOR_DECLARE_INTERFACE(QorITPSAssociatedReference, QorBaseUnknown, QorITPSAssociatedReference_OPS)
#pragma GCC visibility pop
