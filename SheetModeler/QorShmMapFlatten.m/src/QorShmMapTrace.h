#pragma once
// The trace channels of the mapping: "ShmMap" for the dumps, "ShmTopoTrace" for the map tools.
#include "Kernbase/QorTrace.h"

QorTrace& QorShmMapTrace();
QorTrace& QorShmTopoTrace();
// 1 when the environment variable MAP_DUMP is set (any value).
int QorShmMapDumpAsked();
