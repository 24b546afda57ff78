#pragma once
// Moved copies of a body's cells: the pairing of two bodies one of which is the other moved, and the items of
// a journal carried over to the moved cells.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathTransformation.h"

#include <unordered_map>

using QorShmCellMap = std::unordered_map<const QorGeometry*, QorGeometry*>;

class QorShmMovedCopy {
public:
  // Whether iSecond is iFirst moved by iMove, cell for cell in the bodies' order: as many cells of each
  // dimension, vertices at the moved points, edges between paired vertices, faces and volumes inside the
  // moved boxes of their pairs, faces on surfaces of one kind and the same way round on them. oPairs maps
  // each cell of iFirst to its pair (empty when false).
  static bool PairCells(QorBody* iFirst, QorBody* iSecond, const QorMathTransformation& iMove, double iTolerance,
                        QorShmCellMap& oPairs);
  // The items of a flat journal from position iFrom on, appended to oJournal: every first object replaced by
  // its pair, else by its image, else kept; every last object by its image (an item left without any then
  // dropped, but for deletions); keeps become modifications (but of a cell into itself, where the image is the
  // pair); activity and infos copied.
  static void MoveItems(const QorTpkJournalList& iJournal, int iFrom, const QorShmCellMap& iPairs,
                        const QorShmCellMap& iImages, QorTpkJournalList& oJournal);
  // The items of a journal appended to oJournal as they are, but for every first object that iPairs pairs,
  // replaced by its pair (a journal taken again for arguments made anew, the same cells at the same places).
  static void ReplaceOrigins(const QorTpkJournalList& iJournal, const QorShmCellMap& iPairs,
                             QorTpkJournalList& oJournal);
  // The cells of iBody that it kept from the body it was made from (those iPairs pairs), appended to oJournal:
  // each image (iImages) a modification of its pair (none where the image is the pair itself).
  static void ReportKeptCells(QorBody* iBody, const QorShmCellMap& iPairs, const QorShmCellMap& iImages,
                              QorTpkJournalList& oJournal);
  // The journal of the operation that made iResult, carried over to its images: MoveItems from the first item,
  // then ReportKeptCells.
  static void MoveJournal(QorBody* iResult, const QorTpkJournalList& iJournal, const QorShmCellMap& iPairs,
                          const QorShmCellMap& iImages, QorTpkJournalList& oJournal);
  // Each cell of iBody and its image in a copy of it (a copier answering ReadImage), where it has one.
  template <class Copies>
  static QorShmCellMap CellImages(QorBody* iBody, const Copies& iCopies)
  {
    QorShmCellMap images;
    for (int dimension = 0; dimension <= 3; ++dimension) {
      QorListPtrQorCell cells;
      iBody->GetAllCells(cells, dimension);
      for (QorCell* cell : cells)
        if (QorGeometry* image = iCopies.ReadImage(cell)) images[cell] = image;
    }
    return images;
  }
};
#pragma GCC visibility pop
