// Objects of a legacy model named in paths: "Element.<number>", or the name of an element of the model (the
// first in element-number order).
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorString.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorUIDriver/QorUISession.h"

// Turns one step of a path into an element of the extended object's legacy model, and an element
// back into a step. Both directions rest on the implementation's slot: resolving finds the model
// by it and binds an element number there, naming compares the slots and writes the number. An
// element reached by its own name is therefore still named back by number.
class QorUILegacyPaths : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorUILegacyPaths)
public:
  QorBaseUnknown* ResolveChild(const char* iName)
  {
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(GetImpl());
    Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
    if (!model || !iName || !*iName) return nullptr;
    int32_t element = 0;
    static const char kPrefix[] = "Element.";
    // The prefix settles the reading: an element whose own name begins with "Element." is not
    // searched for by that name.
    if (std::strncmp(iName, kPrefix, sizeof kPrefix - 1) == 0) {
      char* end = nullptr;
      long n = std::strtol(iName + sizeof kPrefix - 1, &end, 10);
      // "Element.12" gives 12; "Element.12x" stops at the x and "Element." yields 0, so both give
      // null.
      if (*end || n <= 0 || n > INT32_MAX) return nullptr;
      element = int32_t(n);
    } else {
      for (const auto& [n, e] : model->elements)
        if (e.name == iName) {
          element = n;
          break;
        }
    }
    // Zero still means that no element had the name.
    return element ? QorIABindInterface(element, "QorBaseUnknown", model->slot) : nullptr;
  }
  QorString GetChildName(QorBaseUnknown* iChild)
  {
    auto* mine = dynamic_cast<QorImplementationOrvex*>(GetImpl());
    auto* child = dynamic_cast<QorImplementationOrvex*>(iChild ? iChild->GetImpl() : nullptr);
    // Without the slot comparison, element 12 of another model would get the name of this model's
    // element 12.
    if (!mine || !child || mine->GetSlot() != child->GetSlot()) return QorString("");
    return QorString(("Element." + std::to_string(child->GetJele())).c_str());
  }
  HRESULT PlacePoint(QorBaseUnknown*, double*) { return E_FAIL; }  // legacy elements are picked where given
};
QOR_IMPLEMENT_CLASS(QorUILegacyPaths, QorBaseUnknown, QorKindCodeExtension, "Qor_1000_1", "QorUIDriverLegacy")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_1001_1")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_TOLP")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_TOLA")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_SING")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_TTRS")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_TTR1")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_TTR2")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_TTR3")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_PATT")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_*TOLERANC_PROF")
QOR_EXTENSION_OF(QorUILegacyPaths, "Qor_151_1")
QOR_TIE(QorIUIPathResolution, QorUILegacyPaths)
