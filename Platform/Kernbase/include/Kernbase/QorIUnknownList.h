#pragma once
// A zero-based list object of IUnknown pointers reached through an interface.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include <vector>

#define QorIUnknownList_OPS(X)                                             \
  X(HRESULT, Count, (int* oCount), (oCount), )                            \
  X(HRESULT, Item, (int iIndex, IUnknown** oItem), (iIndex, oItem), )     \
  X(HRESULT, AddAt, (int iIndex, IUnknown* iItem), (iIndex, iItem), )     \
  X(HRESULT, Remove, (IUnknown* iItem), (iItem), )
QOR_DECLARE_INTERFACE(QorIUnknownList, QorBaseUnknown, QorIUnknownList_OPS)

// The list holds one reference per element; Item answers a new reference.
class QorIUnknownListImpl : public QorIUnknownList {
  QOR_DECLARE_CLASS(QorIUnknownListImpl)
public:
  QorIUnknownListImpl();
  ~QorIUnknownListImpl() override;
  HRESULT Count(int* oCount) override;
  HRESULT Item(int iIndex, IUnknown** oItem) override;
  // 0 <= index <= Count; index Count appends.
  HRESULT AddAt(int iIndex, IUnknown* iItem) override;
  HRESULT Remove(IUnknown* iItem) override;

private:
  std::vector<IUnknown*> _items;
};
#pragma GCC visibility pop
