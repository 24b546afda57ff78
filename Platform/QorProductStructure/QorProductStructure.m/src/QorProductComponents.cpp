// Automation face of a product's components: components added from document files.
#include "Automation/QorOleTypes.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorProductStructure/QorIAProducts.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorProductStructure/QorProductStructure.h"

// Adds products to an assembly from a list of document files and counts its children. Both
// operations first go from the product to its reference, because children are listed there. Each
// file is opened, its root product is taken, and AddProduct creates an instance of it; files are
// handled independently of one another.
class QorEPrdProducts : public QorBaseObject {
  QOR_DECLARE_CLASS(QorEPrdProducts)
public:
  HRESULT AddComponentsFromFiles(const VARIANT& iFiles, const BSTR& iType)
  {
    // The type must match exactly: an array of variants that hold strings is refused.
    if (iFiles.vt != (VT_ARRAY | VT_BSTR) || !iFiles.parray) return E_INVALIDARG;
    QorIProduct_var reference = Reference();
    if (!reference) return E_FAIL;
    QorUnicodeString type = QorBstrToString(iType);
    HRESULT result = S_OK;
    for (int32_t i = 0; i < int32_t(iFiles.parray->count); ++i) {
      BSTR path = nullptr;
      // A bad entry marks the result but does not stop the loop. With three files of which the
      // second fails, the first and third are added and E_FAIL is returned.
      if (FAILED(SafeArrayGetElement(iFiles.parray, &i, &path))) {
        result = E_FAIL;
        continue;
      }
      QorDocument* document = nullptr;
      QorUnicodeString message;
      HRESULT rc = QorDocumentServices::Open(QorBstrToString(path), document, &message);
      SysFreeString(path);
      QorIProduct_var root;
      // An empty type accepts a document of whatever type; otherwise a mismatch leaves root null
      // and counts as a failure.
      if (SUCCEEDED(rc) && document && (type.IsEmpty() || document->GetDocumentType().View() == type.View()))
        root = QorIProduct_var(PrdGiveDocRootProduct(document), QorAdopt);
      QorIProduct_var added = root ? QorIProduct_var(reference->AddProduct(root, QorIContainer_var()), QorAdopt)
                                   : QorIProduct_var();
      if (!added) result = E_FAIL;
    }
    return result;
  }
  HRESULT get_Count(long* oCount)
  {
    if (!oCount) return E_POINTER;
    *oCount = 0;
    QorIProduct_var reference = Reference();
    if (!reference) return E_FAIL;
    QorListValQorBaseUnknown_var* children = reference->ListChildren(nullptr);
    // ListChildren gives null instead of an empty list when there are no children, so the count
    // stays 0. The list belongs to this method.
    if (children) *oCount = children->Size();
    delete children;
    return S_OK;
  }

private:
  QorIProduct_var Reference()
  {
    QorIProduct_var self(GetImpl());
    return self ? QorIProduct_var(self->GetReferenceProduct(), QorAdopt) : self;
  }
};
QOR_IMPLEMENT_CLASS(QorEPrdProducts, QorBaseObject, QorKindCodeExtension, "ASMPRODUCT", "QorProductStructure")
QOR_TIE(QorIAProducts, QorEPrdProducts)
