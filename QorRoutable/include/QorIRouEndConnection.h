#pragma once
// End connection to a master node.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouNetworkConnection.h"

#define QorIRouEndConnection_OPS(X) \
  X(HRESULT, GetMasterSegment, (QorIRouSegment_var& oSegment), (oSegment), ) \
  X(HRESULT, GetMasterNode, (QorIRouNode_var& oNode), (oNode), ) \
  X(HRESULT, GetMasterPointCtr, (QorIRouPointConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetMasterPoint, (const QorIMovable_var& iAxis, QorMathPoint& oPoint), (iAxis, oPoint), )
QOR_DECLARE_INTERFACE(QorIRouEndConnection, QorIRouNetworkConnection, QorIRouEndConnection_OPS)
#pragma GCC visibility pop
