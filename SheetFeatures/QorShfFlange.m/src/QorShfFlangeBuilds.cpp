// The builds of the swept flange: the folded build sweeps the profile along the guides with the sheet
// thickness, the folded view made when read among the pieces; the flat-pattern build has the
// mapping flatten it and stores the bodies of the three flat-pattern views and its own (the flattened view made
// when read, from the unmerged flattened one), the negative pieces its sheet meets first cut by it, as the part
// united with the sheet has their material back.
#include "QorShfFlangeParts.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfWallLike.h"

#include "QorIBend.h"
#include "QorIFlange.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorShmTechnoFlangeOperator.h"
#include "QorShmTopoTools.h"
#include "QorShmTopologicalTools.h"
#include "QorShmTransfoRewrite.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorMechanicalModeler/QorMfNaming.h"

class QorShfFlange_FD : public QorShfWallLikeBuild {
  QOR_DECLARE_CLASS(QorShfFlange_FD)
public:
  int BuildShape() override;

protected:
  // A flange without a part before it stores nothing; on a part without pieces it is united with that part.
  Joining HowItJoins() const override;
  void PartBefore(QorISpecObject_var& oShape, QorBody_var& oBody) override;
};

QOR_IMPLEMENT_CLASS(QorShfFlange_FD, QorShfFoldedBuild, QorKindDataExtension, "Flange_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfFlange_FD)

class QorShfFlange_FP : public QorShfWallLikeFlatBuild {
  QOR_DECLARE_CLASS(QorShfFlange_FP)

protected:
  void Develop(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, const QorIShmComponent_var& iComponent,
               const QorISpecObject_var& iFolded, const QorISpecObject_var& iFlange) override;
};

QOR_IMPLEMENT_CLASS(QorShfFlange_FP, QorMfShapeFeature, QorKindDataExtension, "Flange_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfFlange_FP)

namespace {
const char* const kContinuity =
    "BuildShape of Flange Folded : continuity problem in point or tangency between the guide and the profile.";

// A guide edge that is no line on a bend's sheet face runs around the bend's end: the flat pattern develops a
// bend across its width only, so a flange there cannot be unfolded. Refused, naming the bend.
void CheckNoGuideAroundABend(const QorShfBuildContext& c, const QorISpecObject_var& iFlange,
                             const QorListValQorISpecObject_var& iGuides, const QorISpecObject_var& iInput,
                             const QorBody_var& iPart)
{
  if (!iPart) return;
  for (int i = 1; i <= iGuides.Size(); ++i) {
    QorListPtrQorCell edges;
    QorRawCollint orientations;
    if (!QorShmTopologicalTools::GetEdges(iGuides[i], iInput, edges, orientations)) continue;
    for (QorCell* cell : edges) {
      auto* edge = dynamic_cast<QorEdge*>(cell);
      short o = 2;
      QorEdgeCurve* curve = edge ? edge->GetCurve(&o) : nullptr;
      if (!curve || dynamic_cast<QorLine*>(curve->GetCurve3D())) continue;
      QorISpecObject_var support;
      QorShmTopologicalTools::GetSupport(c.container, QorCell_var(edge), iPart, iInput, support);
      if (support && QorIBend_var(static_cast<QorBaseUnknown*>(support)))
        QorShfRaiseUserError("ShfFlangeAroundBend", {iFlange->GetName(), support->GetName()}, __FILE__, __LINE__);
    }
  }
}
}  // namespace

int QorShfFlange_FD::BuildShape()
{
  const QorISpecObject_var self(GetImpl());
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(QorShmFather(self)));
  if (!flange) (new QorMfErrNullPointerAccess("QorIFlange"))->Throw(__FILE__, __LINE__);
  // The profile is checked before the former update error is cleared.
  Protected(
      __FILE__,
      [&](QorShfBuildContext& c) {
        if (flange->CheckProfile() != 0) QOR_SHF_UPDATE_FAIL(kContinuity);
        if (c.updateError) c.updateError->UnsetUpdateError();
        QorISpecObject_var input = FoldedResultIN();
        QorBody_var previous = QorShfSingleBody(input);
        double thickness = 0.0;
        flange->GetThickness(thickness);
        QorISpecObject_var profile;
        flange->GetSketchProfile(profile);
        QorBody_var profileBody;
        QorShfTools::GetBody(profile, profileBody);
        QorListValQorISpecObject_var guides;
        flange->GetListGuideCurve(guides);
        CheckNoGuideAroundABend(c, QorShmFather(self), guides, input, previous);
        QorShfHeldBody wire;
        wire.factory = c.factory;
        QorShmTopoTools::CreateAWireFromList(QorGeoFactory_var(c.factory), QorShmFather(self), guides, wire.body);

        QorListValQorISpecObject_var inputs;
        QorListValQorUnicodeString keys;
        inputs.Append(profile);
        keys.Append(MfKeyExtrudedFrom());
        for (int i = 1; i <= guides.Size(); ++i) {
          inputs.Append(guides[i]);
          keys.Append(MfKeyNone());
        }
        c.report->CreateProcReport(inputs, keys, 0, QorISpecObject_var());
        auto* op = Hold(new QorShmTechnoFlangeOperator(QorGeoFactory_var(c.factory), wire.body, profileBody, thickness,
                                                       flange, previous, input, c.Journal()));
        const char* const failure = "BuildShape of Flange Folded : Topological Problem.";
        if (op->Run() == 0) QOR_SHF_UPDATE_FAIL(failure);
        StorePiece(c, failure);

        double kFactor = 0.5;
        QorISheetMetalParameters_var parameters(
            static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(QorShmFather(self))));
        if (parameters) parameters->GetKFactor(kFactor);
        flange->SetSweepDirection(op->GetSweepDir(), &kFactor);
        CleanOperator();
      },
      false);
  return 0;
}

QorShfWallLikeBuild::Joining QorShfFlange_FD::HowItJoins() const
{
  Joining joining;
  joining.pieceAlone = false;
  joining.outputWhenRead = JoinsAmongPieces();
  joining.unitesWithPartBefore = true;
  return joining;
}

namespace {
// The part before the flange whose folded build is iFolded: its own folded input, or, for the first feature of
// its body that a generator produced, the generator's folded input.
QorISpecObject_var FlangePartBefore(const QorISpecObject_var& iFolded)
{
  const QorISpecObject_var flange = QorShmFather(iFolded);
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(flange));
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(flange));
  QorISpecObject_var generator = sheetMetal ? sheetMetal->GetGeneratorFeature() : QorISpecObject_var();
  QorISpecObject_var shape;
  if ((mechanical && mechanical->GetPreviousFeature()) || !generator) {
    if (QorIShmComponent_var own{static_cast<QorBaseUnknown*>(iFolded)}) own->GetResultIN(QorShmViewFolded, shape);
  } else {
    QorISpecObject_var folded;
    if (QorIShmFeature_var automatic{static_cast<QorBaseUnknown*>(generator)})
      automatic->GetComponent(QorShmViewFolded, folded);
    if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(folded)})
      component->GetResultIN(QorShmViewFolded, shape);
  }
  return shape;
}

// Whether the part before the flange has material but no pieces (a solid no sheet-metal feature made): the
// folded build unites the flange's sheet with it, and the flange adds nothing to the pieces.
bool UnitedWithAPartWithoutPieces(const QorISpecObject_var& iFolded, const QorBody_var& iPieces)
{
  if (iPieces && iPieces->GetNumberOfDomains() > 0) return false;
  const QorBody_var before = QorShfSingleBody(FlangePartBefore(iFolded));
  return before && before->GetNumberOfDomains() > 0;
}
}  // namespace

void QorShfFlange_FD::PartBefore(QorISpecObject_var& oShape, QorBody_var& oBody)
{
  oShape = FlangePartBefore(QorISpecObject_var(GetImpl()));
  oBody = QorShfSingleBody(oShape);
}

void QorShfFlange_FP::Develop(QorShfBuildContext& c, QorShfFlatRun& run, const QorIShmComponent_var& iComponent,
                              const QorISpecObject_var& folded, const QorISpecObject_var& iFlange)
{
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(iFlange));
  QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(iFlange));
  if (!flange || !services) NoServices();
  double thickness = 0.0;
  flange->GetThickness(thickness);
  int side = 2;
  flange->GetOrientThickFlange(side);
  const double signedThickness = static_cast<short>(side) * thickness;

  QorShfFlatPiece piece(iComponent, run, false, true);
  if (UnitedWithAPartWithoutPieces(folded, piece.inBody[0])) {
    QorShfFlatPassThrough(c.feature);
    return;
  }
  QorBody_var foldedBody = QorShfSingleBody(folded);
  QorIShmMapListTransfo_var list;
  flange->GetListTransfo(list);
  QorShmTransfoRewrite rewrite(list);
  auto& made = piece.made;
  auto& journals = piece.journal;
  QorBody* given[4];
  for (int i = 0; i < 4; ++i) given[i] = made[i].Ptr();
  const QorBody_var unmergedIn = piece.GiveBackToNegativePieces(c, run, foldedBody.Ptr(), piece.inBody[0]);
  services->FlatFlange(c.container, foldedBody, unmergedIn, piece.inBody[1], piece.inBody[2], signedThickness,
                       signedThickness, made[0], journals[0], made[1], journals[1], made[2], journals[2], made[3],
                       journals[3], list);

  // The mapping may replace an output by a body of its own, removing the one it was given.
  for (int i = 0; i < 4; ++i)
    if (given[i] && made[i].Ptr() != given[i]) run.Keep(given[i]);
  // The flange's own inputs: its guides, then its profile.
  QorListValQorISpecObject_var guides;
  flange->GetListGuideCurve(guides);
  QorISpecObject_var profile;
  flange->GetSketchProfile(profile);
  QorListValQorISpecObject_var own;
  QorListValQorUnicodeString ownKeys;
  for (int k = 1; k <= guides.Size(); ++k) own.Append(guides[k]);
  own.Append(profile);
  for (int k = 1; k <= own.Size(); ++k) ownKeys.Append(MfKeyNone());
  auto open = [&](std::initializer_list<QorISpecObject_var> iFirst, bool iWithFlange, int i) {
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    for (const QorISpecObject_var& o : iFirst) {
      inputs.Append(o);
      keys.Append(MfKeyNone());
    }
    for (int k = 1; iWithFlange && k <= own.Size(); ++k) {
      inputs.Append(own[k]);
      keys.Append(MfKeyNone());
    }
    c.report->CreateProcReport(inputs, keys, 0, QorISpecObject_var());
    c.report->GetProcJournal()->InsertJournal(journals[i]);
    run.Keep(journals[i]);
  };
  auto stored = [&](HRESULT iResult, int i) {
    if (FAILED(iResult)) (new QorMfErrNullPointerAccess("Flange_FP: result not stored"))->Throw(__FILE__, __LINE__);
    run.Keep(made[i]);
  };
  // A: the unmerged folded output.
  open({piece.in[0], folded}, false, 0);
  stored(c.report->StoreProcReport(made[0], 1, 2, piece.out[0]), 0);
  // D: the build's own result.
  open({}, true, 3);
  stored(c.report->StoreProcReport(made[3], 1, 0, QorISpecObject_var()), 3);
  // B: the unmerged flattened output.
  open({piece.in[1], piece.out[0]}, true, 1);
  stored(c.report->StoreProcReport(made[1], 1, 2, piece.out[1]), 1);
  // C: the flattened output, its unmerged view put together when read.
  QorMfStoreResultWhenRead(piece.out[2]);
  // The view holds the view before the flange and the flange; the pieces stand beside it.
  QorISpecObject_var viewIn;
  iComponent->GetResultIN(QorShmViewUnmergedFolded, viewIn);
  QorShfKeepPiecesApart(c.feature, viewIn, piece.out[0]);
}
