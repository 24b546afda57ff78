#pragma once
// The implementation object of every specification object (startups, features, early spec objects).
// Its late type is its startup's type; it answers the interfaces of the extensions registered on
// that type and its ancestors, and the platform's defaults for the interfaces no extension serves.
// Its state lives in the modeler (see QorSpecInterfaces.h for the operations).
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

struct QorSpecData;

class QorSpecObjectImpl : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorSpecObjectImpl)
public:
  ~QorSpecObjectImpl() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorImplementationAdapter::QueryInterface;

  // The modeler's state of the object.
  QorSpecData* Data() const { return _d; }

  // The specification object behind any interface pointer of it, or null.
  static QorSpecObjectImpl* From(QorBaseUnknown* object);

protected:
  // Derived classes (early spec objects) make objects that join a container later.
  QorSpecObjectImpl();
  friend struct QorSpecAccess;

private:
  QorSpecData* _d;
};
#pragma GCC visibility pop
