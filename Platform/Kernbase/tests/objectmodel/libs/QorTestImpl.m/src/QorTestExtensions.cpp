// Extensions of the late-type tree TestRoot <- TestMid <- TestLeaf and friends.
#include "QorTestInterfaces.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

static int DeclareTypes()
{
  QorDeclareLateType("TestMid", "TestRoot");
  QorDeclareLateType("TestLeaf", "TestMid");
  QorDeclareLateType("TestGuardLeaf", "TestGuard");
  return 1;
}
static int gTypesDeclared = DeclareTypes();

// Data extension of TestRoot: one instance serves two interfaces and keeps its state.
class QorETestRootData : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestRootData)
public:
  QorETestRootData() { QorTestCountAdd("QorETestRootData+"); }
  ~QorETestRootData() override { QorTestCountAdd("QorETestRootData-"); }
  int Value() const { return _value; }
  void SetValue(int v) { _value = v; }
  int Other(int f) { return _value * f; }

private:
  int _value = 1;
};
QOR_IMPLEMENT_CLASS(QorETestRootData, QorExtensionAdapter, QorKindDataExtension, "TestRoot", "QorTestImpl")
QOR_TIE(QorITestRoot, QorETestRootData)
QOR_TIE(QorITestOther, QorETestRootData)

// Code extension of TestLeaf: the most specific type wins over TestRoot's record.
class QorETestLeafCode : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorETestLeafCode)
public:
  QorETestLeafCode() { QorTestCountAdd("QorETestLeafCode+"); }
  ~QorETestLeafCode() override { QorTestCountAdd("QorETestLeafCode-"); }
  int Value() const { return 100 + _value; }
  void SetValue(int v) { _value = v; }

private:
  int _value = 0;
};
QOR_IMPLEMENT_CLASS(QorETestLeafCode, QorBaseUnknown, QorKindCodeExtension, "TestLeaf", "QorTestImpl")
QOR_TIE(QorITestRoot, QorETestLeafCode)

// A derived interface served on TestMid (and TestLeaf by inheritance), answering both identifiers.
class QorETestDerived : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestDerived)
public:
  int Value() const { return 7; }
  void SetValue(int) {}
  const char* Name() const { return "derived"; }
};
QOR_IMPLEMENT_CLASS(QorETestDerived, QorExtensionAdapter, QorKindDataExtension, "TestMid", "QorTestImpl")
QOR_TIE(QorITestDerived, QorETestDerived)
QOR_EXTENSION_OF(QorETestDerived, "TestD")

// One class bound to two late types.
class QorETestTwo : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestTwo)
public:
  int Other(int f) { return 2 * f; }
};
QOR_IMPLEMENT_CLASS(QorETestTwo, QorExtensionAdapter, QorKindDataExtension, "TestA", "QorTestImpl")
QOR_EXTENSION_OF(QorETestTwo, "TestB")
QOR_TIE(QorITestOther, QorETestTwo)

// A record on "QorNull" only: never served.
class QorETestNull : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestNull)
public:
  int Value() const { return -1; }
  void SetValue(int) {}
};
QOR_IMPLEMENT_CLASS(QorETestNull, QorExtensionAdapter, QorKindDataExtension, "QorNull", "QorTestImpl")
QOR_TIE(QorITestRoot, QorETestNull)

// Guarded extension: a precondition decides per object.
QOR_EXPORT int QorTestGuardPreCond(QorBaseUnknown* object, const IID& iid)
{
  gQorTestLastPrecondIid = iid;
  auto* o = dynamic_cast<QorTestObject*>(object);
  // Querying the guarded interface again from here must not recurse.
  void* again = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_QorITestOther, &again))) static_cast<QorBaseUnknown*>(again)->Release();
  return o ? o->allow : 0;
}
class QorETestGuard : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestGuard)
public:
  int Other(int f) { return 3 * f; }
};
QOR_IMPLEMENT_CLASS(QorETestGuard, QorExtensionAdapter, QorKindDataExtension, "TestGuardLeaf", "QorTestImpl")
QOR_TIE(QorITestOther, QorETestGuard)
QOR_PRECONDITION(QorETestGuard, QorITestOther, QorTestGuardPreCond)
// The parent type's record that a refusal at the leaf must not fall back to.
class QorETestGuardBase : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestGuardBase)
public:
  int Other(int f) { return 4 * f; }
};
QOR_IMPLEMENT_CLASS(QorETestGuardBase, QorExtensionAdapter, QorKindDataExtension, "TestGuard", "QorTestImpl")
QOR_TIE(QorITestOther, QorETestGuardBase)

// An extension that queries its own object from its constructor.
class QorETestSelfQuery : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETestSelfQuery)
public:
  QorETestSelfQuery()
  {
    QorITestOther_var other(GetImpl());
    foundOther = !!other;
  }
  int Value() const { return foundOther ? 1 : 0; }
  void SetValue(int) {}
  bool foundOther = false;
};
QOR_IMPLEMENT_CLASS(QorETestSelfQuery, QorExtensionAdapter, QorKindDataExtension, "TestSelf", "QorTestImpl")
QOR_TIE(QorITestRoot, QorETestSelfQuery)
QOR_EXTENSION_OF(QorETestTwo, "TestSelf")

// A plain class (no late type) implementing an interface itself, plain adapters each time.
QOR_IMPLEMENT_CLASS(QorTestPlain, QorBaseUnknown, QorKindClass, "QorNull", "QorTestImpl")
QOR_TIE_PLAIN(QorITestOther, QorTestPlain)

// Derived class: inherits its base class's interfaces through the metaobject chain.
QOR_IMPLEMENT_CLASS(QorTestPlainChild, QorTestPlain, QorKindClass, "QorNull", "QorTestImpl")

// A command created by name.
class QorTestCommand : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestCommand)
};
QOR_IMPLEMENT_CLASS(QorTestCommand, QorBaseUnknown, QorKindClass, "QorNull", "QorTestImpl")
QOR_COMMAND(QorTestCommand)
