#pragma once
// Results numbered by identity, and the match of two results' cells by geometry.
//
// A result put together from pieces carries a mark; its positional names follow its cells' identities
// (QorMfPositions.h). The cells of two results of one solid (a result stored under a former rule and the one
// built now) can be matched by geometry.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"

class QorBody;
class QorCell;

// Marks the result a holder stores as numbered by identity (iMarked), or takes the mark off; the holder's
// up-to-date state is kept. Storing a new result on the holder (QorMfSetResultBodies) takes it off: whoever
// stores a result put together from pieces marks it after storing it.
void QorMfMarkOrderedByIdentity(const QorISpecObject_var& iHolder, bool iMarked = true);
// True when an element or its output result solid (the holders of the result it answers) is marked.
bool QorMfIsOrderedByIdentity(const QorISpecObject_var& iElement);
// Whether the part holding an object numbers its cells as the versions that wrote format 2.0 did: its document was
// read from a file of format 2.0, or its part was saved from such a document (the part's "_MfCells20",
// written as it is saved, so that a save and a reopening keep its numbers). False for a part made since.
bool QorMfNumbersCellsAsFormat20(const QorISpecObject_var& iObject);

// The cells of two results of one solid matched by geometry. Each face and edge of the first result, by
// position, goes to the cell of the second result of the same dimension that holds it: on the same surface
// (curve), of the same kind, the first cell's inner (middle) point inside it and its boundary points on its
// surface (curve). A first face may be part of a larger second face (the second unified what the first left
// split); likewise an edge. A first cell that no second cell holds, or that two would, goes to none; a second
// face holding the first face's inner point inside it goes before those on whose boundary that point lies
// (within the tolerance). Distances are compared to 10^-6 of the second result's diagonal, widened by the
// second cell's own tolerance.
class QorMfCellMatch {
public:
  QorMfCellMatch(QorBody* iFirst, QorBody* iSecond);
  ~QorMfCellMatch();
  QorMfCellMatch(const QorMfCellMatch&) = delete;
  QorMfCellMatch& operator=(const QorMfCellMatch&) = delete;
  // Faces (2) or edges (1) of the first result.
  int GetCount(int iDimension) const;
  // The second result's cell holding the first's cell of position iIndex (from 1) of that dimension; null when none.
  QorCell* CellOf(int iDimension, int iIndex) const;
  // The first position of the first result whose cell the second result's cell holds; 0 when none.
  int PositionOf(const QorCell* iSecond) const;

private:
  struct Data;
  Data* _d;
};
#pragma GCC visibility pop
