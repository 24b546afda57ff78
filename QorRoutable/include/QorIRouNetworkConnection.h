#pragma once
// Connection of a slave node or segment to a master. Operation 1 is QorIRouConnection::Delete (network
// connections also offer QorIRouConnection); the dictionary parent is the base object.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 Delete: clears the links kept to it, then deletes it; nothing once deleted
//   6 GetSlaveSegment: empty when the slave is a node
//   7 GetSlaveNode: empty when the slave is a segment
//   8 IsValid: S_OK when consistent; E_FAIL when marked, deleted or inconsistent
//   9 MarkForDeletion: deleted at the next update propagation of the master product

#define QorIRouNetworkConnection_OPS(X) \
  X(HRESULT, Delete, (), (), ) \
  X(HRESULT, GetMasterLineCtr, (QorILinkableObject_var& oConnector), (oConnector), ) \
  X(HRESULT, GetMasterLine, (const QorIMovable_var& iAxis, QorMathLine& oLine), (iAxis, oLine), ) \
  X(HRESULT, GetMasterProduct, (QorIProduct_var& oProduct), (oProduct), ) \
  X(HRESULT, GetSlaveProduct, (QorIProduct_var& oProduct), (oProduct), ) \
  X(HRESULT, GetSlaveSegment, (QorIRouSegment_var& oSegment), (oSegment), ) \
  X(HRESULT, GetSlaveNode, (QorIRouNode_var& oNode), (oNode), ) \
  X(HRESULT, IsValid, (unsigned char iDeleteWhenInvalid), (iDeleteWhenInvalid), ) \
  X(HRESULT, MarkForDeletion, (), (), )
QOR_DECLARE_INTERFACE(QorIRouNetworkConnection, QorBaseUnknown, QorIRouNetworkConnection_OPS)
#pragma GCC visibility pop
