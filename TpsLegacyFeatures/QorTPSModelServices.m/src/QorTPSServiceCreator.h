#pragma once
// Creation of the services by class name: a bare object of a service's class name answers QorICreateInstance
// with a creator of new instances; an instance of the service answers it through the usual adapter.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorICreateInstance.h"

class QorTPSServiceCreator : public QorICreateInstance {
  QOR_DECLARE_CLASS(QorTPSServiceCreator)
public:
  explicit QorTPSServiceCreator(QorCreatorFunction create) : _create(create) {}
  // A new instance of the service, the caller's reference.
  HRESULT CreateInstance(void** oInstance) override;

private:
  QorCreatorFunction _create;
};

// Body of CreateTIEQorICreateInstance<C>.
template <class C>
IUnknown* QorTPSCreateInstanceAdapter(QorBaseUnknown* object, QorBaseUnknown* second)
{
  QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  if (!impl) return nullptr;
  if (second || dynamic_cast<C*>(impl))
    return QorTieCreate<QorTie<QorICreateInstance, C>, QorICreateInstance>(object, second, true);
  return new QorTPSServiceCreator(&C::CreateItself);
}

// Exports CreateTIEQorICreateInstance<C> and its dictionary record.
#define QOR_TPS_SERVICE_CREATION(C)                                                                  \
  QOR_EXPORT IUnknown* CreateTIEQorICreateInstance##C(QorBaseUnknown* object, QorBaseUnknown* second) \
  {                                                                                                  \
    return QorTPSCreateInstanceAdapter<C>(object, second);                                           \
  }                                                                                                  \
  static QorFillDictionary qorFillCreate_##C(C::MetaObject(), QorICreateInstance::MetaObject(),      \
                                             &CreateTIEQorICreateInstance##C, nullptr);
