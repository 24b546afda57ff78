#pragma once
// Tolerancing objects and sets of the service tests, and helpers to reach the services by class name.
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "Kernbase/QorDictionary.h"
#include "Tolsurfmod/QorTTRSSimple.h"

#include <initializer_list>
#include <vector>

// A tolerancing object without a stated kind: its TTRS list holds one related surface.
class QorTestTolerance : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestTolerance)
public:
  explicit QorTestTolerance(QorITTRS* ttrs = nullptr);
  ~QorTestTolerance() override;
  HRESULT Reserved1(void*) { return E_FAIL; }
  HRESULT GetTTRS(QorITTRSList** oTTRS);

private:
  QorITTRS* _ttrs;
};

// A tolerancing object of a given type and super type.
class QorTestKindedTolerance : public QorTestTolerance {
  QOR_DECLARE_CLASS(QorTestKindedTolerance)
public:
  QorTestKindedTolerance(const IID* type, const IID* superType, QorITTRS* ttrs = nullptr)
      : QorTestTolerance(ttrs), _type(type), _superType(superType)
  {
  }
  HRESULT GetValidity(int* oValidity);
  HRESULT GetType(const IID** oType);
  HRESULT GetSuperType(const IID** oSuperType);
  HRESULT GetAllowedInterfaces(int* oCount, const IID*** oInterfaces);
  HRESULT GetInterfaces(int* oCount, const IID*** oInterfaces);

private:
  const IID* _type;
  const IID* _superType;
};

// A tolerancing set holding objects (each listed as QorITPSComponent when it answers it).
class QorTestSet : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestSet)
public:
  explicit QorTestSet(std::initializer_list<QorBaseUnknown*> members);
  HRESULT Reserved1(void*) { return E_FAIL; }
  HRESULT GetComponents(QorITPSList** ioComponents);

private:
  QorListValQorBaseUnknown_var _members;
};

// The service of a class name as interface I (null when it cannot be made); the caller releases it.
template <class I>
I* QorTestCreateService(const char* className)
{
  void* out = nullptr;
  if (FAILED(QorCreateClassInstance(className, I::ClassId(), &out))) return nullptr;
  return static_cast<I*>(static_cast<QorBaseUnknown*>(out));
}

// A handle list of the objects.
QorListValQorBaseUnknown_var QorTestHandles(std::initializer_list<QorBaseUnknown*> objects);
