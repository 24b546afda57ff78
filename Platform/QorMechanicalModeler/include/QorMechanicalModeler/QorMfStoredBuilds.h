#pragma once
// Stored results that this version's builds make otherwise.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <functional>

// A library whose builds make otherwise some results an earlier version of it stored (under a former naming rule)
// registers a check that tells them (iHolder: an object holding a result stored under such a rule).
// A part holding one is built again whole as it opens, outside any user step, its references mapped onto the
// rebuilt cells as those of a part saved under former names are, and the document's open warning names the
// features whose results were made otherwise ("MfPartBuiltAgain"). Answers true (for static set-up).
bool QorMfAddBuiltOtherwiseCheck(bool (*iCheck)(const QorISpecObject_var& iHolder));
// Writes on a feature of a part being read what its build does not read at the values stored (a record kept for
// later edits): a stored signature ("_MfSig") that matched what the feature reads matches again after the write, so
// that the stored result answers the feature as before and no update builds it again. A signature that did not
// match stays as stored. What the write changes must leave the feature's result as it is.
void QorMfWriteKeepingSignature(const QorISpecObject_var& iFeature, const std::function<void()>& iWrite);
#pragma GCC visibility pop
