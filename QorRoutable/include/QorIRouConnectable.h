#pragma once
// Product carrying connectors in its "_Connectors" list.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 AddConnector: "PointConnector" placed at the point
//   2 AddConnector: "LineConnector" on the line
//   3 AddConnector: "PlaneConnector" on the plane
//   4 ListConnectors: appends those offering the interface, in list order (the list is not emptied)
//   5 SwapConnectors: exchanges their positions

#define QorIRouConnectable_OPS(X) \
  X(HRESULT, AddConnector, (const QorIMovable_var& iAxis, const QorMathPoint& iPoint, QorBaseUnknown_var& oConnector), (iAxis, iPoint, oConnector), ) \
  X(HRESULT, AddConnector, (const QorIMovable_var& iAxis, const QorMathLine& iLine, QorBaseUnknown_var& oConnector), (iAxis, iLine, oConnector), ) \
  X(HRESULT, AddConnector, (const QorIMovable_var& iAxis, const QorMathPlane& iPlane, QorBaseUnknown_var& oConnector), (iAxis, iPlane, oConnector), ) \
  X(HRESULT, ListConnectors, (const IID& iInterface, QorListValQorIRouConnector_var& ioConnectors), (iInterface, ioConnectors), ) \
  X(HRESULT, SwapConnectors, (const QorIRouConnector_var& iConnector1, const QorIRouConnector_var& iConnector2), (iConnector1, iConnector2), )
QOR_DECLARE_INTERFACE(QorIRouConnectable, QorBaseUnknown, QorIRouConnectable_OPS)
#pragma GCC visibility pop
