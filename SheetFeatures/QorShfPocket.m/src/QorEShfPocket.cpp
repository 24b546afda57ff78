// The sheet-metal cut-out: part design's pocket through the sheet, then its other views derived.
#include "QorShfAdaptedFeature.h"
#include "QorShfBuildPocket.h"

#include "QorIShmFeatureView.h"
#include "QorIShmShapeFeatureBody.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

class QorEShfPocket : public QorEShfAdaptedSpec {
  QOR_DECLARE_CLASS(QorEShfPocket)
public:
  // 1 when nothing was derived (no support), else 0.
  int BuildDual() override;

protected:
  const char* FeatureName() override { return "Cut Out"; }
  void FirstBuild() override;
  void CheckShapeInputs() override;

private:
  bool DefinedFlattened();
  // The pocket's prism when it meets the input's material (the caller removes it); else an update error.
  QorBody* ToolMeeting(QorBody* iInput);
  void BuildFlattened();
};
QOR_IMPLEMENT_CLASS(QorEShfPocket, QorEShfAdaptedSpec, QorKindDataExtension, "ShePocket", "SheetFeatures")
QOR_TIE(QorISpecObject, QorEShfPocket)

class QorEShfPocketCCP : public QorEShfAdaptedCCP {
  QOR_DECLARE_CLASS(QorEShfPocketCCP)
};
QOR_IMPLEMENT_CLASS(QorEShfPocketCCP, QorEShfAdaptedCCP, QorKindDataExtension, "ShePocket", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfPocketCCP)
QOR_TIE(QorIMfShapeCCP, QorEShfPocketCCP)

bool QorEShfPocket::DefinedFlattened()
{
  QorIShmFeatureView_var view(GetImpl());
  return view && view->GetDefinitionView() == QorShmViewFlat;
}

namespace {
bool Meets(QorGeoFactory* iFactory, QorBody* iInput, QorBody* iTool)
{
  QorDynCreateBoolean common(iFactory, QorBooleanIntersection, iInput, iTool, nullptr);
  QorBody* met = common.Run() == 0 ? common.GetResult() : nullptr;
  const bool meets = met && met->GetNumberOfDomains() > 0 && met->GetVolume() > iFactory->GetResolution();
  if (met) iFactory->Remove(met);
  return meets;
}
}  // namespace

// The prism goes one thickness from the profile: when that misses the material and the other side meets
// it (the profile drawn on the other face of the sheet), the direction is reversed.
QorBody* QorEShfPocket::ToolMeeting(QorBody* iInput)
{
  QorIPrtToolShape_var shape(GetImpl());
  QorIPrism_var prism(GetImpl());
  QorGeoFactory* factory = QorMfGetGeoFactory(GetImpl());
  if (!shape || !prism || !factory) RaiseUpdate("The profile cannot be used.");
  if (!iInput) RaiseUpdate("There is no material to cut.");
  for (int side = 0; side < 2; ++side) {
    QorBody* tool = shape->MakeToolBody();
    if (!tool) RaiseUpdate("The profile cannot be used.");
    if (Meets(factory, iInput, tool)) return tool;
    factory->Remove(tool);
    prism->ReverseDirection();
  }
  RaiseUpdate("The profile does not cut the part.");
}

// A profile off the part would leave the part uncut: refused before anything is stored.
void QorEShfPocket::CheckShapeInputs()
{
  QorGeoFactory* factory = QorMfGetGeoFactory(GetImpl());
  QorBody* tool = ToolMeeting(QorMfGetInputBody(QorISpecObject_var(GetImpl())));
  factory->Remove(tool);
}

// Part design's build works on the folded plugs: a cut-out drawn on the flat pattern is cut here, in the
// flattened view, and the dual build derives the folded view from it.
void QorEShfPocket::FirstBuild()
{
  if (DefinedFlattened()) BuildFlattened();
  else QorPrtSpec::Build();
}

void QorEShfPocket::BuildFlattened()
{
  QorISpecObject_var self(GetImpl());
  QorIShmShapeFeatureBody_var results(GetImpl());
  QorIMfProcReport_var report(GetImpl());
  QorGeoFactory* factory = QorMfGetGeoFactory(GetImpl());
  QorISpecObject_var in = results ? results->GetResultIN(QorShmViewFlat) : QorISpecObject_var();
  QorISpecObject_var out = results ? results->GetResultOUT(QorShmViewFlat) : QorISpecObject_var();
  if (!in || !out || !report || !factory) RaiseUpdate("No flat pattern to cut.");
  QorBody* input = QorMfGetResultBody(in);
  QorBody* tool = ToolMeeting(input);
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  inputs.Append(in);
  keys.Append(MfKeyNone());
  report->CreateProcReport(inputs, keys, 2, out);
  QorDynCreateBoolean cut(factory, QorBooleanSubtraction, input, tool, report->GetProcJournal());
  QorBody* result = cut.Run() == 0 ? cut.GetResult() : nullptr;
  factory->Remove(tool);
  if (!result) {
    report->EndProcReport();
    RaiseUpdate("The boolean operation failed.");
  }
  QorIContainer_var container(self->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  QorMfDeleteScope(part ? part->GetScopeContainer() : QorIContainer_var(), out);
  report->StoreProcReport(result, 0, 2, out);
}

int QorEShfPocket::BuildDual()
{
  int built = 0;
  Protect([&] {
    QorISpecObject_var self(GetImpl());
    built = QorShfBuildPocket::BuildNegativeFeature(self);
  });
  return built == 0 ? 1 : 0;
}
