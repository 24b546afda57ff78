// The form a view holds of a piece a build changed, cut as the build cut the piece.
#include "QorShfHeldForm.h"

#include "QorShmMapTools.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <algorithm>
#include <unordered_set>

namespace {
using QorShfHeldCells = std::unordered_set<const QorGeometry*>;

// The domains of iSource at the positions, sharing its cells, as a body of their own.
QorBody_var QorShfHeldDomains(QorGeoFactory* iFactory, QorBody* iSource, const std::vector<int>& iAt)
{
  QorBody_var body(iFactory->CreateBody());
  const QorBody_var source(iSource);
  for (int d : iAt) QorShmMapTools::AddDomain(source, d, body, QorISpecObject_var(), nullptr);
  body->Freeze();
  return body;
}

QorShfHeldCells QorShfHeldCellsOf(QorBody* iBody)
{
  QorShfHeldCells cells;
  for (int dimension = 0; dimension <= 3; ++dimension) {
    QorListPtrQorCell all;
    iBody->GetAllCells(all, dimension);
    cells.insert(all.begin(), all.end());
  }
  return cells;
}

// The items of the cut (iCut) appended to ioJournal with every cell of what the build took (iTaken) that they
// start from replaced by the cells of the piece after the build it was made from (iTakenJournal); one it was not
// made from any of is left out, and an item left with no start is a creation from nothing.
void QorShfHeldCarryItems(const QorTpkJournalList& iCut, const QorTpkJournalList& iTakenJournal,
                          const QorShfHeldCells& iTaken, const QorShfHeldCells& iNow, QorTpkJournalList& ioJournal)
{
  for (int i = 1; i <= iCut.GetNumberOfElements(); ++i) {
    QorTpkJournalItem* item = iCut.GetElement(i)->CastToReportItem();
    if (!item) continue;
    int type = item->GetType();
    const bool deletion = type == QorTpkDeletion;
    QorListPtrQorGeometry first;
    for (QorGeometry* g : item->GetFirstObjs()) {
      if (!iTaken.count(g) || iNow.count(g)) {
        if (!first.Locate(g)) first.Append(g);
        continue;
      }
      if (deletion) continue;
      QorListPtrQorGeometry origins;
      iTakenJournal.FindFirsts(g, origins, QorTpkRequestFollow);
      for (QorGeometry* o : origins)
        if (iNow.count(o) && !first.Locate(o)) first.Append(o);
    }
    if (first.Size() == 0 && item->GetFirstObjs().Size() > 0) {
      if (deletion) continue;
      type = QorTpkCreation;
    }
    QorTpkJournalInfo* info = item->GetAssociatedInfo();
    QorTpkJournalItem* copy = ioJournal.Report(type, first, item->GetLastObjs(), info ? info->Copy() : nullptr);
    if (copy) copy->SetActiveMode(item->GetActiveMode());
  }
}
}  // namespace

QorShfHeldFormOutcome QorShfHeldFormTrimmed(QorBody* iPiecesIn, const std::vector<int>& iBefore, QorBody* iPieces,
                                            const std::vector<int>& iNow, QorBody* iView,
                                            const std::vector<int>& iHeld, QorBody_var& oForm,
                                            QorTpkJournalList& ioJournal)
{
  oForm = QorBody_var();
  QorGeoFactory* factory = iPieces ? iPieces->GetGeoFactory() : nullptr;
  if (!factory || !iPiecesIn || !iView || iBefore.empty() || iNow.empty() || iHeld.empty())
    return QorShfHeldFormOutcome::failed;
  QorBody_var before = QorShfHeldDomains(factory, iPiecesIn, iBefore), now = QorShfHeldDomains(factory, iPieces, iNow),
              held = QorShfHeldDomains(factory, iView, iHeld);
  QorBody_var taken, form;
  struct Done {
    QorGeoFactory* factory;
    QorBody_var* bodies[4];
    ~Done()
    {
      for (QorBody_var* b : bodies)
        if (*b) factory->Remove(b->Ptr());
    }
  } done{factory, {&before, &now, &held, &taken}};

  // What the build took from the piece.
  QorTpkJournalList takenJournal;
  {
    QorDynCreateBoolean take(factory, QorBooleanSubtraction, before.Ptr(), now.Ptr(), &takenJournal);
    if (take.Run() != 0) return QorShfHeldFormOutcome::failed;
    taken = QorBody_var(take.GetResult());
  }
  const double resolution = factory->GetResolution(0);
  if (!taken || taken->GetNumberOfDomains() == 0) return QorShfHeldFormOutcome::asHeld;
  taken->Complete();
  const double takenVolume = taken->GetVolume();
  if (takenVolume <= resolution * resolution * resolution) return QorShfHeldFormOutcome::asHeld;
  takenJournal.Tass();

  // The view's form less it: only the faces it reaches are made anew, the faces the view split (the trace) kept
  // apart.
  QorTpkJournalList cutJournal;
  {
    QorDynCreateBoolean cut(factory, QorBooleanSubtraction, held.Ptr(), taken.Ptr(), &cutJournal);
    cut.SetLocalToTheTool(1);
    cut.SetUnification(0);
    if (cut.Run() != 0) return QorShfHeldFormOutcome::failed;
    form = QorBody_var(cut.GetResult());
  }
  if (!form) return QorShfHeldFormOutcome::failed;
  form->Complete();
  // The cut takes at most what was taken and nothing but what the form held.
  const double heldVolume = held->GetVolume(), formVolume = form->GetVolume();
  const double tolerance = 1e-9 * std::max(1.0, heldVolume);
  if (form->GetNumberOfDomains() == 0 || formVolume > heldVolume + tolerance ||
      formVolume < heldVolume - takenVolume - tolerance) {
    factory->Remove(form.Ptr());
    return QorShfHeldFormOutcome::failed;
  }
  cutJournal.Tass();
  QorShfHeldCarryItems(cutJournal, takenJournal, QorShfHeldCellsOf(taken.Ptr()), QorShfHeldCellsOf(now.Ptr()),
                       ioJournal);
  oForm = form;
  return QorShfHeldFormOutcome::trimmed;
}
