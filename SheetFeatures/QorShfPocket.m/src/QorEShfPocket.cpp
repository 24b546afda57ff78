// The sheet-metal cut-out: part design's pocket through the sheet, then its other views derived.
#include "QorShfAdaptedFeature.h"
#include "QorShfBuildPocket.h"
#include "QorShmTraces.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

class QorEShfPocket : public QorEShfAdaptedSpec {
  QOR_DECLARE_CLASS(QorEShfPocket)
public:
  // 1 when nothing was derived (no support), else 0.
  int BuildDual() override;

protected:
  const char* FeatureName() override { return "Cut Out"; }
  void CheckShapeInputs() override;

private:
  // The pocket's prism when it meets the input's material (the caller removes it); else an update error.
  QorBody* ToolMeeting(QorBody* iInput);
};
QOR_IMPLEMENT_CLASS(QorEShfPocket, QorEShfAdaptedSpec, QorKindDataExtension, "ShePocket", "SheetFeatures")
QOR_TIE(QorISpecObject, QorEShfPocket)

class QorEShfPocketCCP : public QorEShfAdaptedCCP {
  QOR_DECLARE_CLASS(QorEShfPocketCCP)
};
QOR_IMPLEMENT_CLASS(QorEShfPocketCCP, QorEShfAdaptedCCP, QorKindDataExtension, "ShePocket", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfPocketCCP)
QOR_TIE(QorIMfShapeCCP, QorEShfPocketCCP)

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

// A profile off the part would leave the part uncut: refused before anything is stored. The input is the
// one of the view the cut-out was defined in. A cut-out recognised in a solid stands on a hole that is
// already there (it lists the hole's side faces): it has nothing to meet.
void QorEShfPocket::CheckShapeInputs()
{
  QorISpecAttribute_var sides = QorShmAttr(QorISpecObject_var(GetImpl()), ShfAttributeNameTable.InternFacesList);
  if (sides && sides->Size() > 0) return;
  QorBody_var input;
  QorIShapeInOutAccess_var access(GetImpl());
  if (access) access->GetBodyInOnCurrentContext(input);
  QorBody* tool = ToolMeeting(input);
  QorMfGetGeoFactory(GetImpl())->Remove(tool);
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
