// The flat-pattern build of the bend: the unfolding of the bend's folded result and negative shapes
// into the unmerged folded and unmerged flattened results, the corner reliefs cut from the pieces, and the
// relaunch asked for when the folded build deferred the corner reliefs. The flattened result is the unmerged
// flattened pieces put together when something reads it.
#include "QorShfBendData.h"
#include "QorShfBuild.h"
#include "QorShfBendTools.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorIShmComponent.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorIShmMapServicesTie.h"
#include "QorShmMapTools.h"
#include "QorShmTransfoRewrite.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

class QorShfBend_FP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfBend_FP)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfBend_FP, QorMfShapeFeature, QorKindDataExtension, "Bend_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfBend_FP)

namespace {
// The bend's unmerged folded view where the reliefs or the relimitation against the bends met took from the
// pieces: every domain of the view before the bend (iBefore), its two walls less their negative shapes, its zone
// as its folded build made it. What the reliefs and the relimitation take is the pieces', not the view's. False
// when the view before holds no domain of a wall (the pieces' view is kept).
bool ViewBeforeWithTheBend(const QorIContainer_var& iContainer, QorShfFlatRun& ioRun, const QorBody_var& iBefore,
                           const QorISpecObject_var (&iWalls)[2], const QorBody_var (&iNegatives)[2],
                           const QorISpecObject_var& iBend, const QorBody_var& iZone, QorShfGivenView& oView)
{
  QorGeoFactory* factory = iBefore ? iBefore->GetGeoFactory() : nullptr;
  if (!factory || !iZone || !iWalls[0] || !iWalls[1]) return false;
  QorBody_var trimmed[2];
  QorTpkJournalList* journal = ioRun.NewJournal();
  for (int k = 0; k < 2; ++k) {
    QorBody_var wall(ioRun.NewBody());
    if (!QorShmMapTools::GetBody(iContainer, iWalls[k], iBefore, wall, 0)) return false;
    wall->Complete();
    trimmed[k] = wall;
    if (!iNegatives[k] || iNegatives[k]->GetNumberOfDomains() == 0) continue;
    // Only the faces the negative reaches are made anew: those the view before split (a stamp's trace) stay.
    QorDynCreateBoolean cut(factory, QorBooleanSubtraction, wall.Ptr(), iNegatives[k].Ptr(), journal);
    cut.SetLocalToTheTool(1);
    cut.SetUnification(0);
    const int failed = cut.Run();
    QorBody_var rest(ioRun.Adopt(cut.GetResult()));
    if (failed != 0 || !rest || rest->GetNumberOfDomains() == 0) return false;
    trimmed[k] = rest;
  }
  QorBody_var view(ioRun.NewBody());
  for (int i = 1; i <= iBefore->GetNumberOfDomains(); ++i) {
    const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, iBefore->GetDomain(i));
    if (mark && (mark->IsEqual(iWalls[0]) || mark->IsEqual(iWalls[1]))) continue;
    QorShmMapTools::AddDomain(iBefore, i, view, mark, nullptr);
  }
  for (int k = 0; k < 2; ++k) QorShmMapTools::AddDomains(iContainer, trimmed[k], view, iWalls[k], nullptr);
  QorShmMapTools::AddDomains(iContainer, iZone, view, iBend, nullptr);
  // The view goes to the store's keeper, which stores or removes it.
  ioRun.Keep(view.Ptr());
  oView.body = view;
  oView.journal = journal;
  return true;
}
}  // namespace

int QorShfBend_FP::Build()
{
  if (QorShfFlatPassThroughWhenInactive(*this)) return 0;
  const QorISpecObject_var self(GetImpl());
  const QorISpecObject_var bendFeature = QorShmFather(self);
  bool deferred = false;
  QorGeoFactory* factory = nullptr;
  {
    QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(QorIContainer_var(self->GetFeatContainer(), QorAdopt)));
    factory = part ? part->GetGeometricContainer() : nullptr;
  }
  QorShfFlatRun run(factory);
  QorShfFlatProtected(self, __FILE__, [&](QorShfBuildContext& c) {
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    QorISpecObject_var folded;
    if (component) component->GetDual(folded);
    QorIBend_var onFolded(static_cast<QorBaseUnknown*>(folded));
    QorIBend_var bend(static_cast<QorBaseUnknown*>(bendFeature));
    QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(bendFeature));
    if (!onFolded || !bend || !services) (new QorMfErrNullPointerAccess("QorIBend"))->Throw(__FILE__, __LINE__);

    QorBody_var left, right;
    onFolded->GetNegativeShape(1, left);
    onFolded->GetNegativeShape(2, right);
    QorBody_var foldedResult = QorShfTools::GetDualShape(self);
    // The flattened part is not read: the flattened view is the unmerged one put together when read.
    QorISpecObject_var piecesIn;
    if (component) component->GetResultIN(2, piecesIn);
    piecesIn = QorShfPiecesOf(piecesIn);
    QorBody_var umFoldedIn = QorShfPiecesBody(piecesIn), umFlatIn = QorShfTools::GetBodyIn(self, 3);

    QorBody_var out[4];
    QorTpkJournalList* journals[4];
    for (int i = 0; i < 4; ++i) {
      if (i != 2) out[i] = QorBody_var(run.NewBody());
      journals[i] = run.NewJournal();
    }
    QorISpecObject_var neg1, neg2;
    onFolded->GetNegativeShapeFeature(1, neg1);
    onFolded->GetNegativeShapeFeature(2, neg2);
    QorIShmMapListTransfo_var transfos;
    bend->GetListTransfo(transfos);
    QorShmTransfoRewrite rewrite(transfos);

    QorBody_var given[4] = {out[0], out[1], out[2], out[3]};
    services->FlatBend(c.container, foldedResult, umFoldedIn, umFlatIn, QorBody_var(), left, right, out[0], journals[0], out[1],
                       journals[1], out[2], journals[2], out[3], journals[3], transfos);
    // A body the mapping replaced is gone from the factory already; its replacement is the run's.
    for (int i = 0; i < 4; ++i) {
      if (given[i] && out[i].Ptr() != given[i].Ptr()) run.Keep(given[i].Ptr());
      if (out[i]) {
        run.Keep(out[i].Ptr());
        out[i]->Complete();
      }
    }
    // Until stored, every output stays the run's.
    QorBody* pending[4] = {out[0].Ptr(), out[1].Ptr(), out[2].Ptr(), out[3].Ptr()};
    struct Pending {
      QorGeoFactory* factory;
      QorBody** bodies;
      ~Pending()
      {
        for (int i = 0; i < 4; ++i)
          if (bodies[i] && factory) factory->Remove(bodies[i]);
      }
    } guard{factory, pending};

    // What the negatives take from the other pieces (a wall at a corner, an earlier bend's zone) stays among
    // the pieces, whole, beside a negative piece that the part's assembly cuts.
    {
      QorBody_var pieces = out[0];
      const QorBody_var negatives[2] = {left, right};
      const QorISpecObject_var marks[2] = {neg1, neg2};
      QorShfBendTools::AddNegativePieces(c.container, bendFeature, foldedResult, negatives, marks, pieces, journals[0]);
      if (pieces.Ptr() != out[0].Ptr()) {
        pending[0] = pieces.Ptr();
        out[0] = pieces;
      }
    }

    // Whether the reliefs or the relimitation took from the pieces beyond the walls' trims.
    bool trimmedBeyond = false;
    int manage = 0;
    bend->GetManageCornerRelieves(manage);
    deferred = manage != 0;
    QorListValQorISpecObject_var built;
    if (!deferred) {
      bend->GetBuildCornerRelieves(built);

      // The pieces get what the part got: the reliefs in both unmerged views, folded the relimitation
      // against the bends met as the folded build made it.
      for (int view : {0, 1}) {
        QorBody_var pieces = out[view];
        QorShfBendTools::SubstractCornerRelievesFromPieces(factory, c.container, built, QorShmViewKind(view), pieces,
                                                           journals[view]);
        QorListValQorISpecObject_var met;
        if (view == 0) {
          QorICornerRelief_var reliefData(static_cast<QorBaseUnknown*>(bendFeature));
          int mode = 0;
          if (reliefData) reliefData->GetCornerRelievesMode(mode);
          if (mode == 1 && reliefData)
            reliefData->GetBends(met);
          else
            QorShfBendTools::AnalyzeBendsIntersection(bendFeature, met);
          QorShfBendTools::RelimitationPieces(c.container, bendFeature, pieces, met, journals[view], out[1], neg1);
        }
        if (pieces.Ptr() != out[view].Ptr()) {
          pending[view] = pieces.Ptr();
          out[view] = pieces;
          trimmedBeyond = trimmedBeyond || view == 0;
        }
        journals[view]->Tass();
      }
    }

    QorISpecObject_var in2, out2, in3, out3, out1, viewIn;
    component->GetResultIN(2, in2);
    viewIn = in2;
    in2 = QorShfPiecesOf(in2);
    component->GetResultOUT(2, out2);
    component->GetResultIN(3, in3);
    component->GetResultOUT(3, out3);
    component->GetResultOUT(1, out1);
    QorShmMapTools tools;

    // Unmerged folded.
    QorShfCheckJournal(journals[0], out[0].Ptr(), {{umFoldedIn.Ptr(), 1}, {foldedResult.Ptr(), 1}, {left.Ptr(), 1}, {right.Ptr(), 1}});
    // The reliefs cut from the pieces are inputs of the unmerged views as of the merged ones.
    QorListValQorISpecObject_var inputs2 = QorShfReportInputs({in2, folded, neg1, neg2});
    QorListValQorISpecObject_var inputs3 = QorShfReportInputs({in3, out2, neg1, neg2});
    for (int i = 1; i <= built.Size(); ++i) {
      QorICornerRelief_var relief(static_cast<QorBaseUnknown*>(built[i]));
      QorISpecObject_var shape;
      if (relief) relief->GetDualShape(shape);
      if (shape) inputs2.Append(shape);
      inputs3.Append(built[i]);
    }
    c.report->CreateProcReport(inputs2, QorShfNoKeys(inputs2.Size()), 0, QorISpecObject_var());
    tools.DuplicateTpkJournal(journals[0], c.report->GetProcJournal(), 0);
    c.report->StoreProcReport(out[0].Ptr(), 0, 2, out2);
    pending[0] = nullptr;
    c.report->EndProcReport();

    // Unmerged flattened.
    QorShfCheckJournal(journals[1], out[1].Ptr(), {{umFlatIn.Ptr(), 1}, {out[0].Ptr(), 0}, {left.Ptr(), 0}, {right.Ptr(), 0}});
    c.report->CreateProcReport(inputs3, QorShfNoKeys(inputs3.Size()), 0, QorISpecObject_var());
    tools.DuplicateTpkJournal(journals[1], c.report->GetProcJournal(), 0);
    c.report->StoreProcReport(out[1].Ptr(), QorShfReportInputs({out2, neg1, neg2}), QorShfNoKeys(3), 2, out3);
    pending[1] = nullptr;
    c.report->EndProcReport();

    // The unmerged folded view holds every domain of the view before with the two walls trimmed and the bend;
    // the pieces, relimited, the reliefs cut, and the negative pieces stand in the bend's store. Where nothing
    // but the trims changed the pieces, the view before's forms less what the bend took from them are that view.
    QorShfGivenView viewMade;
    QorISpecObject_var walls[2];
    onFolded->GetWall1(walls[0]);
    onFolded->GetWall2(walls[1]);
    const QorBody_var negatives[2] = {left, right};
    if (trimmedBeyond &&
        ViewBeforeWithTheBend(c.container, run, QorShfSingleBody(viewIn), walls, negatives, bendFeature,
                              foldedResult, viewMade)) {
      viewMade.inputs = {folded, neg1, neg2};
      QorShfKeepPiecesApart(self, viewIn, out2, &viewMade);
    } else {
      QorShfKeepPiecesApart(self, viewIn, out2);
    }

    // Flattened: the unmerged flattened view put together when read.
    QorMfStoreResultWhenRead(out1);
    QorShfBuildDone(self);
  });
  if (deferred) {
    QorICornerRelief_var reliefData(static_cast<QorBaseUnknown*>(bendFeature));
    if (reliefData) reliefData->SetForceUpdate();
    // The folded build runs again in the relaunched pass, where it cuts the reliefs.
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    QorISpecObject_var folded;
    if (component) component->GetDual(folded);
    if (folded) folded->SetUpToDate(0);
    (new QorMfErrRelaunchUpdate())->Throw(__FILE__, __LINE__);
  }
  return 0;
}
