#pragma once
// String of segments (operations 1 to 8 are QorIRouString's).
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "QorIRouString.h"

//   9 Initialize: one segment per pair of consecutive points; E_FAIL when the product already carries connectors
//   11 ListSegments: in order

#define QorIRouSegmentsString_OPS(X) \
  X(HRESULT, Initialize, (const QorIMovable_var& iAxis, const QorListValQorMathPoint& iPoints), (iAxis, iPoints), ) \
  X(HRESULT, AddSegment, (const QorIMovable_var& iAxis, const QorMathPoint& iPoint1, const QorMathPoint& iPoint2, const QorIRouSegment_var& iLinkTo, QorIRouSegment_var& oSegment), (iAxis, iPoint1, iPoint2, iLinkTo, oSegment), ) \
  X(HRESULT, ListSegments, (QorListValQorIRouSegment_var& oSegments), (oSegments), ) \
  X(HRESULT, DeleteSegment, (QorIRouSegment_var& ioSegment), (ioSegment), ) \
  X(HRESULT, Break, (const QorIRouNode_var& iNode, QorIRouSegmentsString_var& oNewString), (iNode, oNewString), ) \
  X(HRESULT, Concatenate, (const QorIRouNode_var& iEndNode, const QorIRouSegmentsString_var& iOther, const QorIRouNode_var& iOtherEndNode), (iEndNode, iOther, iOtherEndNode), ) \
  X(HRESULT, CalculateClockPlane, (const QorIMovable_var& iAxis, const QorMathPoint& iPoint1, const QorMathPoint& iPoint2, const QorIRouSegment_var& iPrevious, const QorIRouSegment_var& iNext, QorMathPlane& oPlane), (iAxis, iPoint1, iPoint2, iPrevious, iNext, oPlane), ) \
  X(HRESULT, ListNetworkConnections, (QorListValQorIRouConnection_var& oConnections), (oConnections), ) \
  X(HRESULT, GetStringLength, (const QorIMovable_var& iAxis, double& oLength), (iAxis, oLength), )
QOR_DECLARE_INTERFACE(QorIRouSegmentsString, QorIRouString, QorIRouSegmentsString_OPS)
#pragma GCC visibility pop
