// Decoding of cell references on sheet-metal features: the platform's answer, except for cells a bend
// made in the flat pattern, which are decoded again in the bend's unmerged folded result so that they
// name the feature owning the same face in the folded part.
#include "QorIBend.h"
#include "QorIShmComponent.h"
#include "QorIShmMember.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "Kernbase/QorTie.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

class QorEShfFPDecodeMethod : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfFPDecodeMethod)
public:
  HRESULT DecodeFeature(QorIBRepAccess* iAccess, QorISpecObject** oFeature);
};

QOR_IMPLEMENT_CLASS(QorEShfFPDecodeMethod, QorExtensionAdapter, QorKindCodeExtension, "ShmRoot", "SheetFeatures")
QOR_EXTENSION_OF(QorEShfFPDecodeMethod, "ShePocket")
QOR_EXTENSION_OF(QorEShfFPDecodeMethod, "SheRectPatt")
QOR_EXTENSION_OF(QorEShfFPDecodeMethod, "SheCircPatt")
QOR_TIE(QorIDecodeMethod, QorEShfFPDecodeMethod)

namespace {
// The feature the access names in the bend's unmerged folded result when the named feature sits in a
// bend's flat-pattern component; empty otherwise or when that decoding fails.
QorISpecObject_var FoldedFeature(QorIBRepAccess* iAccess, const QorISpecObject_var& iFeature)
{
  QorISpecObject_var father(iFeature->GetFather(), QorAdopt);
  QorISpecObject_var grandFather(father ? father->GetFather() : nullptr, QorAdopt);
  if (!father || !grandFather) return QorISpecObject_var();
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(grandFather));
  QorIBend_var bend(static_cast<QorBaseUnknown*>(grandFather));
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(father));
  if (!member || !bend || !component || component->GetViewType() != 1) return QorISpecObject_var();
  QorISpecObject_var unmerged;
  component->GetResultOUT(2, unmerged);
  QorListValQorBaseUnknown_var accesses;
  try {
    iAccess->Decode(unmerged, 2, accesses);
  } catch (QorError* error) {
    error->Flush();
    accesses = QorListValQorBaseUnknown_var();
  }
  if (accesses.Size() == 0) return QorISpecObject_var();
  QorIBRepAccess_var first(static_cast<QorBaseUnknown*>(accesses[1]));
  return first ? first->GetFeature() : QorISpecObject_var();
}
}  // namespace

HRESULT QorEShfFPDecodeMethod::DecodeFeature(QorIBRepAccess* iAccess, QorISpecObject** oFeature)
{
  if (!oFeature) return E_FAIL;
  *oFeature = nullptr;
  if (!iAccess) return E_FAIL;
  QorISpecObject_var feature = iAccess->GetFeature();
  if (feature)
    if (QorISpecObject_var folded = FoldedFeature(iAccess, feature)) feature = folded;
  if (!feature) return E_FAIL;
  *oFeature = feature;
  (*oFeature)->AddRef();
  return S_OK;
}
