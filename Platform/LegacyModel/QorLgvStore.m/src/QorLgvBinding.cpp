/*
 * Gives each legacy element one lasting object that answers interface requests. QorIABindInterface
 * resolves the model, fetches or creates the element's object in the model's bound map, and
 * forwards the query to it. The object answers for itself under its class names and late type,
 * then offers the element's reference geometry, and finally defers to the base class. It stores
 * slot and element numbers instead of pointers, so entity and model number are looked up again on
 * each call.
 */
#include "LegacyModel/QorLgvBinding.h"

#include <cstring>

#include "Kernbase/QorDictionary.h"
#include "LegacyModel/LgvStore.h"

QorImplementationOrvex::QorImplementationOrvex(int32_t slot, int32_t element, std::string lateType)
    : slot_(slot), element_(element), lateType_(std::move(lateType))
{
}

HRESULT QorImplementationOrvex::QueryInterface(const char* interfaceName, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  // The null test must stay first, since both strcmp and the std::string comparison need a real
  // string.
  if (interfaceName && (std::strcmp(interfaceName, "QorImplementationOrvex") == 0 ||
                        std::strcmp(interfaceName, "QorBaseUnknown") == 0 || lateType_ == interfaceName)) {
    AddRef();
    *out = this;
    return S_OK;
  }
  if (QorBaseUnknown* geometry = interfaceName ? ReferenceGeometry(interfaceName) : nullptr) {
    // ReferenceGeometry returns a borrowed pointer, so the caller's reference is added here. The
    // object keeps its own until it is destroyed.
    geometry->AddRef();
    *out = geometry;
    return S_OK;
  }
  return QorBaseUnknown::QueryInterface(interfaceName, out);
}

const char* QorImplementationOrvex::IsA() const
{
  return lateType_.c_str();
}

int QorImplementationOrvex::IsAKindOf(const char* name) const
{
  if (!name) return 0;
  if (lateType_ == name || std::strcmp(name, "QorImplementationOrvex") == 0) return 1;
  return QorBaseUnknown::IsAKindOf(name);
}

QorIAEntity* QorImplementationOrvex::GetQorIAEntity() const
{
  QorIAModel* m = QorIAModel::FromSlot(slot_);
  return m ? m->EntityFromJele(element_) : nullptr;
}

int32_t QorImplementationOrvex::GetQorIAMnum() const
{
  QorIAModel* m = QorIAModel::FromSlot(slot_);
  return m ? m->GetQorIAMnum() : 0;
}

// An application word takes precedence over the type numbers. Type 2 with subtype 3 gives
// "Qor_2_3", while the word "ABC" gives "Qor_*TOLERANC_ABC". A missing model or element gives an
// empty string.
std::string QorLgvLateType(int32_t slot, int32_t element)
{
  Lgv::Model* m = Lgv::Session::Get().FindModel(slot);
  const Lgv::Element* e = m ? m->Find(element) : nullptr;
  if (!e) return {};
  if (!e->appWord.empty()) return "Qor_*TOLERANC_" + e->appWord;
  return "Qor_" + std::to_string(e->type) + "_" + std::to_string(e->subtype);
}

namespace {

QorImplementationOrvex* Bound(int32_t element, int32_t slot)
{
  Lgv::Model* m = Lgv::Session::Get().Resolve(slot);
  if (!m || !m->Find(element)) return nullptr;
  // A reference into the map, so the assignment below stores the new object for later calls.
  // Repeated binds of an element therefore return the same object, which ~Model releases.
  QorImplementationOrvex*& object = m->bound[element];
  if (!object) {
    std::string lateType = QorLgvLateType(m->slot, element);
    // Bound objects have model events: their late types derive the type the specification modeler serves.
    if (QorLateTypeParent(lateType.c_str()).empty()) QorDeclareLateType(lateType.c_str(), "QorModelEventsObject");
    // Uses the resolved model's slot, since the one passed in may have fallen back to the current
    // model.
    object = new QorImplementationOrvex(m->slot, element, std::move(lateType));
  }
  return object;
}

}  // namespace

// On a match by name the result carries a reference that the caller must release. A missing
// element or a refused interface gives null.
QorBaseUnknown* QorIABindInterface(int32_t element, const char* interfaceName, int32_t slot)
{
  QorImplementationOrvex* object = Bound(element, slot);
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(interfaceName, &out))) return nullptr;
  return static_cast<QorBaseUnknown*>(out);
}

QorBaseUnknown* QorIABindInterface(int32_t element, const IID& iid, int32_t slot)
{
  QorImplementationOrvex* object = Bound(element, slot);
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<QorBaseUnknown*>(out);
}
