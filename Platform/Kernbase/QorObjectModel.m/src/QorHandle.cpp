/*
 * Implements a counted handle that owns one reference to its object. Every change here goes
 * through Reset.
 */
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorKernbaseRaise.h"

const QorBaseUnknown_var NULL_var;

QorBaseUnknown* QorBaseUnknown_var::operator->() const
{
  if (!_p) RaiseNullHandle();
  return _p;
}

void QorBaseUnknown_var::RaiseNullHandle() { QOR_RAISE_KERNBASE("NullHandle"); }

void QorBaseUnknown_var::Reset(QorBaseUnknown* p, bool addRef)
{
  // The new reference is taken before the old one is released, so resetting to the same object
  // can't destroy it.
  if (p && addRef) p->AddRef();
  QorBaseUnknown* old = _p;
  _p = p;
  if (old) old->Release();
}

void QorBaseUnknown_var::CastFrom(QorBaseUnknown* p, const IID& iid)
{
  QorBaseUnknown* q = nullptr;
  if (p) {
    void* out = nullptr;
    if (SUCCEEDED(p->QueryInterface(iid, &out))) q = static_cast<QorBaseUnknown*>(out);
  }
  // QueryInterface has already added the reference. A failed cast empties the handle.
  Reset(q, false);
}

void QorBaseUnknown_var::CastTo(const IID& iid) { CastFrom(_p, iid); }

bool operator==(const QorBaseUnknown_var& a, const QorBaseUnknown_var& b)
{
  QorBaseUnknown* pa = a.Ptr();
  QorBaseUnknown* pb = b.Ptr();
  if (!pa || !pb) return pa == pb;
  // Two different pointers are equal if they lead to the same implementation.
  return pa == pb || pa->GetImpl() == pb->GetImpl();
}
