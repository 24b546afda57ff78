// The binder of the attribute domain "QORSHM": asking the late type for it loads this library, which links
// SheetOperators, so that the mark of a domain and the linked cell both register before a stored body is
// read back.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorTpkAttribute.h"

class QorSHMExt : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorSHMExt)
public:
  const char* GetDomainName() const { return "QORSHM"; }
};
QOR_IMPLEMENT_CLASS(QorSHMExt, QorBaseUnknown, QorKindCodeExtension, "QORSHM", "SheetModeler")
QOR_TIE(QorITpkDomainBinder, QorSHMExt)
