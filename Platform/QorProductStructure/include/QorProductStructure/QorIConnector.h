#pragma once
// A connector of a product: a feature of a type deriving "QorConnector", listed in its product's
// "_Connectors", that points to one geometric element (its defining element).
//   GetDefiningElement: the element (one reference), null when none is set or it was lost.
//   SetDefiningElement: replaces the element (null clears it). The link lives in the session only: a
//     loaded document's connectors start without one.
//   GetConnectable: the feature owning the connector (its product), one reference; null when none.
//   ListConnections: the connections (features offering QorIConnection) linked in either direction with the
//     connector or a connector of its reference chain, each once; a new list the caller deletes, never null.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#define QorIConnector_OPS(X)                                                              \
  X(QorBaseUnknown*, GetDefiningElement, (), (), )                                        \
  X(HRESULT, SetDefiningElement, (QorBaseUnknown* iElement), (iElement), )                \
  X(QorISpecObject*, GetConnectable, (), (), )                                            \
  X(QorListValQorBaseUnknown_var*, ListConnections, (), (), )
QOR_DECLARE_INTERFACE(QorIConnector, QorBaseUnknown, QorIConnector_OPS)

#pragma GCC visibility pop
