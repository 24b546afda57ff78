#pragma once
// Automation face of a product's components, answered by every product (an instance answers for its
// reference).
//   AddComponentsFromFiles: each file of the SAFEARRAY of BSTR paths is opened (or its loaded document
//     taken) and its root product becomes a new component of the reference product. A non-empty document
//     type skips files whose document is of another type. S_OK when every file was added; E_FAIL when one
//     could not be (the others are added all the same); E_INVALIDARG for a variant that holds no array.
//   get_Count: the number of the reference product's components.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

#define QorIAProducts_OPS(X) \
  X(HRESULT, AddComponentsFromFiles, (const VARIANT& iFiles, const BSTR& iType), (iFiles, iType), )
QOR_DECLARE_INTERFACE(QorIAProducts, QorIACollection, QorIAProducts_OPS)
#pragma GCC visibility pop
