/*
 * Finds and changes attributes on the feature of a product's reference, so what is stored there is
 * shared by every instance of that reference. The view functions keep their links in one list
 * attribute, which attaching creates when needed, while listing and detaching only look it up.
 * Positions in that list count from 1, which leaves 0 to mean absent. The nomenclature table feeds
 * both the catalogue builder and the list of types offered.
 */
#include "QorArrTools.h"

namespace QorArrTools {
// The reference GetReferenceProduct returns is adopted, so the handle releases it. A null product
// gives an empty handle.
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
  // An attribute that exists is returned whatever its kind. iKind matters only when one has to be
  // added.
  if (a || !iKind) return a;
  QorISpecAttribute* made = iFeature->AddAttribute(iName, iKind, 0);
  if (made) made->Release();
  return QorISpecAttribute_var(iFeature->GetAttribute(iName), QorAdopt);
}

namespace {
QorISpecAttribute_var Views(QorBaseUnknown* iProduct, bool iMake)
{
  QorISpecObject_var feature = ReferenceFeature(iProduct);
  if (!feature) return QorISpecAttribute_var();
  QorISpecAttribute_var a(feature->GetAttribute("Views"), QorAdopt);
  if (a || !iMake) return a;
  QorISpecAttribute* made = feature->AddAttribute("Views", tk_list, tk_external, 0);
  if (made) made->Release();
  return QorISpecAttribute_var(feature->GetAttribute("Views"), QorAdopt);
}

// The position of the view's feature in the list (0 when absent).
int Position(const QorISpecAttribute_var& iViews, const QorIView_var& iView)
{
  QorISpecObject_var view(static_cast<QorBaseUnknown*>(iView));
  return iViews && view ? iViews->Locate(view) : 0;
}
}  // namespace

HRESULT AttachView(QorBaseUnknown* iProduct, const QorIView_var& iView)
{
  QorISpecObject_var view(static_cast<QorBaseUnknown*>(iView));
  // The list is made before the checks below, so a refused attachment can still leave an empty
  // one.
  QorISpecAttribute_var views = Views(iProduct, true);
  if (!view || !views || Position(views, iView)) return E_FAIL;
  // Size() + 1 is the place after the last: with two views the new one becomes the third.
  return views->InsertSpecObject(view, views->Size() + 1);
}

HRESULT ListViews(QorBaseUnknown* iProduct, QorListValQorIView_var& oViews)
{
  oViews.RemoveAll();
  QorISpecAttribute_var views = Views(iProduct, false);
  if (!views) return S_OK;
  QorListValQorISpecObject_var* list = views->ListValues();
  // Entries that do not answer to QorIView are passed over, so the result can be shorter than the
  // stored list.
  for (int i = 1; list && i <= list->Size(); ++i)
    if (QorIView_var v = QorIView_var(static_cast<QorBaseUnknown*>((*list)[i]))) oViews.Append(v);
  delete list;
  return S_OK;
}

HRESULT DetachView(QorBaseUnknown* iProduct, const QorIView_var& iView)
{
  QorISpecAttribute_var views = Views(iProduct, false);
  // Gives 0 both for a view that is not attached and for a product without a list, and either
  // makes the call fail.
  const int at = Position(views, iView);
  return at ? views->RemovePosition(at) : E_FAIL;
}

const std::vector<NomenclatureEntry>& Nomenclature()
{
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<NomenclatureEntry> table = {
      {"LayoutArea", "Area"},          {"LayoutArea", "Room"},           {"LayoutArea", "Floor"},
      {"RoutableLinesLoop", "Contour"}, {"RoutableRectangle", "Contour"}, {"ArrBoundary", "Wall"}};
  return table;
}
}  // namespace QorArrTools
