#pragma once
// Journal and body steps shared by the sheet-metal operators.
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorTpkJournal.h"

namespace QorShmOperatorSteps
{
// Creation items of offset faces (information 1 or 2) forget their construction objects.
void ForgetOffsetFaceOrigins(QorTpkJournalList* iJournal);
// The cells of a dimension of a body, as geometries.
QorListPtrQorGeometry CellsOf(QorBody* iBody, int iDimension);
// Faces (each once) among geometries.
QorListPtrQorCell FacesAmong(const QorListPtrQorGeometry& iObjects);
} // namespace QorShmOperatorSteps
