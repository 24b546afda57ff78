/*
 * Adds one indexed lookup to the collection interface and keeps its operations in a macro that the
 * interface table test expands again.
 */
#pragma once
// Automation interface "UserSurfaces" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAUserSurface.h"

#define QorIAUserSurfaces_OPS(X) \
  X(HRESULT, Item, (long iIndex, QorIAUserSurface*& oItem), (iIndex, oItem), )
QOR_DECLARE_INTERFACE(QorIAUserSurfaces, QorIACollection, QorIAUserSurfaces_OPS)
#pragma GCC visibility pop
