// Legacy plant products: detection, free end connectors and connector locations.
#include "QorRouLgvAECServices.h"
#include "QorRouItfTraces.h"
#include "QorMathematics/QorMathInputError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
// Members of a container that answer the named interface (each handed over with its reference).
std::vector<QorBaseUnknown_var> ListMembers(const QorIContainer_var& container, const char* interfaceName)
{
  // The result may be shorter than the count reported by the listing, because the array itself and
  // single slots in it may be null.
  std::vector<QorBaseUnknown_var> result;
  // An unset container gives an empty list, so a caller that must tell it from a container without
  // such members has to test the container itself.
  if (!container) return result;
  int count = 0;
  QorBaseUnknown** members = nullptr;
  container->ListMembersHere(interfaceName, count, members);
  for (int i = 0; members && i < count; ++i) {
    if (!members[i]) continue;
    result.emplace_back(members[i]);  // one more reference ...
    members[i]->Release();            // ... and the listing's released
  }
  // The array is the caller's to free once its entries have given up their references; deleting a
  // null pointer does nothing.
  delete[] members;
  return result;
}

// The members of the root container of the product's linked document that offer QorIAECRootContainer;
// false when the product has no linked document, no document or no root container.
bool ListAECRootContainers(const QorIProduct_var& product, std::vector<QorBaseUnknown_var>& roots)
{
  // The handles on the way to the root container are tested one after the other, and roots keeps
  // its old content on a false return.
  if (!product) return false;
  QorILinkableObject_var linked;
  product->GetLinkedDocument(linked, nullptr);
  if (!linked) return false;
  QorDocument* document = linked->GetDocument();
  QorInit_var init(document);
  if (!init) return false;
  // The raw pointer comes with a reference that has to be given back. The handle takes its own
  // first, so the object outlives the Release, and the count balances even when the object does
  // not offer the interface.
  QorBaseUnknown* rootObject = init->GetRootContainer("QorIContainer");
  QorIContainer_var root(rootObject);
  if (rootObject) rootObject->Release();
  if (!root) return false;
  roots = ListMembers(root, "QorIAECRootContainer");
  // An empty list still counts as success here; the callers decide what it means.
  return true;
}

void TraceCount(const char* text, std::size_t count)
{
  RoutableIntf2.TraPrint(2, std::string(text) + std::to_string(count));
}

// False both for a connector without a location and for a location that cannot be read; oPosition
// must not be used then.
bool ReadPosition(const QorIAECConnector_var& connector, double oPosition[3])
{
  QorIAECLocation_var location(connector);
  return location && SUCCEEDED(location->GetPosition(oPosition));
}

// Compares axis by axis, not by distance: (0,0,0) and (0.0001,0.0001,0.0001) are near although
// about 0.00017 apart. The negated test makes a NaN coordinate count as not near.
bool Near(const double a[3], const double b[3])
{
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) <= 0.0001)) return false;
  return true;
}

bool Finite(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// The located connector's frame mapped by the product's position relative to the axis.
struct MappedLocation {
  // The directions stay plain vectors here; a null one is only rejected when GetAlign or GetUp
  // builds a unit direction from it.
  QorMathPoint position;
  QorMathVector first, second;
};
// E_FAIL when the product is no legacy plant product, cannot be placed or the location cannot be read;
// otherwise S_OK, out left empty when the connector has no location.
HRESULT MapLocation(const QorIMovable_var& axis, const QorIProduct_var& product, const QorIAECConnector_var& connector,
                    std::optional<MappedLocation>& out)
{
  // Tested before the connector, so a product of another kind fails even when the connector has no
  // location.
  if (FAILED(QorRouLgvAECServices::IsLgvAECProduct(product))) return E_FAIL;
  QorIAECLocation_var location(connector);
  // GetPosition, GetAlign and GetUp turn this empty result into S_OK with their output unchanged.
  if (!location) return S_OK;
  QorIMovable_var movable(product);
  if (!movable) return E_FAIL;
  QorMathTransformation T;
  int context = 0;
  if (FAILED(movable->GetPosition(T, axis, context, 1))) return E_FAIL;
  double p[3], d1[3], d2[3];
  // Position and both directions must be readable and finite whichever of them the caller wants,
  // so GetPosition also fails on a bad direction.
  if (FAILED(location->GetPosition(p)) || FAILED(location->GetDirections(d1, d2))) return E_FAIL;
  if (!Finite(p) || !Finite(d1) || !Finite(d2)) return E_FAIL;
  out = MappedLocation{T * QorMathPoint(p), T * QorMathVector(d1), T * QorMathVector(d2)};
  return S_OK;
}
}  // namespace

QorRouLgvAECServices& QorRouLgvAECServices::operator=(const QorRouLgvAECServices&) = default;

// One listed member that converts to the interface is enough. A product whose listing succeeds but
// is empty fails just like one without a linked document.
HRESULT QorRouLgvAECServices::IsLgvAECProduct(const QorIProduct_var& iProduct)
{
  std::vector<QorBaseUnknown_var> roots;
  if (!ListAECRootContainers(iProduct, roots)) return E_FAIL;
  TraceCount("IsLgvAECProduct #AECRootContainer=", roots.size());
  for (const QorBaseUnknown_var& member : roots)
    if (QorIAECRootContainer_var(member)) return S_OK;
  return E_FAIL;
}

// Gathers the free end connectors of the connectables below the root containers. The output is
// cleared first, so it is empty after a failure; S_OK with an empty list means that roots exist
// but no free connector was found.
HRESULT QorRouLgvAECServices::ListLgvAECConnectors(const QorIProduct_var& iProduct,
                                                   QorListValQorIAECConnector_var& oConnectors)
{
  oConnectors.RemoveAll();
  std::vector<QorBaseUnknown_var> roots;
  if (!ListAECRootContainers(iProduct, roots)) return E_FAIL;
  TraceCount("ListLgvAECConnectors #AECRootContainer=", roots.size());
  if (roots.empty()) return E_FAIL;
  for (const QorBaseUnknown_var& member : roots) {
    QorIAECRootContainer_var root(member);
    if (!root) continue;
    QorIContainer_var container(root->GetAECContainer());
    std::vector<QorBaseUnknown_var> connectables = ListMembers(container, "QorIAECConnectable");
    if (container) TraceCount("ListLgvAECConnectors #AECConnectable=", connectables.size());
    for (const QorBaseUnknown_var& object : connectables) {
      QorIAECConnectable_var connectable(object);
      // A connectable that is not an element as well contributes nothing.
      if (!connectable || !QorIAECElement_var(object)) continue;
      std::unique_ptr<QorListValQorIAECConnector_var> free(ListFreeEndConnectors(connectable));
      if (free) oConnectors.Append(*free);
    }
  }
  return S_OK;
}

// Copies the element's own connectors and strikes out those lying at the position of a connector
// of a connected neighbour. With own connectors at (0,0,0) and (100,0,0) and a neighbour's at
// (100,0,0.00005), only the first is left. The caller deletes the result; null means that nothing
// is free or that there was nothing to list.
QorListValQorIAECConnector_var* QorRouLgvAECServices::ListFreeEndConnectors(const QorIAECConnectable_var& iConnectable)
{
  if (!iConnectable) return nullptr;
  std::unique_ptr<QorListValQorIAECConnector_var> own(iConnectable->ListConnectors());
  if (!own) return nullptr;
  QorListValQorIAECConnector_var working(*own);
  std::unique_ptr<QorListValQorIAECConnectable_var> connected(iConnectable->ListConnectedConnectables());
  // These lists count from 1 up to and including Size().
  for (int i = 1; connected && i <= connected->Size(); ++i) {
    const QorIAECConnectable_var& other = (*connected)[i];
    if (!other) continue;
    std::unique_ptr<QorListValQorIAECConnector_var> theirs(other->ListConnectors());
    for (int j = 1; theirs && j <= theirs->Size(); ++j) {
      double joint[3];
      if (!ReadPosition((*theirs)[j], joint)) continue;
      // Runs backwards because a removal shifts the later entries down; a forward loop would skip
      // the entry after a removed one.
      for (int k = working.Size(); k >= 1; --k) {
        double position[3];
        // A connector whose position cannot be read matches no joint and so stays in the list as
        // free.
        if (ReadPosition(working[k], position) && Near(position, joint)) working.RemovePosition(k);
      }
    }
  }
  if (working.Size() == 0) return nullptr;
  return new QorListValQorIAECConnector_var(working);
}

// S_OK does not prove that oPosition was written: it keeps the caller's value when the connector
// has no location.
HRESULT QorRouLgvAECServices::GetPosition(const QorIMovable_var& iAxis, const QorIProduct_var& iProduct,
                                          const QorIAECConnector_var& iConnector, QorMathPoint& oPosition)
{
  std::optional<MappedLocation> location;
  if (FAILED(MapLocation(iAxis, iProduct, iConnector, location))) return E_FAIL;
  if (location) oPosition = location->position;
  return S_OK;
}

HRESULT QorRouLgvAECServices::GetAlign(const QorIMovable_var& iAxis, const QorIProduct_var& iProduct,
                                       const QorIAECConnector_var& iConnector, QorMathDirection& oAlign)
{
  std::optional<MappedLocation> location;
  if (FAILED(MapLocation(iAxis, iProduct, iConnector, location))) return E_FAIL;
  if (!location) return S_OK;
  try {
    oAlign = QorMathDirection(location->first);
  } catch (QorMathInputError* error) {  // a null first direction
    // The error arrives as a pointer, so it is disposed of here before it becomes a return code.
    error->Flush();
    return E_FAIL;
  }
  return S_OK;
}

// Up is the first direction crossed with the second: (1,0,0) and (0,1,0) give (0,0,1). Swapping
// the operands would turn it round.
HRESULT QorRouLgvAECServices::GetUp(const QorIMovable_var& iAxis, const QorIProduct_var& iProduct,
                                    const QorIAECConnector_var& iConnector, QorMathDirection& oUp)
{
  std::optional<MappedLocation> location;
  if (FAILED(MapLocation(iAxis, iProduct, iConnector, location))) return E_FAIL;
  if (!location) return S_OK;
  try {
    // Both are made unit directions first, so the length of the stored vectors does not influence
    // the cross product.
    QorMathDirection first(location->first), second(location->second);
    oUp = QorMathDirection(first.Cross(second));
  } catch (QorMathInputError* error) {  // a null direction, or two parallel ones
    error->Flush();
    return E_FAIL;
  }
  return S_OK;
}
