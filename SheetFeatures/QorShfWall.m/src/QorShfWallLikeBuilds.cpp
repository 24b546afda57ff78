// The build steps the wall-like features share.
#include "QorShfWallLike.h"

#include "QorShfBendTools.h"
#include "QorIShmComponent.h"

#include "QorShfTools.h"
#include "QorShmMapTools.h"
#include "QorShmTraces.h"

#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

// Runs the folded and flat builds through fixed sequences, leaving the shape, the way of joining
// and the development to the concrete features. The folded Build makes the feature's own piece,
// then defers the folded output until it is read, unites the piece with the part before, or stores
// the piece alone. The flat Build calls Develop, which works on a QorShfFlatPiece: its constructor
// collects each view's input and output and prepares empty bodies and journals, and StoreViews
// stores them once filled. The views go in the order unmerged folded, unmerged flat, flat, since
// each later one is reported against the output before it.
void QorShfWallLikeBuild::StorePiece(QorShfBuildContext& ioContext, const char* iFailure,
                                     std::initializer_list<std::pair<QorBody*, int>> iCheck)
{
  QorBody* piece = TakeResult();
  if (!piece) QOR_SHF_UPDATE_FAIL(iFailure);
  // The old names go only once a new piece is in hand, and before Store gives the piece its own.
  QorMfDeleteScope(ioContext.scopeContainer, ioContext.feature);
  if (iCheck.size() > 0) QorShfCheckJournal(ioContext.Journal(), piece, iCheck);
  Store(ioContext, piece, 1, 0);
}

// Reaches the pieces through the dual: the folded build's dual is the flat build, whose unmerged
// folded input holds the pieces made so far. A missing link on the way, or a body with no domain,
// gives false.
bool QorShfWallLikeBuild::JoinsAmongPieces() const
{
  const QorISpecObject_var self(const_cast<QorShfWallLikeBuild*>(this)->GetImpl());
  if (!self) return false;
  QorIShmComponent_var own(static_cast<QorBaseUnknown*>(self));
  QorISpecObject_var dual, in;
  if (own) own->GetDual(dual);
  if (QorIShmComponent_var flat{static_cast<QorBaseUnknown*>(dual)}) flat->GetResultIN(QorShmViewUnmergedFolded, in);
  const QorBody_var pieces = QorShfPiecesBody(QorShfPiecesOf(in));
  return pieces && pieces->GetNumberOfDomains() > 0;
}

// Deletes the output's scope only when it differs from the feature's own. A shared scope must
// stay, because deleting it through the output would take away the feature's names as well.
void QorShfWallLikeBuild::DropOutputScope(QorShfBuildContext& ioContext, const QorISpecObject_var& iOutput)
{
  QorIGeometricalElement_var outputElement(static_cast<QorBaseUnknown*>(iOutput));
  QorIGeometricalElement_var ownElement(static_cast<QorBaseUnknown*>(ioContext.feature));
  if (outputElement && outputElement->GetScope() &&
      (!ownElement || outputElement->GetScope() != ownElement->GetScope()))
    QorMfDeleteScope(ioContext.scopeContainer, iOutput);
}

int QorShfWallLikeBuild::Build()
{
  if (PassThroughWhenInactive()) return 0;
  int flag = 1;
  const Joining joining = HowItJoins();
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    // A non-zero result does not stop the build; it is remembered and makes Build return 1 at the
    // end.
    if (BuildShape() != 0) flag = 0;
    QorBody_var piece;
    QorShfTools::GetBody(c.feature, piece);
    const QorISpecObject_var output = FoldedResultOUT();
    // The part before is not read: the flat-pattern build puts the piece among the others.
    if (joining.outputWhenRead && piece) {
      QorMfStoreResultWhenRead(output);
      QorShfBuildDone(c.feature);
      return;
    }
    // No piece stands before the feature: a part before it with material has no pieces to join it with.
    QorISpecObject_var previousShape;
    QorBody_var previous;
    PartBefore(previousShape, previous);
    // A part before the feature that is null or has no domain is not united with; the piece then
    // goes on to the stand-alone case below.
    if (previous && previous->GetNumberOfDomains() > 0 && piece) {
      const char* failure = QorShfUnionFailure(c.feature);
      if (!joining.unitesWithPartBefore) QOR_SHF_UPDATE_FAIL(failure ? failure : "");
      c.OpenReport({{previousShape, MfKeyNone()}, {c.feature, MfKeyNone()}}, 1);
      auto* op = Hold(new QorDynCreateBoolean(c.factory, QorBooleanUnion, previous, piece, c.Journal()));
      if (op->Run() != 0) QOR_SHF_UPDATE_FAIL(failure ? failure : "");
      QorBody* united = TakeResult();
      // An operator that ran without error can still leave nothing, so the result is checked
      // before the output's old scope is dropped.
      if (!united || united->GetNumberOfDomains() == 0) QOR_SHF_UPDATE_FAIL(failure ? failure : "");
      DropOutputScope(c, output);
      Store(c, united, 0, 2, output);
      // Comes after Store, which still uses the body taken from the operator and the journal it
      // filled.
      CleanOperator();
      QorShfBuildDone(c.feature);
      return;
    }
    if (piece && joining.pieceAlone) {
      c.OpenReport({{c.feature, MfKeyNone()}}, 1);
      if (joining.dropOutputScope) DropOutputScope(c, output);
      Store(c, piece, 0, 2, output);
    }
    QorShfBuildDone(c.feature);
  });
  return flag ? 0 : 1;
}

// Gives the message for a failed union by the kind of build, or null for a kind not listed; Build
// turns that null into an empty message.
const char* QorShfUnionFailure(const QorISpecObject_var& iBuild)
{
  if (!iBuild) return nullptr;
  if (iBuild->IsSubTypeOf("Wall_FD")) return "Build of Wall Folded : Topological Problem In Union.";
  if (iBuild->IsSubTypeOf("Flange_FD")) return "Build of Flange Folded : Topological Problem In Union.";
  // A bend's folded view is its relimited pieces put together.
  if (iBuild->IsSubTypeOf("Bend_FD")) return "Relimit of Folded Bends : Topological Problem.";
  if (iBuild->IsSubTypeOf("Wall_FP")) return "Build of Wall Flat : Topological Problem In Union.";
  if (iBuild->IsSubTypeOf("Flange_FP")) return "Build of Flange Flat : Topological Problem In Union.";
  if (iBuild->IsSubTypeOf("Bend_FP")) return "Relimit of Flat Bends : Topological Problem.";
  return nullptr;
}

// Covers the same six kinds of build as QorShfUnionFailure, and likewise gives null for others, so
// a caller must check before using the text.
const char* QorShfInvalidSolidFailure(const QorISpecObject_var& iBuild)
{
  if (!iBuild) return nullptr;
  if (iBuild->IsSubTypeOf("Wall_FD")) return "Build of Wall Folded : The Result Is Not A Valid Solid.";
  if (iBuild->IsSubTypeOf("Flange_FD")) return "Build of Flange Folded : The Result Is Not A Valid Solid.";
  if (iBuild->IsSubTypeOf("Bend_FD"))
    return "Relimit of Folded Bends : The Result Is Not A Valid Solid.";
  if (iBuild->IsSubTypeOf("Wall_FP")) return "Build of Wall Flat : The Result Is Not A Valid Solid.";
  if (iBuild->IsSubTypeOf("Flange_FP")) return "Build of Flange Flat : The Result Is Not A Valid Solid.";
  if (iBuild->IsSubTypeOf("Bend_FP")) return "Relimit of Flat Bends : The Result Is Not A Valid Solid.";
  return nullptr;
}

QorShfFlatPiece::QorShfFlatPiece(const QorIShmComponent_var& iComponent, QorShfFlatRun& ioRun, bool iOwnFirst,
                                 bool iFlatWhenRead)
    : flatWhenRead(iFlatWhenRead)
{
  // This order fixes the meaning of indices 0 to 2 in the in, inBody, out, made and journal
  // arrays. Index 3 exists only in made and journal, for a body that is no view and that
  // StoreViews does not store.
  const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
  for (int i = 0; i < 3; ++i) {
    iComponent->GetResultIN(views[i], in[i]);
    if (i == 0) in[i] = QorShfPiecesOf(in[i]);
    // When the flat view is made on reading, its input body is not fetched, so inBody[2] stays
    // null.
    if (i < 2 || !flatWhenRead) inBody[i] = i == 0 ? QorShfPiecesBody(in[i]) : QorShfSingleBody(in[i]);
    iComponent->GetResultOUT(views[i], out[i]);
  }
  for (int k = 0; k < 4; ++k) {
    // With iOwnFirst the bodies are created in the order 3, 0, 1, 2 (k = 0 gives 3, k = 1 gives 4
    // % 4 = 0); otherwise 0, 1, 2, 3. The index of each body is the same either way.
    const int i = iOwnFirst ? (k + 3) % 4 : k;
    // made[2] stays null when the flat view is deferred; StoreViews must therefore leave that view
    // before it touches made.
    if (i != 2 || !flatWhenRead) made[i] = QorBody_var(ioRun.NewBody());
    journal[i] = ioRun.NewJournal();
  }
}

QorBody_var QorShfFlatPiece::GiveBackToNegativePieces(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, QorBody* iOwn,
                                                      const QorBody_var& iPieces)
{
  QorTpkJournalList* report = ioRun.NewJournal();
  const QorBody_var cut = QorShfBendTools::GiveBackToNegativePieces(ioContext.container, iOwn, iPieces, report);
  // No cut body means nothing replaces the pieces: the caller gets back those it passed in, and
  // journal[0] is left as it was.
  if (!cut) return iPieces;
  ioRun.Adopt(cut.Ptr());
  // The cut's history joins that of the unmerged folded view, so its cells can be followed when
  // StoreViews checks and reports that journal.
  journal[0]->InsertJournal(report);
  ioRun.Keep(report);
  return cut;
}

void QorShfFlatPiece::StoreViews(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun,
                                 const QorISpecObject_var& iFolded, QorBody* iFoldedBody, bool iPassEmpty,
                                 const char* iNotStored)
{
  for (int i = 0; i < 3; ++i) {
    if (i == 2 && flatWhenRead) {
      QorMfStoreResultWhenRead(out[i]);
      continue;
    }
    // A flattened view the feature leaves as it is passes its input on, named as it stands; it is copied
    // only when its input has no name to pass on.
    if (i > 0 && flatViewsKept && made[i]->GetNumberOfDomains() == 0 && inBody[i] &&
        inBody[i]->GetNumberOfDomains() > 0) {
      // Passing on is tried only with an empty journal; if there are entries, or the input cannot
      // be passed on, the input's domains are copied into the empty body and stored like a built
      // view.
      if (journal[i]->GetNumberOfItems() == 0 && QorMfPassResultOn(out[i], in[i])) continue;
      QorShmMapTools::AddDomains(ioContext.container, inBody[i], made[i], QorISpecObject_var(), nullptr);
      made[i]->Complete();
    }
    if (iPassEmpty && made[i]->GetNumberOfDomains() == 0) {
      // With no input the output receives an empty list, which clears whatever bodies it held.
      if (out[i]) QorMfSetResultBodies(out[i], in[i] ? QorMfGetResultBodies(in[i]) : QorListValQorBaseUnknown_var());
      continue;
    }
    // A view the build adds nothing to (a wall placed by its bend adds nothing to the unmerged flattened
    // view) is its input's result, named as it stands.
    if (i > 0 && in[i] && inBody[i] && journal[i]->GetNumberOfItems() == 0 &&
        QorShmMapTools::SameCells(inBody[i], made[i]) && QorMfPassResultOn(out[i], in[i]))
      continue;
    // Each output is checked against its view's input and the output before it (the folded body first).
    QorShfCheckJournal(journal[i], made[i], {{inBody[i], 1}, {i == 0 ? iFoldedBody : made[i - 1].Ptr(), i == 0 ? 1 : 0},
                                             {i == 0 ? beforeBody.Ptr() : nullptr, 1}});
    // A solid that entered the unmerged view as a new piece is in none of the view's inputs, so it
    // is named as a third one for its cells to be traced.
    if (i == 0 && before)
      ioContext.OpenReport({{in[i], MfKeyNone()}, {iFolded, MfKeyNone()}, {before, MfKeyNone()}}, 0);
    else
      ioContext.OpenReport({{in[i], MfKeyNone()}, {i == 0 ? iFolded : out[i - 1], MfKeyNone()}}, 0);
    ioContext.Journal()->InsertJournal(journal[i]);
    ioRun.Keep(journal[i]);
    HRESULT stored = E_FAIL;
    if (i == 0) {
      stored = ioContext.report->StoreProcReport(made[i], 0, 2, out[i]);
    } else {
      QorListValQorISpecObject_var previous;
      QorListValQorUnicodeString keys;
      // The previous output is the declared input here, so it must already be stored; this is why
      // the loop cannot be reordered.
      previous.Append(out[i - 1]);
      keys.Append(MfKeyNone());
      stored = ioContext.report->StoreProcReport(made[i], previous, keys, 2, out[i]);
    }
    if (FAILED(stored)) (new QorMfErrNullPointerAccess(iNotStored))->Throw(__FILE__, __LINE__);
    ioRun.Keep(made[i]);
  }
}

// Must not return: Develop calls it when the wall's data or mapping services are missing, and uses
// both right after.
void QorShfWallLikeFlatBuild::NoServices()
{
  (new QorMfErrNullPointerAccess("QorIShmMapServices"))->Throw(__FILE__, __LINE__);
}

int QorShfWallLikeFlatBuild::Build()
{
  if (QorShfFlatPassThroughWhenInactive(*this)) return 0;
  QorISpecObject_var self(GetImpl());
  QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(self));
  // Declared outside the protected step so that the bodies and journals it hands out outlive the
  // whole of Develop.
  QorShfFlatRun run(factory);
  QorShfFlatProtected(self, __FILE__, [&](QorShfBuildContext& c) {
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    if (!component) (new QorMfErrNullPointerAccess("QorIShmComponent"))->Throw(__FILE__, __LINE__);
    QorISpecObject_var folded;
    // The flat build's dual is the folded build, whose result Develop unfolds.
    component->GetDual(folded);
    Develop(c, run, component, folded, QorShmFather(self));
    QorShfBuildDone(self);
  });
  return 0;
}
