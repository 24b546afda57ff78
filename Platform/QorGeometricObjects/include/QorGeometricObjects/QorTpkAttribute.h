#pragma once
// Attributes of cells, domains and bodies, and their streams.
//
// An object owns the attributes put on it; operators never copy attributes to the images of a cell.
// A stream attribute (QorTpkStreamAttribute) is saved with its body: its (domain, class name) and the
// bytes its Stream writes. On load, the definition registered for (domain, class name) creates an
// empty attribute whose UnStream reads the bytes back. When no definition is registered, the domain's
// binder (the late type named like the domain, answering QorITpkDomainBinder) is asked for, which
// loads the library that registers it; an attribute still unknown is kept as opaque bytes and written
// back unchanged.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeoTypes.h"
#include "Kernbase/QorStream.h"
#include "Kernbase/QorTie.h"
#include <string>
#include <vector>

// Identity of an attribute class: class name, attribute domain, parent identity, value.
struct QorTpkAttrId {
  const char* className;
  const char* domainName;
  const QorTpkAttrId* parent;
  int value;
};
// Same class and domain names.
bool QorTpkSameAttrId(const QorTpkAttrId& a, const QorTpkAttrId& b);

// Stream of an attribute's bytes (32-bit little-endian longs; see QorStream).
class QorTpkStream : public QorMemoryStream {
public:
  QorTpkStream() = default;
  QorTpkStream(const void* iData, std::size_t iCount) : QorMemoryStream(iData, iCount) {}
};

// The stream primitive attributes use: one 32-bit signed integer, little-endian.
class QorMathStream {
public:
  // S_OK; E_INVALIDARG when the value does not fit in 32 bits (nothing written).
  static HRESULT WriteLong(QorTpkStream& iStream, long iValue);
  static HRESULT WriteLong(QorTpkStream* iStream, long iValue) { return iStream ? WriteLong(*iStream, iValue) : E_POINTER; }
  // S_OK; E_FAIL at the end of the stream (value untouched).
  static HRESULT ReadLong(QorTpkStream& iStream, long& oValue);
  static HRESULT ReadLong(QorTpkStream* iStream, long& oValue) { return iStream ? ReadLong(*iStream, oValue) : E_POINTER; }
};

class QorTpkAttribute;
class QorTpkStreamAttribute;
typedef QorTpkStreamAttribute* (*QorTpkAttributeCreator)();

// Definition of an attribute class: its identity and the function creating an empty attribute.
class QorTpkAttributeDef {
public:
  QorTpkAttributeDef(const QorTpkAttrId& iId, QorTpkAttributeCreator iCreator) : _id(iId), _creator(iCreator) {}
  const QorTpkAttrId& GetAttrId() const { return _id; }
  QorTpkAttributeCreator GetCreator() const { return _creator; }
  QorTpkStreamAttribute* CreateEmpty() const { return _creator ? _creator() : nullptr; }

private:
  QorTpkAttrId _id;
  QorTpkAttributeCreator _creator;
};

// Registers (once per domain and class name) and answers the definition; made at library load.
QorTpkAttributeDef* LoadAttributeDef(const QorTpkAttrId& iId, QorTpkAttributeCreator iCreator);
// The registered definition of (domain, class name), or null.
QorTpkAttributeDef* QorFindAttributeDef(const char* iDomainName, const char* iClassName);
// The definition, asking the domain's binder to load its library when it is not registered yet.
QorTpkAttributeDef* QorFindOrBindAttributeDef(const char* iDomainName, const char* iClassName);

// Base of attributes. Reference counted by AddAttrRef/ReleaseAttrRef: a new attribute has count 1,
// the owner's once it is put on an object.
class QorTpkAttribute {
public:
  QorTpkAttribute();
  QorTpkAttribute(const QorTpkAttribute& iOther);
  QorTpkAttribute& operator=(const QorTpkAttribute& iOther);
  virtual ~QorTpkAttribute();

  virtual int IsPersistent() const;
  virtual int IsActive() const;
  virtual int IsLocal() const;
  virtual int GetAttrFunc() const;
  // The definition of the attribute's class (null for an attribute without one).
  virtual QorTpkAttributeDef* GetAttributeDef() const;
  virtual void GetListOfAttr(QorListPtrQorTpkAttribute& oList) const;
  // The identity (the definition's when there is one).
  virtual const QorTpkAttrId* GetTpkAttrId() const;
  virtual void AddAttrRef();
  virtual void ReleaseAttrRef();
  virtual int GetNbAttrRef() const;
  // The object carrying the attribute (set when it is put on it).
  virtual void PutObject(QorGeometry* iObject);
  // 0 when equal (same identity), else non-zero.
  virtual int Compare(const QorTpkAttribute* iOther) const;

  QorGeometry* GetObject() const { return _object; }
  static const QorTpkAttrId _UAID;

private:
  QorGeometry* _object = nullptr;
  int _refs = 1;
};

class QorTpkStreamAttribute : public QorTpkAttribute {
public:
  QorTpkStreamAttribute() = default;
  QorTpkStreamAttribute(const QorTpkStreamAttribute& iOther) = default;
  QorTpkStreamAttribute& operator=(const QorTpkStreamAttribute& iOther) = default;
  ~QorTpkStreamAttribute() override;
  int IsPersistent() const override { return 1; }
  const QorTpkAttrId* GetTpkAttrId() const override;
  virtual void Stream(QorTpkStream& iStream);
  virtual void UnStream(QorTpkStream& iStream);
  static const QorTpkAttrId _UAID;
};

// An attribute read from a stream whose class is not registered: its identity and bytes, written back
// unchanged.
class QorTpkOpaqueAttribute : public QorTpkStreamAttribute {
public:
  QorTpkOpaqueAttribute(const char* iDomainName, const char* iClassName, const void* iBytes, std::size_t iCount);
  const QorTpkAttrId* GetTpkAttrId() const override { return &_id; }
  void Stream(QorTpkStream& iStream) override;
  void UnStream(QorTpkStream& iStream) override;
  const char* GetDomainName() const { return _domain.c_str(); }
  const char* GetClassName() const { return _class.c_str(); }

private:
  std::string _domain, _class;
  std::vector<unsigned char> _bytes;
  QorTpkAttrId _id;
};

// Binder of an attribute domain: the extension of the late type named like the domain answers it.
#define QorITpkDomainBinder_OPS(X) X(const char*, GetDomainName, (), (), const)
QOR_DECLARE_INTERFACE(QorITpkDomainBinder, QorBaseUnknown, QorITpkDomainBinder_OPS)
#pragma GCC visibility pop
