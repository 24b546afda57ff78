#pragma once
// QorIShmMapListTransfo: the ordered list of transformations stored on a feature, one per linked feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmMapListTransfo_OPS(X) \
  X(int, GetTransfo, \
    (const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo), \
    (iFeature, oTransfo), ) \
  X(int, RemoveAllTransfos, (), (), ) \
  X(int, AddTransfoRig, \
    (const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature, const double* iMatrix), \
    (iContainer, iFeature, iMatrix), ) \
  X(int, AddTransfoCyl, \
    (const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature, const QorMathAxis& iFDAxis, \
     const QorMathAxis& iFPAxis, double iBendAngle, double iBendLength), \
    (iContainer, iFeature, iFDAxis, iFPAxis, iBendAngle, iBendLength), ) \
  X(int, AddTransfoSwept, \
    (const QorIContainer_var& iContainer, const QorISpecObject_var& iFeature), \
    (iContainer, iFeature), ) \
  X(int, Dump, (), (), )

QOR_DECLARE_INTERFACE(QorIShmMapListTransfo, QorBaseUnknown, QorIShmMapListTransfo_OPS)
#pragma GCC visibility pop
