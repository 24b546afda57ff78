// The sheet-metal cut-out: part design's prism through the sheet, cut from the pieces it meets in the view it
// is defined in and carried into the other; both merged views are the pieces put together when read. A cut-out
// recognised in a solid, one before any sheet-metal support or a deactivated one is part design's pocket on the
// part, its other views derived.
#include "QorShfAdaptedFeature.h"
#include "QorShfBuild.h"
#include "QorShfBuildPocket.h"
#include "QorShmTraces.h"
#include "ShfAttributeNameTable.h"

#include "QorIShmMember.h"
#include "QorIShmShapeFeatureBody.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <utility>

class QorEShfPocket : public QorEShfAdaptedSpec {
  QOR_DECLARE_CLASS(QorEShfPocket)
public:
  // 1 when nothing was derived (no support), else 0.
  int BuildDual() override;

protected:
  const char* FeatureName() override { return "Cut Out"; }
  void CheckShapeInputs() override;
  void FirstBuild() override;

private:
  // The pocket's prism when it meets the input's material (the caller removes it); else an update error.
  QorBody* ToolMeeting(QorBody* iInput);
  // Whether the cut-out stands on a hole already there (recognised in a solid: it lists the hole's sides).
  bool Recognised();
  // The prism the first build made to cut the pieces with, handed to the dual build; null on part design's path.
  QorBody* _tool = nullptr;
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
bool QorEShfPocket::Recognised()
{
  QorISpecAttribute_var sides = QorShmAttr(QorISpecObject_var(GetImpl()), ShfAttributeNameTable.InternFacesList);
  return sides && sides->Size() > 0;
}

void QorEShfPocket::CheckShapeInputs()
{
  if (Recognised()) return;
  QorBody_var input;
  QorIShapeInOutAccess_var access(GetImpl());
  if (access) access->GetBodyInOnCurrentContext(input);
  QorBody* tool = ToolMeeting(input);
  QorMfGetGeoFactory(GetImpl())->Remove(tool);
}

void QorEShfPocket::FirstBuild()
{
  _tool = nullptr;
  QorShfBuildPocket::FollowTheThickness(QorISpecObject_var(GetImpl()));
  // A profile drawn on a face goes where that face now is.
  if (QorIPrism_var prism{GetImpl()}) QorShfSketchOnItsFace(QorISpecObject_var(GetImpl()), prism->GetSketch());
  QorBody* pieces =
      IsInactive() || Recognised() ? nullptr : QorShfBuildPocket::PiecesToCut(QorISpecObject_var(GetImpl()));
  if (!pieces) {
    QorEShfAdaptedSpec::FirstBuild();
    return;
  }
  // The pieces are cut by the dual build, which carries the prism into the other view. A profile that cuts
  // nothing leaves the part as it was: an output that never held a result passes its input on.
  try {
    _tool = ToolMeeting(pieces);
  } catch (QorError*) {
    QorIShmMember_var member(GetImpl());
    QorIShmShapeFeatureBody_var results(GetImpl());
    const QorShmViewKind d = member->GetDefinitionView() == QorShmViewFlat ? QorShmViewFlat : QorShmViewFolded;
    const QorISpecObject_var out = results->GetResultOUT(d);
    if (out && !QorMfHasResult(out)) QorMfSetResultBodies(out, QorMfGetResultBodies(results->GetResultIN(d)));
    throw;
  }
}

int QorEShfPocket::BuildDual()
{
  int built = 0;
  QorBody* tool = std::exchange(_tool, nullptr);
  Protect([&] {
    QorISpecObject_var self(GetImpl());
    built = tool ? QorShfBuildPocket::BuildNegativeFeature(self, std::exchange(tool, nullptr))
                 : QorShfBuildPocket::BuildNegativeFeature(self);
  });
  if (tool && tool->GetGeoFactory()) tool->GetGeoFactory()->Remove(tool);
  return built == 0 ? 1 : 0;
}
