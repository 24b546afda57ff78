#pragma once
// Shared helpers of the tolerancing objects: the legacy element behind an object, binding, owned stacks and
// the guard against binding an element whose object is being built.
#include <cstdint>
#include <vector>

#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorUnicodeString.h"
#include "LegacyModel/QorLgvBinding.h"

namespace QorTPSLgv {

// Legacy model slot of the current model.
inline constexpr int32_t kCurrentModel = 1;

// The binding behind an object (its implementation), or null.
QorImplementationOrvex* Orvex(QorBaseUnknown* iObject);
// Element number of the object's binding (0 when none).
int32_t ElementOf(QorBaseUnknown* iObject);
// Slot of the object's model while that model is open, else 0.
int32_t LiveSlot(QorBaseUnknown* iObject);
// The object of an element of the model of `slot`, queried by name (a new reference), or null; null too
// while the element's own tolerance object is being built.
QorBaseUnknown* Bind(int32_t iElement, const char* iInterface, int32_t iSlot);
QorBaseUnknown* Bind(int32_t iElement, const IID& iIID, int32_t iSlot);

// Marks (slot, element) as being built for the guard's lifetime.
class BuildGuard {
 public:
  BuildGuard(int32_t iSlot, int32_t iElement);
  ~BuildGuard();
  BuildGuard(const BuildGuard&) = delete;
  BuildGuard& operator=(const BuildGuard&) = delete;

 private:
  int32_t _slot, _element;
};

// An element stack returned by a routine, freed on every path.
class OwnedStack {
 public:
  explicit OwnedStack(int32_t iHandle = 0) : _handle(iHandle) {}
  ~OwnedStack();
  OwnedStack(const OwnedStack&) = delete;
  OwnedStack& operator=(const OwnedStack&) = delete;
  int32_t* Handle() { return &_handle; }
  std::vector<int32_t> Values() const;

 private:
  int32_t _handle;
};

// Blank-trimmed text of fixed 8-character words.
std::string Words(const char* iWords, int32_t iCount);
QorUnicodeString Wide(const std::string& iText);
wchar_t* NewWideCopy(const std::wstring& iText);

// Name of the element behind an object (its basic property 0), "" when none.
QorUnicodeString ElementName(QorBaseUnknown* iObject);

}  // namespace QorTPSLgv
