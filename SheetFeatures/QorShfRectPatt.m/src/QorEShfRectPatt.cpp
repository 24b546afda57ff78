// The sheet-metal rectangular pattern.
#include "QorShfAdaptedFeature.h"

#include "Kernbase/QorDictionary.h"

// Supplies only the feature name; the inherited build repeats a stamp through the stamping pattern
// and otherwise copies the item's tool body or uses part design's pattern.
class QorEShfRectPatt : public QorEShfPatternSpec {
  QOR_DECLARE_CLASS(QorEShfRectPatt)

protected:
  const char* FeatureName() override { return "Rectangular Pattern"; }
};
QOR_IMPLEMENT_CLASS(QorEShfRectPatt, QorEShfPatternSpec, QorKindDataExtension, "SheRectPatt", "SheetFeatures")
QOR_TIE(QorISpecObject, QorEShfRectPatt)

class QorEShfRectPattCCP : public QorEShfAdaptedCCP {
  QOR_DECLARE_CLASS(QorEShfRectPattCCP)
};
// Same "SheRectPatt" key as the feature class above: rename both together, or these interfaces no
// longer attach to it.
QOR_IMPLEMENT_CLASS(QorEShfRectPattCCP, QorEShfAdaptedCCP, QorKindDataExtension, "SheRectPatt", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfRectPattCCP)
QOR_TIE(QorIMfShapeCCP, QorEShfRectPattCCP)
