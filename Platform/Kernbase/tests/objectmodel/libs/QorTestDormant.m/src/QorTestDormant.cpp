// Reached only through its dictionary file: no test executable links this library.
#include "QorTestInterfaces.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

class QorETestDormant : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestDormant)
public:
  // The factor 10 differs from those of the other test classes, so a result shows that this
  // library answered: 4 gives 40.
  int Other(int f) { return 10 * f; }
};
QOR_IMPLEMENT_CLASS(QorETestDormant, QorExtensionAdapter, QorKindDataExtension, "TestDormant", "QorTestDormant")
QOR_TIE(QorITestOther, QorETestDormant)

QOR_EXPORT int QorTestDormantPreCond(QorBaseUnknown* object, const IID&)
{
  // An object of another class gives a null cast and is refused. A QorTestObject decides by its
  // allow field, which is 1 unless the test passes another value.
  auto* o = dynamic_cast<QorTestObject*>(object);
  return o ? o->allow : 0;
}
class QorETestDormantGuard : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestDormantGuard)
public:
  int Value() const { return 5; }
  void SetValue(int) {}
};
// Bound to the same late type as QorETestDormant, but only QorITestRoot is guarded: an object with
// allow 0 can still get QorITestOther.
QOR_IMPLEMENT_CLASS(QorETestDormantGuard, QorExtensionAdapter, QorKindDataExtension, "TestDormant", "QorTestDormant")
QOR_TIE(QorITestRoot, QorETestDormantGuard)
QOR_PRECONDITION(QorETestDormantGuard, QorITestRoot, QorTestDormantPreCond)

class QorTestDormantCommand : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestDormantCommand)
};
QOR_IMPLEMENT_CLASS(QorTestDormantCommand, QorBaseUnknown, QorKindClass, "QorNull", "QorTestDormant")
QOR_COMMAND(QorTestDormantCommand)

// A service made by class name through its creation extension.
#include "Kernbase/QorICreateInstance.h"
class QorTestDormantService : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestDormantService)
public:
  // A factor of 100 sets the service apart from the extension above, which uses 10.
  int Other(int f) { return 100 * f; }
};
QOR_IMPLEMENT_CLASS(QorTestDormantService, QorBaseUnknown, QorKindClass, "QorNull", "QorTestDormant")
QOR_TIE(QorITestOther, QorTestDormantService)

class QorTestDormantServiceCreator : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestDormantServiceCreator)
public:
  // The new instance goes out with its creation reference, which the caller then owns.
  HRESULT CreateInstance(void** out)
  {
    *out = new QorTestDormantService;
    return S_OK;
  }
};
// The late type named here is the service's class name, which links that name to its creator.
QOR_IMPLEMENT_CLASS(QorTestDormantServiceCreator, QorBaseUnknown, QorKindCodeExtension, "QorTestDormantService",
                    "QorTestDormant")
QOR_TIE(QorICreateInstance, QorTestDormantServiceCreator)

// A creator that answers success without an instance.
class QorTestNullCreator : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestNullCreator)
public:
  // Callers have to check the pointer too, as S_OK alone does not prove that there is an instance.
  HRESULT CreateInstance(void** out)
  {
    *out = nullptr;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorTestNullCreator, QorBaseUnknown, QorKindCodeExtension, "QorTestNullService", "QorTestDormant")
QOR_TIE(QorICreateInstance, QorTestNullCreator)
