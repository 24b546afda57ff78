#pragma once
// Feature holder of a routable product.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 AddSegment: new "RoutableSegment" feature
//   2 AddNode: new "RoutableNode" feature
//   3 AddSection: new section of that late type, recorded as the product's section
//   4 RemoveSegment: deletes its support, centre-line and orientation connectors, then the segment
//   5 RemoveNode: deletes its point connector, then the node
//   6 RemoveSection: deletes the section

#define QorIRouObject_OPS(X) \
  X(HRESULT, AddSegment, (QorIRouSegment_var& oSegment), (oSegment), ) \
  X(HRESULT, AddNode, (QorIRouNode_var& oNode), (oNode), ) \
  X(HRESULT, AddSection, (const QorString& iClassName, QorIRouSection_var& oSection), (iClassName, oSection), ) \
  X(HRESULT, RemoveSegment, (const QorIRouSegment_var& iSegment), (iSegment), ) \
  X(HRESULT, RemoveNode, (const QorIRouNode_var& iNode), (iNode), ) \
  X(HRESULT, RemoveSection, (const QorIRouSection_var& iSection), (iSection), )
QOR_DECLARE_INTERFACE(QorIRouObject, QorBaseUnknown, QorIRouObject_OPS)
#pragma GCC visibility pop
