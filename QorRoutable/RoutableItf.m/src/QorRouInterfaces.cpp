// Identifiers, metaobjects and load-time registration of the routable interfaces, and the exported
// lists of handles.
#include "QorIRouObject.h"
#include "QorIRouProduct.h"
#include "QorIRouFactory.h"
#include "QorIRouSubObject.h"
#include "QorIRouNode.h"
#include "QorIRouSegment.h"
#include "QorIRouString.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSection.h"
#include "QorIRouRoundSection.h"
#include "QorIRouRectSection.h"
#include "QorIRouConnection.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouBranchConnection.h"
#include "QorIRouEndConnection.h"
#include "QorIRouPartConnection.h"
#include "QorIRouNetworkConnectionEventSubscriber.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouContour.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouRectangle.h"
#include "QorIRouPrism.h"

// Gives each routable interface its base, its identifier string and the library name, then
// instantiates the list templates for seven handle types. Specialised sections, connectors,
// contours, strings and network connections name their general interface as base, and the others
// name QorBaseUnknown. A base stands above the interfaces derived from it; keep that order, since
// dynamic initialisers within one source file run in the order of their definitions. The
// identifiers are all different, though some differ by a single digit, so a copied row needs a new
// one.
QOR_IMPLEMENT_INTERFACE(QorIRouObject, QorBaseUnknown, "{3260E798-1B70-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouProduct, QorBaseUnknown, "{3672E9B0-1FAB-11D3-92DC-00104B1F6BD2}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouFactory, QorBaseUnknown, "{90A5A406-3AEC-11D3-B510-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouSubObject, QorBaseUnknown, "{C0076F94-1F63-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouNode, QorBaseUnknown, "{9DD73F92-1B78-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouSegment, QorBaseUnknown, "{A631DCEC-1B78-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouString, QorBaseUnknown, "{D6DD9E30-1B78-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouSegmentsString, QorIRouString, "{C40FF262-1B78-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouSection, QorBaseUnknown, "{609405F4-1DBA-11D3-B50B-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouRoundSection, QorIRouSection, "{44575920-2045-11D3-88CE-006008AFEAC9}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouRectSection, QorIRouSection, "{3D3E7730-2045-11D3-88CE-006008AFEAC9}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouConnection, QorBaseUnknown, "{75829F52-3AED-11D3-B510-006094EB6E57}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouNetworkConnection, QorBaseUnknown, "{1179FAD0-33F7-11D3-88D3-006008AFEAC9}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouBranchConnection, QorIRouNetworkConnection, "{260E76B5-366E-11D3-88D3-006008AFEAC9}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouEndConnection, QorIRouNetworkConnection, "{260E76B6-366E-11D3-88D3-006008AFEAC9}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouPartConnection, QorIRouNetworkConnection, "{260E76B2-366E-11D3-88D3-006008AFEAC9}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouNetworkConnectionEventSubscriber, QorBaseUnknown, "{F1D6E087-7FA0-11D3-892A-0004AC963B8D}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouConnectable, QorBaseUnknown, "{58895307-222D-11D3-8913-0004AC963B8D}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouConnector, QorBaseUnknown, "{7F2EC44B-1F31-11D3-8913-0004AC963B8D}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouLineConnector, QorIRouConnector, "{7F2EC44D-1F31-11D3-8913-0004AC963B8D}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouPointConnector, QorIRouConnector, "{7F2EC44E-1F31-11D3-8913-0004AC963B8D}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouPlaneConnector, QorIRouConnector, "{7F2EC450-1F31-11D3-8913-0004AC963B8D}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouContour, QorBaseUnknown, "{48A0E270-2079-11D3-92DC-00104B1F6BD2}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouLinesLoop, QorIRouContour, "{5659EE80-2079-11D3-92DC-00104B1F6BD2}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouRectangle, QorIRouContour, "{50C9C3C0-2079-11D3-92DC-00104B1F6BD2}", "QorRoutable")
QOR_IMPLEMENT_INTERFACE(QorIRouPrism, QorBaseUnknown, "{5D1EC520-2079-11D3-92DC-00104B1F6BD2}", "QorRoutable")

template class QorListDetail::ListCore<QorIRouConnection_var>;
// ListCore has its own line because explicitly instantiating QorListVal emits only the members of
// QorListVal itself, not those of another template it uses.
template class QorListVal<QorIRouConnection_var>;
template class QorListDetail::ListCore<QorIRouConnector_var>;
// An explicit instantiation may appear only once in a program for the same type, so these lines
// must not be repeated in another source file.
template class QorListVal<QorIRouConnector_var>;
template class QorListDetail::ListCore<QorIRouContour_var>;
// Lists of the general contour handle; the two derived contour interfaces get no list of their own
// here.
template class QorListVal<QorIRouContour_var>;
template class QorListDetail::ListCore<QorIRouLineConnector_var>;
// A list of line connector handles is a type unrelated to the list of connector handles, although
// one interface derives from the other, so it needs its own pair.
template class QorListVal<QorIRouLineConnector_var>;
template class QorListDetail::ListCore<QorIRouNode_var>;
// Instantiation compiles every ordinary member of the list, used or not, so the handle type has to
// support all the operations they apply to it.
template class QorListVal<QorIRouNode_var>;
template class QorListDetail::ListCore<QorIRouPrism_var>;
template class QorListVal<QorIRouPrism_var>;
template class QorListDetail::ListCore<QorIRouSegment_var>;
// Another exported list needs both lines, and the header that defines its handle has to be
// included above.
template class QorListVal<QorIRouSegment_var>;
