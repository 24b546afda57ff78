// Early-binding classes of the tests.
#include "SpecTestSupport.h"

#include "Kernbase/QorICreateInstance.h"

// An early record: two feature links, a real, an integer and a flag.
class SpmTestRec : public QorEasyEarlyData {
public:
  static QorEarlyData* Create() { return new SpmTestRec; }
  QorUnicodeString GetName() const override { return "SpmRec"; }

private:
  // The constructor is private, so records come from Create(). The four allocators overridden
  // below set real sizes, while the string, octet, external and component calls run the inherited
  // versions.
  SpmTestRec()
  {
    AllocateInteger();
    AllocateDouble();
    AllocateString();
    AllocateOctet();
    AllocateBoolean();
    AllocateExternal();
    AllocateSpecObject();
    AllocateComponent();
  }
  void AllocateSpecObject() override
  {
    _specObjects = new QorListValQorISpecObject_var;
    // Two default handles bring the list to size two, so both link slots exist before a feature is
    // put in them.
    _specObjects->Append(QorISpecObject_var());
    _specObjects->Append(QorISpecObject_var());
  }
  void AllocateDouble() override
  {
    // The array and its count must be changed together, since a raw array carries no length of its
    // own.
    _doubles = new double[1]{0.0};
    _doubleCount = 1;
  }
  void AllocateInteger() override
  {
    _integers = new int[1]{0};
    _integerCount = 1;
  }
  void AllocateBoolean() override
  {
    _booleans = new unsigned char[1]{0};
    _booleanCount = 1;
  }
};

class QorEarlyDataFactorySpmRec : public QorEarlyDataFactory {
  QOR_DECLARE_CLASS(QorEarlyDataFactorySpmRec)
public:
  QorEarlyData* CreateData() override { return SpmTestRec::Create(); }
};
QOR_IMPLEMENT_CLASS(QorEarlyDataFactorySpmRec, QorEarlyDataFactory, QorKindClass, "QorNULL", "QorSpmTests")

class QorEarlyDataFactoryExtSpmRec : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorEarlyDataFactoryExtSpmRec)
public:
  // Creation takes two steps: this hands out a factory, and the record is made by that factory's
  // CreateData().
  HRESULT CreateInstance(void** o)
  {
    *o = new QorEarlyDataFactorySpmRec;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorEarlyDataFactoryExtSpmRec, QorBaseUnknown, QorKindCodeExtension, "QorEarlyDataFactorySpmRec",
                    "QorSpmTests")
QOR_TIE(QorICreateInstance, QorEarlyDataFactoryExtSpmRec)

QOR_IMPLEMENT_CLASS(QorSpmTestEarly, QorEarlySpecAttr, QorKindClass, "QorNull", "QorSpmTests")

class QorSpmTestEarlyCreate : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorSpmTestEarlyCreate)
public:
  // A void pointer forgets its type, so the object is first cast to QorBaseUnknown. The address
  // stored is then that of this base, whatever the layout of the derived class.
  HRESULT CreateInstance(void** o)
  {
    *o = static_cast<QorBaseUnknown*>(new QorSpmTestEarly);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorSpmTestEarlyCreate, QorBaseUnknown, QorKindCodeExtension, "QorSpmTestEarly", "QorSpmTests")
QOR_TIE(QorICreateInstance, QorSpmTestEarlyCreate)

