// Identifiers of the legacy plant interfaces and their lists.
#include "Plantrevitf/QorIAECInterfaces.h"

// Gives the six legacy plant interfaces their identifiers under the library name Plantrevitf, and
// instantiates the two list types that the connectable's operations return.
QOR_IMPLEMENT_INTERFACE(QorIAECContainer, QorBaseUnknown, "{8447162F-A44A-4821-8205-CC616B9232A2}", "Plantrevitf")
QOR_IMPLEMENT_INTERFACE(QorIAECRootContainer, QorBaseUnknown, "{81EFDF3D-36FE-4476-8E49-7FE0203382D5}", "Plantrevitf")
QOR_IMPLEMENT_INTERFACE(QorIAECConnector, QorBaseUnknown, "{DDC669D0-19D8-45B8-B4DD-12A819530A69}", "Plantrevitf")
QOR_IMPLEMENT_INTERFACE(QorIAECConnectable, QorBaseUnknown, "{B3715CBB-B0A0-48D4-847B-7A0181D0DA13}", "Plantrevitf")
QOR_IMPLEMENT_INTERFACE(QorIAECElement, QorBaseUnknown, "{9A238F63-C9D7-46CD-9470-7BB9226BB462}", "Plantrevitf")
QOR_IMPLEMENT_INTERFACE(QorIAECLocation, QorBaseUnknown, "{D0757649-E842-4716-A2AC-F08361A1CB13}", "Plantrevitf")

template class QorListVal<QorIAECConnector_var>;
// Explicit instantiation emits the list's members in this library; the element type must be
// complete at this point.
template class QorListVal<QorIAECConnectable_var>;
