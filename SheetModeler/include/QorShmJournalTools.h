#pragma once
// Static tools that clean topological journals before they carry attributes and names from input cells
// to result cells: the followed cells of a body (those not bounding two cells of it), and, for a cell, its
// deletion items switched off when the journal also carries it forward. Results 1 or 0.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorTpkJournal.h"

class QorShmJournalTools {
public:
  QorShmJournalTools& operator=(const QorShmJournalTools&) = default;

  // Clean for each geometry in order; 0 at the first item of a type that cannot be sorted.
  static int Clean(QorTpkJournalList* iJournal, const QorListPtrQorGeometry& iGeometries);
  // The active deletion items of the geometry are made inactive when an active report or keep names it.
  static int Clean(QorTpkJournalList* iJournal, QorGeometry* iGeometry);
  // The active items (nested journals entered when active) whose first list holds the geometry.
  static int Extract(QorTpkJournalList* iJournal, QorGeometry* iGeometry, QorListPtrQorTpkJournal& oItems);
  // Sorted codes: 21 creation, 23 report or keep (23, 24, 25, 27), 26 deletion; 0 at another type.
  static int Sort(const QorListPtrQorTpkJournal& iItems, QorRawCollint& oCodes);
  // Cells that are no volume and bound fewer than two cells of the body: a solid's faces, a skin's
  // faces with its free edges and their free vertices, a wire's edges and its end vertices.
  static int GetFollowedCells(QorBody* iBody, QorListPtrQorGeometry& oCells);
  static int GetFollowedCells(QorDomain* iDomain, QorBody* iBody, QorListPtrQorGeometry& oCells);
  static int GetFollowedCells(QorCell* iCell, QorBody* iBody, QorListPtrQorGeometry& oCells);
};
#pragma GCC visibility pop
