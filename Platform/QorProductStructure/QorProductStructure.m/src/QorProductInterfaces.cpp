// Identifiers of the product-structure interfaces.
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"

QOR_IMPLEMENT_INTERFACE(QorIProduct, QorBaseUnknown, "{A4FF2BCB-4FD8-4B06-8956-5DC730A3CD54}", "QorProductStructure1")
QOR_IMPLEMENT_INTERFACE(QorIMovable, QorBaseUnknown, "{5794051A-1B78-4C41-BFCD-72EA2BF668B5}", "QorProductStructure1")
QOR_IMPLEMENT_INTERFACE(QorIAsmGraphicProperties, QorBaseUnknown, "{EBAB7F3D-E0CD-492E-AA9A-240B1FA305AB}",
                        "QorProductStructure1")
