#pragma once
// Paths of objects live in Kernbase; this name stays for the dialog engine's callers.
#pragma GCC visibility push(default)
#include "Kernbase/QorPathElement.h"
#pragma GCC visibility pop
