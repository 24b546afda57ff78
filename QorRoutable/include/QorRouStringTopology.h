#pragma once
// Moving between reference and instance sub-objects of routable products (exported by RoutableModel).
//   FindClass: the startup of that type in the container; empty when none.
//   GetRefSubObject: the sub-object instantiated directly from its type (the reference's own); empty for a
//     feature without startup or whose reference chain never reaches it.
//   IsRefSubObject: 1 when the feature is its own reference sub-object.
//   GetInstSubObject: the instance of iReference whose father is iFather; iReference itself when there is
//     none; with an empty father, the last instance.
//   FindSubObject: the first element of the feature's reference chain whose father is iFather; empty when none.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorRouTypes.h"

QorISpecObject_var FindClass(const char* iTypeName, const QorIContainer_var& iContainer);
QorISpecObject_var GetRefSubObject(const QorISpecObject_var& iFeature);
int IsRefSubObject(const QorISpecObject_var& iFeature);
QorISpecObject_var GetInstSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iReference);
QorISpecObject_var FindSubObject(const QorISpecObject_var& iFather, const QorISpecObject_var& iFeature);

// Links of a string's storage; each writes on the reference sub-objects and synchronises their instances.
//   LinkStringSegment / LinkStringNode: the sub-object goes into "HasSegments" / "HasNodes", before iBefore
//     or at the end; ioObject becomes its instance seen from the string.
//   LinkSegmentNodes / LinkNodeSegments: "Node1"/"Node2" of "SegmentDataOUT", "Segment1"/"Segment2" of
//     "NodeDataIN"; an empty argument leaves its member.
//   UnlinkNodeSegment / UnlinkSegmentNode: empties member iIndex (no synchronisation).
//   SetSegmentSection / GetSegmentSection: member "Section" of "SegmentDataIN" (read as seen from the
//     segment's product).
//   LinkNodeCtr: the point connector's "FromNode" names the node. LinkSegmentCtrs: "SupportCtr" and
//     "OrientationCtr" of the segment; the centre-line connector's "FromSegment" names the segment.
//   SetSlaveSupportLine: the support line of a segment set through its connector.
void LinkStringSegment(const QorIRouString_var& iString, QorIRouSegment_var& ioSegment, const QorIRouSegment_var& iBefore);
void LinkStringNode(const QorIRouString_var& iString, QorIRouNode_var& ioNode, const QorIRouNode_var& iBefore);
void LinkSegmentNodes(const QorIRouSegment_var& iSegment, const QorIRouNode_var& iNode1, const QorIRouNode_var& iNode2);
void LinkNodeSegments(const QorIRouNode_var& iNode, const QorIRouSegment_var& iSegment1, const QorIRouSegment_var& iSegment2);
void UnlinkNodeSegment(const QorIRouNode_var& iNode, int iIndex);
void UnlinkSegmentNode(const QorIRouSegment_var& iSegment, int iIndex);
void SetSegmentSection(const QorIRouSegment_var& iSegment, const QorIRouSection_var& iSection);
QorIRouSection_var GetSegmentSection(const QorIRouSegment_var& iSegment);
void LinkNodeCtr(const QorIRouNode_var& iNode, const QorIRouPointConnector_var& iConnector);
void LinkSegmentCtrs(const QorIRouSegment_var& iSegment, const QorIRouLineConnector_var& iSupport,
                     const QorIRouLineConnector_var& iCenter, const QorIRouPlaneConnector_var& iOrientation);
// Moving a segment (a node) with its connectors from string iFrom to string iTo: appended there, then
// placed at iPosition (1-based) when positive; iSwap 1 exchanges its two nodes (segments).
void ChangeSegmentFather(const QorIRouSegment_var& iSegment, const QorIRouString_var& iFrom, const QorIRouString_var& iTo,
                         const int& iPosition, const int& iSwap);
void ChangeNodeFather(const QorIRouNode_var& iNode, const QorIRouString_var& iFrom, const QorIRouString_var& iTo,
                      const int& iPosition, const int& iSwap);
HRESULT SetSlaveSupportLine(const QorIMovable_var& iAxis, const QorMathLine& iLine, const QorIRouSegment_var& iSegment);
// Diagnostics on channel "RoutableModelDmp" (level 2): "**** #ListSegments=<n>" ("**** #ListNodes=<n>")
// then the name of each segment (node) on a line of its own; nothing for an empty handle.
void DumpListSegments(const QorIRouSegmentsString_var& iString);
void DumpListNodes(const QorIRouString_var& iString);
#pragma GCC visibility pop
