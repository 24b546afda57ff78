/*
 * Gives automation objects their default answers, keeps a list of IUnknown pointers that owns one
 * reference per non-null entry, and creates instances from a class name. Creation first looks for
 * a QorICreateInstance served for the name taken as a type, and otherwise uses the creator
 * registered for that class. On success the caller holds just the reference that QueryInterface
 * added.
 */
#include "Kernbase/QorAutomation.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorICreateInstance.h"
#include "Kernbase/QorIUnknownList.h"
#include "Kernbase/QorMetaClass.h"

constinit const IID IID_QorBaseDispatch = QorIidConstant("{4C1F7A10-3B2E-4D61-9A0C-517E22B49003}");

QorMetaClass* QorBaseDispatch::meta_object = nullptr;
QorMetaClass* QorBaseDispatch::MetaObject()
{
  // Built on first use; the base meta object is fetched as an argument, so it exists before this
  // one whatever the order of static initialisation.
  if (!meta_object)
    meta_object = fct_RetrieveMetaObject("QorBaseDispatch", QorKindClass, QorBaseUnknown::MetaObject(), "QorNull",
                                         "Kernbase");
  return meta_object;
}
const CLSID& QorBaseDispatch::ClassId() { return MetaObject()->GetClassId(); }
const char* QorBaseDispatch::ClassName() { return MetaObject()->IsA(); }

QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIABase, QorBaseDispatch, "{4C1F7A10-3B2E-4D61-9A0C-517E22B49010}", "Kernbase")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIAFactory, QorIABase, "{4C1F7A10-3B2E-4D61-9A0C-517E22B49011}", "Kernbase")
QOR_IMPLEMENT_AUTOMATION_INTERFACE(QorIACollection, QorIABase, "{4C1F7A10-3B2E-4D61-9A0C-517E22B49012}",
                                   "Kernbase")
QOR_IMPLEMENT_CLASS_NOCREATE(QorBaseObject, QorBaseUnknown, QorKindClass, "QorNull", "Kernbase")
HRESULT QorBaseObject::get_Application(QorIAApplication*& oApplication)
{
  // The output is cleared before the refusal, so a caller that ignores the result does not read a
  // stale pointer. The getters below do the same.
  oApplication = nullptr;
  return E_NOTIMPL;
}
HRESULT QorBaseObject::get_Parent(QorIABase*& oParent)
{
  oParent = nullptr;
  return E_NOTIMPL;
}
HRESULT QorBaseObject::get_Name(BSTR& oName)
{
  oName = nullptr;
  return E_NOTIMPL;
}
HRESULT QorBaseObject::put_Name(const BSTR&) { return E_NOTIMPL; }
HRESULT QorBaseObject::GetItem(const BSTR&, QorIABase*& oItem)
{
  oItem = nullptr;
  return E_NOTIMPL;
}

QOR_IMPLEMENT_INTERFACE(QorICreateInstance, QorBaseUnknown, "{4C1F7A10-3B2E-4D61-9A0C-517E22B49020}", "Kernbase")
QOR_IMPLEMENT_INTERFACE(QorIUnknownList, QorBaseUnknown, "{209F24F4-465C-11D3-B802-0008C70FC870}", "Kernbase")

QOR_IMPLEMENT_CLASS(QorIUnknownListImpl, QorIUnknownList, QorKindClass, "QorNull", "Kernbase")

QorIUnknownListImpl::QorIUnknownListImpl() = default;

QorIUnknownListImpl::~QorIUnknownListImpl()
{
  // AddAt accepts null entries, and they hold no reference.
  for (IUnknown* i : _items)
    if (i) i->Release();
}

HRESULT QorIUnknownListImpl::Count(int* oCount)
{
  if (!oCount) return E_POINTER;
  *oCount = int(_items.size());
  return S_OK;
}

HRESULT QorIUnknownListImpl::Item(int iIndex, IUnknown** oItem)
{
  if (!oItem) return E_POINTER;
  *oItem = nullptr;
  if (iIndex < 0 || size_t(iIndex) >= _items.size()) return E_INVALIDARG;
  *oItem = _items[size_t(iIndex)];
  // The caller gets a reference of its own to release. A null entry answers S_OK with a null item.
  if (*oItem) (*oItem)->AddRef();
  return S_OK;
}

HRESULT QorIUnknownListImpl::AddAt(int iIndex, IUnknown* iItem)
{
  // An index equal to the size appends: with 3 items, 0 to 3 are accepted and 4 is refused.
  if (iIndex < 0 || size_t(iIndex) > _items.size()) return E_INVALIDARG;
  if (iItem) iItem->AddRef();
  _items.insert(_items.begin() + iIndex, iItem);
  return S_OK;
}

HRESULT QorIUnknownListImpl::Remove(IUnknown* iItem)
{
  for (auto it = _items.begin(); it != _items.end(); ++it)
    if (*it == iItem) {
      // Only the first match goes, so an item added twice stays once. It leaves the list before
      // Release, whose destructor may come back to this list.
      _items.erase(it);
      if (iItem) iItem->Release();
      return S_OK;
    }
  return E_FAIL;
}

// ---------------------------------------------------------------------------------------------
HRESULT QorCreateClassInstance(const char* className, const IID& iid, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!className || !*className) return E_INVALIDARG;
  QorBaseUnknown* instance = nullptr;
  QorBaseUnknown* bare = QorCreateLateTypedObject(className);
  void* ci = nullptr;
  if (SUCCEEDED(bare->QueryInterface(IID_QorICreateInstance, &ci)) && ci) {
    auto* creator = static_cast<QorICreateInstance*>(static_cast<QorBaseUnknown*>(ci));
    void* made = nullptr;
    creator->CreateInstance(&made);  // a null instance fails whatever the answer
    instance = static_cast<QorBaseUnknown*>(made);
    creator->Release();
  } else {
    instance = QorCreateObjectByName(nullptr, className);
  }
  bare->Release();
  if (!instance) return E_FAIL;
  // The query takes its reference before the creation reference is dropped; if it fails, that
  // Release is what frees the instance.
  HRESULT h = instance->QueryInterface(iid, out);
  instance->Release();
  if (FAILED(h)) *out = nullptr;
  return h;
}
