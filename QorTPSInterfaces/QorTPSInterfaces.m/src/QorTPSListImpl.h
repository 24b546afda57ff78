#pragma once
// Implementation of QorITPSList: an owned pointer list holding one reference per non-null item.
#include "Kernbase/QorList.h"
#include "QorTPSInterfaces/QorITPSList.h"

// Pointer collection owned by a list (positions from 1).
class QorTPSPointerCollection : public QorCollecRoot {
public:
  int Size() const override { return items.Size(); }
  void RemoveAll(int mode = 0) override { items.RemoveAll(mode); }
  QorRawCollPV items;
};

class QorTPSListImpl : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTPSListImpl)
public:
  QorTPSListImpl();
  ~QorTPSListImpl() override;
  QorTPSListImpl(const QorTPSListImpl&) = delete;
  QorTPSListImpl& operator=(const QorTPSListImpl&) = delete;

  // S_OK, also when oCount is null (nothing written).
  HRESULT Count(int* oCount);
  // The item with a new reference; a null entry answers S_OK with null.
  HRESULT Item(int iIndex, QorBaseUnknown** oItem);
  // 0 <= index <= count; the list takes a reference to a non-null item.
  HRESULT AddAt(int iIndex, QorBaseUnknown* iItem);
  // Removes the first entry holding the item and releases its reference.
  HRESULT Remove(QorBaseUnknown* iItem);

private:
  QorTPSPointerCollection* _list;
};
