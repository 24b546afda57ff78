#pragma once
// Decomposition of related surfaces into elementary ones and into their geometric elements.
#include "QorTPSInterfaces/QorITPSTTRSServices.h"

class QorTPSTTRSServicesImpl : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTPSTTRSServicesImpl)
public:
  QorTPSTTRSServicesImpl();
  ~QorTPSTTRSServicesImpl() override;
  QorTPSTTRSServicesImpl(const QorTPSTTRSServicesImpl&) = delete;
  QorTPSTTRSServicesImpl& operator=(const QorTPSTTRSServicesImpl&) = delete;

  // QorICreateInstance: a new instance, the caller's reference.
  HRESULT CreateInstance(void** oInstance);

  // Into *ioSurfaces (a QorIUnknownListImpl made when null): the elementary related surfaces under iTTRS
  // (mode 0), the geometric elements of its elementary related surfaces (mode 1), or every related surface of
  // its decomposition (mode 2). On failure the result list is released and *ioSurfaces set to null.
  HRESULT GetSurfaces(QorITTRS* iTTRS, int iMode, QorIUnknownList** ioSurfaces);
  // Adds to *ioTTRS (made when null) every related surface of the decomposition of iTTRS down to the
  // elementary ones, iTTRS included when iAddSelf is 1; each is inserted at index 0 and listed once. On failure
  // the list is released and *ioTTRS set to null.
  HRESULT GetElementaryTTRS(QorITTRS* iTTRS, QorITTRSList** ioTTRS, int iAddSelf);
};
