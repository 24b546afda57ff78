#pragma once
// Stored results that this version's builds make otherwise.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// A library whose builds make otherwise some results an earlier version of it stored (under a former naming rule)
// registers a check that tells them (iHolder: an object holding a result stored under such a rule).
// A part holding one is built again whole as it opens, outside any user step, its references mapped onto the
// rebuilt cells as those of a part saved under former names are, and the document's open warning names the
// features whose results were made otherwise ("MfPartBuiltAgain"). Answers true (for static set-up).
bool QorMfAddBuiltOtherwiseCheck(bool (*iCheck)(const QorISpecObject_var& iHolder));
#pragma GCC visibility pop
