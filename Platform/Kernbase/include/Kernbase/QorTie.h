#pragma once
// Interface glue: one declaration per interface gives the abstract class, its handle and the
// forwarding adapter (TIE); one line per (class, interface) pair gives the exported creation
// function CreateTIE<Interface><Class> and its dictionary record.
//
// Declaring an interface (header):
//   #define QorIBend_OPS(X)                                        <backslash>
//     X(int, GetRadius, (double& oRadius), (oRadius), )            <backslash>
//     X(int, IsSmooth, (), (), const)
//   QOR_DECLARE_INTERFACE(QorIBend, QorBaseUnknown, QorIBend_OPS)
// and in one source of the declaring library:
//   QOR_IMPLEMENT_INTERFACE(QorIBend, QorBaseUnknown, "{...}", "SheetFeatureItf")
// Binding a class (source of the implementing library):
//   QOR_TIE(QorIBend, QorEShfBend)
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorMetaClass.h"
#include <new>

// State of one adapter, managed by the Tie_ services.
struct QorTieLink {
  QorBaseUnknown* object = nullptr;    // adapted object (one reference held)
  QorBaseUnknown* instance = nullptr;  // implementation forwarded to
  int instanceKind = 0;                // kind of the implementation class
  const IID* iid = nullptr;            // the adapter's interface
  bool linked = false;                 // registered as the object's adapter for iid
  unsigned long count = 1;
};

// Adapter services.
IUnknown* Tie_Link(QorBaseUnknown* object, QorBaseUnknown* second, const IID& iid);
// Records adapter as the object's adapter for iid (weak link, removed when the adapter goes).
void Tie_Register(QorBaseUnknown* object, const IID& iid, QorBaseUnknown* adapter);
QorBaseUnknown* Tie_Construct(QorBaseUnknown* adapter, QorMetaClass* tieMeta, QorTieLink& link, int mode,
                              QorBaseUnknown* object, const CLSID& classId, int classKind,
                              QorBaseUnknown*& cached, QorCreatorFunction creator, QorBaseUnknown* second);
void Tie_Destruct(QorBaseUnknown* adapter, QorTieLink& link, int kind, unsigned long count);
HRESULT Tie_Query(QorBaseUnknown* adapter, QorTieLink& link, QorMetaClass* tieMeta, int mode, const IID& iid,
                  void** out);
unsigned long Tie_AddRef(QorTieLink& link, int kind, unsigned long& count);
// Returns the new count; deleteAdapter is set when the adapter must delete itself.
unsigned long Tie_Release(QorTieLink& link, int kind, unsigned long& count, bool& deleteAdapter);
QorBaseUnknown* Tie_Method(const QorTieLink& link, QorBaseUnknown* cached);
HRESULT Tie_GetTypeInfoCount(QorMetaClass* tieMeta, unsigned int* count);
HRESULT Tie_GetTypeInfo(QorMetaClass* tieMeta, unsigned int index, unsigned long lcid, ITypeInfo** info);
HRESULT Tie_GetIDsOfNames(QorMetaClass* tieMeta, const IID& riid, char16_t** names, unsigned int count,
                          unsigned long lcid, DISPID* ids);
HRESULT Tie_Invoke(QorMetaClass* tieMeta, DISPID id, const IID& riid, unsigned long lcid, unsigned short flags,
                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, unsigned int* argErr);
// The TIE metaobject of (interface, class), created on first use.
QorMetaClass* QorTieMetaObject(const IID& iid, QorMetaClass* interfaceMeta, QorMetaClass* classMeta);
// Casts an implementation instance to the class a forwarder calls.
[[noreturn]] void QorTieBadInstance(const char* interfaceName, const char* className);

// Root of every adapter: the base operations of an adapter of interface Top forwarding to Impl.
template <class Top, class Impl>
class QorTieRoot : public Top {
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    return Tie_Query(this, _link, TieMeta(), 1, iid, out);
  }
  unsigned long AddRef() override { return Tie_AddRef(_link, QorKindTie, _link.count); }
  unsigned long Release() override
  {
    bool del = false;
    unsigned long n = Tie_Release(_link, QorKindTie, _link.count, del);
    if (del) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(unsigned int* count) override { return Tie_GetTypeInfoCount(TieMeta(), count); }
  HRESULT GetTypeInfo(unsigned int index, unsigned long lcid, ITypeInfo** info) override
  {
    return Tie_GetTypeInfo(TieMeta(), index, lcid, info);
  }
  HRESULT GetIDsOfNames(const IID& riid, char16_t** names, unsigned int count, unsigned long lcid,
                        DISPID* ids) override
  {
    return Tie_GetIDsOfNames(TieMeta(), riid, names, count, lcid, ids);
  }
  HRESULT Invoke(DISPID id, const IID& riid, unsigned long lcid, unsigned short flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, unsigned int* argErr) override
  {
    return Tie_Invoke(TieMeta(), id, riid, lcid, flags, params, result, excepInfo, argErr);
  }
  using QorBaseUnknown::QueryInterface;
  QorMetaClass* GetMetaObject() const override { return TieMeta(); }
  const char* IsA() const override { return _link.object ? _link.object->IsA() : Top::ClassName(); }
  int IsAKindOf(const char* name) const override
  {
    if (Top::MetaObject()->IsAKindOf(name)) return 1;
    return _link.object ? _link.object->IsAKindOf(name) : 0;
  }
  QorBaseUnknown* GetImpl() const override { return _link.object ? _link.object->GetImpl() : nullptr; }

  static QorMetaClass* TieMeta()
  {
    static QorMetaClass* meta = QorTieMetaObject(Top::ClassId(), Top::MetaObject(), Impl::MetaObject());
    return meta;
  }

  // Adapter of object; null instance when the implementation could not be made.
  QorTieRoot(QorBaseUnknown* object, QorBaseUnknown* second)
  {
    _link.iid = &Top::ClassId();
    QorMetaClass* cm = Impl::MetaObject();
    QorBaseUnknown* cached = nullptr;
    Tie_Construct(this, TieMeta(), _link, 1, object, cm->GetClassId(), cm->GetTypeOfClass(), cached,
                  cm->GetCreator(), second);
    _impl = _link.instance ? dynamic_cast<Impl*>(_link.instance) : nullptr;
  }
  ~QorTieRoot() override { Tie_Destruct(this, _link, QorKindTie, _link.count); }
  // Named apart from interface operations (an interface may have its own IsValid).
  bool TieIsValid() const { return _impl != nullptr; }

protected:
  Impl* TieInstance() const
  {
    if (!_impl) QorTieBadInstance(Top::ClassName(), Impl::ClassName());
    return _impl;
  }

private:
  QorTieLink _link;
  Impl* _impl = nullptr;
};

// Creation function body: the adapter already linked to (object, interface), else a new one.
template <class Tie, class I>
IUnknown* QorTieCreate(QorBaseUnknown* object, QorBaseUnknown* second, bool reuse)
{
  if (!object) return nullptr;
  if (reuse)
    if (IUnknown* linked = Tie_Link(object, second, I::ClassId())) return linked;
  Tie* tie = new (std::nothrow) Tie(object, second);
  if (!tie) return nullptr;
  if (!tie->TieIsValid()) {
    tie->Release();
    return nullptr;
  }
  QorBaseUnknown* adapter = static_cast<QorBaseUnknown*>(static_cast<I*>(tie));
  if (reuse) Tie_Register(object, I::ClassId(), adapter);
  return adapter;
}

// Operation list entries: X(result, name, (parameters), (arguments), qualifiers)
#define QOR_OP_PURE(R, N, P, A, Q) virtual R N P Q = 0;
#define QOR_OP_FWD(R, N, P, A, Q) R N P Q override { return this->TieInstance()->N A; }

// Deferred forwarders. An interface whose operations take or give platform values by value that its
// header only declares ahead cannot have its forwarders defined there (the compiler needs those types
// complete). Its header spells the operations once as <I>_LIST(X), with
//   #define <I>_OPS(X) <I>_LIST(QOR_DEFERRED_OP_##X)
//   #define <I>_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(<I>, R, N, P, A, Q)
// so that the interface gets pure operations and the adapter declared-only forwarders; a companion
// header "<I>Tie.h" holds QOR_DEFINE_TIE_FORWARDERS(<I>), which an implementing library includes after
// the full headers of those types and before QOR_TIE.
#define QOR_DEFERRED_OP_QOR_OP_PURE(R, N, P, A, Q) QOR_OP_PURE(R, N, P, A, Q)
#define QOR_DEFERRED_OP_QOR_OP_FWD(R, N, P, A, Q) R N P Q override;
#define QOR_DEFERRED_FWD_DEF(I, R, N, P, A, Q) \
  template <class Top, class Impl>             \
  R I::TieFwd<Top, Impl>::N P Q                \
  {                                            \
    return this->TieInstance()->N A;           \
  }
#define QOR_DEFINE_TIE_FORWARDERS(I) I##_LIST(I##_FWD)

// Interface class I deriving interface Parent, with operations OPS; also its handle and forwarders.
#define QOR_DECLARE_INTERFACE_BASE(I, Parent, ParentHandle, OPS)                        \
  extern const IID IID_##I;                                                              \
  class I : public Parent {                                                              \
  public:                                                                                \
    I() {}                                                                               \
    I(const I& o) : Parent(o) {}                                                         \
    I& operator=(const I& o) { Parent::operator=(o); return *this; }                     \
    ~I() override {}                                                                     \
    static QorMetaClass* meta_object;                                                    \
    static QorMetaClass* MetaObject();                                                   \
    static const IID& ClassId();                                                         \
    static const char* ClassName();                                                      \
    template <class Top, class Impl> class TieFwd;                                       \
    OPS(QOR_OP_PURE)                                                                     \
  };                                                                                     \
  template <class Top, class Impl>                                                       \
  class I::TieFwd : public Parent::template TieFwd<Top, Impl> {                          \
  public:                                                                                \
    using Parent::template TieFwd<Top, Impl>::TieFwd;                                    \
    OPS(QOR_OP_FWD)                                                                      \
  };                                                                                     \
  QOR_DECLARE_HANDLE(I, ParentHandle)

#define QOR_DECLARE_INTERFACE(I, Parent, OPS) QOR_DECLARE_INTERFACE_BASE(I, Parent, Parent##_var, OPS)

#define QOR_NO_OPS(X)

// Interface metaobject, identifier and load-time filler. automationName: "" for none.
#define QOR_IMPLEMENT_INTERFACE_EX(I, Parent, iidText, framework, automationName)       \
  constinit const IID IID_##I = QorIidConstant(iidText);                                           \
  QorMetaClass* I::meta_object = nullptr;                                                \
  QorMetaClass* I::MetaObject()                                                          \
  {                                                                                      \
    if (!meta_object)                                                                    \
      meta_object = QorMakeInterfaceMeta(IID_##I, #I, Parent::MetaObject(), framework,   \
                                         automationName,                                 \
                                         reinterpret_cast<const void*>(&I::MetaObject)); \
    return meta_object;                                                                  \
  }                                                                                      \
  const IID& I::ClassId() { return MetaObject()->GetClassId(); }                         \
  const char* I::ClassName() { return MetaObject()->IsA(); }                             \
  static QorFillDictionary qorFillItf_##I(IID_##I, CLSID_QorMetaClass, I::MetaObject(), nullptr);

#define QOR_IMPLEMENT_INTERFACE(I, Parent, iidText, framework) \
  QOR_IMPLEMENT_INTERFACE_EX(I, Parent, iidText, framework, nullptr)

// Interface metaobject creation: stored, automation name set, registered, framework named.
// origin: an address of code of the declaring library (its library is the record's).
QorMetaClass* QorMakeInterfaceMeta(const IID& iid, const char* name, QorMetaClass* parent, const char* framework,
                                   const char* automationName, const void* origin);
// Identifier from its braced text, evaluated at compile time (a malformed literal does not compile).
consteval unsigned QorHexDigit_(char c)
{
  if (c >= '0' && c <= '9') return unsigned(c - '0');
  if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
  throw "bad hexadecimal digit in an interface identifier";
}
consteval uint64_t QorHexField_(const char*& p, int digits)
{
  uint64_t v = 0;
  for (int i = 0; i < digits; ++i) v = (v << 4) | QorHexDigit_(*p++);
  return v;
}
consteval GUID QorIidConstant(const char* text)
{
  const char* p = text;
  if (*p == '{') ++p;
  GUID g{};
  g.Data1 = uint32_t(QorHexField_(p, 8));
  if (*p++ != '-') throw "bad interface identifier";
  g.Data2 = uint16_t(QorHexField_(p, 4));
  if (*p++ != '-') throw "bad interface identifier";
  g.Data3 = uint16_t(QorHexField_(p, 4));
  if (*p++ != '-') throw "bad interface identifier";
  g.Data4[0] = uint8_t(QorHexField_(p, 2));
  g.Data4[1] = uint8_t(QorHexField_(p, 2));
  if (*p++ != '-') throw "bad interface identifier";
  for (int i = 2; i < 8; ++i) g.Data4[i] = uint8_t(QorHexField_(p, 2));
  if (*p == '}') ++p;
  if (*p != 0) throw "bad interface identifier";
  return g;
}

// TIE adapter type of (I, C).
template <class I, class C> using QorTie = typename I::template TieFwd<I, C>;

// Exported creation function CreateTIE<I><C> and its record; reuse = kind-6 adapter.
#define QOR_TIE_EX(I, C, reuse)                                                                   \
  QOR_EXPORT IUnknown* CreateTIE##I##C(QorBaseUnknown* object, QorBaseUnknown* second)            \
  {                                                                                              \
    return QorTieCreate<QorTie<I, C>, I>(object, second, reuse);                                  \
  }                                                                                              \
  static QorFillDictionary qorFillTie_##I##C(C::MetaObject(), I::MetaObject(), &CreateTIE##I##C, nullptr);

#define QOR_TIE(I, C) QOR_TIE_EX(I, C, true)
// Plain adapter, made anew for each request.
#define QOR_TIE_PLAIN(I, C) QOR_TIE_EX(I, C, false)
#pragma GCC visibility pop
