#pragma once
// A product (reference or instance) of a product structure.
//   GetReferenceProduct: the reference product (a reference answers itself), with one reference the
//     caller releases.
//   GetLinkedDocument: the root object of the product's linked shape document (part, legacy model,
//     legacy plant document); iReserved is null. E_FAIL and an empty handle when it has none.
#include "Kernbase/QorTie.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorIProduct;

#define QorIProduct_OPS(X)                                                                                 \
  X(QorIProduct*, GetReferenceProduct, (), (), )                                                          \
  X(HRESULT, GetLinkedDocument, (QorILinkableObject_var & oDocument, void* iReserved), (oDocument, iReserved), )
QOR_DECLARE_INTERFACE(QorIProduct, QorBaseUnknown, QorIProduct_OPS)
