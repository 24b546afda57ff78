// The document locator that finds a pointed document among the PDM's children of the pointing document.
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "Automation/QorOleTypes.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorSystemHelpers.h"
#include "QorObjectSpecsModeler/QorDocLocators.h"

#include <string>

// Locates the file behind a document link by asking the PDM rather than the recorded folder.
// RetrieveDocDescriptor needs a connected PDM; it takes the pointing document and the recorded
// path from the link, hands both to QorVltLocatePointed and asks the File environment for a
// descriptor of the answer. The descriptors and environments used on the way are released here,
// while the resulting descriptor goes to the caller.
class QorFileDocLocVQX : public QorBaseObject {
  QOR_DECLARE_CLASS(QorFileDocLocVQX)
public:
  HRESULT get_Name(BSTR& oName)
  {
    QorVltTrace("--> QorFileDocLocVQX::get_Name");
    QorUnicodeString text =
        QorMsgCatalog::BuildMessage("QorVaultrixIntegration", "DocLocVQX.Name", nullptr, 0, QorUnicodeString("Vaultrix database"));
    oName = QorSysAllocString(text);
    QorVltTrace("<-- QorFileDocLocVQX::get_Name:", text);
    return S_OK;
  }

  HRESULT RetrieveDocDescriptor(QorIADocLink* iLink, QorIADocDescriptor*& oDescriptor)
  {
    QorVltTrace("--> QorFileDocLocVQX::RetrieveDocDescriptor");
    // Cleared first, so the early returns below leave the caller with null instead of a stale
    // pointer.
    oDescriptor = nullptr;
    if (!QorVltIsConnected()) {
      QorVltTrace("<-- QorFileDocLocVQX::RetrieveDocDescriptor. Not connected to Vaultrix database");
      return E_FAIL;
    }
    QorDocument* pointing = nullptr;
    QorIADocDescriptor* from = nullptr;
    if (iLink && iLink->GetPointingDescriptor(from) == S_OK && from) from->GetDocument(pointing);
    if (from) from->Release();
    if (!pointing) {
      QorVltTrace("<-- QorFileDocLocVQX::RetrieveDocDescriptor. ERROR: cannot get pointing QorDocument");
      return E_FAIL;
    }
    // The recorded path of the pointed document; empty outside the file environment.
    QorUnicodeString name;
    QorIADocDescriptor* to = nullptr;
    QorDocEnvironment* env = nullptr;
    // The chain stops at its first failure, so nothing is asked of a null descriptor. A null iLink
    // cannot reach this line: pointing would still be null and the method would have returned.
    bool ok = iLink->GetPointedDescriptor(to) == S_OK && to && to->GetEnvironment(env) == S_OK && env;
    if (ok && std::string(env->GetName()) == "File") ok = to->GetIdentifier(name) == S_OK;
    if (env) env->Release();
    if (to) to->Release();
    if (!ok) {
      QorVltTrace("<-- QorFileDocLocVQX::RetrieveDocDescriptor. ERROR: cannot get pointed path");
      return E_FAIL;
    }
    HRESULT rc = E_FAIL;
    QorUnicodeString path;
    // rc stays E_FAIL unless the PDM answers, the answered path exists and the File environment is
    // available.
    if (QorVltLocatePointed(pointing, name, path) == S_OK && LinkExistUnicodeName(path)) {
      if (QorDocEnvironment* file = QorDocEnvManager::GetEnvironment("File")) {
        BSTR id = QorSysAllocString(path);
        rc = file->GetDescriptor(id, oDescriptor);
        SysFreeString(id);
        file->Release();
      }
    }
    QorVltTrace("<-- QorFileDocLocVQX::RetrieveDocDescriptor. Returns:", long(rc));
    return rc;
  }
};
QOR_IMPLEMENT_CLASS(QorFileDocLocVQX, QorBaseObject, QorKindDataExtension, "File_VQX", "PdmUtilities")
QOR_TIE(QorIADocLocator, QorFileDocLocVQX)
