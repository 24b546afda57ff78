#pragma once
// An object that gives the collision checks its solid: the kernel shape of the volume it occupies, in its
// own frame (the path's positions place it).
//   GetIntSolid: iShape points to a TopoDS_Shape that receives the shape (one solid or a compound of
//     solids); E_FAIL, the shape left as it was, when the object occupies no volume it can tell.
// Registered on the late types of objects whose solid is no part result (prisms, areas, runs).
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorIIntSolidSource_OPS(X) X(HRESULT, GetIntSolid, (void* iShape), (iShape), )
QOR_DECLARE_INTERFACE(QorIIntSolidSource, QorBaseUnknown, QorIIntSolidSource_OPS)
#pragma GCC visibility pop
