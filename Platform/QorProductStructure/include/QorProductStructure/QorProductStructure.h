#pragma once
// Product structure: products are features of late type "ASMPRODUCT" (or a type deriving it). A reference
// product lives in a document's product container ("QorProdCont"); an instance of a reference R under a
// product P is an instance copy of R kept in the container of P's reference and listed by that reference,
// so every instance of P sees it. R may lie in another document.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"

// Instance name of an instance product ("<reference name>.<n>" when made; not kept unique afterwards).
#define QorIPrdProperties_OPS(X)                                                         \
  X(HRESULT, GetInstanceName, (QorUnicodeString & oName), (oName), )                    \
  X(HRESULT, SetInstanceName, (const QorUnicodeString& iName), (iName), )
QOR_DECLARE_INTERFACE(QorIPrdProperties, QorBaseUnknown, QorIPrdProperties_OPS)

// On a product container: a new reference product made from a startup deriving "ASMPRODUCT", named iName.
#define QorIAsmPiecesFactory_OPS(X)                                                                      \
  X(HRESULT, CreateReference,                                                                           \
    (const QorUnicodeString& iName, const QorISpecObject_var& iStartUp, int iFlag, QorIProduct*& oProduct), \
    (iName, iStartUp, iFlag, oProduct), )
QOR_DECLARE_INTERFACE(QorIAsmPiecesFactory, QorBaseUnknown, QorIAsmPiecesFactory_OPS)

// Children of an assembly node (a new list the caller deletes; null when none).
#define QorIAsmNavigateStruct_OPS(X) X(QorListValQorBaseUnknown_var*, ListChildren, (), (), )
QOR_DECLARE_INTERFACE(QorIAsmNavigateStruct, QorBaseUnknown, QorIAsmNavigateStruct_OPS)

// The object that draws a product's linked shape document; empty for a product without one.
#define QorIProductInSession_OPS(X) X(QorBaseUnknown_var, GetGraphicRepresentation, (), (), )
QOR_DECLARE_INTERFACE(QorIProductInSession, QorBaseUnknown, QorIProductInSession_OPS)

// The root product of a document (a QorDocument or an object of it); null when none. One reference.
QorIProduct* PrdGiveDocRootProduct(QorBaseUnknown* iDocument);
// Makes the reference iRoot the document's root; the former root stays in the container.
HRESULT PrdReplaceRoot(QorDocument* iDocument, QorIProduct* iRoot);
// Makes the reference iReference stand for the document stored at iPath (a legacy model): its instances'
// linked document is that document, opened when it is not in the session (GetLinkedDocument fails while
// it cannot be opened). E_FAIL for an instance or no product.
HRESULT PrdSetLinkedDocument(QorIProduct* iReference, const QorUnicodeString& iPath);
// Nearest common ancestor of two products (a product counts as its own ancestor); null when none.
QorIProduct* PrdFindCommonAncestor(QorIProduct* iFirst, QorIProduct* iSecond);
// Every instance product of a reference, in creation order; a new list, null when none.
QorListValQorISpecObject_var* QorProdListAllInstances(const QorISpecObject_var& iReference);
// True for the product standing for a part document.
bool QorPrdIsAProductFromQorPart(QorIProduct* iProduct);
// The product an object belongs to: itself when a product, else the first product among its fathers.
QorIProduct* QorPrdProductOf(QorBaseUnknown* iObject);

// Notifications of the product structure.
class QorPrdMovedNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorPrdMovedNotification)
public:
  explicit QorPrdMovedNotification(int iMode = -1) : QorNotification(iMode) {}
};
class QorPrdProductRemovedNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorPrdProductRemovedNotification)
public:
  explicit QorPrdProductRemovedNotification(int iMode = -1) : QorNotification(iMode) {}
};
class QorPrdMultiImportNotif : public QorNotification {
  QOR_DECLARE_CLASS(QorPrdMultiImportNotif)
public:
  explicit QorPrdMultiImportNotif(int iMode = -1) : QorNotification(iMode) {}
};
class QorPrdMultiDeleteNotif : public QorNotification {
  QOR_DECLARE_CLASS(QorPrdMultiDeleteNotif)
public:
  explicit QorPrdMultiDeleteNotif(int iMode = -1) : QorNotification(iMode) {}
};

// Base of the build extensions of features held by products: a feature extension whose product (the
// product holding the feature) answers QorIProduct for it.
class QorAsmPartUpdt : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorAsmPartUpdt)
public:
  QorAsmPartUpdt();
  ~QorAsmPartUpdt() override;
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorSpecObjectExt::QueryInterface;
  int Build() override;
  int Update(const QorIDomain_var& iDomain) override;
};
#pragma GCC visibility pop
