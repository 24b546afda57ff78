// Identifiers and metaobjects of the related-surface interfaces.
#include "Tolsurfmod/QorIRGE.h"
#include "Tolsurfmod/QorITTRS.h"
#include "Tolsurfmod/QorITTRSList.h"

QOR_IMPLEMENT_INTERFACE(QorIRGE, QorBaseUnknown, "{EFD38C8F-CD81-4E47-B0B4-38917541720B}", "Tolsurfmod")
QOR_IMPLEMENT_INTERFACE(QorITTRS, QorBaseUnknown, "{6A623182-3C67-4DF4-ACA9-D2763D3DAB98}", "Tolsurfmod")
// The TTRS list belongs to the tolerancing family's interfaces; it is declared here, with the modeler that
// implements it, so that the modeler needs no tolerancing library.
QOR_IMPLEMENT_INTERFACE(QorITTRSList, QorBaseUnknown, "{04D75D80-6054-11D3-A932-006094B99C4B}", "QorTPSInterfaces")
