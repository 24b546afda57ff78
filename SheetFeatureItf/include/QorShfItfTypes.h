#pragma once
// Types named by the sheet-metal feature interfaces.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorShmPlatformTypes.h"

// The stored transformation list of a feature (declared by the modeler's interfaces).
class QorIShmMapListTransfo_var;

// A face set recognised in an existing solid (sheet-metal operators).
class QorShmRecognizedObject;

// Automation interfaces that name each other.
class QorIASheetMetalMfgEdge;
class QorIASheetMetalMfgFace;
class QorIASheetMetalMfgLoop;
class QorIASheetMetalParameters;
#pragma GCC visibility pop
