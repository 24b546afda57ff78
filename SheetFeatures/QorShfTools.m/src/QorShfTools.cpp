// Walking back through a part's features and the part-level services of the feature family.
#include "QorShfTools.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

QorShfTools::~QorShfTools() = default;

namespace {
QorISpecObject_var Previous(const QorISpecObject_var& iFeature)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  return mechanical ? mechanical->GetPreviousFeature() : QorISpecObject_var();
}

bool Answers(const QorISpecObject_var& iFeature, const char* iInterface)
{
  void* out = nullptr;
  if (!iFeature || FAILED(iFeature->QueryInterface(iInterface, &out)) || !out) return false;
  static_cast<QorBaseUnknown*>(out)->Release();
  return true;
}
}  // namespace

int QorShfTools::GetPreviousFeaturesList(const QorISpecObject_var& iFeature, const char* iInterface,
                                         QorListValQorISpecObject_var& ioList)
{
  for (QorISpecObject_var x = iFeature; x; x = Previous(x)) {
    if (Answers(x, iInterface)) {
      ioList.Append(x);
    } else {
      QorIShmAutoFeature_var automatic(static_cast<QorBaseUnknown*>(x));
      if (automatic) (void)automatic->ListGeneratedFeatures(iInterface, ioList);
    }
  }
  QorIShmFeature_var sheetMetal(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var generator = sheetMetal ? sheetMetal->GetGeneratorFeature() : QorISpecObject_var();
  if (generator) {
    QorISpecObject_var before = Previous(generator);
    if (before) GetPreviousFeaturesList(before, iInterface, ioList);
  }
  return 1;
}

QorISpecObject_var QorShfTools::GetShePartService(const QorISpecObject_var& iFeature)
{
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(iFeature));
  if (!mechanical) return QorISpecObject_var();
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(mechanical->GetPart()));
  return part ? part->GetSheetMetalParametersFeature() : QorISpecObject_var();
}
