// Identifiers of the product-structure interfaces.
#include "QorProductStructure/QorIAProduct.h"
#include "QorProductStructure/QorIAProducts.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorProductStructure/QorIConnection.h"
#include "QorProductStructure/QorIConnector.h"

// Ties each product-structure interface to its base interface, its identifier and the library that
// holds it. Nothing runs here beyond these definitions. Plain interfaces derive from
// QorBaseUnknown, while the last two use the automation form and derive from QorIABase and
// QorIACollection. Identifiers must stay distinct, because a query by identifier has nothing else
// to tell two interfaces apart; those of QorIAProduct and QorIAProducts differ in the final digit
// alone, so take care when copying a line to add a new one.
QOR_IMPLEMENT_INTERFACE(QorIProduct, QorBaseUnknown, "{A4FF2BCB-4FD8-4B06-8956-5DC730A3CD54}", "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIMovable, QorBaseUnknown, "{5794051A-1B78-4C41-BFCD-72EA2BF668B5}", "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIAsmGraphicProperties, QorBaseUnknown, "{EBAB7F3D-E0CD-492E-AA9A-240B1FA305AB}",
                        "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIPrdProperties, QorBaseUnknown, "{6C2B8E51-93F4-4D0A-B1E7-2F8C4A1D7E30}", "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIAsmPiecesFactory, QorBaseUnknown, "{0E9F3A72-5B6C-4E18-9D2A-7C4B1F8E6A53}",
                        "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIAsmNavigateStruct, QorBaseUnknown, "{B83D1C64-2A7E-4F95-8E06-3D9A5C2B7F18}",
                        "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIProductInSession, QorBaseUnknown, "{47E2A9D1-6F3B-4C80-A5D7-1B8E9C4F2A66}",
                        "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIConnector, QorBaseUnknown, "{9D4B2E17-3C6A-4F58-B0E1-5A7C8D2F4B91}", "QorProductStructure")
QOR_IMPLEMENT_INTERFACE(QorIConnection, QorBaseUnknown, "{C61E8A3F-2D57-4B9C-8F14-7A0B3E6D5C82}", "QorProductStructure")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIAProduct, QorIABase, "{3E7B9C25-8A41-4D6F-B2E9-6C1D0F5A8B37}", "QorProductStructure")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIAProducts, QorIACollection, "{3E7B9C25-8A41-4D6F-B2E9-6C1D0F5A8B38}",
                                   "QorProductStructure")
