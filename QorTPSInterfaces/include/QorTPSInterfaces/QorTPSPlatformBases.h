#pragma once
// Platform bases of the tolerancing visualisation and add-in interfaces.
#include "Kernbase/QorTie.h"

#include "QorVisualization/QorIVisu.h"

#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
