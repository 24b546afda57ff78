#pragma once
// Segment of a string. Operations 1 to 4 are those of QorIRouSubObject (which segments also offer as a
// separate interface); the dictionary parent is the base object.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 Parent: routable product owning the sub-object
//   2 GetConnection: network connection attached; empty when none
//   3 ListConnections: its connections
//   4 ListConnectors: connectors made from it
//   15 AddSetPointLineCtr: "SetPointLineCtr" followed by the index
//   24 GetVisuPlane: S_FALSE when the string has no section
//   25 IsSelectable: S_OK or E_FAIL
//   26 GetForwardSupportLine: oriented from node 1 to node 2
//   27 GetLimitedSupportLine: limited by the two nodes
//   28 GetLimitedCenterLine: limited by the two nodes
//   29 GetTurnLimitedCenterLine: cut back to the turn tangent points; turn-arc display data of each end node
//   30 GetTurnLimitedSupportLine: the same on the support line
//   31 InsertNode: splits the segment at the point

#define QorIRouSegment_OPS(X) \
  X(HRESULT, Parent, (QorIRouProduct_var& oProduct), (oProduct), ) \
  X(HRESULT, GetConnection, (QorIRouNetworkConnection_var& oConnection), (oConnection), ) \
  X(HRESULT, ListConnections, (QorListValQorIRouConnection_var& oConnections), (oConnections), ) \
  X(HRESULT, ListConnectors, (QorListValQorIRouConnector_var& oConnectors), (oConnectors), ) \
  X(HRESULT, GetNodes, (QorIRouNode_var& oNode1, QorIRouNode_var& oNode2), (oNode1, oNode2), ) \
  X(HRESULT, GetSupportCtr, (QorIRouLineConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetSupportLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, SetSupportLine, (const QorIMovable_var& iAxis, const QorMathLine& iLine), (iAxis, iLine), ) \
  X(HRESULT, GetOrientationCtr, (QorIRouPlaneConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetOrientationPlane, (const QorIMovable_var& iAxis, QorMathPlane& oPlane), (iAxis, oPlane), ) \
  X(HRESULT, SetOrientationPlane, (const QorIMovable_var& iAxis, const QorMathPlane& iPlane), (iAxis, iPlane), ) \
  X(HRESULT, GetCenterLineCtr, (QorIRouLineConnector_var& oConnector), (oConnector), ) \
  X(HRESULT, GetCenterLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, SetCenterLine, (const QorIMovable_var& iAxis, const QorMathLine& iLine), (iAxis, iLine), ) \
  X(HRESULT, AddSetPointLineCtr, (int iIndex, QorIRouLineConnector_var& oConnector), (iIndex, oConnector), ) \
  X(HRESULT, GetSetPointLineCtr, (const int& iIndex, QorIRouLineConnector_var& oConnector), (iIndex, oConnector), ) \
  X(HRESULT, GetSetPointLine, (const int& iIndex, const QorIMovable_var& iAxis, QorMathLine& oLine), (iIndex, iAxis, oLine), ) \
  X(HRESULT, GetSectionSetPoint, (int& oSetPoint), (oSetPoint), ) \
  X(HRESULT, SetSectionSetPoint, (int iSetPoint), (iSetPoint), ) \
  X(HRESULT, GetSectionPosition, (double& oX, double& oY, double& oAngle), (oX, oY, oAngle), ) \
  X(HRESULT, SetSectionPosition, (double iX, double iY, double iAngle), (iX, iY, iAngle), ) \
  X(HRESULT, ListParams, (QorListValQorBaseUnknown_var& oParameters), (oParameters), ) \
  X(HRESULT, GetConnectedProduct, (QorListValQorBaseUnknown_var& oProducts), (oProducts), ) \
  X(HRESULT, GetVisuPlane, (const QorMathPoint& iPoint, QorMathPlane& oPlane, QorMathLine& oLine), (iPoint, oPlane, oLine), ) \
  X(HRESULT, IsSelectable, (), (), ) \
  X(HRESULT, GetForwardSupportLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, GetLimitedSupportLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, GetLimitedCenterLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, GetTurnLimitedCenterLine, (const QorIMovable_var& iAxis, QorMathLine& oLine, QorMathPointf oArcPoint[2], QorMathDirectionf oArcDirection1[2], float oArcValue1[2], QorMathDirectionf oArcDirection2[2], float oArcValue2[2], float oArcValue3[2]), (iAxis, oLine, oArcPoint, oArcDirection1, oArcValue1, oArcDirection2, oArcValue2, oArcValue3), ) \
  X(HRESULT, GetTurnLimitedSupportLine, (const QorIMovable_var& iAxis, QorMathLine& oLine, QorMathPointf oArcPoint[2], QorMathDirectionf oArcDirection1[2], float oArcValue1[2], QorMathDirectionf oArcDirection2[2], float oArcValue2[2], float oArcValue3[2]), (iAxis, oLine, oArcPoint, oArcDirection1, oArcValue1, oArcDirection2, oArcValue2, oArcValue3), ) \
  X(HRESULT, InsertNode, (const QorIMovable_var& iAxis, const QorMathPoint& iPoint, QorIRouNode_var& oNode, QorIRouSegment_var& oSegment), (iAxis, iPoint, oNode, oSegment), )
QOR_DECLARE_INTERFACE(QorIRouSegment, QorBaseUnknown, QorIRouSegment_OPS)

extern template class QorListDetail::ListCore<QorIRouSegment_var>;
extern template class QorListVal<QorIRouSegment_var>;
#pragma GCC visibility pop
