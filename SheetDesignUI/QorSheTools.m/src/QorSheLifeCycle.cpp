// Removal of walls, extruded walls, stamps and flanges: the objects the feature used are shown again.
#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorVisualization/QorIGraphicProperties.h"

#include <memory>

// Before a feature is removed, sets show state 1 again on the objects it used, then hands over to
// the base removal, which runs whatever the mode. One extension serves four late types. The
// restoring is done only for mode 0, on a feature that can list its scanned objects and that
// IsClipSource does not find in the source document of a cut.
class QorSheLifeCycle : public QorMf3DGeometricalElement {
  QOR_DECLARE_CLASS(QorSheLifeCycle)
public:
  void remove(int iMode) override;
};
QOR_IMPLEMENT_CLASS(QorSheLifeCycle, QorMf3DGeometricalElement, QorKindDataExtension, "Wall", "SheetDesignUI")
QOR_EXTENSION_OF(QorSheLifeCycle, "EvolutiveExtrude")
QOR_EXTENSION_OF(QorSheLifeCycle, "Stamp")
QOR_EXTENSION_OF(QorSheLifeCycle, "Flange")
QOR_TIE(LifeCycleObject, QorSheLifeCycle)

namespace {
// A removal during a cut leaves the graphic state alone: the feature comes back with the paste.
bool IsClipSource(QorBaseUnknown* iFeature)
{
  QorISpecObject_var spec(iFeature);
  // A feature that is no spec object, or that has no container, counts as not being cut, so its
  // inputs are shown again.
  if (!spec) return false;
  QorIContainer_var container(spec->GetFeatContainer(), QorAdopt);
  return container && QorClipIsDocSource(container->GetDocument());
}
}  // namespace

void QorSheLifeCycle::remove(int iMode)
{
  QorBaseUnknown* feature = GetImpl();
  QorISpecScan_var scan(feature);
  if (iMode == 0 && scan && !IsClipSource(feature)) {
    std::unique_ptr<QorListValQorISpecObject_var> inputs(scan->ListScannedObjects());
    // A null list becomes an empty one, so that the profile below can still be appended.
    if (!inputs) inputs = std::make_unique<QorListValQorISpecObject_var>();
    QorIFlange_var flange(feature);
    QorISpecObject_var generatorObject, profile;
    if (flange) flange->GetProfileSketch(generatorObject);
    QorIFlangeSketchGenerator_var generator(static_cast<QorBaseUnknown*>(generatorObject));
    int type = 0;
    // Only a generator of type 4 adds its profile to the list; for other types the scanned objects
    // alone are treated.
    if (generator && generator->GetSketchGeneratorType(type) && type == 4 &&
        generator->GetSketchGeneratorProfile(profile) && profile)
      inputs->Append(profile);
    for (int i = 1; i <= inputs->Size(); ++i) {
      QorIGraphicProperties_var graphic(static_cast<QorBaseUnknown*>((*inputs)[i]));
      // Objects already in state 1 are skipped, so they get no needless change notification.
      if (!graphic || graphic->GetShowState() == 1) continue;
      graphic->SetShowState(1);
      if (QorIMMNotifier_var notifier{static_cast<QorBaseUnknown*>((*inputs)[i])}) notifier->NotifyChange(0);
    }
  }
  QorMf3DGeometricalElement::remove(iMode);
}
