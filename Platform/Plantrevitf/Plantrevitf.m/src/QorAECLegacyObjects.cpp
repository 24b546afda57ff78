// Legacy plant objects over the legacy-model store: the plant's root container of a "model" document,
// AEC containers, connectables and connectors (elements of type 1100), read from the store on each call.
#include "Plantrevitf/QorIAECInterfaces.h"

#include "Kernbase/QorTie.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <cmath>
#include <vector>

namespace {
// The model of a document whose first root is a legacy model's master; null otherwise.
Lgv::Model* ModelOf(QorDocument* iDocument, QorImplementationOrvex** oMaster = nullptr)
{
  // This early return leaves oMaster unwritten, so callers start their pointer at null. When a
  // model is returned the master is not null either, and callers use its slot without testing it
  // again.
  if (!iDocument) return nullptr;
  QorListValQorBaseUnknown_var roots = iDocument->GetRoots();
  // The list counts from 1, so roots[1] is the first root; the size is tested before it is read. A
  // root of another implementation class fails the cast and counts as no legacy model.
  auto* master = roots.Size() ? dynamic_cast<QorImplementationOrvex*>(roots[1]->GetImpl()) : nullptr;
  if (oMaster) *oMaster = master;
  return master ? Lgv::Session::Get().FindModel(master->GetSlot()) : nullptr;
}

// The element behind a bound object, when it is a plant object of that subtype (0: any).
const Lgv::Element* PlantElement(QorBaseUnknown* iObject, int32_t iSubtype, int32_t* oSlot = nullptr)
{
  // Each step yields null when the one before it did, so orvex is only dereferenced once a model
  // was found through it.
  auto* orvex = iObject ? dynamic_cast<QorImplementationOrvex*>(iObject->GetImpl()) : nullptr;
  Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
  const Lgv::Element* e = model ? model->Find(orvex->GetJele()) : nullptr;
  if (!e || e->type != Lgv::PlantType || (iSubtype && e->subtype != iSubtype)) return nullptr;
  // The slot is written on success only; callers must not use it when null is returned.
  if (oSlot) *oSlot = orvex->GetSlot();
  return e;
}

// The bound objects that the element's links of that kind name, in link order, answering the interface.
std::vector<QorBaseUnknown_var> Linked(QorBaseUnknown* iObject, int32_t iKind, const char* iInterface)
{
  std::vector<QorBaseUnknown_var> out;
  int32_t slot = 0;
  const Lgv::Element* e = PlantElement(iObject, 0, &slot);
  // The element alone does not lead back to its model, so the model is looked up again by the slot
  // PlantElement gave.
  Lgv::Model* model = e ? Lgv::Session::Get().FindModel(slot) : nullptr;
  if (!model) return out;
  for (int32_t number : e->links) {
    auto link = model->links.find(number);
    // Passes over a link number the model has no record for, a link of another kind and a link
    // whose target is 0. One bad link thus drops out without ending the listing.
    if (link == model->links.end() || link->second.kind != iKind || !link->second.target) continue;
    const Lgv::Element* target = model->Find(link->second.target);
    if (!target || target->type != Lgv::PlantType) continue;
    // Binding doubles as the interface filter: a target that gives no object for the interface is
    // left out. The vector adopts the reference received, so no further AddRef belongs here.
    if (QorBaseUnknown* o = QorIABindInterface(link->second.target, iInterface, slot))
      out.emplace_back(o, QorAdopt);
  }
  return out;
}
}  // namespace

// The legacy plant's root container: a member container of a legacy plant document; its AEC container is
// the first of the model.
class QorAECLgvRootContainer : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorAECLgvRootContainer)
public:
  // Goes from the extended object to its document, then to the store's model, and takes the first
  // plant container that binds. A container that does not bind is passed over and the search goes
  // on; an empty handle means that none was found.
  QorIAECContainer_var GetAECContainer()
  {
    QorIContainer_var self(GetImpl());
    QorImplementationOrvex* master = nullptr;
    Lgv::Model* model = self ? ModelOf(self->GetDocument(), &master) : nullptr;
    if (!model) return QorIAECContainer_var();
    for (const auto& [n, e] : model->elements)
      if (e.type == Lgv::PlantType && e.subtype == Lgv::PlantContainer)
        if (QorBaseUnknown* c = QorIABindInterface(n, "QorIAECContainer", master->GetSlot()))
          return QorIAECContainer_var(QorBaseUnknown_var(c, QorAdopt).Ptr());
    return QorIAECContainer_var();
  }
};
QOR_IMPLEMENT_CLASS(QorAECLgvRootContainer, QorBaseUnknown, QorKindCodeExtension, "QorLgvPlantRoot", "Plantrevitf")
QOR_TIE(QorIAECRootContainer, QorAECLgvRootContainer)

// An AEC container: its members are its connectables.
class QorAECLgvContainer : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorAECLgvContainer)
public:
  QorUnicodeString GetContainerType() { return QorUnicodeString("QorAECContainer"); }
  // A null interface name lists members as QorBaseUnknown. The list is new on each call and is not
  // kept here; with no members it is empty, not null.
  QorListValQorBaseUnknown_var* ListMembers(const char* iInterface)
  {
    auto* list = new QorListValQorBaseUnknown_var;
    for (auto& m : Linked(GetImpl(), Lgv::PlantMemberLink, iInterface ? iInterface : "QorBaseUnknown"))
      list->Append(m);
    return list;
  }
  // Same selection as ListMembers, handed out as a new array with one reference per entry. The
  // caller releases the entries and frees the array with delete[]. Without members the count is 0
  // and the array null, and the result is still S_OK.
  HRESULT ListMembersHere(const char* iInterface, int& oCount, QorBaseUnknown**& oMembers)
  {
    std::vector<QorBaseUnknown_var> found = Linked(GetImpl(), Lgv::PlantMemberLink, iInterface ? iInterface : "QorBaseUnknown");
    oCount = int(found.size());
    oMembers = found.empty() ? nullptr : new QorBaseUnknown*[found.size()];
    for (size_t i = 0; i < found.size(); ++i) {
      // The vector drops its own references on return, so each pointer handed out needs one of its
      // own.
      oMembers[i] = found[i].Ptr();
      oMembers[i]->AddRef();
    }
    return S_OK;
  }
  QorISpecObject* FindMemberByTag(unsigned int) { return nullptr; }
  QorISpecObject* FindMemberByName(const QorUnicodeString&) { return nullptr; }
  QorDocument* GetDocument()
  {
    int32_t slot = 0;
    if (!PlantElement(GetImpl(), Lgv::PlantContainer, &slot)) return nullptr;
    // The element holds no document, so element 1 of the same slot is bound as a linkable object
    // and asked for it. The temporary adopts the bound reference and gives it up at the end of the
    // statement, while master keeps its own.
    QorILinkableObject_var master(QorBaseUnknown_var(QorIABindInterface(1, "QorILinkableObject", slot), QorAdopt).Ptr());
    return master ? master->GetDocument() : nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorAECLgvContainer, QorBaseUnknown, QorKindCodeExtension, "Qor_1100_1", "Plantrevitf")
QOR_TIE(QorIAECContainer, QorAECLgvContainer)
QOR_TIE(QorIContainer, QorAECLgvContainer)

// A connectable: its connectors and the connectables connected to it (null lists when there is none).
class QorAECLgvConnectable : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorAECLgvConnectable)
public:
  // Follows the connector links in link order, so the first linked connector is entry 1 of the
  // list. The vector's handles go away on return and the list keeps its own.
  QorListValQorIAECConnector_var* ListConnectors()
  {
    std::vector<QorBaseUnknown_var> found = Linked(GetImpl(), Lgv::PlantConnectorLink, "QorIAECConnector");
    if (found.empty()) return nullptr;
    auto* list = new QorListValQorIAECConnector_var;
    for (auto& c : found) list->Append(QorIAECConnector_var(c));
    return list;
  }
  QorListValQorIAECConnectable_var* ListConnectedConnectables()
  {
    std::vector<QorBaseUnknown_var> found = Linked(GetImpl(), Lgv::PlantConnectedLink, "QorIAECConnectable");
    if (found.empty()) return nullptr;
    auto* list = new QorListValQorIAECConnectable_var;
    for (auto& c : found) list->Append(QorIAECConnectable_var(c));
    return list;
  }
};
// Registered for Qor_1100_2 and, just below, Qor_1100_3, so both answer QorIAECConnectable.
QOR_IMPLEMENT_CLASS(QorAECLgvConnectable, QorBaseUnknown, QorKindCodeExtension, "Qor_1100_2", "Plantrevitf")
QOR_EXTENSION_OF(QorAECLgvConnectable, "Qor_1100_3")
QOR_TIE(QorIAECConnectable, QorAECLgvConnectable)

class QorAECLgvElement : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorAECLgvElement)
};
// Registered for Qor_1100_2 alone. This is what separates the two connectable types: Qor_1100_3
// does not get QorIAECElement from here, so a listing by that interface can tell them apart.
QOR_IMPLEMENT_CLASS(QorAECLgvElement, QorBaseUnknown, QorKindCodeExtension, "Qor_1100_2", "Plantrevitf")
QOR_TIE(QorIAECElement, QorAECLgvElement)

// A connector and its location (record 1: position, first and second direction); E_FAIL, nothing
// written, when the record is missing, short or not finite.
class QorAECLgvConnector : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorAECLgvConnector)
public:
  // The location record is nine reals in a row: position at 0 to 2, first direction at 3 to 5,
  // second at 6 to 8.
  HRESULT GetPosition(double oPosition[3]) { return Read(0, oPosition); }
  HRESULT GetDirections(double oFirst[3], double oSecond[3])
  {
    // Both directions are read into locals first, so a failure in the second leaves the caller's
    // first one untouched as well.
    double first[3], second[3];
    if (Read(3, first) != S_OK || Read(6, second) != S_OK) return E_FAIL;
    for (int i = 0; i < 3; ++i) oFirst[i] = first[i], oSecond[i] = second[i];
    return S_OK;
  }

private:
  HRESULT Read(size_t iFrom, double oValues[3])
  {
    const Lgv::Element* e = PlantElement(GetImpl(), Lgv::PlantConnector);
    // The value-initialised iterator only gives the conditional its type when there is no element;
    // the next line tests e first, so it is never compared.
    auto r = e ? e->records.find(Lgv::PlantLocationRecord) : decltype(e->records.end())();
    // Only the three values asked for must be present. With 4 reals the position (0 + 3 = 3) can
    // be read, while the first direction (3 + 3 = 6) gives E_FAIL.
    if (!e || r == e->records.end() || r->second.reals.size() < iFrom + 3) return E_FAIL;
    // All three values are checked before the first is copied, so a failure never leaves a
    // half-written result.
    for (size_t i = 0; i < 3; ++i)
      if (!std::isfinite(r->second.reals[iFrom + i])) return E_FAIL;
    for (size_t i = 0; i < 3; ++i) oValues[i] = r->second.reals[iFrom + i];
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorAECLgvConnector, QorBaseUnknown, QorKindCodeExtension, "Qor_1100_4", "Plantrevitf")
QOR_TIE(QorIAECConnector, QorAECLgvConnector)
QOR_TIE(QorIAECLocation, QorAECLgvConnector)

int QorAECConnectorNumber(QorBaseUnknown* iConnector)
{
  const Lgv::Element* e = PlantElement(iConnector, Lgv::PlantConnector);
  // PlantElement has already turned away null, objects outside the store and plant elements of
  // another subtype, which all end as 0.
  return e ? e->number : 0;
}

QorBaseUnknown* QorAECConnectorOfNumber(QorBaseUnknown* iDocumentRoot, int iNumber)
{
  QorILinkableObject_var root(iDocumentRoot);
  QorImplementationOrvex* master = nullptr;
  Lgv::Model* model = root ? ModelOf(root->GetDocument(), &master) : nullptr;
  // Numbers of 0 and below are stopped before the lookup, since 0 is what QorAECConnectorNumber
  // answers for no connector.
  const Lgv::Element* e = model && iNumber > 0 ? model->Find(iNumber) : nullptr;
  // The number may name an existing element that is no connector, such as a connectable; that
  // gives null too.
  if (!e || e->type != Lgv::PlantType || e->subtype != Lgv::PlantConnector) return nullptr;
  return QorIABindInterface(iNumber, "QorIAECConnector", master->GetSlot());
}
