#pragma once
// Trace channels of the plant-layout areas: "LayoutArea1" to "LayoutArea3".
#include "Kernbase/QorTrace.h"

QorTrace& QorLayoutAreaTrace(int iChannel);
