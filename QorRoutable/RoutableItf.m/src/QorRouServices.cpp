// Unit conversion and colouring of product instances.
#include "QorRouServices.h"
#include "QorRouItfTraces.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include <climits>
#include <cmath>
#include <memory>

// One model unit is a thousandth of an MKS unit: 2500 becomes 2.5, and MKSToModel turns it back
// into 2500.
double ModelToMKS(double iValue) { return iValue * 0.001; }
double MKSToModel(double iValue) { return iValue * 1000.0; }

namespace {
// Truncation toward zero; out-of-range values are clamped and NaN gives 0 (the conversion itself
// would be undefined).
int ColorComponent(double v)
{
  // NaN would fail both range tests below and reach the cast, so it is caught first.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}
}  // namespace

QorRouServices& QorRouServices::operator=(const QorRouServices&) = default;

// Colours the instances of the product's reference, not just the product passed in.
void QorRouServices::SetAllColor(const QorIProduct_var& iProduct, const double& iRed, const double& iGreen,
                                 const double& iBlue)
{
  if (!iProduct) return;
  QorIProduct* reference = iProduct->GetReferenceProduct();
  QorISpecObject_var feature(reference);
  // Released only after the handle has taken its own reference.
  if (reference) reference->Release();
  if (!feature) return;
  std::unique_ptr<QorListValQorISpecObject_var> instances(QorSpecListAllInstances(feature));
  if (!instances) return;
  const int r = ColorComponent(iRed), g = ColorComponent(iGreen), b = ColorComponent(iBlue);
  for (int i = 1; i <= instances->Size(); ++i) {
    // Instances without graphic properties are skipped, and the others are still coloured.
    QorIAsmGraphicProperties_var properties((*instances)[i]);
    if (properties) properties->SetColor(r, g, b, -1);
  }
}
