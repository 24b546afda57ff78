#pragma once
// Type texts of tolerancing objects and the elementary related surfaces of a tolerancing set.
#include "QorTPSInterfaces/QorITPSServices.h"

class QorTPSServicesImpl : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTPSServicesImpl)
public:
  QorTPSServicesImpl();
  ~QorTPSServicesImpl() override;
  QorTPSServicesImpl(const QorTPSServicesImpl&) = delete;
  QorTPSServicesImpl& operator=(const QorTPSServicesImpl&) = delete;

  // QorICreateInstance: a new instance, the caller's reference.
  HRESULT CreateInstance(void** oInstance);

  // Texts of the catalogue "QorTPS" under "QorTPS.<type identifier in 32 hexadecimal digits>": the message of
  // the type, the message of the super type, the resource of the type. E_FAIL, the text untouched, when the
  // object states no kind (QorITPSSemanticValidity); E_FAIL and an empty text when the catalogue has nothing.
  HRESULT GetTypeName(QorITPS* iTPS, QorUnicodeString& oText);
  HRESULT GetSuperTypeName(QorITPS* iTPS, QorUnicodeString& oText);
  HRESULT GetTypeResource(QorITPS* iTPS, QorUnicodeString& oText);
  // A new list of the elementary related surfaces of the related surfaces of every object of the set;
  // E_FAIL with *oTTRS null when one object is no tolerancing object or one decomposition fails.
  HRESULT GetTTRSOfSet(QorITPSSet* iSet, QorITTRSList** oTTRS);
};
