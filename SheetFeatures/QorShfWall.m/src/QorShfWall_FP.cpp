// The flat-pattern build of the wall: the wall's mapping fills its unmerged folded, unmerged flattened and
// flattened bodies and its transformations; the build stores the three bodies as the outputs of views 2,
// 3 and 1, each with its own journal.
#include "QorShfWallBuilds.h"

#include "QorShmTraces.h"

#include "QorIShmComponent.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorIWall.h"

#include "Kernbase/QorDictionary.h"

QOR_IMPLEMENT_CLASS(QorShfWall_FP, QorMfShapeFeature, QorKindDataExtension, "Wall_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfWall_FP)

void QorShfWall_FP::Develop(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun,
                            const QorIShmComponent_var& iComponent, const QorISpecObject_var& iFolded,
                            const QorISpecObject_var& iWall)
{
  QorIWall_var data(static_cast<QorBaseUnknown*>(iWall));
  QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(iWall));
  if (!data || !services) NoServices();
  QorBody_var foldedBody = QorShfSingleBody(iFolded);
  QorShfFlatPiece piece(iComponent, ioRun, true);
  QorIShmMapListTransfo_var list;
  data->GetListTransfo(list);
  if (list) list->RemoveAllTransfos();
  services->FlatWall(ioContext.container, foldedBody, piece.inBody[0], piece.inBody[1], piece.inBody[2],
                     piece.made[0], piece.journal[0], piece.made[1], piece.journal[1], piece.made[2], piece.journal[2],
                     piece.made[3], piece.journal[3], list);
  piece.StoreViews(ioContext, ioRun, iFolded, foldedBody, true, "Wall_FP: result not stored");
}
