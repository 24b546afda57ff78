// Cut-outs: part design's pocket adapted to the sheet-metal part, through the sheet thickness.
#include "QorShfBuildPocket.h"
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorISheetMetalParameters.h"
#include "QorIShmFactory.h"
#include "QorIShmManageView.h"

#include "Kernbase/QorError.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

// Makes a cut-out as a prism whose first limit equals the sheet thickness, then gives it the
// sketch and a direction. The sequence matters: the feature must exist before its prism interface
// is asked for, and the profile must be set before the axis takes it as reference. The result is
// the view manager's return value, or 1 when the part has no manager.
int QorShfPocketFactory::CreatePocket(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                      const QorISpecObject_var& iProfile, QorISpecObject_var& oPocket)
{
  oPocket = QorISpecObject_var();
  try {
    QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(
        QorShfPartParameters(iPart, "QorShfPocketFactory: the part has no sheet-metal parameters")));
    QorShmViewKind view = 4;
    QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(iPart));
    int result = manager ? manager->GetCurrentView(view) : 1;
    QorShmObjDef definition;
    QorShfFeatDefinitions().GetPocketDefinition(definition);
    QorIShmFactory_var modeler(static_cast<QorBaseUnknown*>(iContainer));
    if (!modeler || FAILED(modeler->CreateAdaptedFeature(iPart, definition, view, oPocket)) || !oPocket)
      QOR_SHF_RAISE_MISSING("QorShfPocketFactory: cut-out not created");

    QorIShape_var shape(static_cast<QorBaseUnknown*>(oPocket));
    if (shape) shape->Init();
    QorIPrism_var prism(static_cast<QorBaseUnknown*>(oPocket));
    if (!prism) QOR_SHF_RAISE_MISSING("QorShfPocketFactory: the cut-out is no prism");
    double thickness = 0.0;
    QorISpecObject_var thicknessParm;
    // The value is read only if the thickness parameter exists; otherwise thickness stays 0 and so
    // does the first limit. A thickness of 0.002 gives limits of 0.002 and 0.
    if (parameters && parameters->GetThicknessParm(thicknessParm) && thicknessParm) parameters->GetThickness(thickness);
    prism->SetFirstLimitLength(thickness);
    prism->SetSecondLimitLength(0.0);
    QorShfBuildPocket::FollowTheThickness(oPocket);

    if (iProfile) {
      // The sketch is brought up to date before the prism receives it.
      if (!iProfile->IsUpToDate(QorIDomain_var())) iProfile->Update(QorIDomain_var());
      // The profile object of the prism receives the sketch; without one the sketch is the profile.
      QorISpecObject_var profileObject = prism->GetProfile();
      QorIPrtProfile_var profile(static_cast<QorBaseUnknown*>(profileObject));
      // The second test keeps the sketch from being added to itself when the prism already returns
      // it as its profile; that case takes the direct attribute as well.
      if (profile && profileObject != iProfile) profile->AddElement(iProfile);
      else QorMfEnsureAttr(oPocket, "Profile", tk_specobject, QorAttrIn)->SetSpecObject(iProfile, 0, 0, 0);
    }
    QorIPrtAxis1_var axis = prism->GetDirectionAxis();
    if (axis) {
      // The profile is asked for again because the block above may have replaced it.
      axis->SetReference(prism->GetProfile());
      if (prism->IsOrientationSame() == 0) axis->Reverse();
    }
    return result;
  } catch (QorError*) {
    // The modeler writes straight into oPocket, so a failure in a later step would otherwise hand
    // the caller an incomplete cut-out. The same exception then goes on to the caller.
    oPocket = QorISpecObject_var();
    throw;
  }
}
