// The 3D look of the sheet-metal parameters feature: nothing to draw.
#include "Kernbase/QorDictionary.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"

class QorEShfSheetMetalParametersVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorEShfSheetMetalParametersVisu)
public:
  QorRep* BuildRep() override { return nullptr; }
};
QOR_IMPLEMENT_CLASS(QorEShfSheetMetalParametersVisu, QorExtIVisu, QorKindDataExtension, "ShePart", "SheetFeaturesUI")
QOR_TIE(QorI3DGeoVisu, QorEShfSheetMetalParametersVisu)

// A precondition a record of the parameters feature's 3D look may name: it always refuses.
QOR_EXPORT int QorShfSheetMetalParametersGeoVisuPreCond(QorBaseUnknown*, const IID&) { return 0; }
