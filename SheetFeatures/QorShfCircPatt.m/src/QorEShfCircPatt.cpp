// The sheet-metal circular pattern.
#include "QorShfAdaptedFeature.h"

#include "Kernbase/QorDictionary.h"

// Supplies the feature name; the rest of the behaviour comes from QorEShfPatternSpec.
class QorEShfCircPatt : public QorEShfPatternSpec {
  QOR_DECLARE_CLASS(QorEShfCircPatt)

protected:
  const char* FeatureName() override { return "Circular Pattern"; }
};
QOR_IMPLEMENT_CLASS(QorEShfCircPatt, QorEShfPatternSpec, QorKindDataExtension, "SheCircPatt", "SheetFeatures")
QOR_TIE(QorISpecObject, QorEShfCircPatt)

class QorEShfCircPattCCP : public QorEShfAdaptedCCP {
  QOR_DECLARE_CLASS(QorEShfCircPattCCP)
};
// Registered on the same "SheCircPatt" type as the class above, so a single feature answers
// QorISpecObject through one and the two copy interfaces through the other.
QOR_IMPLEMENT_CLASS(QorEShfCircPattCCP, QorEShfAdaptedCCP, QorKindDataExtension, "SheCircPatt", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfCircPattCCP)
QOR_TIE(QorIMfShapeCCP, QorEShfCircPattCCP)
