// Identifier of the interference-display interface.
#include "QorHixUIInterfaces/QorIHixInterfereRep.h"

QOR_IMPLEMENT_INTERFACE(QorIHixInterfereRep, QorBaseUnknown, "{DE551E7C-7804-463D-9DAA-A3397E6AB2E0}", "QorHixUIInterfaces")
