#pragma once
// Positions of a result's cells: "Feature/Face.N" and "Feature/Edge.N" name the N-th face and edge.
//
// A result put together from pieces (marked: QorMfCellMatch.h) numbers its cells by their identities in the result's scope, compared as lists of strings, then by geometric signature
// where identities tie; cells the scope does not name come last, by signature. That order depends only on
// the result at hand: the same whatever order the pieces were made or fused in, on any number of threads,
// and computed without building anything. Any other result numbers its cells in its own order. In a part of format
// 2.0 (QorMfNumbersCellsAsFormat20), the edges a cut keeps of its tool are compared by the rank that format keyed
// them with ("T<n>||#<R>", R among the cells the cut's result keys "T<n>||", by geometric signature), not by the
// faces they lie between, so that its numbers are those the release gave.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"

#include <vector>

class QorBody;
class QorCell;

// The faces (iDimension 2) or edges (1) of iBody, the result iElement holds, by position (index 0 is
// position 1).
std::vector<QorCell*> QorMfPositionsOf(const QorISpecObject_var& iElement, QorBody* iBody, int iDimension);
#pragma GCC visibility pop
