#pragma once
// The corner relief's extension library, created by class name through QorShfCornerReliefExt; and the
// fixed answers the platform asks of corner reliefs.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"


// The library adds nothing: every call answers a new, empty list (null when it cannot be made); the
// caller owns it.
class QorShfCornerReliefLibrary : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorShfCornerReliefLibrary)
public:
  QorShfCornerReliefLibrary();
  ~QorShfCornerReliefLibrary() override;
  virtual QorListValQorBaseUnknown_var* AddLibrary();
};

// Creates the library: S_OK with a new library the caller owns, E_OUTOFMEMORY (and null) when it cannot
// be made, E_POINTER for a null out argument.
class QorShfCornerReliefExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfCornerReliefExt)
public:
  QorShfCornerReliefExt();
  ~QorShfCornerReliefExt() override;
  virtual HRESULT CreateInstance(void** oInstance);
};

// 1 always.
QOR_EXPORT int QorShfCornerReliefPropPreCond(QorBaseUnknown* iObject, const IID& iInterface);
// 0 always.
QOR_EXPORT int QorShfCornerReliefSlaveCond(QorBaseUnknown* iObject, const IID& iInterface);
#pragma GCC visibility pop
