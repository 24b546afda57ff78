#pragma once
// Unit conversion between model lengths (millimetres) and the metres knowledge parameters store, and
// the colouring of every instance of a product.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

// Model units to metres: the value times 0.001.
double ModelToMKS(double iValue);
// Metres to model units: the value times 1000.
double MKSToModel(double iValue);

class QorRouServices {
public:
  QorRouServices& operator=(const QorRouServices& other);

  // Colours every instance of the product's reference product that has graphic properties; the
  // components are truncated to integers (values beyond the int range are clamped, NaN gives 0) and
  // the opacity is kept. Nothing for an empty product or when its reference has no instance list.
  static void SetAllColor(const QorIProduct_var& iProduct, const double& iRed, const double& iGreen,
                          const double& iBlue);
};
#pragma GCC visibility pop
