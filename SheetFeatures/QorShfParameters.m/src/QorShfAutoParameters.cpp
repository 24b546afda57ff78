// The part's automation factory of its sheet-metal parameters: asked for them, a part without
// parameters gets new ones from the feature factory of its container ("ShePart", recorded as the
// part's parameters); the parameters answer their thickness through their automation face.
#include "QorShfInternal.h"

#include "QorIASheetMetalFactory.h"
#include "QorIASheetMetalParameters.h"
#include "QorIShfFactory.h"
#include "QorIShmPart.h"
#include "QorISheetMetalParameters.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

namespace {
// The automation objects answer no application, parent, name or item.
class QorShfAutoBase : public QorExtensionAdapter {
public:
  HRESULT get_Application(QorIAApplication*& oApplication)
  {
    oApplication = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Parent(QorIABase*& oParent)
  {
    oParent = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_Name(BSTR& oName)
  {
    oName = nullptr;
    return E_NOTIMPL;
  }
  HRESULT put_Name(const BSTR&) { return E_NOTIMPL; }
  HRESULT GetItem(const BSTR&, QorIABase*& oItem)
  {
    oItem = nullptr;
    return E_NOTIMPL;
  }
};
}  // namespace

class QorShfAutoSheetMetalParameters : public QorShfAutoBase {
  QOR_DECLARE_CLASS(QorShfAutoSheetMetalParameters)
public:
  // The thickness in the model's length unit.
  HRESULT get_Thickness(double& oThickness)
  {
    oThickness = 0;
    QorISheetMetalParameters_var parameters(GetImpl());
    return parameters && parameters->GetThickness(oThickness) ? S_OK : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorShfAutoSheetMetalParameters, QorExtensionAdapter, QorKindDataExtension, "ShePart",
                    "SheetFeatures")
QOR_TIE(QorIASheetMetalParameters, QorShfAutoSheetMetalParameters)

class QorShfAutoSheetMetalFactory : public QorShfAutoBase {
  QOR_DECLARE_CLASS(QorShfAutoSheetMetalFactory)
public:
  // The part's parameters, made first when the part has none; one reference for the caller.
  HRESULT GetSheetMetalParameters(QorIASheetMetalParameters*& oParameters)
  {
    oParameters = nullptr;
    QorISpecObject_var part(GetImpl());
    QorIShmPart_var shmPart(GetImpl());
    if (!part || !shmPart) return E_FAIL;
    QorISpecObject_var shePart = shmPart->GetSheetMetalParametersFeature();
    if (!shePart) {
      QorIContainer_var container(part->GetFeatContainer(), QorAdopt);
      QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
      if (!factory || !factory->CreateShePart(part, shePart) || !shePart) return E_FAIL;
    }
    void* out = nullptr;
    if (FAILED(shePart->QueryInterface(IID_QorIASheetMetalParameters, &out))) return E_FAIL;
    oParameters = static_cast<QorIASheetMetalParameters*>(static_cast<QorBaseUnknown*>(out));
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorShfAutoSheetMetalFactory, QorExtensionAdapter, QorKindCodeExtension, "MechanicalPart",
                    "SheetFeatures")
QOR_TIE(QorIASheetMetalFactory, QorShfAutoSheetMetalFactory)
