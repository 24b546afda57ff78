#pragma once
// QorIShmPart: the sheet-metal part: its parameters feature, reference feature and current feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShmPart_LIST(X) \
  X(HRESULT, SetSheetMetalParametersFeature, (const QorISpecObject_var& iParameters), (iParameters), ) \
  X(QorISpecObject_var, GetSheetMetalParametersFeature, (), (), ) \
  X(HRESULT, SetReferenceFeature, (const QorISpecObject_var& iFeature), (iFeature), ) \
  X(QorISpecObject_var, GetReferenceFeature, (), (), ) \
  X(HRESULT, SetCurrentFeature, (), (), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShmPartTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShmPart_OPS(X) QorIShmPart_LIST(QOR_DEFERRED_OP_##X)
#define QorIShmPart_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShmPart, R, N, P, A, Q)

QOR_DECLARE_INTERFACE(QorIShmPart, QorBaseUnknown, QorIShmPart_OPS)
#pragma GCC visibility pop
