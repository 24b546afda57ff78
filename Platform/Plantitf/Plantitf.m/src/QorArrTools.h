#pragma once
// Helpers of the arrangement objects: attributes of reference features and the nomenclature table.
#include "QorDrafting/QorIView.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorProductStructure/QorIProduct.h"

#include <vector>

namespace QorArrTools {
// The feature of the product's reference.
QorISpecObject_var ReferenceFeature(QorBaseUnknown* iProduct);
// An attribute of a feature; with iKind, added as that kind when missing.
QorISpecAttribute_var Attr(const QorISpecObject_var& iFeature, const char* iName, int iKind = 0);

// The drawing views of a product ("Views" on its reference feature, external links in attachment order).
HRESULT AttachView(QorBaseUnknown* iProduct, const QorIView_var& iView);
HRESULT ListViews(QorBaseUnknown* iProduct, QorListValQorIView_var& oViews);
HRESULT DetachView(QorBaseUnknown* iProduct, const QorIView_var& iView);

struct NomenclatureEntry {
  const char* className;
  const char* type;
};
// The arrangement types each class offers, in the order a chooser lists them.
const std::vector<NomenclatureEntry>& Nomenclature();
}  // namespace QorArrTools
