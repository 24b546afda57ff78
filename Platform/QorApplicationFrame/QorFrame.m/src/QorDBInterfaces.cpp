// Identifiers of the frame's database-connection interfaces.
#include "QorApplicationFrame/QorDBInterfaces.h"

#include "Kernbase/QorDictionary.h"

// Defines three interfaces directly under QorBaseUnknown; their identifiers differ just in the
// last digit, so an added interface needs a value not used here.
QOR_IMPLEMENT_INTERFACE(QorIDBConnection, QorBaseUnknown, "{8C3F5A10-4B7E-4F2D-9A61-2E0C71D4B801}", "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIDBDocument, QorBaseUnknown, "{8C3F5A10-4B7E-4F2D-9A61-2E0C71D4B802}", "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(VRXILinkResolution, QorBaseUnknown, "{8C3F5A10-4B7E-4F2D-9A61-2E0C71D4B803}", "QorApplicationFrame")
