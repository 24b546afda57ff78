#pragma once
// Early-binding data: small typed records whose values sit at fixed positions, one storage per value
// kind, carried by early spec objects held in a feature's component (kind 26) attribute.
//
// A record class derives QorEasyEarlyData; its constructor asks for the storage of every kind in the
// fixed order integer, double, string, octet, boolean, external, spec object, component (the base's
// Allocate* give empty storage). The record is found again by name: its factory class is
// "QorEarlyDataFactory<record name>", created through the QorICreateInstance extension registered on
// that class name. An early spec object's type name is the name of its record.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecObjectImpl.h"

#include <string>
#include <vector>

class QorISpecAttribute;

class QorEarlyData {
public:
  virtual ~QorEarlyData();

  // The record's name ("NodeIN" ...); the factory of the record is "QorEarlyDataFactory" + name.
  virtual QorUnicodeString GetName() const = 0;
  // Describes the values of the record for an attribute of that name.
  virtual void StoreValueDescriptions(const QorUnicodeString& iAttributeName, QorEarlySpecDescription* iDescription);
  // A copy of the record for iEarlySpec: copy modes 0 (another document), 1 (same handles, instance
  // synchronisation), 2 (same spec handles, no components), 3 (same document). Default: a record
  // made by the factory, with the values copied by these rules.
  virtual QorEarlyData* Copy(QorEarlySpecAttr* iEarlySpec, QorISpecAttribute* iAttribute, int iCopyMode);
  virtual std::size_t GetSizeInBytes() const;
  static void Erase(QorEarlyData* iData) { delete iData; }

  // Storage per kind. Getters answer 1 and the storage; setters take the storage over without
  // freeing the former one.
  virtual int GetIntegerListRef(int*& oArray, int& oCount);
  virtual void SetIntegerListRef(int* iArray, int iCount);
  virtual int GetDoubleListRef(double*& oArray, int& oCount);
  virtual void SetDoubleListRef(double* iArray, int iCount);
  virtual int GetStringListRef(QorListValQorUnicodeString*& oList);
  virtual void SetStringListRef(QorListValQorUnicodeString* iList);
  virtual int GetOctetListRef(unsigned char*& oArray, int& oCount);
  virtual void SetOctetListRef(unsigned char* iArray, int iCount);
  virtual int GetBooleanListRef(unsigned char*& oArray, int& oCount);
  virtual void SetBooleanListRef(unsigned char* iArray, int iCount);
  virtual int GetExternalListRef(QorListPtr<QorBaseUnknown>*& oList);
  virtual void SetExternalListRef(QorListPtr<QorBaseUnknown>* iList);
  virtual int GetSpecObjectListRef(QorListValQorISpecObject_var*& oList);
  virtual void SetSpecObjectListRef(QorListValQorISpecObject_var* iList);
  virtual int GetComponentListRef(QorListValQorISpecObject_var*& oList);
  virtual void SetComponentListRef(QorListValQorISpecObject_var* iList);

  int GetFlag() const { return _flag; }
  void SetFlag(int iFlag) { _flag = iFlag ? 1 : 0; }

protected:
  QorEarlyData();
  QorEarlyData(const QorEarlyData& other);

  // Empty storage of each kind (overridden by records that use the kind).
  virtual void AllocateInteger();
  virtual void AllocateDouble();
  virtual void AllocateString();
  virtual void AllocateOctet();
  virtual void AllocateBoolean();
  virtual void AllocateExternal();
  virtual void AllocateSpecObject();
  virtual void AllocateComponent();

  // Copy helpers used by Copy: a new list of the copies of the listed spec objects (the objects
  // themselves when no copy is made), of the external objects, of the components.
  QorListValQorISpecObject_var* CopySpecObjects(QorISpecAttribute* iAttribute, QorListValQorISpecObject_var* iList);
  QorListPtr<QorBaseUnknown>* CopyExternals(QorEarlySpecAttr* iEarlySpec, QorListPtr<QorBaseUnknown>* iList);
  QorListValQorISpecObject_var* CopyComponents(QorEarlySpecAttr* iEarlySpec, QorISpecAttribute* iAttribute,
                                               QorListValQorISpecObject_var* iList);

  // Storage held by the base (the kinds a record does not keep itself).
  int* _integers = nullptr;
  int _integerCount = 0;
  double* _doubles = nullptr;
  int _doubleCount = 0;
  QorListValQorUnicodeString* _strings = nullptr;
  unsigned char* _octets = nullptr;
  int _octetCount = 0;
  unsigned char* _booleans = nullptr;
  int _booleanCount = 0;
  QorListPtr<QorBaseUnknown>* _externals = nullptr;  // one reference per non-null entry
  QorListValQorISpecObject_var* _specObjects = nullptr;
  QorListValQorISpecObject_var* _components = nullptr;

private:
  int _flag = 0;
};

class QorEasyEarlyData : public QorEarlyData {
protected:
  QorEasyEarlyData();
  QorEasyEarlyData(const QorEasyEarlyData& other);
public:
  ~QorEasyEarlyData() override;
};

// Factory of one record class.
class QorEarlyDataFactory : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorEarlyDataFactory)
public:
  QorEarlyDataFactory();
  QorEarlyDataFactory(const QorEarlyDataFactory& other);
  QorEarlyDataFactory& operator=(const QorEarlyDataFactory& other);
  ~QorEarlyDataFactory() override;
  virtual QorEarlyData* CreateData();
};

// A new record of that name through its factory ("QorEarlyDataFactory" + name), or null.
QorEarlyData* QorCreateEarlyData(const QorUnicodeString& iRecordName);

// Description of the values of early attributes.
class QorEarlySpecDescription {
public:
  QorEarlySpecDescription();
  ~QorEarlySpecDescription();
  void AddAttributeName(const QorUnicodeString& iName);
  void AddValueDescription(const QorUnicodeString& iAttributeName, int iKind, int iPosition,
                           const QorUnicodeString& iValueName, unsigned char iFlag);

  struct Value {
    QorUnicodeString attribute;
    int kind;
    int position;
    QorUnicodeString name;
    unsigned char flag;
  };
  const std::vector<QorUnicodeString>& GetAttributeNames() const { return _attributes; }
  const std::vector<Value>& GetValues() const { return _values; }

private:
  std::vector<QorUnicodeString> _attributes;
  std::vector<Value> _values;
};

// The early container of a document's container.
class QorEarlyFeatContainer {
public:
  explicit QorEarlyFeatContainer(QorIContainer* iContainer);
  ~QorEarlyFeatContainer();
  QorEarlyFeatContainer(const QorEarlyFeatContainer&) = delete;
  QorEarlyFeatContainer& operator=(const QorEarlyFeatContainer&) = delete;
  QorIContainer* GetContainer() const { return _container; }

private:
  QorIContainer* _container;  // one reference
};

// Base of early spec objects: a specification object of the container (it answers QorISpecObject
// and QorIEarlySpec) carrying one record. Its late type is its class name.
class QorEarlySpecAttr : public QorSpecObjectImpl {
  QOR_DECLARE_CLASS(QorEarlySpecAttr)
public:
  // A detached object (re-created by its class name); Init places it.
  QorEarlySpecAttr();
  // An object of the container with the record of that name.
  QorEarlySpecAttr(const QorUnicodeString& iTypeName, QorEarlyFeatContainer* iContainer);
  QorEarlySpecAttr(const QorEarlySpecAttr& other);
  ~QorEarlySpecAttr() override;

  // A new object of the same class in the same container, with a copy of the record (mode 3).
  virtual QorEarlySpecAttr* Copy();
  virtual QorEarlySpecDescription* GetDescription();
  virtual int IsVolatil();
  virtual std::size_t GetSizeInBytes();

  // Places a detached object in a container with the record of that name (made when iData is null).
  void Init(const QorUnicodeString& iTypeName, QorIContainer* iContainer, QorEarlyData* iData = nullptr);
  const QorUnicodeString& GetTypeName() const { return _typeName; }
  QorEarlyData* GetData() const { return _data; }
  // Takes the record over (the former one is erased).
  void SetData(QorEarlyData* iData);

  // QorIEarlySpec
  QorISpecObject* GetSpecObject(int iPosition);
  double GetDouble(int iPosition);
  int GetInteger(int iPosition);
  int GetBoolean(int iPosition);
  HRESULT SetSpecObject(QorBaseUnknown* iValue, int iPosition, int iFlag1, int iFlag2);
  HRESULT SetDouble(double iValue, int iPosition);
  HRESULT SetInteger(int iValue, int iPosition);
  HRESULT SetBoolean(int iValue, int iPosition);

private:
  QorUnicodeString _typeName;
  QorEarlyData* _data = nullptr;
};
#pragma GCC visibility pop
