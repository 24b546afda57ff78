// The recognition command: a face of a solid body picked, the recognition feature made on it (and the
// part's sheet-metal parameters from the solid's thickness when it has none), the part updated.
#include "QorSheBendUI.h"

#include "QorIRecognizeGenerator.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfFactory.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

QOR_IMPLEMENT_CLASS(QorSheAutoCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheAutoCom)

QorSheAutoCom::QorSheAutoCom() : QorSheStateCom("QorSheAutoCom", QorCommandModeExclusive)
{
  // The agent lives as long as the command: BuildGraph waits on it, both callbacks read the picked
  // face from it, and the destructor releases it.
  _faceAgent = QorShePathAgent("Face", "QorIRSur", 0x800844);
  AddCSOClient(_faceAgent);
}

QorSheAutoCom::~QorSheAutoCom() { _faceAgent->Release(); }

void QorSheAutoCom::BuildGraph()
{
  QorDialogState* select = GetInitialState("SelectFace");
  select->AddDialogAgent(_faceAgent);
  // The target state is null, so an accepted pick runs CreateFeature once and ends the command. A
  // pick that fails IsFaceOfBody fires no transition, and SelectFace stays active.
  AddTransition(select, nullptr,
                AndCondition(IsOutputSetCondition(_faceAgent), Condition(&QorSheAutoCom::IsFaceOfBody)),
                Action(&QorSheAutoCom::CreateFeature));
}

// A face of a solid body; any other pick leaves the command waiting.
bool QorSheAutoCom::IsFaceOfBody(void*)
{
  try {
    QorPathElement* path = _faceAgent->GetValue();
    QorBaseUnknown* body = path ? path->SearchObject("QorIMechanicalTool") : nullptr;
    // SearchObject hands back a counted reference and only its existence matters here. After the
    // release the pointer is compared with null and not used again.
    if (body) body->Release();
    return body != nullptr;
  } catch (QorError* e) {
    e->Flush();
    return false;
  }
}

// Whatever fails undoes what the command made: no recognition and no parameters stay half made.
bool QorSheAutoCom::CreateFeature(void*)
{
  QorSheUndoOnError(this, _error, [&] {
    QorIFeaturize_var access(_faceAgent->GetElementValue());
    QorISpecObject_var face = access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
    // Raising inside the block is what starts the undo; a plain return would leave the steps
    // already done in place.
    if (!face) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    face->Update(QorIDomain_var());
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    QorISpecObject_var recognize;
    factory->CreateRecognize(part, face, recognize);
    QorISpecObject_var folded;
    if (QorIShmFeature_var feature{static_cast<QorBaseUnknown*>(recognize)}) feature->GetComponent(0, folded);
    QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
    // Parameters that the part already has are left untouched; only a part without them gets a
    // thickness and a radius here.
    if (shmPart && !shmPart->GetSheetMetalParametersFeature()) {
      // The default stays when the folded component gives no generator. Valuate takes a thousandth
      // of this number: 2.0 is written as 0.002, and the radius below as 2.0 * 0.002 = 0.004,
      // twice the thickness.
      double thickness = kDefaultThickness;
      if (QorIRecognizeGenerator_var generator{static_cast<QorBaseUnknown*>(folded)})
        generator->GetComputedThickness(thickness);
      QorISpecObject_var parameters;
      factory->CreateShePart(part, parameters);
      QorISheetMetalParameters_var values(static_cast<QorBaseUnknown*>(parameters));
      QorISpecObject_var parm;
      if (values) values->GetThicknessParm(parm);
      if (QorIRweParm_var thicknessParm{static_cast<QorBaseUnknown*>(parm)}) {
        (void)thicknessParm->Valuate(thickness * 0.001);
        (void)thicknessParm->SetUserAccess(1);
      }
      // Read back so that the radius follows the thickness the parameters really hold, even if the
      // value written above was not taken.
      if (values) values->GetThickness(thickness);
      QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(parameters));
      QorISpecObject_var radius;
      if (samples) samples->GetBendRadiusParm(radius);
      if (QorIRweParm_var radiusParm{static_cast<QorBaseUnknown*>(radius)}) (void)radiusParm->Valuate(thickness * 0.002);
    }
    // Created last, once thickness and radius are set, so that the update works with the final
    // values.
    new QorPrtUpdateCom(recognize, 1, 0, 1);
    SheetDesignUIServices::RefreshUIActiveObject();
  });
  return true;
}
