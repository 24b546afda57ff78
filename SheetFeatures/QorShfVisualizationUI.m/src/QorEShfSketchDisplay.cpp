// The display settings the feature library sets on a sketch, handed to the sketch's graphic properties.
#include "QorIShfSketchDisplay.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorVisualization/QorIGraphicProperties.h"

class QorEShfSketchDisplay : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfSketchDisplay)
public:
  virtual HRESULT SetCheckMode(int iMode)
  {
    QorIGraphicProperties_var graphic(GetImpl());
    return graphic ? graphic->SetCheckMode(iMode ? 1 : 0) : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorEShfSketchDisplay, QorExtensionAdapter, QorKindCodeExtension, "PRTSketch", "SheetFeaturesUI")
QOR_TIE(QorIShfSketchDisplay, QorEShfSketchDisplay)
