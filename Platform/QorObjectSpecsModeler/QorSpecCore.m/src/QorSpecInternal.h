#pragma once
#include "Kernbase/QorDictionary.h"
// Internal model of the documents and specification modeler, shared by the library's modules.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorEarlyData.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecObjectImpl.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QorSpecContainer;
class QorSpecAttributeImpl;

namespace QorSpm {

using Obj = QorSpecObjectImpl;

// ---------------------------------------------------------------------------------------------
// Strong reference to an object of the object model.
template <class T>
using Ref = QorRef<T>;

// ---------------------------------------------------------------------------------------------
// Interned names: attribute names, types, storage names of pointed documents. Id 0 is the empty name.
QOR_VISIBLE_FOR_TESTS uint32_t NameId(const QorUnicodeString& name);
uint32_t NameId(std::u16string_view name);
// Id of a name already interned, 0 otherwise.
QOR_VISIBLE_FOR_TESTS uint32_t FindNameId(const QorUnicodeString& name);
const QorUnicodeString& NameOf(uint32_t id);
uint32_t NameCount();

// ---------------------------------------------------------------------------------------------
// Members of a container by tag: walked in tag order, found by position (a load resolves every link
// to another document by its target's tag). Tags are given in sequence, so most lie in a table indexed
// by tag; a tag far beyond the others (read from a file) is kept in a small ordered map instead.
class TagIndex {
public:
  using value_type = std::pair<uint32_t, Obj*>;
  // Walks both parts in tag order; a member erased meanwhile is skipped.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TagIndex::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;
    const_iterator() = default;
    reference operator*() const { return _cur; }
    pointer operator->() const { return &_cur; }
    const_iterator& operator++()
    {
      if (_fromDense) ++_dense;
      else ++_sparse;
      Settle();
      return *this;
    }
    bool operator==(const const_iterator& o) const
    {
      return _cur.second == o._cur.second && (!_cur.second || _cur.first == o._cur.first);
    }

  private:
    friend class TagIndex;
    const_iterator(const TagIndex* t, bool atEnd) : _t(t)
    {
      if (atEnd) return;
      _sparse = t->_sparse.begin();
      Settle();
    }
    void Settle()
    {
      const auto& dense = _t->_byTag;
      while (_dense < dense.size() && !dense[_dense]) ++_dense;
      bool haveDense = _dense < dense.size(), haveSparse = _sparse != _t->_sparse.end();
      if (!haveDense && !haveSparse) {
        _cur = value_type(0, nullptr);
        return;
      }
      _fromDense = haveDense && (!haveSparse || _dense < _sparse->first);
      _cur = _fromDense ? value_type(uint32_t(_dense), dense[_dense]) : value_type(_sparse->first, _sparse->second);
    }
    const TagIndex* _t = nullptr;
    size_t _dense = 0;
    std::map<uint32_t, Obj*>::const_iterator _sparse;
    bool _fromDense = false;
    value_type _cur{0, nullptr};
  };
  const_iterator begin() const { return const_iterator(this, false); }
  const_iterator end() const { return const_iterator(this, true); }
  size_t size() const { return _count; }
  bool empty() const { return _count == 0; }
  // The member of that tag, or null.
  Obj* Find(uint32_t tag) const
  {
    if (tag < _byTag.size() && _byTag[tag]) return _byTag[tag];
    if (_sparse.empty()) return nullptr;
    auto it = _sparse.find(tag);
    return it == _sparse.end() ? nullptr : it->second;
  }
  void Set(uint32_t tag, Obj* o)
  {
    if (!o) {
      Erase(tag);
      return;
    }
    if (!Find(tag)) ++_count;
    if (!_sparse.empty()) _sparse.erase(tag);
    if (tag >= _byTag.size()) {
      // The table grows to tags at most a few times the member count (and a page) away.
      if (size_t(tag) >= 4 * _count + 1024) {
        _sparse[tag] = o;
        return;
      }
      _byTag.resize(std::max<size_t>(size_t(tag) + 1, 2 * _byTag.size()));
    }
    _byTag[tag] = o;
  }
  void Erase(uint32_t tag)
  {
    if (!Find(tag)) return;
    --_count;
    if (tag < _byTag.size()) _byTag[tag] = nullptr;
    if (!_sparse.empty()) _sparse.erase(tag);
  }
  void Swap(TagIndex& other) noexcept
  {
    _byTag.swap(other._byTag);
    _sparse.swap(other._sparse);
    std::swap(_count, other._count);
  }

private:
  std::vector<Obj*> _byTag;
  std::map<uint32_t, Obj*> _sparse;
  size_t _count = 0;
};

// ---------------------------------------------------------------------------------------------
// A short list kept inside its owner up to N elements (then on the heap): most objects are held by
// one or two others. Elements are plain data.
template <class T, uint32_t N>
class ShortList {
  static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
  ShortList() = default;
  ShortList(const ShortList& o) { Assign(o.begin(), o.end()); }
  ShortList& operator=(const ShortList& o)
  {
    if (this != &o) {
      _size = 0;
      Assign(o.begin(), o.end());
    }
    return *this;
  }
  ~ShortList()
  {
    if (_cap > N) std::free(_heap);
  }
  T* begin() { return Data(); }
  T* end() { return Data() + _size; }
  const T* begin() const { return Data(); }
  const T* end() const { return Data() + _size; }
  size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  T& operator[](size_t i) { return Data()[i]; }
  template <class... A>
  void emplace_back(A&&... a)
  {
    if (_size == _cap) Grow(2 * size_t(_cap));
    ::new (static_cast<void*>(Data() + _size)) T(std::forward<A>(a)...);
    ++_size;
  }
  void erase(T* it)
  {
    std::move(it + 1, end(), it);
    --_size;
  }

private:
  T* Data() { return _cap > N ? _heap : reinterpret_cast<T*>(_inline); }
  const T* Data() const { return _cap > N ? _heap : reinterpret_cast<const T*>(_inline); }
  void Grow(size_t cap)
  {
    T* p = static_cast<T*>(std::malloc(cap * sizeof(T)));
    if (!p) throw std::bad_alloc();
    std::uninitialized_copy(begin(), end(), p);
    if (_cap > N) std::free(_heap);
    _heap = p;
    _cap = uint32_t(cap);
  }
  void Assign(const T* b, const T* e)
  {
    if (size_t(e - b) > _cap) Grow(size_t(e - b));
    std::uninitialized_copy(b, e, Data());
    _size = uint32_t(e - b);
  }
  uint32_t _size = 0, _cap = N;
  union {
    T* _heap;
    alignas(T) unsigned char _inline[N * sizeof(T)];
  };
};

// ---------------------------------------------------------------------------------------------
// Values of attributes.
// Text or blob shared by the copies of a value (counted).
struct ValuePayload {
  std::atomic<int> refs{1};
  virtual ~ValuePayload() = default;
};
struct Blob : ValuePayload {
  std::string type;
  std::vector<unsigned char> bytes;
};
struct StrPayload : ValuePayload {
  std::u16string text;
};
// An external link whose target could not be found (kept so that it is saved again).
struct Unresolved {
  uint32_t document = 0;       // storage name of the pointed document (interned: NameOf)
  uint32_t container = 0;      // index of the container in that document
  uint32_t tag = 0;
};

// A value: 24 bytes, the object or payload held in one pointer.
struct Value {
  enum Type : uint8_t { None, Int, Dbl, Bool, Str, Oct, Object, External, BlobV, UnresolvedV };
  Type type = None;
  uint32_t document = 0;  // unresolved link: its document (container and tag in i)
  union {
    int64_t i;
    double d;
  };

  Value() : i(0) {}
  Value(const Value& v) : type(v.type), document(v.document), i(v.i), _p(v._p) { Retain(type, _p); }
  Value(Value&& v) noexcept : type(v.type), document(v.document), i(v.i), _p(v._p)
  {
    v._p = nullptr;
    v.type = None;
  }
  ~Value() { Drop(type, _p); }
  Value& operator=(const Value& v)
  {
    Retain(v.type, v._p);
    Assign(v.type, v.document, v.i, v._p);
    return *this;
  }
  Value& operator=(Value&& v) noexcept
  {
    if (this == &v) return *this;
    void* p = v._p;
    Type t = v.type;
    v._p = nullptr;
    v.type = None;
    Assign(t, v.document, v.i, p);
    return *this;
  }

  static Value MakeInt(int64_t v) { Value r; r.type = Int; r.i = v; return r; }
  static Value MakeDbl(double v) { Value r; r.type = Dbl; r.d = v; return r; }
  static Value MakeBool(bool v) { Value r; r.type = Bool; r.i = v ? 1 : 0; return r; }
  static Value MakeOct(int v) { Value r; r.type = Oct; r.i = v & 0xFF; return r; }
  static Value MakeStr(const QorUnicodeString& s)
  {
    auto* t = new StrPayload;
    t->text = s.ToU16String();
    Value r; r.type = Str; r._p = static_cast<ValuePayload*>(t); return r;
  }
  static Value MakeObj(Obj* p) { return Held(Object, p); }
  static Value MakeExt(Obj* p) { return Held(External, p); }
  static Value MakeBlob(std::string type, std::vector<unsigned char> bytes)
  {
    auto* b = new Blob;
    b->type = std::move(type);
    b->bytes = std::move(bytes);
    Value r; r.type = BlobV; r._p = static_cast<ValuePayload*>(b); return r;
  }
  static Value MakeUnresolved(const Unresolved& u)
  {
    Value r; r.type = UnresolvedV; r.document = u.document; r.i = int64_t((uint64_t(u.container) << 32) | u.tag);
    return r;
  }

  bool IsSet() const { return type != None; }
  // The object held (object and external values), else null.
  Obj* ObjPtr() const { return HoldsObject(type) ? static_cast<Obj*>(_p) : nullptr; }
  // The object held with its reference, the value left empty.
  Obj* TakeObj()
  {
    if (!HoldsObject(type)) return nullptr;
    Obj* p = static_cast<Obj*>(_p);
    _p = nullptr;
    type = None;
    return p;
  }
  const std::u16string& Str16() const;
  const Blob* BlobPtr() const { return type == BlobV ? static_cast<const Blob*>(static_cast<ValuePayload*>(_p)) : nullptr; }
  // The unresolved link held, if any.
  std::optional<Unresolved> UnresolvedLink() const
  {
    if (type != UnresolvedV) return std::nullopt;
    return Unresolved{document, uint32_t(uint64_t(i) >> 32), uint32_t(uint64_t(i))};
  }
  bool SameAs(const Value& v) const;

private:
  static bool HoldsObject(Type t) { return t == Object || t == External; }
  static bool HoldsPayload(Type t) { return t == Str || t == BlobV; }
  static Value Held(Type t, Obj* p)
  {
    Value r;
    if (p) {
      p->AddRef();
      r.type = t;
      r._p = p;
    }
    return r;
  }
  static void Retain(Type t, void* p)
  {
    if (!p) return;
    if (HoldsObject(t)) static_cast<Obj*>(p)->AddRef();
    else if (HoldsPayload(t)) static_cast<ValuePayload*>(p)->refs.fetch_add(1, std::memory_order_relaxed);
  }
  static void Drop(Type t, void* p)
  {
    if (!p) return;
    if (HoldsObject(t)) {
      static_cast<Obj*>(p)->Release();
    } else if (HoldsPayload(t)) {
      auto* q = static_cast<ValuePayload*>(p);
      if (q->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete q;
    }
  }
  // Takes (t, p) with its reference; the former content is released last.
  void Assign(Type t, uint32_t doc, int64_t bits, void* p)
  {
    Type oldType = type;
    void* old = _p;
    type = t;
    document = doc;
    i = bits;
    _p = p;
    Drop(oldType, old);
  }

  void* _p = nullptr;  // object values: the object (one reference); texts and blobs: the payload (one count)
};
static_assert(sizeof(Value) == 24);

// Value type an attribute kind holds.
Value::Type ValueTypeOfKind(int kind);
bool KindHoldsObject(int kind);   // 23, 26
bool ValidKind(int kind);

// ---------------------------------------------------------------------------------------------
enum SlotBits : uint8_t { SlotHidden = 1 };

// One attribute of an object (of a startup: one declaration).
struct Slot {
  uint32_t name = 0;
  uint8_t kind = 0;
  uint8_t elem = 0;
  uint8_t quality = 0;
  uint8_t bits = 0;
  int32_t flag = 0;
  int32_t behaviour = 0;
  Value value;                                // single value
  std::unique_ptr<std::vector<Value>> list;    // list value (kind 25)
  Ref<Obj> linkObj;                            // source of the link
  uint32_t linkName = 0;
  QorSpecAttributeImpl* cache = nullptr;       // attribute object handed out (weak)

  Slot() = default;
  Slot(Slot&&) noexcept = default;
  Slot& operator=(Slot&&) noexcept = default;
  Slot Clone() const;                          // copy without the cache
  bool IsList() const { return kind == tk_list; }
  int ValueKind() const { return kind == tk_list ? elem : kind; }
};

// A startup's own definition.
struct StartupDef {
  uint32_t type = 0;
  uint32_t parentType = 0;
  Ref<Obj> parent;                             // parent startup, or null
  bool ready = false;
  std::vector<std::pair<uint32_t, uint8_t>> qualityOverrides;  // inherited attributes made in/out here
};

enum class Role : uint8_t { StartUp, Feature, Early };

// An object holding an unresolved link: (container index << 32 | tag), and the position of the
// attribute holding it when known (a hint: attributes may have moved since), kNoSlot for its reference
// or an unknown attribute.
struct PendingLink {
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  uint64_t holder = 0;
  uint32_t slot = kNoSlot;
  bool operator==(const PendingLink& o) const { return holder == o.holder && slot == o.slot; }
  bool operator<(const PendingLink& o) const { return holder != o.holder ? holder < o.holder : slot < o.slot; }
};

}  // namespace QorSpm

// State of one specification object.
struct QorSpecData {
  QorSpm::Obj* self = nullptr;
  QorSpecContainer* container = nullptr;  // the container it belongs to (one reference; SetContainer)
  uint32_t tag = 0;
  QorSpm::Role role = QorSpm::Role::Feature;
  bool attached = false;                  // a member of its container (not deleted)
  bool disposed = false;
  QorUnicodeString name;
  QorSpm::Ref<QorSpm::Obj> startup;       // the startup it derives from (features)
  QorSpm::Ref<QorSpm::Obj> reference;     // what it is an instance of (the startup for a reference)
  std::unique_ptr<QorSpm::Unresolved> unresolvedReference;  // a reference in a document not loaded
  std::unique_ptr<QorSpm::StartupDef> def;  // startups
  std::vector<QorSpm::Slot> slots;
  std::unique_ptr<std::unordered_map<uint32_t, uint32_t>> index;  // name -> slot position (large objects)
  QorSpm::Obj* father = nullptr;          // aggregating object (weak)
  uint32_t fatherAttr = 0;
  int childMode = 0;
  uint32_t childHint = 0;  // where it last stood among its father's children (checked before use)
  // Reverse indices (attached objects only): (owner, attribute) holding this object as a value, one
  // entry per occurrence; (receiver, attribute) linked to an attribute of this object.
  QorSpm::ShortList<std::pair<QorSpm::Obj*, uint32_t>, 2> referrers;
  std::vector<std::pair<QorSpm::Obj*, uint32_t>> receivers;
  // Instances made from this object (weak), in creation order.
  std::vector<QorSpm::Obj*> instances;
  // Update state.
  uint64_t stamp = 0;
  uint64_t buildStamp = 0;
  uint64_t narrowStamp = 0;               // when its narrow outputs last changed (0: not known)
  uint64_t passId = 0;
  uint64_t passDoneStamp = 0;
  uint64_t memoClock = 0;
  uint64_t memoEpoch = 0;
  QorMfErrUpdate* updateError = nullptr;
  // Implementation values (bodies of a result); made by the provider on first request when marked.
  std::unique_ptr<QorListValQorBaseUnknown_var> implValues;
  bool implOnDemand = false;
  // Events.
  QorNotificationDispatcher* dispatcher = nullptr;  // one reference
  int redrawCount = 0;
  int8_t memoUpToDate = -1;
  int8_t wideOutput = -1;                 // of a wide-output type (-1: not asked yet)
  int8_t narrowReader = -1;               // of a narrow-reader type (-1: not asked yet)
  bool updating = false;

  // Position of the attribute of that name, or -1.
  int Find(uint32_t name) const;
  QorSpm::Slot* FindSlot(uint32_t name)
  {
    int i = Find(name);
    return i < 0 ? nullptr : &slots[size_t(i)];
  }
  void IndexChanged();
};

class QorSpecContainer;

struct QorDocData {
  QorDocument* self = nullptr;
  QorUnicodeString type;
  QorUnicodeString name;
  QorUnicodeString path;                  // file once saved
  bool saved = false;
  bool readOnly = false;
  bool closing = false;
  bool hidden = false;                    // left out of the session's lists (a copy a library works on)
  uint64_t changes = 0;
  uint64_t savedChanges = 0;
  QorSpecContainer* root = nullptr;       // one reference
  std::vector<QorSpecContainer*> containers;  // member containers, creation order, one reference each
  QorListValQorBaseUnknown_var roots;
  QorNotificationDispatcher* dispatcher = nullptr;
  std::vector<QorUnicodeString> pointed;  // storage names of documents pointed to when loaded/saved
  // Objects holding unresolved links, by pointed document (its interned storage name), in the order
  // noted, possibly more than once. An entry may be stale (the value changed since); a holder is noted
  // again whenever it receives an unresolved value.
  std::unordered_map<uint32_t, std::vector<QorSpm::PendingLink>> pendingLinks;
  // What the reader repaired in the file it read the document from: the parameters of its open warning
  // ("SpmFileRepaired"); empty when the file was read as written.
  std::vector<QorUnicodeString> repairs;
  // The warning an opened hook gave (QorSpecSetOpenWarning): its key, catalogue and parameters; no key when none.
  struct OpenWarning {
    std::string key, catalog;
    std::vector<QorUnicodeString> parameters;
  } opened;
  // What an opened hook built again because the file's stored form of it could not be read
  // (QorSpecNoteBuiltAgainWhenOpened), one text each.
  std::vector<QorUnicodeString> builtAgain;
  // The format version of the file the document was read from; 0.0 for a document not read from a file.
  int fileMajor = 0, fileMinor = 0;
};

// A container of specification objects.
class QorSpecContainer : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorSpecContainer)
public:
  QorSpecContainer(const char* lateType, QorDocData* doc);
  ~QorSpecContainer() override;
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorImplementationAdapter::QueryInterface;

  // QorIContainer
  QorUnicodeString GetContainerType();
  HRESULT ListMembersHere(const char* iInterface, int& oCount, QorBaseUnknown**& oMembers);
  QorListValQorBaseUnknown_var* ListMembers(const char* iInterface);
  QorISpecObject* FindMemberByTag(unsigned int iTag);
  QorISpecObject* FindMemberByName(const QorUnicodeString& iName);
  QorDocument* GetDocument();
  // QorICatalogManager
  QorBaseUnknown* OpenCatalog(const QorUnicodeString& iName, const char* iInterface);
  int IsCatalogOpen(const QorUnicodeString& iName);
  QorListValQorUnicodeString ListOpenCatalogs();
  // QorIFactoryOfContainers (root container)
  QorBaseUnknown* CreateContainer(const char* iType, const char* iInterface, void* iReserved);
  // QorIModelEvents
  HRESULT Dispatch(QorNotification* iNotification);
  QorNotificationDispatcher* GetDispatcher();
  HRESULT ConnectTo(QorBaseUnknown* iChild);
  HRESULT DeconnectFrom(QorBaseUnknown* iChild);

  bool IsRoot() const { return _isRoot; }
  bool IsCatalog() const { return !_catalogName.IsEmpty(); }
  const QorUnicodeString& CatalogName() const { return _catalogName; }
  QorSpecContainer* Owner() const { return _owner; }
  QorDocData* Doc() const { return _doc; }
  void ForgetDocument() { _doc = nullptr; }
  int IndexInDocument() const;

  // Members: tag -> object (one reference each).
  QorSpm::TagIndex members;
  std::unordered_map<std::u16string, QorSpm::Obj*> byName;      // features and early objects
  std::unordered_map<std::u16string, QorSpm::Obj*> startups;     // startups by name
  std::vector<std::pair<QorUnicodeString, QorSpecContainer*>> catalogs;  // open catalogues, one reference each
  std::unordered_map<std::u16string, uint32_t> nameHints;       // "<prefix>" -> lowest number maybe free
  // Implementation value -> attached members holding it (one entry per occurrence).
  std::unordered_map<QorBaseUnknown*, std::vector<QorSpm::Obj*>> implHolders;
  uint32_t nextTag = 1;

  void SetRoot(bool r) { _isRoot = r; }
  void SetCatalog(const QorUnicodeString& name, QorSpecContainer* owner)
  {
    _catalogName = name;
    _owner = owner;
  }
  // Releases every member (document close).
  void DisposeAll();

private:
  QorDocData* _doc;
  bool _isRoot = false;
  QorUnicodeString _catalogName;
  QorSpecContainer* _owner = nullptr;
  QorNotificationDispatcher* _dispatcher = nullptr;
};

// Attribute objects handed out (one per attribute while held).
class QorSpecAttributeImpl : public QorISpecAttribute {
  QOR_DECLARE_CLASS(QorSpecAttributeImpl)
public:
  QorSpecAttributeImpl(QorSpm::Obj* owner, uint32_t name);
  ~QorSpecAttributeImpl() override;

  QorUnicodeString GetName() override;
  int GetKind() override;
  int GetElementKind() override;
  int GetQuality() override;
  HRESULT SetQuality(int iQuality) override;
  QorISpecObject* GetOwner() override;
  int IsValuated() override;
  HRESULT Unset() override;
  QorISpecObject* GetSpecObject(int iPosition) override;
  HRESULT SetSpecObject(QorBaseUnknown* iValue, int iPosition, int iFlag1, int iFlag2) override;
  int GetInteger(int iPosition) override;
  HRESULT SetInteger(int iValue, int iPosition) override;
  double GetDouble(int iPosition) override;
  HRESULT SetDouble(double iValue, int iPosition) override;
  int GetBoolean(int iPosition) override;
  HRESULT SetBoolean(int iValue, int iPosition) override;
  QorUnicodeString GetString(int iPosition) override;
  HRESULT SetString(const QorUnicodeString& iValue, int iPosition) override;
  int GetOctet(int iPosition) override;
  HRESULT SetOctet(int iValue, int iPosition) override;
  QorListValdouble* GetListDouble() override;
  HRESULT SetListDouble(const QorListValdouble& iValues) override;
  QorListValQorISpecObject_var* ListValues() override;
  int Size() override;
  HRESULT RemoveAll() override;
  HRESULT RemoveValue(QorBaseUnknown* iValue) override;
  HRESULT RemovePosition(int iPosition) override;
  HRESULT InsertSpecObject(QorBaseUnknown* iValue, int iPosition) override;
  int Locate(QorBaseUnknown* iValue) override;
  HRESULT Link(QorISpecAttribute* iSource, int iFlag) override;
  QorISpecAttribute* GetLinkedAttribute() override;
  HRESULT SetBehaviour(int iValue) override;
  int GetBehaviour() override;
  HRESULT SetAttrFlag(int iValue) override;
  int GetAttrFlag() override;
  HRESULT SetExternal(QorBaseUnknown* iTarget) override;
  QorBaseUnknown* GetExternal() override;
  HRESULT SetBlob(const QorString& iType, const void* iData, std::size_t iSize) override;
  HRESULT GetBlob(QorString& oType, std::vector<unsigned char>& oData) override;

  QorSpm::Obj* Owner() const { return _owner.Get(); }
  uint32_t NameIdOf() const { return _name; }
  void Detach() { _detached = true; }
  bool Detached() const { return _detached; }

private:
  QorSpm::Ref<QorSpm::Obj> _owner;
  uint32_t _name;
  bool _detached = false;
};

namespace QorSpm {

// ---------------------------------------------------------------------------------------------
// Access helpers.
inline QorSpecData* D(Obj* o) { return o ? o->Data() : nullptr; }
QOR_VISIBLE_FOR_TESTS Obj* AsObj(QorBaseUnknown* p);
QorSpecContainer* AsContainer(QorBaseUnknown* p);
QorDocument* AsDocument(QorBaseUnknown* p);
QorDocData* DocOf(Obj* o);
QorDocData* DocOf(QorSpecContainer* c);

// Interface pointers of objects (one reference each, null when refused).
QorISpecObject* SpecItf(Obj* o);
QorISpecAttribute* AttrItf(Obj* owner, uint32_t name);
QorIContainer* ContainerItf(QorSpecContainer* c);
QorBaseUnknown* QueryByName(QorBaseUnknown* p, const char* iface);  // one reference

// Process-wide change clock (stamps of the update engine).
uint64_t Tick();
uint64_t Clock();
// Counts the changes that can put an up-to-date object out of date: a stamp changed, a build stamp set from
// outside the engine's own builds (the engine builds only what is out of date already).
uint64_t Epoch();
uint64_t ChangeTick();
// Links that change without their holder's change stamp (links to a closing document made unresolved,
// unresolved links resolved) move this epoch.
uint64_t LinkEpoch();
void LinksMovedQuietly();
// Records that an object changed: its stamp and its document's change counter.
void Touch(Obj* o);
void TouchDoc(QorDocData* d);

// ---------------------------------------------------------------------------------------------
// Objects.
Obj* NewObject(Role role);                 // detached, one reference (the creator's)
// A detached early object of that class, made through its creation extension (null when none makes
// exactly that class); one reference.
Obj* NewEarly(const std::string& className);
// A detached early object standing for o in an instance: o's class (the base early class when that one
// cannot be made by name) with a copy of o's record; one reference.
Obj* NewEarlyCopy(Obj* o);
// The container an object belongs to; the object keeps it alive (its document may go first).
void SetContainer(Obj* o, QorSpecContainer* c);
bool IsStartUp(Obj* o);
uint32_t TypeOf(Obj* o);                   // startup: own type; others: the startup chain's type
Obj* StartupOf(Obj* o);                    // the startup at the end of the reference chain
// Effective attribute declarations of a startup (inherited first, overrides applied).
void EffectiveDecls(Obj* startup, std::vector<Slot>& out);
const Slot* EffectiveDecl(Obj* startup, uint32_t name, Slot& scratch);
bool IsSubType(Obj* o, const QorUnicodeString& type);
void DeclareStartupType(Obj* startup);

// Places a new object in a container (tag, name) and records its creation. Takes no reference from
// the caller; the container keeps one.
void AttachNew(Obj* o, QorSpecContainer* c, const QorUnicodeString& requestedName);
// Name rules.
QorUnicodeString UniqueName(QorSpecContainer* c, const QorUnicodeString& requested, const QorUnicodeString& type);
void SetNameLogged(Obj* o, const QorUnicodeString& name);

// Creates an instance of a startup (or an instance copy of a reference).
Obj* Instantiate(Obj* startup, QorSpecContainer* c, const QorUnicodeString& name);
// Finds or creates startups.
Obj* FindStartUpIn(QorSpecContainer* c, uint32_t name, uint32_t type);
Obj* FindStartUpByType(QorSpecContainer* c, uint32_t type);
Obj* CreateStartUpIn(QorSpecContainer* c, const QorUnicodeString& name, const QorUnicodeString& type,
                     const QorUnicodeString& parentType, Obj* parent);

// ---------------------------------------------------------------------------------------------
// Attributes: primitive changes (recorded for undo). Names are interned ids.
QOR_VISIBLE_FOR_TESTS Slot* GetSlot(Obj* o, uint32_t name);
void SetScalar(Obj* o, uint32_t name, Value v);
void ListInsert(Obj* o, uint32_t name, size_t index, Value v);
void ListErase(Obj* o, uint32_t name, size_t index);
void SetLinkRaw(Obj* o, uint32_t name, Obj* src, uint32_t srcName);
enum class Meta { Quality, Flag, Behaviour };
void SetMeta(Obj* o, uint32_t name, Meta which, int v);
void AddSlot(Obj* o, Slot s, int position = -1);
void RemoveSlot(Obj* o, uint32_t name);
void SetQualityOverride(Obj* startup, uint32_t name, int quality);
void SetDefinitionReady(Obj* startup);

// Attributes: operations with their rules (cascades, checks).
// Declares an attribute (or applies the quality to an existing one of the same kinds); its name id,
// 0 when refused. Raises QorInternalError when the name exists with other kinds.
uint32_t AddAttribute(Obj* o, const QorUnicodeString& name, int kind, int elem, int quality, uint8_t bits = 0);
// The slot at the end of an attribute's link chain (itself when not linked); null for a broken chain.
Slot* ChainEnd(Obj* o, uint32_t name, Obj** endOwner = nullptr);
// The same from a slot of o already found.
Slot* ChainEnd(Obj* o, Slot* s, Obj** endOwner = nullptr);
// Sets a value through the link chain; an owned object replaced is deleted.
HRESULT WriteScalar(Obj* o, uint32_t name, Value v);
HRESULT WriteAt(Obj* o, uint32_t name, int position, Value v);   // 0: single/append, i: replace/append
HRESULT InsertAt(Obj* o, uint32_t name, int position, Value v);  // before position (1..size+1)
HRESULT EraseAt(Obj* o, uint32_t name, int position, bool deleteOwned);
HRESULT ClearAttr(Obj* o, uint32_t name, bool deleteOwned);     // unset / empty the list
const Value* ReadAt(Obj* o, uint32_t name, int position);       // through the chain; null when absent
int ListSizeOf(Obj* o, uint32_t name);
void Link(Obj* o, uint32_t name, Obj* src, uint32_t srcName);  // raises on kind mismatch or cycle
HRESULT RemoveAttributeFull(Obj* o, uint32_t name);
// Detaches an owned object from its father's attribute (without deleting it) and appends it to a
// new father's list attribute (null father: detached).
HRESULT MoveChild(Obj* child, uint32_t oldAttr, Obj* newFather, uint32_t newAttr);
// Aggregates a child under an object through its descendants list.
HRESULT AddDescendant(Obj* father, Obj* child, int position = -1);
uint32_t DescendantsName();
// Ordered list of the children aggregated under an object (every kind-26 value, in attribute order).
void ChildrenOf(Obj* o, std::vector<Obj*>& out);
// Value from an interface pointer for an attribute of that kind (null for a refused object).
bool ValueFromObject(QorBaseUnknown* p, int kind, Value& out);

// Inverse links and pointing objects, in document order.
void InverseLinks(Obj* o, uint32_t nameFilter, std::vector<std::pair<Obj*, uint32_t>>& out);
// Document order key of an object.
std::pair<int, uint32_t> OrderKey(Obj* o);

// ---------------------------------------------------------------------------------------------
// Deletion.
void BoundaryRemoveClosure(const std::vector<Obj*>& objects, std::vector<Obj*>& out);
void RemoveObjects(const std::vector<Obj*>& objects);
// Disposal of a detached object for good: its values are released (breaks reference cycles).
void Dispose(Obj* o);
// Reverse index maintenance.
void RegisterOutgoing(Obj* o);
// Records that (owner, attribute) holds `target` as a value.
void AddReferrer(Obj* target, Obj* owner, uint32_t name);
void UnregisterOutgoing(Obj* o);
void Detach(Obj* o);   // leaves its container (recorded)
void DetachRaw(Obj* o);  // leaves its container (not recorded)
void Reattach(Obj* o); // back into its container with its tag and name
// Enters or removes an attached object's implementation values in its container's index.
void IndexImplValues(Obj* o, bool add);
// Hook run for every object removed (knowledge relations).
typedef void (*RemoveHook)(const std::vector<Obj*>& removed);
void AddRemoveHook(RemoveHook hook);
// Before a document closes: what other documents hold of it becomes unresolved links.
void DetachForeignReferences(QorDocData* d);
// Records that an object holds an unresolved link in its attribute of that name (0: in its
// reference); IndexValue does it for attached objects.
QOR_VISIBLE_FOR_TESTS void NotePending(Obj* holder, const Unresolved& u, uint32_t attribute = 0);
// Resolves the unresolved links of a document's objects recorded to `target` (interned storage name)
// in `other`.
void ResolvePendingIn(QorDocData* d, uint32_t target, QorDocument* other);
// Resolves the unresolved links of a document's objects to every document of the session.
void ResolvePending(QorDocData* d);

// ---------------------------------------------------------------------------------------------
// Update engine.
int EngineUpdate(Obj* o, const QorIDomain_var& domain);
void UpdateThen(Obj* o, const QorIDomain_var& domain, const std::function<void()>& then);
int IsUpToDateDeep(Obj* o);
void Dependencies(Obj* o, std::vector<Obj*>& out);
void DeclareDependencyType(uint32_t type);
// Marks the object built now, from outside the engine (its narrow outputs changed with it).
void MarkBuilt(Obj* o);
// Notes that an object's stamps change: where an object the open update series' pass updated may read it, the
// series' next update gets a pass of its own.
void NoteChange(Obj* o);

// ---------------------------------------------------------------------------------------------
// Undo log.
struct Entry {
  QorDocData* doc = nullptr;
  virtual ~Entry() = default;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // The entry leaves the log: done = its change stays in effect.
  virtual void Drop(bool done) {}
  virtual bool Mentions(QorDocData* d) const { return doc == d; }
  virtual void Created(std::vector<Obj*>&) const {}
};
bool Recording();
void Record(std::unique_ptr<Entry> e);
// Runs code without recording.
struct NoRecord {
  NoRecord();
  ~NoRecord();
};
// While one lives, changes are neither recorded nor seen as changes: no object's change stamp moves and
// no document counts as modified (what the saving hooks write is derived from the model).
struct QuietWrites {
  QuietWrites();
  ~QuietWrites();
  QuietWrites(const QuietWrites&) = delete;
  QuietWrites& operator=(const QuietWrites&) = delete;
  NoRecord record;
};
// Runs the saving hooks on a document about to be written, quietly.
void RunSavingHooks(QorDocument* iDocument);
// Runs the loaded hooks on a document just read from its file, quietly, then (not for a hidden document) its
// opened hooks, unrecorded.
void RunLoadedHooks(QorDocument* iDocument);
// The check registered for binary values of the type (QorDocumentServices::AddBinaryCheck); true without one.
bool CheckBinaryValue(const std::string& iType, const unsigned char* iBytes, std::size_t iCount, std::string& oReason);
void ForgetDocument(QorDocData* d);
void ForgetDocumentInClipboard(QorDocData* d);

// ---------------------------------------------------------------------------------------------
// Events.
QorNotificationDispatcher* DispatcherOf(Obj* o);
void DispatchModel(QorBaseUnknown* object, QorNotification* n);
void DispatchDelete(Obj* o);
void DispatchModifyOnRoot(QorDocData* d);
void ForgetConnections(QorBaseUnknown* object);

// ---------------------------------------------------------------------------------------------
// Documents and catalogues.
// Opens a document file as QorDocumentServices::Open does (iHidden: OpenHidden); `oRepaired`: the text of the
// document's open warning when this call read the file and repaired it.
QorDocument* OpenDocumentFile(const QorUnicodeString& iPath, bool iHidden, QorUnicodeString* oRepaired);
QorSpecContainer* NewContainer(QorDocData* d, const char* type);
QorSpecContainer* OpenCatalogIn(QorSpecContainer* c, const QorUnicodeString& name);
QorDocument* NewDocumentObject(const char* type);
void RegisterDocument(QorDocument* doc);
void UnregisterDocument(QorDocument* doc);
QorUnicodeString NextDocumentName(const QorUnicodeString& type);

// Dump of an object (text).
QOR_VISIBLE_FOR_TESTS std::string DumpText(Obj* o);

// Trace channel of the modeler.
class QorTraceRef;
void Trace(int level, const std::string& text);

}  // namespace QorSpm
