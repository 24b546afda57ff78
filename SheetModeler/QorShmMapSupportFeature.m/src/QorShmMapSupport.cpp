/*
 * Wraps modeler calls so that the flattening classes test a null or a false, or let an update
 * error propagate, instead of handling operators themselves. The helpers share no state: new
 * bodies are made in the factory passed in, and callers remove their temporaries through the same
 * factory. Stored transformations are looked up feature by feature and, when rigid, turned into a
 * move between the folded and flat views.
 */
#include "QorShmMapSupport.h"

#include "QorIShmMapTransfoRig.h"

#include "QorMathematics/QorMathConstants.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <cmath>

namespace QorShmMapSupport {

QorBody* Boolean(QorGeoFactory* iFactory, int iType, QorBody* iFirst, QorBody* iSecond, QorTpkJournalList* iJournal,
                 bool iLocal, bool iKeepSplitFaces)
{
  if (!iFactory || !iFirst || !iSecond) return nullptr;
  QorDynCreateBoolean op(iFactory, iType, iFirst, iSecond, iJournal);
  op.SetLocalToTheTool(iLocal ? 1 : 0);
  op.SetKeepingSplitFaces(iKeepSplitFaces ? 1 : 0);
  if (op.Run() != 0) return nullptr;
  QorBody* result = op.GetResult();
  // An operator can succeed with an empty body, as for the common part of two disjoint bodies; it
  // is removed here because the caller, given null, could not do so.
  if (result && result->GetNumberOfDomains() == 0) {
    iFactory->Remove(result, 1);
    return nullptr;
  }
  return result;
}

void Remove(QorGeoFactory* iFactory, QorBody* iBody, int iMode)
{
  if (iFactory && iBody) iFactory->Remove(iBody, iMode);
}

QorBody_var Marked(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, const QorISpecObject_var& iFeature,
                   const QorBody_var& iBody, unsigned char iKeepMark)
{
  QorBody_var out = iFactory->CreateBody();
  QorShmMapTools::GetBody(iContainer, iFeature, iBody, out, iKeepMark);
  // Domains of completed bodies: freezing is enough to read it.
  out->Freeze();
  return out;
}

QorIShmMapTransfo_var StoredTransfo(const QorIShmMapRequirements_var& iRequirements, const QorISpecObject_var& iFeature)
{
  QorIShmMapTransfo_var transfo;
  if (!iRequirements || !iFeature) return transfo;
  QorIShmMapListTransfo_var list;
  iRequirements->GetListTransfo(iFeature, list);
  if (list) list->GetTransfo(iFeature, transfo);
  return transfo;
}

void RaiseUpdate(const char* iText, const char* iFile, int iLine)
{
  QorMfErrUpdate* error = new QorMfErrUpdate();
  error->SetDiagnostic(1, iText);
  error->Throw(iFile, iLine);
}

void KeepFaces(QorBody* iBody, QorTpkJournalList* iJournal)
{
  if (!iBody || !iJournal) return;
  // Dimension 2 selects the faces; edges and vertices are not reported.
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  for (QorCell* face : faces) iJournal->ReportKeeping(face);
}

bool RigidMove(const QorIShmMapTransfo_var& iTransfo, QorShmViewKind iView, QorMathTransformation& oMove)
{
  QorShmMapTransfoType type = 0;
  // The comma makes GetType fill type before the comparison; its own return value is ignored.
  if (!iTransfo || (iTransfo->GetType(type), type) != QorShmTransfoRigid) return false;
  QorIShmMapTransfoRig_var rigid(iTransfo);
  double c[12] = {};
  if (!rigid || !rigid->GetMatrix(c)) return false;
  // Near-zero coefficients become exact zeros before the matrix is used or inverted.
  for (double& v : c)
    if (std::fabs(v) <= QorEpsg) v = 0.0;
  const QorMathTransformation t(c);
  // The stored matrix goes from folded to flat, so starting from the flat view takes the inverse.
  oMove = iView == QorShmViewFolded ? t : t.Inverse();
  return true;
}

}  // namespace QorShmMapSupport
