#pragma once
// QorIShmMapMarks: what the operators ask of the mapping's marks of domains without linking the mapping
// library: the domains of a body that a feature made. Served by the mapping library on the late type
// "QorShmMapMarks" (asking for it loads that library); QorShmMapMarks() answers an empty handle when no
// library serves it.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#define QorIShmMapMarks_OPS(X)                                                                                \
  X(int, GetBody,                                                                                             \
    (const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature, const QorBody_var& iBody,      \
     QorBody_var& oBody, unsigned char iKeepMark),                                                            \
    (iContainer, iFeature, iBody, oBody, iKeepMark), )
QOR_DECLARE_INTERFACE(QorIShmMapMarks, QorBaseUnknown, QorIShmMapMarks_OPS)

// The marks service of the process (empty when no library serves it).
QorIShmMapMarks_var QorShmMapMarks();
#pragma GCC visibility pop
