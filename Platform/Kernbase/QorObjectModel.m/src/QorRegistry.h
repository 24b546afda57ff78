#pragma once
// Internal entry points of the class dictionary.
#include "Kernbase/QorMetaClass.h"

QorMetaClass* QorRegistryBaseMeta();
// A metaobject's late types changed: resolutions must be recomputed.
void QorRegistryTouch();
// "X" for an address inside libX.so (empty when not in a library).
std::string QorLibraryOfAddress(const void* address);
