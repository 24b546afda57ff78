#pragma once
// The base object of every class and interface: reference counting, interface queries,
// identity and class information.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"

class QorObjectAnchor;
template <class Top, class Impl> class QorTieRoot;

class QorBaseUnknown {
public:
  QorBaseUnknown();
  QorBaseUnknown(const QorBaseUnknown& other);
  QorBaseUnknown& operator=(const QorBaseUnknown& other);

  // The sixteen base operations, in their contractual order.
  virtual HRESULT QueryInterface(const IID& iid, void** out);
  virtual unsigned long AddRef();
  virtual unsigned long Release();
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long lcid, ITypeInfo** info);
  virtual HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, unsigned long lcid,
                                DISPID* ids);
  virtual HRESULT Invoke(DISPID id, const IID& riid, unsigned long lcid, unsigned short flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, unsigned int* argErr);
  virtual HRESULT QueryInterface(const char* interfaceName, void** out);
  virtual ~QorBaseUnknown();
  virtual QorMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* name) const;
  virtual QorBaseUnknown* GetImpl() const;
  virtual void SetImpl(QorBaseUnknown* object);
  virtual int IsNull() const;
  virtual int IsEqual(QorBaseUnknown* other) const;

  static QorMetaClass* MetaObject();
  static const CLSID& ClassId();
  static const char* ClassName();
  static QorMetaClass* meta_object;

  // Adapter chain root used by the interface glue.
  template <class Top, class Impl> using TieFwd = QorTieRoot<Top, Impl>;

  // Per-object registry state (linked adapters, data extensions, observers); created on demand.
  QorObjectAnchor* GetAnchor(bool create);
  unsigned long GetRefCount() const { return _refCount; }

protected:
  // An extension made by the adapter services is bound to its object before its constructor body runs.
  QorBaseUnknown* _boundObject;

private:
  unsigned long _refCount;
  QorObjectAnchor* _anchor;
};

// Class information members of a registered class; pair with QOR_IMPLEMENT_CLASS in the source.
#define QOR_DECLARE_CLASS(C)                                  \
public:                                                       \
  static QorMetaClass* meta_object;                           \
  static QorMetaClass* MetaObject();                          \
  [[maybe_unused]] static const CLSID& ClassId();             \
  [[maybe_unused]] static const char* ClassName();            \
  static QorBaseUnknown* CreateItself();                      \
  QorMetaClass* GetMetaObject() const override;               \
                                                              \
private:
#pragma GCC visibility pop
