// The folded build of the stamp: the punch's tool body pressed into the wall along the stamping axis.
// The formed sheet is the component's own result and the scar (the trace on the wall) the result of the
// stamp's scar feature. The stamp presses the piece of the unmerged folded view under it (QorShfStampPiece),
// which its flat-pattern build puts in that view in place of the piece it was: the folded output is that
// view put together when read (QorEShfViewsOnRead), as a wall's or a bend's. Where no piece lies under the punch
// (a part no sheet-metal feature made yet), it presses the whole folded part and stores it as its output.
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfStampFit.h"
#include "QorShfStampTrace.h"
#include "QorShfTools.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIStamp.h"
#include "QorShmJournalTools.h"
#include "QorShmTechnoStampingOperator.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfNaming.h"

#include <memory>
#include <string>

class QorShfStamp_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfStamp_FD)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfStamp_FD, QorShfFoldedBuild, QorKindDataExtension, "Stamp_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfStamp_FD)

namespace {
// The stamp stays on the face it was put on: the punch's sketch follows a planar face, and the punch is built
// again where it moved; a face the part no longer has fails the stamp.
void PunchOnItsFace(const QorISpecObject_var& iStamp, const QorISpecObject_var& iFoldedBuild)
{
  QorISpecObject_var punchFeature, sketch, support;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iFoldedBuild)}) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  if (!punch) return;
  punch->GetSketch(sketch);
  QorShfSketchOnItsFace(iStamp, sketch);
  punch->GetSupport(support);
  if (std::string lost; QorMfIsLostReference(support, QorISpecObject_var(), &lost))
    QorShfRaiseLostReference(iStamp, lost, __FILE__, __LINE__);
  if (!punchFeature->IsUpToDate(QorIDomain_var())) punchFeature->Update(QorIDomain_var());
  // A punch this pass built before its sketch followed the face is not built again in it: the pass starts again,
  // so that the stamp presses the punch where the face now is.
  if (!punchFeature->IsUpToDate(QorIDomain_var())) (new QorMfErrRelaunchUpdate())->Throw(__FILE__, __LINE__);
}

// A stamp whose form would reach past the edge of the sheet (iSheet, the part before it) is refused before it is
// pressed: the stamping would close the cut form with the sheet's end face.
void RefuseOffTheSheet(const QorISpecObject_var& iStamp, QorBody* iSheet)
{
  const QorShfStampRegion region = QorShfStampRegionAt(iStamp);
  if (QorShfRegionOffSheet(region, iSheet) == 0) return;
  QorShfRaiseUserError("ShfStampOffSheet", {iStamp->GetName(), QorShfPlaceText(region.at).c_str()}, __FILE__, __LINE__);
}

// A stamping that failed, told as what keeps the stamp from its place when its punch meets the form of a stamp
// before it; nothing otherwise. The error caught is released for the one raised.
void RaiseWhyItDoesNotFit(const QorISpecObject_var& iStamp, QorError* iCaught)
{
  if (!QorShfStampFaultToTell(iCaught)) return;
  const QorShfStampRegion region = QorShfStampRegionAt(iStamp);
  const QorISpecObject_var other = QorShfFormMet(iStamp, region);
  if (!other) return;
  iCaught->Flush();
  QorShfRaiseUserError("ShfStampOverlap", {iStamp->GetName(), QorShfPlaceText(region.at).c_str(), other->GetName()},
                       __FILE__, __LINE__);
}
}  // namespace

int QorShfStamp_FD::Build()
{
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    auto creationJournal = std::make_unique<QorTpkJournalList>();
    QorISpecObject_var scarFeature, punchFeature;
    QorIStamp_var owner(static_cast<QorBaseUnknown*>(QorShmFather(c.feature)));
    if (owner) owner->GetFoldedScar(scarFeature);
    PunchOnItsFace(QorShmFather(c.feature) ? QorShmFather(c.feature) : c.feature, c.feature);
    // What an earlier run kept goes: the flat-pattern build takes only what this one makes.
    QorShfKeepStampedPiece(c.feature, c.factory, nullptr);
    QorBody_var formed, scar;
    const QorISpecObject_var output = FoldedResultOUT();
    const QorISpecObject_var stampFeature = QorShmFather(c.feature) ? QorShmFather(c.feature) : c.feature;

    std::unique_ptr<QorShfStampedPiece> piece;
    QorShfStampSheet sheet;
    {
      // The pieces: the unmerged folded view before the stamp, as its flat-pattern build reads it.
      QorISpecObject_var dual, unmergedIn;
      if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(c.feature)}) component->GetDual(dual);
      if (QorIShmComponent_var flat{static_cast<QorBaseUnknown*>(dual)}) flat->GetResultIN(QorShmViewUnmergedFolded, unmergedIn);
      unmergedIn = QorShfPiecesOf(unmergedIn);
      const QorBody_var unmerged = QorShfPiecesBody(unmergedIn);
      sheet.open = [&] {
        if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(c.feature)}) stamp->GetPunch(punchFeature);
        c.OpenReport({{punchFeature, MfKeyNone()}}, 0);
        return c.Journal();
      };
      sheet.scarJournal = creationJournal.get();
      if (unmerged && unmerged->GetNumberOfDomains() > 0) RefuseOffTheSheet(stampFeature, unmerged.Ptr());
      try {
        piece = QorShfStampPiece(c.feature, c.container, c.factory, unmergedIn, unmerged.Ptr(), &sheet);
      } catch (QorError* error) {
        RaiseWhyItDoesNotFit(stampFeature, error);
        throw;
      }
    }
    if (piece) {
      formed = sheet.formed;
      scar = sheet.scar;
      QorMfDeleteScope(c.scopeContainer, c.feature);
      Store(c, formed.Ptr(), 1, 0);
      QorShfKeepStampedPiece(c.feature, c.factory, std::move(piece));
      QorMfStoreResultWhenRead(output);
    } else {
      QorISpecObject_var inputResult = FoldedResultIN();
      QorBody_var wall(inputResult ? QorMfGetResultBody(inputResult) : nullptr);
      auto booleanJournal = std::make_unique<QorTpkJournalList>();
      // The punch and its values checked before the report opens.
      QorShfStampOperator(c.feature, c.factory, wall.Ptr(), inputResult, nullptr, nullptr, nullptr, &punchFeature);
      RefuseOffTheSheet(stampFeature, wall.Ptr());
      c.OpenReport({{punchFeature, MfKeyNone()}}, 0);
      auto* op = Hold(QorShfStampOperator(c.feature, c.factory, wall.Ptr(), inputResult, c.Journal(),
                                          booleanJournal.get(), creationJournal.get())
                          .release());
      int ran = 0;
      try {
        ran = op->Run();
      } catch (QorError* error) {
        RaiseWhyItDoesNotFit(stampFeature, error);
        throw;
      }
      if (ran == 0) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
      formed = TakeResult();
      if (!formed) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
      QorMfDeleteScope(c.scopeContainer, c.feature);
      Store(c, formed.Ptr(), 1, 0);

      // The stamped part: the folded output.
      QorListValQorISpecObject_var inputs;
      QorListValQorUnicodeString keys;
      for (const QorISpecObject_var& input : {inputResult, punchFeature, c.feature}) {
        inputs.Append(input);
        keys.Append(MfKeyNone());
      }
      c.report->CreateProcReport(inputs, keys, 1, QorISpecObject_var());
      c.report->SetProcJournal(booleanJournal.release());
      QorBody* stamped = op->GetBooleanResult();
      if (!stamped) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
      QorIGeometricalElement_var outputElement(static_cast<QorBaseUnknown*>(output));
      QorIGeometricalElement_var ownElement(static_cast<QorBaseUnknown*>(c.feature));
      if (outputElement && outputElement->GetScope() &&
          (!ownElement || outputElement->GetScope() != ownElement->GetScope()))
        QorMfDeleteScope(c.scopeContainer, output);
      Store(c, stamped, 0, 2, output);
      op->GetScar(scar);
    }

    // The scar, tied to the formed sheet by one journal item.
    if (!scar || !scarFeature) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
    QorListValQorISpecObject_var self;
    QorListValQorUnicodeString selfKey;
    self.Append(c.feature);
    selfKey.Append(MfKeyNone());
    c.report->CreateProcReport(self, selfKey, 2, scarFeature);
    creationJournal.reset();
    QorListPtrQorGeometry from, to;
    QorShmJournalTools::GetFollowedCells(formed, from);
    QorShmJournalTools::GetFollowedCells(scar, to);
    if (QorTpkJournalList* journal = c.report->GetProcJournal()) journal->Report(23, from, to);
    QorShfCheckJournal(c.report->GetProcJournal(), scar, {{formed, 0}});
    c.report->StoreProcReport(scar, 1, 2, scarFeature);
  });
  QorShfBuildDone(Self());
  return 0;
}
