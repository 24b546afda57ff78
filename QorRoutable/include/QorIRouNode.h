#pragma once
// Node of a string. Operations 1 to 4 are those of QorIRouSubObject (which nodes also offer as a separate
// interface); the dictionary parent is the base object.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 Parent: routable product owning the sub-object
//   2 GetConnection: network connection attached; empty when none
//   3 ListConnections: its connections
//   4 ListConnectors: connectors made from it
//   5 GetSegments: both emptied first; one stays empty at an extremity
//   7 GetPoint: read from the point connector
//   8 SetPoint: moves the point connector; the node's network connection is then rebuilt
//   12 GetSupportBendRadius: measured on the support lines
//   13 GetBendRadius: model units, from the turn-radius parameter
//   14 GetBendRadiusParam: empty when absent
//   15 SetBendRadius: model units, stored in metres ("QorRouTurnRadius")
//   19 SetAngleParam: CalculateAngle stored in radians ("QorRouAngle")
//   20 GetNodePosition: 0 first, 2 last, 1 inner or unknown
//   24 GetCenterLinePoint: statuses 1, 2, 3, 5, 6
//   25 GetSupportLinePoint: statuses 4, 5, 6
//   26 HasValidTurn: kind 0 support lines, 1 centre lines; status TurnFits or TurnDoesNotFit
//   27 CalculateAngle: degrees; status 4, 5 or 7
//   28 GetSmartRoute: route through a broken node, else the node point
//   29 ConnectToProduct: "RoutablePartConnection"
//   30 ConnectToAECProduct: "RoutableAECPartConnection"
//   31 Branch: "RoutableBranchConnection"
//   32 RouteFromNode: "RoutableEndConnection"
//   33 Disconnect: removes the node's connection

#define QorIRouNode_OPS(X) \
  X(HRESULT, Parent, (QorIRouProduct_var& oProduct), (oProduct), ) \
  X(HRESULT, GetConnection, (QorIRouNetworkConnection_var& oConnection), (oConnection), ) \
  X(HRESULT, ListConnections, (QorListValQorIRouConnection_var& oConnections), (oConnections), ) \
  X(HRESULT, ListConnectors, (QorListValQorIRouConnector_var& oConnectors), (oConnectors), ) \
  X(HRESULT, GetSegments, (QorIRouSegment_var& oSegment1, QorIRouSegment_var& oSegment2), (oSegment1, oSegment2), ) \
  X(HRESULT, GetPointCtr, (QorIRouPointConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetPoint, (const QorIMovable_var& iAxis, QorMathPoint& oPoint), (iAxis, oPoint), ) \
  X(HRESULT, SetPoint, (const QorIMovable_var& iAxis, const QorMathPoint& iPoint), (iAxis, iPoint), ) \
  X(HRESULT, IsExtremity, (unsigned char& oFlag), (oFlag), ) \
  X(HRESULT, IsBroken, (unsigned char& oFlag), (oFlag), ) \
  X(HRESULT, SetBroken, (const unsigned char& iFlag), (iFlag), ) \
  X(HRESULT, GetSupportBendRadius, (double& oRadius), (oRadius), ) \
  X(HRESULT, GetBendRadius, (double& oRadius), (oRadius), ) \
  X(HRESULT, GetBendRadiusParam, (QorIRweParm_var& oParameter), (oParameter), ) \
  X(HRESULT, SetBendRadius, (const double& iRadius), (iRadius), ) \
  X(HRESULT, GetAngle, (double& oAngle), (oAngle), ) \
  X(HRESULT, GetAngleParam, (QorIRweParm_var& oParameter), (oParameter), ) \
  X(HRESULT, SetAngle, (const double& iAngle), (iAngle), ) \
  X(HRESULT, SetAngleParam, (), (), ) \
  X(HRESULT, GetNodePosition, (int& oPosition), (oPosition), ) \
  X(HRESULT, ListParams, (QorListValQorBaseUnknown_var& oParameters), (oParameters), ) \
  X(HRESULT, ListConnectedSegments, (QorListValQorIRouSegment_var& oSegments, QorListValQorIRouNode_var& oNodes), (oSegments, oNodes), ) \
  X(HRESULT, ListExternalConnectedSegments, (QorListValQorIRouSegment_var& oSegments, QorListValQorIRouNode_var& oNodes), (oSegments, oNodes), ) \
  X(HRESULT, GetCenterLinePoint, (const QorIMovable_var& iAxis, QorMathPoint& oPoint1, QorMathPoint& oPoint2, QorRouNodeGeomStatus& oStatus), (iAxis, oPoint1, oPoint2, oStatus), ) \
  X(HRESULT, GetSupportLinePoint, (const QorIMovable_var& iAxis, QorMathPoint& oPoint1, QorMathPoint& oPoint2, QorRouNodeGeomStatus& oStatus), (iAxis, oPoint1, oPoint2, oStatus), ) \
  X(HRESULT, HasValidTurn, (const int& iKind, const QorIMovable_var& iAxis, QorMathPoint& oTangentPoint1, QorMathPoint& oTangentPoint2, QorRouNodeGeomStatus& oStatus), (iKind, iAxis, oTangentPoint1, oTangentPoint2, oStatus), ) \
  X(HRESULT, CalculateAngle, (double& oAngle, QorRouNodeGeomStatus& oStatus), (oAngle, oStatus), ) \
  X(HRESULT, GetSmartRoute, (QorListValQorMathPoint& oRoute), (oRoute), ) \
  X(HRESULT, ConnectToProduct, (const QorBaseUnknown_var& iAlignmentCtr, const QorBaseUnknown_var& iFaceCtr, const QorBaseUnknown_var& iOrientationCtr, QorIRouPartConnection_var& oConnection), (iAlignmentCtr, iFaceCtr, iOrientationCtr, oConnection), ) \
  X(HRESULT, ConnectToAECProduct, (const QorIProduct_var& iProduct, const QorBaseUnknown_var& iConnector, QorIRouPartConnection_var& oConnection), (iProduct, iConnector, oConnection), ) \
  X(HRESULT, Branch, (const QorBaseUnknown_var& iMasterLineCtr, QorIRouBranchConnection_var& oConnection), (iMasterLineCtr, oConnection), ) \
  X(HRESULT, RouteFromNode, (const QorBaseUnknown_var& iMasterPointCtr, const QorBaseUnknown_var& iMasterLineCtr, QorIRouEndConnection_var& oConnection), (iMasterPointCtr, iMasterLineCtr, oConnection), ) \
  X(HRESULT, Disconnect, (), (), )
QOR_DECLARE_INTERFACE(QorIRouNode, QorBaseUnknown, QorIRouNode_OPS)

extern template class QorListDetail::ListCore<QorIRouNode_var>;
extern template class QorListVal<QorIRouNode_var>;
#pragma GCC visibility pop
