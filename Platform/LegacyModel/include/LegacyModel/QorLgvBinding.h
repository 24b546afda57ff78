#pragma once
// Objects bound to legacy elements by late type: "Qor_<type>_<subtype>", or "Qor_*<application>_<word>" for
// an element that carries an application type word. One object per (model, element), kept by the store
// until its model is closed.
#pragma GCC visibility push(default)
#include <cstdint>
#include <string>

#include "Kernbase/QorBaseUnknown.h"
#include "LegacyModel/LgvProcedural.h"

// The implementation of every bound object: its element and model. A reference element with point, line or
// plane data answers "QorPoint", "QorLine" or "QorPlane" with one geometry object of its model, the same each
// time.
class QorImplementationOrvex : public QorBaseUnknown {
 public:
  QorImplementationOrvex(int32_t slot, int32_t element, std::string lateType);
  ~QorImplementationOrvex() override;
  using QorBaseUnknown::QueryInterface;
  HRESULT QueryInterface(const char* interfaceName, void** out) override;
  const char* IsA() const override;
  int IsAKindOf(const char* name) const override;
  int32_t GetJele() const { return element_; }
  int32_t GetSlot() const { return slot_; }
  QorIAEntity* GetQorIAEntity() const;
  int32_t GetQorIAMnum() const;

 private:
  int32_t slot_;
  int32_t element_;
  std::string lateType_;
  QorBaseUnknown* geometry_ = nullptr;  // one reference
  // The element's point, line or plane when it is of the named kind (borrowed), else null.
  QorBaseUnknown* ReferenceGeometry(const char* interfaceName);
};

// Late type of an element of a model ("" when there is no such element).
std::string QorLgvLateType(int32_t slot, int32_t element);

// The object bound to `element` of the model of `slot` (the current model when the slot is not live),
// queried for the named interface ("QorBaseUnknown" and "QorImplementationOrvex" give the object itself), with
// a new reference; null for an unknown element or a refused query.
QorBaseUnknown* QorIABindInterface(int32_t element, const char* interfaceName, int32_t slot);
QorBaseUnknown* QorIABindInterface(int32_t element, const IID& iid, int32_t slot);
#pragma GCC visibility pop
