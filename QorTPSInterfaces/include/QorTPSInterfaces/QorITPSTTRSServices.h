#pragma once
// Decomposition of related surfaces; created by the class name "QorTPSTTRSServicesImpl".
#pragma GCC visibility push(default)
#include "Kernbase/QorIUnknownList.h"
#include "QorTPSInterfaces/QorITTRSList.h"

// Modes of GetSurfaces: the elementary related surfaces, the geometric elements of the elementary related
// surfaces, every related surface of the decomposition.
enum QorTPSSurfacesMode { QorTPSElementaryTTRS = 0, QorTPSGeometricElements = 1, QorTPSAllTTRS = 2 };
// Class name of the implementation, for QorCreateClassInstance.
#define QOR_TPS_TTRS_SERVICES_CLASS "QorTPSTTRSServicesImpl"

#define QorITPSTTRSServices_OPS(X) \
  X(HRESULT, GetSurfaces, (QorITTRS* iTTRS, int iMode, QorIUnknownList** ioSurfaces), (iTTRS, iMode, ioSurfaces), ) \
  X(HRESULT, GetElementaryTTRS, (QorITTRS* iTTRS, QorITTRSList** ioTTRS, int iAddSelf), (iTTRS, ioTTRS, iAddSelf), )
QOR_DECLARE_INTERFACE(QorITPSTTRSServices, QorBaseUnknown, QorITPSTTRSServices_OPS)
#pragma GCC visibility pop
