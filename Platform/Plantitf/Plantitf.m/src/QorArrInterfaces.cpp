// Identifiers of the arrangement interfaces.
#include "Plantitf/QorIArrBoundary.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantitf/QorILayoutArea.h"

// Clients ask for an interface by its GUID, so each must be unique and stay as it is. All five
// derive straight from QorBaseUnknown, so having one interface implies none of the others.
QOR_IMPLEMENT_INTERFACE(QorILayoutArea, QorBaseUnknown, "{6C1D2E90-4B7A-4F35-8E21-9A0B3C5D7E14}", "Plantitf")
QOR_IMPLEMENT_INTERFACE(QorIArrProduct, QorBaseUnknown, "{8F4A6B21-3C9D-4E70-A512-7D6E8F9A0B31}", "Plantitf")
QOR_IMPLEMENT_INTERFACE(QorIArrBoundary, QorBaseUnknown, "{2E7B9C43-1D5F-4A86-B934-0C1D2E3F4A57}", "Plantitf")
QOR_IMPLEMENT_INTERFACE(QorIArrBox, QorBaseUnknown, "{4F6A8C0E-2B3D-4E5F-9172-83A4B5C6D7E8}", "Plantitf")
QOR_IMPLEMENT_INTERFACE(QorIArrVisuData, QorBaseUnknown, "{6A1C3E5F-7B9D-4F02-8416-2C3D4E5F6A7B}", "Plantitf")
