// The product attributes of a product or part written into the last row of a save record.
#include "QorVltDocumentSave.h"

#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "Automation/QorOleTypes.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorProductStructure/QorIAProduct.h"
#include "QorProductStructure/QorProductStructure.h"

using namespace QorVlt;

namespace {
// Copies five product attributes of a product or part document into the last row of a save record.
// QorValuateProductAttributes finds the product through RootProduct, reads each attribute with
// Take, which turns a failed read into an empty text, traces the values and then writes them
// column by column. Other document types, and documents without a product, leave the record
// untouched.
QorUnicodeString Take(HRESULT rc, BSTR text)
{
  QorUnicodeString out = rc == S_OK ? QorBstrToString(text) : QorUnicodeString();
  SysFreeString(text);
  return out;
}

// The document's root product; for a part document, its root feature.
QorIAProduct_var RootProduct(const QorDocument* document)
{
  QorDocument* d = const_cast<QorDocument*>(document);
  QorIProduct_var product(PrdGiveDocRootProduct(d), QorAdopt);
  if (product) return QorIAProduct_var(static_cast<QorBaseUnknown*>(product));
  QorListValQorBaseUnknown_var roots = d->GetRoots();
  // The list counts from 1, so roots[1] is the first root.
  return roots.Size() > 0 && roots[1] ? QorIAProduct_var(roots[1].Ptr()) : QorIAProduct_var();
}
} // namespace

void QorValuateProductAttributes(QorDispatchDriver& record, const QorDocument* document)
{
  if (!document) {
    QorVltTrace("--> QorValuateProductAttributes. No document");
    return;
  }
  QorVltTrace("--> QorValuateProductAttributes");
  QorUnicodeString kind = document->GetDocumentType();
  if (kind != QorUnicodeString("QorProduct") && kind != QorUnicodeString("QorPart")) {
    QorVltTrace("On n est pas sur QorPart ou QorProduct");
    return;
  }
  QorVltTrace("QorProduct ou QorPart");
  QorIAProduct_var product = RootProduct(document);
  if (!product) return;
  BSTR text = nullptr;
  QorUnicodeString values[5];
  HRESULT rc = product->get_PartNumber(text);
  // Take frees the string even when the getter failed. The pointer is therefore set back to null
  // before the next getter, or one that left it untouched would cause a second free.
  values[0] = Take(rc, text), text = nullptr;
  rc = product->get_Definition(text);
  values[1] = Take(rc, text), text = nullptr;
  rc = product->get_Nomenclature(text);
  values[2] = Take(rc, text), text = nullptr;
  rc = product->get_DescriptionRef(text);
  values[3] = Take(rc, text);
  long source = 0;
  if (product->get_Source(source) != S_OK) source = 0;
  // Source 1 gives "made" and 2 gives "bought"; any other value, or a failed read, gives
  // "unknown".
  values[4] = QorUnicodeString(source == 1 ? "made" : source == 2 ? "bought" : "unknown");
  static const char* const labels[5] = {"Part Number   : ", "Definition    : ", "Nomenclature  : ",
                                        "Description   : ", "Source        : "};
  for (int i = 0; i < 5; ++i) QorVltTrace(labels[i], values[i]);
  int32_t rows = 0;
  QorVltCall(record, RecRows, &rows);
  // Rows count from 0, so with 3 rows the values go into row 2. The caller must have added the row
  // already.
  int32_t row = rows - 1;
  static const char* const columns[5] = {"CN_PART_NUMBER", "CN_DEFINITION", "CN_NOMENCLATURE", "CN_DESCRIPTIONREF",
                                         "CN_SOURCE"};
  for (int i = 0; i < 5; ++i) {
    // The column has to exist before a text can be put into it by name.
    EnsureRecordColumn(record, columns[i], 257, 1);
    QorVltCall(record, RecPutText, nullptr, columns[i], row, values[i]);
  }
  QorVltTrace("<-- QorValuateProductAttributes");
}
