#pragma once
// Type texts and related surfaces of tolerancing objects; created by the class name "QorTPSServicesImpl".
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"
#include "QorTPSInterfaces/QorITPS.h"
#include "QorTPSInterfaces/QorITPSSet.h"

// Class name of the implementation, for QorCreateClassInstance.
#define QOR_TPS_SERVICES_CLASS "QorTPSServicesImpl"

#define QorITPSServices_OPS(X) \
  X(HRESULT, GetTypeName, (QorITPS* iTPS, QorUnicodeString& oText), (iTPS, oText), ) \
  X(HRESULT, GetSuperTypeName, (QorITPS* iTPS, QorUnicodeString& oText), (iTPS, oText), ) \
  X(HRESULT, GetTypeResource, (QorITPS* iTPS, QorUnicodeString& oText), (iTPS, oText), ) \
  X(HRESULT, GetTTRSOfSet, (QorITPSSet* iSet, QorITTRSList** oTTRS), (iSet, oTTRS), )
QOR_DECLARE_INTERFACE(QorITPSServices, QorBaseUnknown, QorITPSServices_OPS)
#pragma GCC visibility pop
