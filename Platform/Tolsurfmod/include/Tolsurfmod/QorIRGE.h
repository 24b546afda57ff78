#pragma once
// Reference geometric element of a related surface (TTRS): its class, its geometry and the surface it stands for.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorTie.h"

// Geometry handles of the geometric modeler; only named here.
class QorPoint_var;
class QorLine_var;
class QorPlane_var;

#define QorIRGE_OPS(X)                                                                                        \
  X(HRESULT, GetTTRSClass, (int& oTTRSClass), (oTTRSClass), )                                                \
  X(HRESULT, GetGeometry, (QorPoint_var & oPoint, QorLine_var& oLine, QorPlane_var& oPlane),                 \
    (oPoint, oLine, oPlane), )                                                                               \
  X(HRESULT, GetSurface, (QorBaseUnknown_var & oSurface), (oSurface), )                                      \
  X(HRESULT, Reserved4, (), (), )                                                                            \
  X(HRESULT, Reserved5, (), (), )                                                                            \
  X(HRESULT, Reserved6, (), (), )
QOR_DECLARE_INTERFACE(QorIRGE, QorBaseUnknown, QorIRGE_OPS)
#pragma GCC visibility pop
