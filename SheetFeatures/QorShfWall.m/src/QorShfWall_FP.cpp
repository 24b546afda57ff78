// The flat-pattern build of the wall: the wall's mapping fills its unmerged folded, unmerged flattened and
// flattened bodies and its transformations; the build stores the three bodies as the outputs of views 2,
// 3 and 1, each with its own journal, the flattened view to be made when read (the unmerged flattened view
// put together). The unmerged folded view also holds, as pieces, what is left of a solid no sheet-metal
// feature made that the wall is united with, less the wall's prism; the negative pieces the prism meets lose
// what it covers, which the part, united with the prism, has back.
#include "QorShfWallBuilds.h"

#include "QorShmTraces.h"

#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorIWall.h"
#include "QorShfInternal.h"
#include "QorShmMapTools.h"
#include "QorShmTransfoRewrite.h"

#include "Kernbase/QorDictionary.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <utility>
#include <vector>

QOR_IMPLEMENT_CLASS(QorShfWall_FP, QorMfShapeFeature, QorKindDataExtension, "Wall_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfWall_FP)

bool QorShfForeignPiece(const QorIContainer_var& iContainer, QorDomain* iPiece, const QorISpecObject_var& iMark,
                        const QorISpecObject_var& iAutomatic)
{
  if (!iMark) return false;
  if (iAutomatic && iMark->IsEqual(iAutomatic)) return true;
  // A negative piece's mark, a bend's negative shape, is no sheet-metal feature either: the prism gives it
  // back its material apart (QorShfFlatPiece::GiveBackToNegativePieces).
  if (QorIShmFeature_var(static_cast<QorBaseUnknown*>(iMark))) return false;
  return !iPiece || !QorShfIsNegativePiece(iContainer, iPiece);
}

QorBody_var QorShfWall_FP::UnmergedPartBefore(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun,
                                              const QorISpecObject_var& iFolded, const QorISpecObject_var& iWall,
                                              const QorBody_var& iPrism, QorShfFlatPiece& ioPiece)
{
  if (!iPrism) return ioPiece.inBody[0];
  QorIShmFeature_var member(static_cast<QorBaseUnknown*>(iWall));
  const QorISpecObject_var automatic = member ? member->GetGeneratorFeature() : QorISpecObject_var();
  // Each piece to cut with the feature it is marked with.
  std::vector<std::pair<QorBody_var, QorISpecObject_var>> foreign;
  QorBody_var others(ioRun.NewBody());
  const QorBody_var& in = ioPiece.inBody[0];
  if (!in || in->GetNumberOfDomains() == 0) {
    // The solid before the wall is in no unmerged view: it enters as one piece, marked with the automatic
    // feature that generated the wall, or else with the feature that made it.
    QorISpecObject_var previous;
    if (FAILED(QorShfWallPartBefore(iFolded, previous))) return in;
    const QorBody_var solid = QorShfSingleBody(previous);
    if (!solid || solid->GetNumberOfDomains() == 0) return in;
    const QorISpecObject_var owner = automatic ? automatic : QorShmFather(previous);
    if (!owner) return in;
    ioPiece.before = previous;
    ioPiece.beforeBody = solid;
    QorBody_var piece(ioRun.NewBody());
    QorShmMapTools::AddDomains(ioContext.container, solid, piece, owner, nullptr);
    piece->Complete();
    foreign.emplace_back(piece, owner);
  } else {
    std::vector<QorISpecObject_var> marks;
    std::vector<bool> foreignPiece;
    bool any = false;
    for (int i = 1; i <= in->GetNumberOfDomains(); ++i) {
      marks.push_back(QorShmMapTools::GetFeature(ioContext.container, in->GetDomain(i)));
      foreignPiece.push_back(QorShfForeignPiece(ioContext.container, in->GetDomain(i), marks.back(), automatic));
      any = any || foreignPiece.back();
    }
    if (!any) return in;
    for (int i = 1; i <= in->GetNumberOfDomains(); ++i) {
      const QorISpecObject_var& mark = marks[i - 1];
      QorBody_var target = others;
      if (foreignPiece[i - 1]) {
        target = QorBody_var(ioRun.NewBody());
        foreign.emplace_back(target, mark);
      }
      QorShmMapTools::AddDomain(in, i, target, mark, nullptr);
    }
  }
  // The folded part is the prism joined with that solid: the prism is cut out of its pieces, so that the
  // pieces stay side by side. Should a cut fail, the view stays as it was.
  QorBody_var pieces(ioRun.NewBody());
  others->Complete();
  QorShmMapTools::AddDomains(ioContext.container, others, pieces, QorISpecObject_var(), nullptr);
  QorTpkJournalList* journal = ioRun.NewJournal();
  for (auto& [piece, mark] : foreign) {
    piece->Complete();
    QorDynCreateBoolean cut(ioContext.factory, QorBooleanSubtraction, piece, iPrism, journal);
    const int failed = cut.Run();
    QorBody_var rest(ioRun.Adopt(cut.GetResult()));
    if (failed != 0 || !rest) {
      ioPiece.before = QorISpecObject_var();
      ioPiece.beforeBody = QorBody_var();
      return in;
    }
    QorShmMapTools::AddDomains(ioContext.container, rest, pieces, mark, nullptr);
  }
  pieces->Complete();
  ioPiece.journal[0]->InsertJournal(journal);
  ioRun.Keep(journal);
  return pieces;
}

void QorShfWall_FP::Develop(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun,
                            const QorIShmComponent_var& iComponent, const QorISpecObject_var& iFolded,
                            const QorISpecObject_var& iWall)
{
  QorIWall_var data(static_cast<QorBaseUnknown*>(iWall));
  QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(iWall));
  if (!data || !services) NoServices();
  QorBody_var foldedBody = QorShfSingleBody(iFolded);
  QorShfFlatPiece piece(iComponent, ioRun, true, true);
  QorBody_var unmergedIn = UnmergedPartBefore(ioContext, ioRun, iFolded, iWall, foldedBody, piece);
  unmergedIn = piece.GiveBackToNegativePieces(ioContext, ioRun, foldedBody.Ptr(), unmergedIn);
  QorIShmMapListTransfo_var list;
  data->GetListTransfo(list);
  QorShmTransfoRewrite rewrite(list);
  // Only the reference wall adds to the flattened views: a wall its bend places leaves them to the bend.
  piece.flatViewsKept = !QorShfTools::IsMapRoot(iWall);
  const QorBody_var none;
  services->FlatWall(ioContext.container, foldedBody, unmergedIn, piece.flatViewsKept ? none : piece.inBody[1],
                     piece.flatViewsKept ? none : piece.inBody[2], piece.made[0], piece.journal[0], piece.made[1],
                     piece.journal[1], piece.made[2], piece.journal[2], piece.made[3], piece.journal[3], list);
  piece.StoreViews(ioContext, ioRun, iFolded, foldedBody, true, "Wall_FP: result not stored");
  // The view holds the view before the wall and the wall; the pieces stand in the wall's store.
  QorISpecObject_var viewIn;
  iComponent->GetResultIN(QorShmViewUnmergedFolded, viewIn);
  QorShfKeepPiecesApart(ioContext.feature, viewIn, piece.out[0]);
}
