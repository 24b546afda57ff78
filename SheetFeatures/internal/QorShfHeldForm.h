#pragma once
// The form a view holds of a piece that a build has changed, where the view holds the piece otherwise than the
// pieces do (a stamped wall: the view its trace cut, the pieces its stamped form).
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorTpkJournal.h"

#include <vector>

enum class QorShfHeldFormOutcome {
  asHeld,   // the build took nothing from the piece: the view's form stands as it was
  trimmed,  // oForm: the view's form less what the build took
  failed    // the kernel could not tell: the caller keeps the piece
};

// A piece's domains before a build (iBefore, positions in iPiecesIn), after it (iNow, in iPieces) and as the view
// before the build held it (iHeld, in iView). What the build took from the piece (before less after) is cut from
// the view's form: oForm, a body of the caller's, keeps the view's cells where the cut does not reach; the cut's
// items go to ioJournal, each cell the cut makes from what the build took recorded as made from the cells of the
// piece after the build that bound it (a trimmed end is the same end in the view as in the pieces).
QorShfHeldFormOutcome QorShfHeldFormTrimmed(QorBody* iPiecesIn, const std::vector<int>& iBefore, QorBody* iPieces,
                                            const std::vector<int>& iNow, QorBody* iView,
                                            const std::vector<int>& iHeld, QorBody_var& oForm,
                                            QorTpkJournalList& ioJournal);
#pragma GCC visibility pop
