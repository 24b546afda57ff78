#pragma once
// Graphic properties of a product instance.
//   SetColor: components 0..255; iOpacity -1 keeps the current opacity.
#include "Kernbase/QorTie.h"

#define QorIAsmGraphicProperties_OPS(X) \
  X(HRESULT, SetColor, (int iRed, int iGreen, int iBlue, int iOpacity), (iRed, iGreen, iBlue, iOpacity), )
QOR_DECLARE_INTERFACE(QorIAsmGraphicProperties, QorBaseUnknown, QorIAsmGraphicProperties_OPS)
