#pragma once
// Paths to faces and edges of mechanical results (library QorUIDriverMech). In alias chains a face or
// edge is named "Face.N" / "Edge.N" under its feature (or body): the N-th face or edge of that
// feature's result (of the body's result solid). The path's leaf is then the B-rep access of the cell
// (QorIRSur for a face, QorIREdge for an edge, both QorIBRepAccess and QorIFeaturize).
#pragma GCC visibility push(default)
#include "QorUIDriver/QorUISession.h"

class QorCell;

// [UI-active path..., feature, access of the cell] plus the pick point as last element when given;
// null when the cell is no face or edge of the feature's result. One reference for the caller.
QorPathElement* QorUIPathToCell(const QorUISession& iSession, QorBaseUnknown* iFeature, QorCell* iCell,
                                const double* iPoint = nullptr);
// The name of a cell under its feature ("Face.3"), "" when it is no face or edge of its result.
std::string QorUICellName(QorBaseUnknown* iFeature, QorCell* iCell);
#pragma GCC visibility pop
