#pragma once
// Automation interface "UserSurfaces" of annotations; declared only.
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAUserSurface.h"

#define QorIAUserSurfaces_OPS(X) \
  X(HRESULT, Item, (long iIndex, QorIAUserSurface*& oItem), (iIndex, oItem), )
QOR_DECLARE_INTERFACE(QorIAUserSurfaces, QorIACollection, QorIAUserSurfaces_OPS)
