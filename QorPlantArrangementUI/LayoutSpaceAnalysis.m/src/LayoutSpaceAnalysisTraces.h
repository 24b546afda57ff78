#pragma once
// Trace channels of the space analysis: "HixSpaceAnl1" to "HixSpaceAnl3".
#include "Kernbase/QorTrace.h"

QorTrace& HixSpaceAnl(int iChannel);
