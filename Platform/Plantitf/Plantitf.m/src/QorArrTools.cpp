#include "QorArrTools.h"

namespace QorArrTools {
QorISpecObject_var ReferenceFeature(QorBaseUnknown* iProduct)
{
  QorIProduct_var p(iProduct);
  QorIProduct* r = p ? p->GetReferenceProduct() : nullptr;
  return QorISpecObject_var(r ? static_cast<QorBaseUnknown*>(r) : nullptr, QorAdopt);
}

QorISpecAttribute_var Attr(const QorISpecObject_var& iFeature, const char* iName, int iKind)
{
  if (!iFeature) return QorISpecAttribute_var();
  QorISpecAttribute_var a(iFeature->GetAttribute(iName), QorAdopt);
  if (a || !iKind) return a;
  QorISpecAttribute* made = iFeature->AddAttribute(iName, iKind, 0);
  if (made) made->Release();
  return QorISpecAttribute_var(iFeature->GetAttribute(iName), QorAdopt);
}

const std::vector<NomenclatureEntry>& Nomenclature()
{
  static const std::vector<NomenclatureEntry> table = {
      {"LayoutArea", "Area"},          {"LayoutArea", "Room"},           {"LayoutArea", "Floor"},
      {"RoutableLinesLoop", "Contour"}, {"RoutableRectangle", "Contour"}, {"ArrBoundary", "Wall"}};
  return table;
}
}  // namespace QorArrTools
