// Graphic properties of the drawn specification objects (features, sketches, profiles, tools: every type
// deriving "GeometricalElement3D"; the part "MechanicalPart"; products, "ASMPRODUCT"): show state (1 shown, 0 hidden) and check mode, kept with the
// object and not journaled for undo. A change dispatches QorModify on the object, so its representations
// are rebuilt with the new look (QorExtIVisu reads both when it builds).
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorVisualization/QorIGraphicProperties.h"

class QorEGeomGraphicProperties : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEGeomGraphicProperties)
public:
  QorEGeomGraphicProperties() {}
  ~QorEGeomGraphicProperties() override {}
  int GetShowState() { return _show; }
  HRESULT SetShowState(int iState)
  {
    if (iState == _show) return S_OK;
    _show = iState;
    Changed();
    return S_OK;
  }
  int GetCheckMode() { return _check; }
  HRESULT SetCheckMode(int iMode)
  {
    iMode = iMode ? 1 : 0;
    if (iMode == _check) return S_OK;
    _check = iMode;
    Changed();
    return S_OK;
  }

private:
  void Changed()
  {
    QorBaseUnknown* object = GetImpl();
    if (!object) return;
    QorIModelEvents_var events(object);
    if (events) events->Dispatch(new QorModify(object, QorModify::ClassId(), 1));
  }
  int _show = 1;
  int _check = 0;
};
QOR_IMPLEMENT_CLASS(QorEGeomGraphicProperties, QorExtensionAdapter, QorKindDataExtension, "GeometricalElement3D",
                    "QorVisualization")
QOR_EXTENSION_OF(QorEGeomGraphicProperties, "MechanicalPart")
QOR_EXTENSION_OF(QorEGeomGraphicProperties, "ASMPRODUCT")
QOR_TIE(QorIGraphicProperties, QorEGeomGraphicProperties)
