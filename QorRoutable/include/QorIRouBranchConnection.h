#pragma once
// Branch from a run segment.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouNetworkConnection.h"

#define QorIRouBranchConnection_OPS(X) \
  X(HRESULT, GetMasterSegment, (QorIRouSegment_var& oSegment), (oSegment), )
QOR_DECLARE_INTERFACE(QorIRouBranchConnection, QorIRouNetworkConnection, QorIRouBranchConnection_OPS)
#pragma GCC visibility pop
