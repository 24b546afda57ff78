/*
 * Helpers on journals and cells: one makes chosen creation entries forget their construction
 * objects, the others turn a body's cells into a geometry list and pick the faces out of such a
 * list.
 */
#include "QorShmOperatorSteps.h"

namespace QorShmOperatorSteps
{
void ForgetOffsetFaceOrigins(QorTpkJournalList* iJournal)
{
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournalItem* item = iJournal->GetElement(i)->CastToReportItem();
    if (!item || item->GetType() != QorTpkCreation || !item->GetAssociatedInfo()) continue;
    const int n = item->GetAssociatedInfo()->GetNumber();
    // Creation entries with another number, such as 3, keep their construction objects.
    if (n == 1 || n == 2) item->ForgetConstructionObjects();
  }
}

QorListPtrQorGeometry CellsOf(QorBody* iBody, int iDimension)
{
  QorListPtrQorCell cells;
  // A null body gives an empty list.
  if (iBody) iBody->GetAllCells(cells, iDimension);
  QorListPtrQorGeometry r;
  for (QorCell* c : cells) r.Append(c);
  return r;
}

QorListPtrQorCell FacesAmong(const QorListPtrQorGeometry& iObjects)
{
  QorListPtrQorCell r;
  for (QorGeometry* g : iObjects)
    if (g && g->IsACell() && g->GetDimension() == 2 && !r.Locate(static_cast<QorCell*>(g))) r.Append(static_cast<QorCell*>(g));
  return r;
}
} // namespace QorShmOperatorSteps
