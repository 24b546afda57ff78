#pragma once
// Connection to a part (or legacy plant part).
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouNetworkConnection.h"

#define QorIRouPartConnection_OPS(X) \
  X(HRESULT, GetAlignmentCtr, (QorIConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetAlignment, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, GetOrientationCtr, (QorIConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetOrientation, (const QorIMovable_var& iAxis, QorMathPlane& oPlane), (iAxis, oPlane), ) \
  X(HRESULT, GetFaceCtr, (QorIConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetFace, (const QorIMovable_var& iAxis, QorMathPlane& oPlane), (iAxis, oPlane), )
QOR_DECLARE_INTERFACE(QorIRouPartConnection, QorIRouNetworkConnection, QorIRouPartConnection_OPS)
#pragma GCC visibility pop
