// The TTRS list: one reference per non-null entry, indexes from 0.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Tolsurfmod/QorITTRSList.h"

#include <vector>

// Holds raw item pointers in a vector, with one counted reference per non-null entry, so an object
// listed twice is held twice. AddAt takes the reference, Remove gives one back and the destructor
// releases what is left. The factory below starts from an empty list and fills it from a source
// through the same Count, Item and AddAt calls a client would use.
class QorTTRSListImpl : public QorITTRSList {
  QOR_DECLARE_CLASS(QorTTRSListImpl)
public:
  QorTTRSListImpl() = default;
  ~QorTTRSListImpl() override
  {
    for (auto it = _items.rbegin(); it != _items.rend(); ++it)
      if (*it) (*it)->Release();
  }
  QorTTRSListImpl(const QorTTRSListImpl&) = delete;
  QorTTRSListImpl& operator=(const QorTTRSListImpl&) = delete;

  HRESULT Count(int* oCount) override
  {
    if (oCount) *oCount = int(_items.size());
    return S_OK;
  }
  // A null entry answers S_OK with null.
  HRESULT Item(int iIndex, QorITTRS** oItem) override
  {
    if (!oItem || iIndex < 0 || size_t(iIndex) >= _items.size()) return E_FAIL;
    *oItem = _items[size_t(iIndex)];
    if (*oItem) (*oItem)->AddRef();
    return S_OK;
  }
  HRESULT AddAt(int iIndex, QorITTRS* iItem) override
  {
    // An index equal to the size appends: with two entries, 0 to 2 are accepted and 3 is refused.
    if (iIndex < 0 || size_t(iIndex) > _items.size()) return E_FAIL;
    _items.insert(_items.begin() + iIndex, iItem);
    if (iItem) iItem->AddRef();
    return S_OK;
  }
  // Removes the first entry holding the item.
  HRESULT Remove(QorITTRS* iItem) override
  {
    for (auto it = _items.begin(); it != _items.end(); ++it)
      if (*it == iItem) {
        _items.erase(it);
        if (iItem) iItem->Release();
        return S_OK;
      }
    return E_FAIL;
  }

private:
  std::vector<QorITTRS*> _items;
};

QOR_IMPLEMENT_CLASS_NOCREATE(QorTTRSListImpl, QorITTRSList, QorKindClass, "QorNull", "Tolsurfmod")

HRESULT QorCreateQorITTRSList(const QorITTRSList* iSource, QorITTRSList** oList)
{
  if (!oList) return E_FAIL;
  QorTTRSListImpl* list = new QorTTRSListImpl;
  HRESULT rc = S_OK;
  if (iSource) {
    auto* source = const_cast<QorITTRSList*>(iSource);
    int count = 0;
    source->Count(&count);
    for (int i = 0; i < count && SUCCEEDED(rc); ++i) {
      QorITTRS* item = nullptr;
      rc = source->Item(i, &item);
      if (SUCCEEDED(rc)) rc = list->AddAt(i, item);
      // Item gave this loop its own reference and AddAt took a separate one for the list, so this
      // one goes back even when AddAt failed.
      if (item) item->Release();
    }
  }
  if (FAILED(rc)) {
    // This is the only reference, so the partial list is destroyed and its destructor releases the
    // items copied so far.
    list->Release();
    *oList = nullptr;
    return E_FAIL;
  }
  *oList = list;
  return S_OK;
}
