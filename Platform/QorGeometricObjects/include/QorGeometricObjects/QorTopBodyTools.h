#pragma once
// Tools over bodies built from existing cells.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"

class QorTopBodyTools {
public:
  // One body whose domains group the given cells in order with their orientations: consecutive
  // connected edges into wires, faces into one shell, volumes into a lump, vertices into a group. Freeze
  // mode 1 completes the body. Null when nothing can be built (no cell, or orientation count differs).
  // The domains made are appended to oDomains when asked.
  static QorBody* BuildBody(QorGeoFactory* iFactory, const QorListPtrQorCell& iCells, const QorRawCollint& iOrientations,
                            int iFreezeMode = 1, QorListPtrQorDomain* oDomains = nullptr);
};

class QorTopTools {
public:
  // The shell (body domain or volume shell) of the body that holds the edge through one of its faces;
  // null when none.
  static QorShell* GetShell(QorEdge* iEdge, QorBody* iBody);
  // The face filling the hole bounded by an inner loop of a face: same surface, loop reversed, put into
  // the new domain of the work body. Answers the new face (null when the edge is on no inner loop).
  static QorFace* GetComplementaryCell(QorBody* iBody, QorFace* iFace, QorEdge* iFirstEdgeOfLoop,
                                       QorListPtrQorCell& oCells, QorBody* iWorkBody, QorDomain* iNewDomain);
};

// The cells of one dimension of a body, iterable in the body's order.
class QorCellHashTable {
public:
  QorCellHashTable(QorBody* iBody, int iDimension);
  int Size() const { return _cells.Size(); }
  QorCell* Get(int iPosition) const { return _cells[iPosition]; }
  int Contains(const QorCell* iCell) const { return _cells.Locate(iCell) != 0; }
  // Iteration: Next answers the next cell, null after the last.
  QorCell* Next();
  void Reset() { _cursor = 0; }

private:
  QorListPtrQorCell _cells;
  int _cursor = 0;
};
#pragma GCC visibility pop
