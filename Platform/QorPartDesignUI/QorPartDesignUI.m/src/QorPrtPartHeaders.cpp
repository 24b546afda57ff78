// Commands the frame's part-editor headers create by class name: the update of the current part and
// the choice of the current feature.
#include "QorPartDesignUI/QorPrtUICommands.h"
#include "QorPrtUIInternal.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

namespace {
// The UI-active object of the current editor (no reference added), null without editor.
QorBaseUnknown* UIActiveObject()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  return e ? e->GetUIActivePath().GetLeaf() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorPrtUpdateHeaderCom, QorCommand, QorKindClass, "QorNull", "QorPartDesignUI")
QOR_COMMAND(QorPrtUpdateHeaderCom)

QorPrtUpdateHeaderCom::QorPrtUpdateHeaderCom() : QorCommand("QorPrtUpdateHeaderCom", QorCommandModeShared)
{
  QorBaseUnknown* active = UIActiveObject();
  QorISpecObject_var part = active ? QorMfGetPart(active) : QorISpecObject_var();
  try {
    if (part) {
      new QorPrtUpdateCom(part, 1, 0, 1);
    } else if (QorISpecObject_var spec{active}) {
      // Outside a part document: the UI-active object updates itself.
      spec->Update(QorIDomain_var());
    }
  } catch (QorError* e) {
    QorPrtUI::ShowError(this, e);
  }
  RequestDelayedDestruction();
}

QorPrtUpdateHeaderCom::~QorPrtUpdateHeaderCom() = default;

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorPrtSetCurrentFeatureCom, QorStateCommand, QorKindClass, "QorNull", "QorPartDesignUI")
QOR_COMMAND(QorPrtSetCurrentFeatureCom)

QorPrtSetCurrentFeatureCom::QorPrtSetCurrentFeatureCom()
    : QorStateCommand("QorPrtSetCurrentFeatureCom", QorCommandModeExclusive)
{
  _featureAgent = new QorPathElementAgent("FeatureAgent");
  _featureAgent->SetElementType("QorIMechanicalFeature");
  AddCSOClient(_featureAgent);
  SetRepeatMode(0);
}

QorPrtSetCurrentFeatureCom::~QorPrtSetCurrentFeatureCom() { _featureAgent->Release(); }

void QorPrtSetCurrentFeatureCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* feature = AddDialogState("FeatureState");
  feature->AddDialogAgent(_featureAgent);
  AddTransition(init, feature, nullptr);
  AddTransition(feature, nullptr, Condition(&QorPrtSetCurrentFeatureCom::MakeCurrent));
}

bool QorPrtSetCurrentFeatureCom::MakeCurrent(void*)
{
  if (!_featureAgent->IsOutputSet()) return false;
  QorBaseUnknown* picked = _featureAgent->GetElementValue();
  QorISpecObject_var feature(picked);
  QorISpecObject_var part = picked ? QorMfGetPart(picked) : QorISpecObject_var();
  QorIPrtManagement_var management(static_cast<QorBaseUnknown*>(part));
  if (feature && management && SUCCEEDED(management->SetCurrentFeature(feature))) return true;
  // Not a feature of a body (a sketch outside the bodies, another document's object): said, and
  // another pick is asked.
  std::string name = feature ? feature->GetName().ToUtf8() : std::string("The object");
  QorMessageLog::Get().Append("QorPrtSetCurrentFeature", "Warning", name + " cannot be the current feature.",
                              0x8100200);
  _featureAgent->InitializeAcquisition();
  return false;
}
