// Tolerancing lists and their creation functions.
#include "QorTPSListImpl.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorTPSInterfaces/QorITTRSList.h"

// Lists are made only through QorCreateQorITPSList.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSListImpl, QorBaseUnknown, QorKindClass, "QorNull", "QorTPSInterfaces")
QOR_TIE(QorITPSList, QorTPSListImpl)

QorTPSListImpl::QorTPSListImpl() : _list(new QorTPSPointerCollection) {}

// Gives back the one reference held per non-null entry; the collection itself holds plain pointers
// and releases nothing.
QorTPSListImpl::~QorTPSListImpl()
{
  for (int i = _list->items.Size(); i >= 1; --i)
    if (auto* item = static_cast<QorBaseUnknown*>(_list->items[i])) item->Release();
  delete _list;
}

HRESULT QorTPSListImpl::Count(int* oCount)
{
  if (oCount) *oCount = _list->items.Size();
  return S_OK;
}

HRESULT QorTPSListImpl::Item(int iIndex, QorBaseUnknown** oItem)
{
  // Callers count from 0, the collection from 1: with three items, index 2 reads position 3 and
  // index 3 fails, leaving the output unwritten.
  if (!oItem || iIndex < 0 || iIndex >= _list->items.Size()) return E_FAIL;
  *oItem = static_cast<QorBaseUnknown*>(_list->items[iIndex + 1]);
  if (*oItem) (*oItem)->AddRef();
  return S_OK;
}

HRESULT QorTPSListImpl::AddAt(int iIndex, QorBaseUnknown* iItem)
{
  // An index equal to the count is allowed and appends.
  if (iIndex < 0 || iIndex > _list->items.Size()) return E_FAIL;
  _list->items.InsertAt(iIndex + 1, iItem);
  if (iItem) iItem->AddRef();
  return S_OK;
}

HRESULT QorTPSListImpl::Remove(QorBaseUnknown* iItem)
{
  if (!_list->items.RemoveValue(iItem)) return E_FAIL;
  if (iItem) iItem->Release();
  return S_OK;
}

// Makes an empty list, or a copy sharing the items of the source. If any item fails to copy, the
// new list is dropped and the output set to null.
HRESULT QorCreateQorITPSList(const QorITPSList* iSource, QorITPSList** oList)
{
  if (!oList) return E_FAIL;
  auto* impl = new QorTPSListImpl;
  void* itf = nullptr;
  if (FAILED(impl->QueryInterface(IID_QorITPSList, &itf)) || !itf) {
    impl->Release();
    return E_FAIL;
  }
  auto* list = static_cast<QorITPSList*>(static_cast<QorBaseUnknown*>(itf));
  *oList = list;
  HRESULT rc = S_OK;
  if (iSource) {
    // Count and Item are not const, though the source is only read.
    auto* source = const_cast<QorITPSList*>(iSource);
    int count = 0;
    source->Count(&count);
    for (int i = 0; i < count && SUCCEEDED(rc); ++i) {
      QorBaseUnknown* item = nullptr;
      rc = source->Item(i, &item);
      // The index equals the current size, so each item is appended in source order.
      if (SUCCEEDED(rc)) rc = list->AddAt(i, item);
      // The new list took its own reference, so the one from Item is given back, also when adding
      // failed.
      if (item) item->Release();
    }
  }
  if (FAILED(rc)) {
    list->Release();
    *oList = nullptr;
    rc = E_FAIL;
  }
  impl->Release();  // the creation reference; the adapter keeps the list alive
  return rc;
}

HRESULT QorCreateQorITTRSList2(const QorITTRSList* iSource, QorITTRSList** oList)
{
  return QorCreateQorITTRSList(iSource, oList);
}
