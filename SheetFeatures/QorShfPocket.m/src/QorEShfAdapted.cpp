// What the cut-out and the patterns share: the sheet-metal membership of the adapted part-design
// features, their build frame and their copy/paste rules.
#include "QorShfAdaptedFeature.h"
#include "QorShfBuild.h"

#include "QorEShmFeatAdapter.h"
#include "QorIShmResultAccess.h"
#include "QorIShmMember.h"
#include "QorIShmUpdateError.h"
#include "QorShmCCPManager.h"

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

#include <string>

// The sheet-metal member side of the cut-out and the patterns: definition view, plugs, results per view,
// and the flat-pattern result while the part is flattened.
class QorEShfFeatAdapter : public QorEShmFeatAdapter {
  QOR_DECLARE_CLASS(QorEShfFeatAdapter)
public:
  using QorEShmFeatAdapter::GetResultFeature;
  HRESULT GetResultFeature(QorISpecObject** oFeature) { return GetResultFeature(QorShmViewFlat, oFeature); }
};
QOR_IMPLEMENT_CLASS(QorEShfFeatAdapter, QorEShmFeatAdapter, QorKindCodeExtension, "ShePocket", "SheetFeatures")
QOR_EXTENSION_OF(QorEShfFeatAdapter, "SheCircPatt")
QOR_EXTENSION_OF(QorEShfFeatAdapter, "SheRectPatt")
QOR_TIE(QorIShmMember, QorEShfFeatAdapter)
QOR_TIE(QorIShapeInOutAccess, QorEShfFeatAdapter)
QOR_TIE(QorIShapeInOutPlugs, QorEShfFeatAdapter)
QOR_TIE(QorIShmResultAccessFP, QorEShfFeatAdapter)

QOR_IMPLEMENT_CLASS_NOCREATE(QorEShfAdaptedSpec, QorPrtSpec, QorKindDataExtension, "QorNull", "SheetFeatures")

int QorEShfAdaptedSpec::Build()
{
  QorIShmUpdateError_var errors(GetImpl());
  if (errors) errors->UnsetUpdateError();
  Protect([&] { FirstBuild(); });
  BuildDual();
  return 0;
}

int QorEShfAdaptedSpec::BuildShape()
{
  CheckShapeInputs();
  if (QorPrtSpec::BuildShape() == 0) RaiseUpdate("Nothing was built.");
  return 0;
}

int QorEShfAdaptedSpec::BuildDual() { return 0; }

const char* QorEShfAdaptedSpec::FeatureName() { return "Feature"; }

void QorEShfAdaptedSpec::FirstBuild() { QorPrtSpec::Build(); }

void QorEShfAdaptedSpec::CheckShapeInputs() {}

void QorEShfAdaptedSpec::Protect(const std::function<void()>& iCall)
{
  QorShfFlatProtected(QorISpecObject_var(GetImpl()), __FILE__, [&](QorShfBuildContext&) { iCall(); });
}

void QorEShfAdaptedSpec::RaiseUpdate(const char* iProblem)
{
  QOR_SHF_UPDATE_FAIL(("Build of " + std::string(FeatureName()) + " : " + iProblem).c_str());
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorEShfAdaptedCCP, QorPrtCCP, QorKindDataExtension, "QorNull", "SheetFeatures")

// Part design's rule is asked only when the sheet-metal context accepts the path.
int QorEShfAdaptedCCP::IsElementValidForPaste(QorPathElement* iPath)
{
  QorShmCCPManager manager{QorISpecObject_var(GetImpl())};
  if (!manager.IsContextValidForPaste(iPath)) return 0;
  return QorPrtCCP::IsElementValidForPaste(iPath) ? 1 : 0;
}

HRESULT QorEShfAdaptedCCP::SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination)
{
  QorShmCCPManager manager{QorISpecObject_var(GetImpl())};
  return manager.SearchShapeFeatureDestination(iPath, oDestination);
}
