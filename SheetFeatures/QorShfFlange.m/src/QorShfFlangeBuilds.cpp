// The builds of the swept flange: the folded build sweeps the profile along the guides with the sheet
// thickness and unites the sheet with the part's solid before the flange; the flat-pattern build has the
// mapping flatten it and stores the bodies of the three flat-pattern views and its own.
#include "QorShfBuild.h"
#include "QorShfFlangeParts.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIFlange.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapServices.h"
#include "QorShmTechnoFlangeOperator.h"
#include "QorShmTopoTools.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

class QorShfFlange_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfFlange_FD)
public:
  int Build() override;
  int BuildShape() override;

private:
  QorISpecObject_var PreviousShape();
};

QOR_IMPLEMENT_CLASS(QorShfFlange_FD, QorShfFoldedBuild, QorKindDataExtension, "Flange_FD", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfFlange_FD)

class QorShfFlange_FP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfFlange_FP)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfFlange_FP, QorMfShapeFeature, QorKindDataExtension, "Flange_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfFlange_FP)

namespace {
const char* const kContinuity =
    "BuildShape of Flange Folded : continuity problem in point or tangency between the guide and the profile.";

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
        if (op->Run() == 0) QOR_SHF_UPDATE_FAIL("BuildShape of Flange Folded : Topological Problem.");
        QorBody* result = TakeResult();
        if (!result) QOR_SHF_UPDATE_FAIL("BuildShape of Flange Folded : Topological Problem.");
        QorMfDeleteScope(c.scopeContainer, c.feature);
        Store(c, result, 1, 0);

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

QorISpecObject_var QorShfFlange_FD::PreviousShape()
{
  const QorISpecObject_var flange = QorShmFather(QorISpecObject_var(GetImpl()));
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(flange));
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(flange));
  QorISpecObject_var generator = sheetMetal ? sheetMetal->GetGeneratorFeature() : QorISpecObject_var();
  if ((mechanical && mechanical->GetPreviousFeature()) || !generator) return FoldedResultIN();
  QorISpecObject_var folded, input;
  if (QorIShmFeature_var automatic{static_cast<QorBaseUnknown*>(generator)})
    automatic->GetComponent(QorShmViewFolded, folded);
  if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(folded)})
    component->GetResultIN(QorShmViewFolded, input);
  return input;
}

int QorShfFlange_FD::Build()
{
  if (PassThroughWhenInactive()) return 0;
  int flag = 1;
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    if (BuildShape() != 0) flag = 0;
    QorBody_var flange;
    QorShfTools::GetBody(c.feature, flange);
    QorISpecObject_var previousShape = PreviousShape();
    QorBody_var previous = QorShfSingleBody(previousShape);
    QorISpecObject_var bodyFeature = FoldedResultOUT();
    QorIGeometricalElement_var bodyElement(static_cast<QorBaseUnknown*>(bodyFeature));
    QorIGeometricalElement_var ownElement(static_cast<QorBaseUnknown*>(c.feature));
    QorBody* united = nullptr;
    if (previous && flange) {
      c.OpenReport({{previousShape, MfKeyNone()}, {c.feature, MfKeyNone()}}, 1);
      auto* op = Hold(new QorDynCreateBoolean(c.factory, QorBooleanUnion, previous, flange, c.Journal()));
      if (op->Run() != 0) QOR_SHF_UPDATE_FAIL("Build of Flange Folded : Topological Problem In Union.");
      united = TakeResult();
      if (!united) QOR_SHF_UPDATE_FAIL("Build of Flange Folded : Topological Problem In Union.");
    }
    if (bodyElement && bodyElement->GetScope() && (!ownElement || bodyElement->GetScope() != ownElement->GetScope()))
      QorMfDeleteScope(c.scopeContainer, bodyFeature);
    if (united) Store(c, united, 0, 2, bodyFeature);
    QorShfBuildDone(c.feature);
  });
  return flag ? 0 : 1;
}

int QorShfFlange_FP::Build()
{
  QorISpecObject_var self(GetImpl());
  QorGeoFactory* factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(self));
  QorShfFlatRun run(factory);
  QorShfFlatProtected(self, __FILE__, [&](QorShfBuildContext& c) {
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    if (!component) (new QorMfErrNullPointerAccess("QorIShmComponent"))->Throw(__FILE__, __LINE__);
    QorISpecObject_var folded;
    component->GetDual(folded);
    QorISpecObject_var flangeFeature = QorShmFather(self);
    QorIFlange_var flange(static_cast<QorBaseUnknown*>(flangeFeature));
    QorIShmMapServices_var services(static_cast<QorBaseUnknown*>(flangeFeature));
    if (!flange || !services) (new QorMfErrNullPointerAccess("QorIShmMapServices"))->Throw(__FILE__, __LINE__);
    double thickness = 0.0;
    flange->GetThickness(thickness);
    int side = 2;
    flange->GetOrientThickFlange(side);
    const double signedThickness = static_cast<short>(side) * thickness;

    const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
    QorISpecObject_var in[3], out[3];
    QorBody_var inBody[3];
    for (int i = 0; i < 3; ++i) {
      component->GetResultIN(views[i], in[i]);
      inBody[i] = QorShfSingleBody(in[i]);
      component->GetResultOUT(views[i], out[i]);
    }
    QorBody_var foldedBody = QorShfSingleBody(folded);
    QorIShmMapListTransfo_var list;
    flange->GetListTransfo(list);
    if (list) list->RemoveAllTransfos();
    QorBody_var made[4];
    QorTpkJournalList* journals[4];
    for (int i = 0; i < 4; ++i) {
      made[i] = QorBody_var(run.NewBody());
      journals[i] = run.NewJournal();
    }
    QorBody* given[4];
    for (int i = 0; i < 4; ++i) given[i] = made[i].Ptr();
    QorIContainer_var container = c.container;
    services->FlatFlange(container, foldedBody, inBody[0], inBody[1], inBody[2], signedThickness, signedThickness,
                         made[0], journals[0], made[1], journals[1], made[2], journals[2], made[3], journals[3], list);

    // The mapping may replace an output by a body of its own, removing the one it was given.
    for (int i = 0; i < 4; ++i)
      if (made[i].Ptr() != given[i]) run.Keep(given[i]);
    // The flange's own inputs: its guides, then its profile.
    QorListValQorISpecObject_var guides;
    flange->GetListGuideCurve(guides);
    QorISpecObject_var profile;
    flange->GetSketchProfile(profile);
    auto open = [&](std::initializer_list<QorISpecObject_var> iFirst, bool iWithFlange, int i) {
      QorListValQorISpecObject_var inputs;
      QorListValQorUnicodeString keys;
      for (const QorISpecObject_var& o : iFirst) {
        inputs.Append(o);
        keys.Append(MfKeyNone());
      }
      if (iWithFlange) {
        for (int k = 1; k <= guides.Size(); ++k) {
          inputs.Append(guides[k]);
          keys.Append(MfKeyNone());
        }
        inputs.Append(profile);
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
    open({in[0], folded}, false, 0);
    stored(c.report->StoreProcReport(made[0], 1, 2, out[0]), 0);
    // D: the build's own result.
    open({}, true, 3);
    stored(c.report->StoreProcReport(made[3], 1, 0, QorISpecObject_var()), 3);
    // B: the unmerged flattened output.
    open({in[1], out[0]}, true, 1);
    stored(c.report->StoreProcReport(made[1], 1, 2, out[1]), 1);
    // C: the flattened output, with the flange's inputs.
    open({in[2]}, true, 2);
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    for (int k = 1; k <= guides.Size(); ++k) {
      inputs.Append(guides[k]);
      keys.Append(MfKeyNone());
    }
    inputs.Append(profile);
    keys.Append(MfKeyNone());
    stored(c.report->StoreProcReport(made[2], inputs, keys, 2, out[2]), 2);
    QorShfBuildDone(self);
  });
  return 0;
}
