/*
 * Implements the root of the object model: reference counting, run-time type, interface queries,
 * and the binding of an adapter to the object it serves. A query goes to the bound object if there
 * is one, then to the object's own class chain, and last to the dictionary. Data that few objects
 * need sits in an anchor allocated on demand; when the object dies, the anchor calls its observers
 * and releases its extensions.
 */
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectAnchor.h"
#include "QorRegistry.h"

// The object that the next constructor on this thread binds to. Being per thread, it cannot bind
// an object that another thread is building.
static thread_local QorBaseUnknown* tPendingBinding = nullptr;

void QorSetPendingBinding(QorBaseUnknown* object) { tPendingBinding = object; }

QorMetaClass* QorBaseUnknown::meta_object = nullptr;

QorMetaClass* QorBaseUnknown::MetaObject()
{
  if (!meta_object) meta_object = QorRegistryBaseMeta();
  return meta_object;
}

const CLSID& QorBaseUnknown::ClassId() { return MetaObject()->GetClassId(); }
const char* QorBaseUnknown::ClassName() { return MetaObject()->IsA(); }

QorBaseUnknown::QorBaseUnknown() : _boundObject(tPendingBinding), _refCount(1), _anchor(nullptr)
{
  // Consumed by the first object constructed after it was set; objects built later on this thread
  // start unbound.
  tPendingBinding = nullptr;
}

// A copy is a new object: its count starts at one, and it shares neither the anchor nor the
// binding of its source.
QorBaseUnknown::QorBaseUnknown(const QorBaseUnknown&) : QorBaseUnknown() {}

// Count, binding and anchor belong to the object's identity, so assignment leaves them alone.
QorBaseUnknown& QorBaseUnknown::operator=(const QorBaseUnknown&) { return *this; }

QorBaseUnknown::~QorBaseUnknown()
{
  if (_anchor) {
    QorObjectAnchor* a = _anchor;
    // The anchor stays attached while observers run, so that one which removes another observer
    // still finds it.
    a->ObjectDying(this);
    _anchor = nullptr;
    delete a;
  }
}

QorObjectAnchor* QorBaseUnknown::GetAnchor(bool create)
{
  if (!_anchor && create) _anchor = new QorObjectAnchor;
  return _anchor;
}

HRESULT QorBaseUnknown::QueryInterface(const IID& iid, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  // An adapter hands the whole query to its object, so every interface of that object gives the
  // same answers.
  if (_boundObject) return _boundObject->QueryInterface(iid, out);
  if (iid == IID_QorBaseUnknown || iid == IID_IUnknown) {
    AddRef();
    *out = this;
    return S_OK;
  }
  // A class deriving an interface directly answers it (and its ancestors) itself.
  for (QorMetaClass* m = GetMetaObject(); m; m = m->GetBaseMetaObject()) {
    if (m->GetTypeOfClass() == QorKindInterface && m->DerivesInterface(iid)) {
      AddRef();
      *out = this;
      return S_OK;
    }
  }
  return QorDictionaryQuery(this, iid, out);
}

HRESULT QorBaseUnknown::QueryInterface(const char* interfaceName, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!interfaceName) return E_INVALIDARG;
  if (const IID* iid = QorFindInterfaceId(interfaceName)) return QueryInterface(*iid, out);
  // A name that is no known interface is tried as a class name: the caller then gets the
  // implementation object itself, not an adapter.
  QorBaseUnknown* object = GetImpl();
  if (object && object->IsAKindOf(interfaceName)) {
    object->AddRef();
    *out = object;
    return S_OK;
  }
  return E_NOINTERFACE;
}

unsigned long QorBaseUnknown::AddRef() { return ++_refCount; }

unsigned long QorBaseUnknown::Release()
{
  unsigned long n = --_refCount;
  if (n == 0) delete this;
  // The count was copied before the delete; reading the member here would touch freed memory.
  return n;
}

HRESULT QorBaseUnknown::GetTypeInfoCount(unsigned int* count)
{
  if (count) *count = 0;
  return S_OK;
}

HRESULT QorBaseUnknown::GetTypeInfo(unsigned int, unsigned long, ITypeInfo** info)
{
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT QorBaseUnknown::GetIDsOfNames(const IID&, char16_t**, unsigned int, unsigned long, DISPID*)
{
  return E_NOTIMPL;
}

HRESULT QorBaseUnknown::Invoke(DISPID, const IID&, unsigned long, unsigned short, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                               unsigned int*)
{
  return E_NOTIMPL;
}

QorMetaClass* QorBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* QorBaseUnknown::IsA() const { return GetMetaObject()->IsA(); }

int QorBaseUnknown::IsAKindOf(const char* name) const
{
  if (!name) return 0;
  return GetMetaObject()->IsAKindOf(name);
}

QorBaseUnknown* QorBaseUnknown::GetImpl() const
{
  return _boundObject ? _boundObject : const_cast<QorBaseUnknown*>(this);
}

// A self binding is stored as null, because QueryInterface would otherwise forward to itself
// without end. No reference is taken on the object.
void QorBaseUnknown::SetImpl(QorBaseUnknown* object) { _boundObject = object == this ? nullptr : object; }

int QorBaseUnknown::IsNull() const { return GetImpl() == nullptr; }

int QorBaseUnknown::IsEqual(QorBaseUnknown* other) const
{
  return other && other->GetImpl() == GetImpl();
}

// ---------------------------------------------------------------------------------------------
QorBaseUnknown* QorObjectAnchor::FindAdapter(const IID& iid) const
{
  for (auto& a : _adapters)
    if (a.first == iid) return a.second;
  return nullptr;
}

// No reference is taken on the adapter, so it must be unlinked before it goes away.
void QorObjectAnchor::LinkAdapter(const IID& iid, QorBaseUnknown* adapter) { _adapters.emplace_back(iid, adapter); }

void QorObjectAnchor::UnlinkAdapter(QorBaseUnknown* adapter)
{
  for (auto it = _adapters.begin(); it != _adapters.end(); ++it)
    if (it->second == adapter) {
      _adapters.erase(it);
      return;
    }
}

QorBaseUnknown* QorObjectAnchor::FindExtension(QorMetaClass* classMeta) const
{
  for (auto& e : _extensions)
    if (e.first == classMeta) return e.second;
  return nullptr;
}

void QorObjectAnchor::AddExtension(QorMetaClass* classMeta, QorBaseUnknown* instance)
{
  // The anchor takes over the caller's reference, which ObjectDying releases.
  _extensions.emplace_back(classMeta, instance);
}

void QorObjectAnchor::AddObserver(Observer fn, void* data) { _observers.emplace_back(fn, data); }

void QorObjectAnchor::RemoveObserver(Observer fn, void* data)
{
  for (auto it = _observers.begin(); it != _observers.end(); ++it)
    if (it->first == fn && it->second == data) {
      _observers.erase(it);
      return;
    }
}

void QorObjectAnchor::ObjectDying(QorBaseUnknown* object)
{
  // Each observer is removed before it is called, the last registered first, so a callback may add
  // or remove observers without upsetting the loop.
  while (!_observers.empty()) {
    auto o = _observers.back();
    _observers.pop_back();
    o.first(object, o.second);
  }
  while (!_extensions.empty()) {
    QorBaseUnknown* e = _extensions.back().second;
    _extensions.pop_back();
    e->Release();
  }
  _adapters.clear();
}

void QorAddLifetimeObserver(QorBaseUnknown* object, QorLifetimeObserver fn, void* data)
{
  if (object) object->GetAnchor(true)->AddObserver(fn, data);
}

void QorRemoveLifetimeObserver(QorBaseUnknown* object, QorLifetimeObserver fn, void* data)
{
  if (object)
    if (QorObjectAnchor* a = object->GetAnchor(false)) a->RemoveObserver(fn, data);
}
