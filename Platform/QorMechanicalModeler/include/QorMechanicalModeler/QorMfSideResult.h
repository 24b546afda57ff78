#pragma once
// A holder's side result.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMfShapeFeature.h"

class QorBrpScope;

// A result a holder keeps beside its own: bodies its build keeps for its own later reading, which no reader of
// the holder's result sees (QorMfGetResultBodies leaves them out), named by a scope of their own (a second label
// set of the holder's), written with the results when the document is saved and read back with them, taking no
// object of the document. Setting it replaces the former one, whose bodies leave the geometry factory unless
// something still holds them; no bodies drop it. Storing the holder's own result leaves it as it is; a copy of
// the holder holds none. The scope may be null; the holder keeps a reference to it.
void QorMfSetSideResult(const QorISpecObject_var& iHolder, const QorListValQorBaseUnknown_var& iBodies,
                        QorBrpScope* iScope);
// The bodies of a holder's side result (none when it keeps none).
QorListValQorBaseUnknown_var QorMfGetSideResultBodies(const QorISpecObject_var& iHolder);
// The scope naming them (null when none).
QorBrpScope* QorMfFindSideScopeOf(const QorISpecObject_var& iHolder);
// How a library's builds treat a holder's side result.
enum class QorMfSideResultUse {
  none,    // no build gives it one
  passed,  // a build may pass one on to it (its input's, as a feature that changes nothing passes its input on)
  given,   // each build gives it one, kept or dropped
};
// A library whose builds give side results tells how they treat each holder (iUse, one for the process). A holder
// given one is saved with its side result or with the mark that it keeps none (one read from a file whose holders
// kept none, and not built since, with the mark: it keeps its pieces in its views, as that file meant); one loaded
// with a stored result but neither (a part saved before such holders kept one, or changed outside the system) has
// its feature built again as the part opens, the document's open warning saying so. A holder no build gives one to
// that stores one (changed outside the system) is built again so too, the value dropped. Answers true (for static
// set-up).
bool QorMfSetSideResultsGiven(QorMfSideResultUse (*iUse)(const QorISpecObject_var& iHolder));
#pragma GCC visibility pop
