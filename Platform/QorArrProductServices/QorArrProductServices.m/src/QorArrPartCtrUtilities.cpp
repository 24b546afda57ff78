// Placement records of parts on routable sub-objects.
#include "QorArrProductServices/QorArrPartCtrUtilities.h"

#include "QorProductStructure/QorProductStructure.h"

#include <algorithm>
#include <vector>

namespace {
// Keeps a process-wide list of part and sub-object pairs and answers which sub-objects and
// products a part sits on. Adding appends a pair unless it is already there, removing erases the
// pairs that hold the object on either side, and listing scans the whole list, deriving the
// products from the sub-objects at that moment instead of storing them.
struct Placement {
  QorBaseUnknown_var part, subObject;
};
std::vector<Placement>& Records()
{
  static std::vector<Placement> records;
  return records;
}
// A null on either side matches nothing, so removing with a null object erases no record.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }
bool Holds(const QorListValQorBaseUnknown_var& iList, QorBaseUnknown* iObject)
{
  for (int i = 1; i <= iList.Size(); ++i)
    if (Same(iList[i].Ptr(), iObject)) return true;
  return false;
}
}  // namespace

HRESULT QorArrPartCtrUtilities::AddPlacement(const QorBaseUnknown_var& iPart, const QorBaseUnknown_var& iSubObject)
{
  if (!iPart || !iSubObject) return E_FAIL;
  for (const Placement& p : Records())
    if (Same(p.part.Ptr(), iPart.Ptr()) && Same(p.subObject.Ptr(), iSubObject.Ptr())) return S_OK;
  Records().push_back({iPart, iSubObject});
  return S_OK;
}

void QorArrPartCtrUtilities::RemovePlacements(const QorBaseUnknown_var& iObject)
{
  auto& r = Records();
  r.erase(std::remove_if(r.begin(), r.end(),
                         [&](const Placement& p) {
                           return Same(p.part.Ptr(), iObject.Ptr()) || Same(p.subObject.Ptr(), iObject.Ptr());
                         }),
          r.end());
}

HRESULT QorArrPartCtrUtilities::ListPlacementObjects(const QorBaseUnknown_var& iObject,
                                                     QorListValQorBaseUnknown_var& oProducts,
                                                     QorListValQorBaseUnknown_var& oSubObjects,
                                                     QorListValQorBaseUnknown_var& oConnectors)
{
  oProducts.RemoveAll();
  oSubObjects.RemoveAll();
  oConnectors.RemoveAll();
  if (!iObject) return E_FAIL;
  for (const Placement& p : Records()) {
    if (!Same(p.part.Ptr(), iObject.Ptr())) continue;
    oSubObjects.Append(p.subObject);
    QorIProduct_var product(QorPrdProductOf(p.subObject.Ptr()), QorAdopt);
    // A sub-object without a product stays in oSubObjects but adds nothing here, so the two lists
    // are not parallel: two sub-objects in one product and one loose object give 3 sub-objects and
    // 1 product.
    if (product && !Holds(oProducts, product)) oProducts.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(product)));
  }
  return S_OK;
}
