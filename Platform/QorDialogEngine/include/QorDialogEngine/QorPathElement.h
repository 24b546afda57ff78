#pragma once
// Paths of objects live in Kernbase; this name stays for the dialog engine's callers.
#include "Kernbase/QorPathElement.h"
