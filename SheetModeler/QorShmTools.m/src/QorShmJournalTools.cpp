// Journal cleaning and followed cells.
#include "QorShmJournalTools.h"

#include <unordered_map>

// Appends to oItems, in journal order, the active items that have iGeometry among their first
// objects, going down into nested lists. An inactive list is skipped with everything under it. An
// active element that is neither item nor list stops the walk with 0; what was appended before
// stays in oItems.
int QorShmJournalTools::Extract(QorTpkJournalList* iJournal, QorGeometry* iGeometry, QorListPtrQorTpkJournal& oItems)
{
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (!e->IsActive()) continue;
    if (QorTpkJournalItem* item = e->CastToReportItem()) {
      if (item->GetFirstObjs().Locate(iGeometry) && item->IsActive()) oItems.Append(item);
    } else if (QorTpkJournalList* list = e->CastToReportList()) {
      Extract(list, iGeometry, oItems);
    } else {
      return 0;
    }
  }
  return 1;
}

// Gives one code per item, so with an empty oCodes on entry oCodes[i] describes iItems[i]. A null
// entry, a nested list or a type without a case returns 0 and leaves the codes of the items before
// it.
int QorShmJournalTools::Sort(const QorListPtrQorTpkJournal& iItems, QorRawCollint& oCodes)
{
  for (QorTpkJournal* e : iItems) {
    QorTpkJournalItem* item = e ? e->CastToReportItem() : nullptr;
    if (!item) return 0;
    switch (item->GetType()) {
    case QorTpkCreation: oCodes.Append(21); break;
    case QorTpkModification:
    case QorTpkSplit:
    case QorTpkMerge:
    case QorTpkKeep: oCodes.Append(23); break;
    case QorTpkDeletion: oCodes.Append(26); break;
    default: return 0;
    }
  }
  return 1;
}

namespace {
// Switches off the deletion items of a geometry when one of its items carries it forward; 0 at an item of
// a type that cannot be sorted.
int CleanItems(const QorListPtrQorTpkJournal& iItems)
{
  QorRawCollint codes;
  if (!QorShmJournalTools::Sort(iItems, codes)) return 0;
  // A deletion is contradicted as soon as another item carries the geometry on. Codes 26, 23, 26
  // switch off items 1 and 3; codes 21, 26 hold no 23, so the deletion stays active.
  if (codes.Locate(23))
    for (int i = 1; i <= codes.Size(); ++i)
      if (codes[i] == 26) iItems[i]->SetActiveMode(0);
  return 1;
}

// Extract for every geometry of the map in one walk of the journal: its items appended in journal order.
int ExtractAll(QorTpkJournalList* iJournal, std::unordered_map<const QorGeometry*, QorListPtrQorTpkJournal>& ioItems)
{
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (!e->IsActive()) continue;
    if (QorTpkJournalItem* item = e->CastToReportItem()) {
      for (QorGeometry* g : item->GetFirstObjs()) {
        auto found = ioItems.find(g);
        // Only geometries the caller has already put in the map are collected; the others cost one
        // lookup and are passed over.
        if (found == ioItems.end()) continue;
        QorListPtrQorTpkJournal& items = found->second;
        // An item can name the same geometry twice among its first objects. Its entries would
        // follow each other directly, so comparing with the last one kept is enough to hold it
        // once.
        if (items.Size() == 0 || items[items.Size()] != item) items.Append(item);
      }
    } else if (QorTpkJournalList* list = e->CastToReportList()) {
      if (!ExtractAll(list, ioItems)) return 0;
    } else {
      return 0;
    }
  }
  return 1;
}
}  // namespace

// The extracted items are the journal's own, so the deletions are switched off in iJournal itself.
int QorShmJournalTools::Clean(QorTpkJournalList* iJournal, QorGeometry* iGeometry)
{
  QorListPtrQorTpkJournal items;
  Extract(iJournal, iGeometry, items);
  return CleanItems(items);
}

int QorShmJournalTools::Clean(QorTpkJournalList* iJournal, const QorListPtrQorGeometry& iGeometries)
{
  // One walk of the journal for all the geometries; each geometry then sees its items still active, as
  // when its own walk followed the cleaning of the geometries before it.
  std::unordered_map<const QorGeometry*, QorListPtrQorTpkJournal> itemsOf;
  // Creates the empty entry that ExtractAll looks for; a geometry given twice shares one entry.
  for (QorGeometry* g : iGeometries) itemsOf[g];
  ExtractAll(iJournal, itemsOf);
  for (QorGeometry* g : iGeometries) {
    QorListPtrQorTpkJournal active;
    for (QorTpkJournal* item : itemsOf[g])
      if (item->IsActive()) active.Append(item);
    // A failure stops here, but the deletions already switched off for earlier geometries stay
    // off.
    if (!CleanItems(active)) return 0;
  }
  return 1;
}

int QorShmJournalTools::GetFollowedCells(QorBody* iBody, QorListPtrQorGeometry& oCells)
{
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i)
    if (!GetFollowedCells(iBody->GetDomain(i), iBody, oCells)) return 0;
  return 1;
}

int QorShmJournalTools::GetFollowedCells(QorDomain* iDomain, QorBody* iBody, QorListPtrQorGeometry& oCells)
{
  // Domains of vertices and empty domains add nothing and count as success.
  if (iDomain->GetDimension() <= 0 || iDomain->GetNumberOfCells() == 0) return 1;
  for (int i = 1; i <= iDomain->GetNumberOfCells(); ++i)
    if (!GetFollowedCells(iDomain->GetCell(i), iBody, oCells)) return 0;
  return 1;
}

int QorShmJournalTools::GetFollowedCells(QorCell* iCell, QorBody* iBody, QorListPtrQorGeometry& oCells)
{
  const int dim = iCell->GetDimension();
  // Keeps free or outer cells: an edge bounding one face is followed, an edge shared by two faces
  // is not, and a volume never is. Nothing filters repeats, so a cell reached by two paths can be
  // appended twice.
  if (dim != 3 && iCell->GetNumberOfBoundedCells(iBody) < 2) oCells.Append(iCell);
  if (dim <= 1) {
    if (dim == 0) return 1;
    QorEdge* e = dynamic_cast<QorEdge*>(iCell);
    if (!e) return 0;
    // An edge gives its ends through its vertices, not through bounding domains; a missing end
    // vertex is passed over.
    if (QorVertex* v = e->GetStartVertex()) GetFollowedCells(v, iBody, oCells);
    if (QorVertex* v = e->GetEndVertex()) GetFollowedCells(v, iBody, oCells);
    return 1;
  }
  for (int i = 1; i <= iCell->GetNumberOfBoundingDomains(); ++i)
    if (!GetFollowedCells(iCell->GetBoundingDomain(i), iBody, oCells)) return 0;
  return 1;
}
