#pragma once
// A plant-layout area: a routable prism (its operations first, in their order, forwarded to the area's
// prism) with the display flags of its name and size (one byte each, 1 by default).
#pragma GCC visibility push(default)
#include "QorIRouPrism.h"

#define QorILayoutArea_OPS(X)                                          \
  QorIRouPrism_OPS(X)                                                  \
  X(HRESULT, GetShowSize, (unsigned char& oFlag), (oFlag), )           \
  X(HRESULT, SetShowSize, (const unsigned char& iFlag), (iFlag), )     \
  X(HRESULT, GetShowName, (unsigned char& oFlag), (oFlag), )           \
  X(HRESULT, SetShowName, (const unsigned char& iFlag), (iFlag), )
QOR_DECLARE_INTERFACE(QorILayoutArea, QorBaseUnknown, QorILayoutArea_OPS)
#pragma GCC visibility pop
