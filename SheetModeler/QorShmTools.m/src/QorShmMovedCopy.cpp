// Pairing of moved bodies and journals carried over to moved cells.
#include "QorShmMovedCopy.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathBox.h"

#include <typeinfo>

namespace {
// Boxes the eight moved corners. After a rotation any corner can become an extreme one, so moving
// just the low and high points would not do. The bits of k choose the high side of X, Y and Z: k =
// 5 gives high X, low Y, high Z. The result encloses the moved box but can be larger than the box
// of the moved cell.
QorMathBox MovedCellBox(const QorMathBox& iBox, const QorMathTransformation& iMove)
{
  QorMathBox moved;
  const QorMathPoint &l = iBox.GetLow(), &h = iBox.GetHigh();
  for (int k = 0; k < 8; ++k)
    moved.Add(iMove * QorMathPoint(k & 1 ? h.GetX() : l.GetX(), k & 2 ? h.GetY() : l.GetY(), k & 4 ? h.GetZ() : l.GetZ()));
  return moved;
}

// Whether each vertex of the edge is paired with itself.
bool SelfPaired(QorEdge* iEdge, const QorShmCellMap& iPairs)
{
  if (!iEdge) return false;
  for (QorVertex* v : {iEdge->GetStartVertex(), iEdge->GetEndVertex()}) {
    // An absent vertex does not prevent the match, so a closed edge without vertices passes.
    if (!v) continue;
    auto found = iPairs.find(v);
    if (found == iPairs.end() || found->second != v) return false;
  }
  return true;
}
}  // namespace

// Pairs the i-th cell of one body with the i-th cell of the other in each dimension, then checks
// that the move takes the one to the other. No other partner is searched for, so both bodies must
// list their cells in the same order. It is all or nothing: on false, oPairs is empty.
bool QorShmMovedCopy::PairCells(QorBody* iFirst, QorBody* iSecond, const QorMathTransformation& iMove,
                                double iTolerance, QorShmCellMap& oPairs)
{
  oPairs.clear();
  if (!iFirst || !iSecond) return false;
  const bool stays = iMove.IsIdentity();
  // Vertices must come before edges, because the edge test looks up the vertex pairs already made.
  for (int dimension = 0; dimension <= 3; ++dimension) {
    QorListPtrQorCell first, second;
    iFirst->GetAllCells(first, dimension);
    iSecond->GetAllCells(second, dimension);
    if (first.Size() != second.Size()) return oPairs.clear(), false;
    for (int i = 1; i <= first.Size(); ++i) {
      QorCell *a = first[i], *b = second[i];
      // A cell both bodies hold at one place, not moved (an edge's vertices their own pairs): its own pair.
      if (stays && a == b && (dimension != 1 || SelfPaired(dynamic_cast<QorEdge*>(a), oPairs))) {
        oPairs[a] = b;
        continue;
      }
      bool same = a->GetDimension() == b->GetDimension();
      if (same && dimension == 0) {
        same = (iMove * static_cast<QorVertex*>(a)->GetMathPoint()).DistanceTo(static_cast<QorVertex*>(b)->GetMathPoint()) <=
               iTolerance;
      } else if (same && dimension == 1) {
        QorEdge *ea = dynamic_cast<QorEdge*>(a), *eb = dynamic_cast<QorEdge*>(b);
        auto paired = [&](QorVertex* va, QorVertex* vb) {
          // Two absent vertices match; one absent vertex against a present one does not.
          if (!va || !vb) return va == vb;
          auto found = oPairs.find(va);
          return found != oPairs.end() && found->second == vb;
        };
        // Start goes with start and end with end, so an edge running the other way is refused.
        same = ea && eb && paired(ea->GetStartVertex(), eb->GetStartVertex()) &&
               paired(ea->GetEndVertex(), eb->GetEndVertex());
      } else if (same && dimension == 2) {
        QorFace *fa = dynamic_cast<QorFace*>(a), *fb = dynamic_cast<QorFace*>(b);
        QorSurface *sa = fa ? fa->GetSurface() : nullptr, *sb = fb ? fb->GetSurface() : nullptr;
        // Only the surface class and the orientation are compared here; the position of the face
        // is left to the box test below.
        same = sa && sb && typeid(*sa) == typeid(*sb) && fa->GetOrientationOnSurface() == fb->GetOrientationOnSurface();
      }
      if (same && dimension >= 1) {
        QorMathBox ba, bb;
        a->GetBoundingBox(ba);
        b->GetBoundingBox(bb);
        const QorMathBox moved = MovedCellBox(ba, iMove);
        // Tests enclosure and not equality, because the moved box may be too large. A disc of
        // radius 1 turned by 45 degrees in its plane has a box 2 wide, while its turned box is
        // about 2.83 wide; the copy's box of 2 still fits inside.
        same = moved.Contains(bb.GetLow(), iTolerance) && moved.Contains(bb.GetHigh(), iTolerance);
      }
      if (!same) return oPairs.clear(), false;
      oPairs[a] = b;
    }
  }
  return true;
}

namespace {
// MoveItems; with no images, every item as it is but for its first objects replaced by their pairs.
void CarryItems(const QorTpkJournalList& iJournal, int iFrom, const QorShmCellMap& iPairs, const QorShmCellMap* iImages,
                QorTpkJournalList& oJournal)
{
  // Without an image map each object stands for itself; with one, null means that the object has
  // no counterpart in the moved result.
  auto image = [&](QorGeometry* g) -> QorGeometry* {
    if (!iImages) return g;
    auto found = iImages->find(g);
    return found != iImages->end() ? found->second : nullptr;
  };
  for (int i = iFrom; i <= iJournal.GetNumberOfElements(); ++i) {
    QorTpkJournal* element = iJournal.GetElement(i);
    if (QorTpkJournalList* nested = element->CastToReportList()) {
      QorTpkJournalList* moved = new QorTpkJournalList();
      // iFrom counts top-level elements only, so a nested list is carried from its first element.
      // It stays a nested list with its own active mode, even if none of its items remain.
      CarryItems(*nested, 1, iPairs, iImages, *moved);
      moved->SetActiveMode(nested->GetActiveMode());
      oJournal.InsertJournal(moved);
      continue;
    }
    QorTpkJournalItem* item = element->CastToReportItem();
    if (!item) continue;
    int type = item->GetType();
    QorListPtrQorGeometry first, second;
    for (QorGeometry* g : item->GetFirstObjs()) {
      auto paired = iPairs.find(g);
      // The pair wins over the image, and the object itself is the last resort, so no first object
      // is ever lost.
      QorGeometry* im = paired != iPairs.end() ? paired->second : image(g);
      first.Append(im ? im : g);
    }
    if (type != QorTpkDeletion)
      for (QorGeometry* g : item->GetLastObjs())
        if (QorGeometry* im = image(g)) second.Append(im);
    // A keep needs the same single object on both sides. If cell C is kept, its origin is A and
    // its image is B, the carried item reads A to B and has to become a modification.
    if (iImages && type == QorTpkKeep && !(first.Size() == 1 && second.Size() == 1 && first[1] == second[1]))
      type = QorTpkModification;
    // With no image on the last side the item would say nothing about the moved result, so it is
    // dropped. Deletions pass, as they have no last objects here.
    if (iImages && type != QorTpkDeletion && type != QorTpkReserved && second.Size() == 0) continue;
    QorTpkJournalInfo* info = item->GetAssociatedInfo();
    QorTpkJournalItem* copy = oJournal.Report(type, first, second, info ? info->Copy() : nullptr);
    if (copy) copy->SetActiveMode(item->GetActiveMode());
  }
}
}  // namespace

// iFrom lets a caller leave out the top-level elements before it, for a journal that is carried
// only in part.
void QorShmMovedCopy::MoveItems(const QorTpkJournalList& iJournal, int iFrom, const QorShmCellMap& iPairs,
                                const QorShmCellMap& iImages, QorTpkJournalList& oJournal)
{
  CarryItems(iJournal, iFrom, iPairs, &iImages, oJournal);
}

// With no image map the item types and last objects stay as they are, except that a deletion is
// reported without last objects.
void QorShmMovedCopy::ReplaceOrigins(const QorTpkJournalList& iJournal, const QorShmCellMap& iPairs,
                                     QorTpkJournalList& oJournal)
{
  CarryItems(iJournal, 1, iPairs, nullptr, oJournal);
}

void QorShmMovedCopy::ReportKeptCells(QorBody* iBody, const QorShmCellMap& iPairs, const QorShmCellMap& iImages,
                                      QorTpkJournalList& oJournal)
{
  for (int dimension = 0; iBody && dimension <= 3; ++dimension) {
    QorListPtrQorCell cells;
    iBody->GetAllCells(cells, dimension);
    for (QorCell* cell : cells) {
      auto pair = iPairs.find(cell);
      // Folds two lookups into one test: image is found only if pair was found too, so
      // pair->second can be read below. Cells whose image is their own origin need no item.
      auto image = pair == iPairs.end() ? iImages.end() : iImages.find(cell);
      if (image != iImages.end() && image->second && image->second != pair->second)
        oJournal.Report(QorTpkModification, pair->second, image->second);
    }
  }
}

// The keys of both maps are cells as they were before the move. The items already in the journal
// are carried first; then come direct modifications for the result's cells that have both an
// origin and a different image.
void QorShmMovedCopy::MoveJournal(QorBody* iResult, const QorTpkJournalList& iJournal, const QorShmCellMap& iPairs,
                                  const QorShmCellMap& iImages, QorTpkJournalList& oJournal)
{
  MoveItems(iJournal, 1, iPairs, iImages, oJournal);
  ReportKeptCells(iResult, iPairs, iImages, oJournal);
}
