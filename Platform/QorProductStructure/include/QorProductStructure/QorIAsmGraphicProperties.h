#pragma once
// Graphic properties of a product instance (every "ASMPRODUCT" answers them).
//   SetColor: components 0..255 (clamped); iOpacity 0..255, -1 keeps the current opacity.
//   GetColor: the instance's colour (210, 210, 210 until one is set).
//   GetShowState / SetShowState: 1 shown (default), 0 hidden; any other value is kept and given back.
//   Setting a value dispatches QorModify through the instance's model events.
// Implementations written against the first operation alone answer E_NOTIMPL to the later ones.
#pragma GCC visibility push(default)
#include "QorProductStructure/QorPrdOptional.h"

#define QorIAsmGraphicProperties_OPS(X)                                                                     \
  X(HRESULT, SetColor, (int iRed, int iGreen, int iBlue, int iOpacity), (iRed, iGreen, iBlue, iOpacity), ) \
  QOR_ASM_OPTIONAL_##X(HRESULT, GetColor, (int& oRed, int& oGreen, int& oBlue), (oRed, oGreen, oBlue), )   \
  QOR_ASM_OPTIONAL_##X(HRESULT, GetShowState, (int& oState), (oState), )                                   \
  QOR_ASM_OPTIONAL_##X(HRESULT, SetShowState, (int iState), (iState), )
QOR_DECLARE_INTERFACE(QorIAsmGraphicProperties, QorBaseUnknown, QorIAsmGraphicProperties_OPS)

// Reading the properties without the interface (what the visualisation draws with): 1 when iObject answers
// QorIAsmGraphicProperties; oColorSet 1 once a colour was set on it, oOpacity -1 while none was given.
int QorAsmGetGraphicProperties(QorBaseUnknown* iObject, int& oRed, int& oGreen, int& oBlue, int& oOpacity,
                               int& oColorSet, int& oShowState);
#pragma GCC visibility pop
