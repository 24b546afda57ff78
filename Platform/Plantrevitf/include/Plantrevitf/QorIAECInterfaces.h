#pragma once
// Legacy plant objects. A legacy plant document's root container holds QorIAECRootContainer objects;
// a root container leads to an AEC container whose members (listed through its QorIContainer) include
// connectables; a connectable (also QorIAECElement when it is an element) has connectors and knows the
// connectables connected to it; a connector offers a location: a position and two directions, in
// model millimetres.
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "Kernbase/QorTie.h"

class QorIAECContainer_var;
class QorIAECConnector_var;
class QorIAECConnectable_var;
using QorListValQorIAECConnector_var = QorListVal<QorIAECConnector_var>;
using QorListValQorIAECConnectable_var = QorListVal<QorIAECConnectable_var>;

// An AEC container: its members are listed through the container's QorIContainer.
QOR_DECLARE_INTERFACE(QorIAECContainer, QorBaseUnknown, QOR_NO_OPS)

#define QorIAECRootContainer_OPS(X) X(QorIAECContainer_var, GetAECContainer, (), (), )
QOR_DECLARE_INTERFACE(QorIAECRootContainer, QorBaseUnknown, QorIAECRootContainer_OPS)

// Marker of a connector; its geometry is its QorIAECLocation.
QOR_DECLARE_INTERFACE(QorIAECConnector, QorBaseUnknown, QOR_NO_OPS)

// Both operations answer a new list the caller deletes, or null when there is nothing.
#define QorIAECConnectable_OPS(X)                                               \
  X(QorListValQorIAECConnector_var*, ListConnectors, (), (), )                 \
  X(QorListValQorIAECConnectable_var*, ListConnectedConnectables, (), (), )
QOR_DECLARE_INTERFACE(QorIAECConnectable, QorBaseUnknown, QorIAECConnectable_OPS)

// Marker of a connectable that is an element.
QOR_DECLARE_INTERFACE(QorIAECElement, QorBaseUnknown, QOR_NO_OPS)

#define QorIAECLocation_OPS(X)                                                          \
  X(HRESULT, GetPosition, (double oPosition[3]), (oPosition), )                        \
  X(HRESULT, GetDirections, (double oFirst[3], double oSecond[3]), (oFirst, oSecond), )
QOR_DECLARE_INTERFACE(QorIAECLocation, QorBaseUnknown, QorIAECLocation_OPS)

// Legacy plant documents are "model" documents of the legacy store; their objects are no specification
// objects, so a link to a connector is kept as its number in its document:
//   QorAECConnectorNumber: the number (> 0) of a legacy plant connector of the store; 0 for anything else.
//   QorAECConnectorOfNumber: the connector of that number in the document of iDocumentRoot (a document's
//     linkable root, as a product's linked document gives it); null when there is none. One reference.
int QorAECConnectorNumber(QorBaseUnknown* iConnector);
QorBaseUnknown* QorAECConnectorOfNumber(QorBaseUnknown* iDocumentRoot, int iNumber);
#pragma GCC visibility pop
