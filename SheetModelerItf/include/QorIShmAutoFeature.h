#pragma once
// QorIShmAutoFeature: an automatic (evolutive) sheet-metal feature, one that generates other features.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmAutoFeature_OPS(X) \
  X(HRESULT, ListGeneratedFeatures, \
    (const char* iInterfaceName, QorListValQorISpecObject_var& oFeatures), \
    (iInterfaceName, oFeatures), ) \
  X(int, GetFoldedComponent, (QorISpecObject_var& oComponent), (oComponent), ) \
  X(HRESULT, SetGeometricalBehaviour, \
    (int iGeneratorBehaviour, int iToolBehaviour), \
    (iGeneratorBehaviour, iToolBehaviour), )

QOR_DECLARE_INTERFACE(QorIShmAutoFeature, QorBaseUnknown, QorIShmAutoFeature_OPS)
#pragma GCC visibility pop
