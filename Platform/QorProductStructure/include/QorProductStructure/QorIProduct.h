#pragma once
// A product (reference or instance) of a product structure.
//   GetReferenceProduct: the reference product (a reference answers itself), with one reference the
//     caller releases.
//   GetLinkedDocument: the root object of the product's linked shape document (part, legacy model,
//     legacy plant document); iReserved is null. E_FAIL and an empty handle when it has none.
//   GetFatherProduct: the product an instance lies under; for a reference, the father of its first
//     instance; null at a root. One reference.
//   ListChildren: the instances under the product's reference that answer iInterface (all when null), in
//     insertion order; a new list the caller deletes, null when there is none.
//   AddProduct: a new instance of the reference iReference under this product (one reference); null when
//     iReference is not a reference product or contains this product (no cycles). iContainer is unused.
//   FindInstance: the instance of this product whose father chain reaches iRoot; null when none.
//   IsReference: 0 for a reference product, -1 for an instance.
//   RemoveProduct: removes the instance iChild from under this product; E_FAIL when it is not a child.
//   CreateConnector: a new connector made from iStartUp (a startup deriving "QorConnector") in the reference
//     product's container, appended to the reference's "_Connectors" list; iPointed is unused. The
//     reference-side connector with one reference; null when it cannot be made.
// Pointers handed out carry one reference; null means "none".
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorProductStructure/QorPrdOptional.h"

class QorIProduct;
class QorIConnector;

#define QorIProduct_OPS(X)                                                                                   \
  X(QorIProduct*, GetReferenceProduct, (), (), )                                                            \
  X(HRESULT, GetLinkedDocument, (QorILinkableObject_var & oDocument, void* iReserved), (oDocument, iReserved), ) \
  QOR_ASM_OPTIONAL_##X(QorIProduct*, GetFatherProduct, (), (), )                                            \
  QOR_ASM_OPTIONAL_##X(QorListValQorBaseUnknown_var*, ListChildren, (const char* iInterface), (iInterface), ) \
  QOR_ASM_OPTIONAL_##X(QorIProduct*, AddProduct, (QorIProduct* iReference, const QorIContainer_var& iContainer), \
                       (iReference, iContainer), )                                                          \
  QOR_ASM_OPTIONAL_##X(QorIProduct*, FindInstance, (QorIProduct* iRoot), (iRoot), )                         \
  QOR_ASM_OPTIONAL_##X(int, IsReference, (), (), )                                                          \
  QOR_ASM_OPTIONAL_##X(HRESULT, RemoveProduct, (QorIProduct* iChild), (iChild), )                         \
  QOR_ASM_OPTIONAL_##X(QorIConnector*, CreateConnector, (QorBaseUnknown* iPointed, const QorISpecObject_var& iStartUp), \
                       (iPointed, iStartUp), )
QOR_DECLARE_INTERFACE(QorIProduct, QorBaseUnknown, QorIProduct_OPS)
#pragma GCC visibility pop
