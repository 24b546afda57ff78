// The PDM file type of a platform document type, through the mapping's reader.
#include "QorVaultrixIntegration/QorVltTrace.h"
#include "QorVaultrixIntegration/QorVltUtilities.h"

#include <atomic>

// Translates a platform document type into a PDM type through two parallel lists, which a
// replaceable reader fills anew on each lookup. The pointer is atomic so that it can be set while
// another thread looks up; with no reader the lists stay empty and the lookup fails.
static std::atomic<QorVltSettingsReader> gReader{nullptr};

void QorVltSetSettingsReader(QorVltSettingsReader reader) { gReader = reader; }

long GetVQXFileTypeFromQorIADocType(const QorUnicodeString& documentType, QorUnicodeString& pdmType)
{
  QorVltTrace("--> GetVQXFileTypeFromQorIADocType for:", documentType);
  QorListValQorUnicodeString documentTypes, pdmTypes;
  if (QorVltSettingsReader reader = gReader.load()) reader(documentTypes, pdmTypes);
  long rc = E_FAIL;
  // The lists count from 1 and the shorter one bounds the search. The first match wins; without
  // one, pdmType is left as the caller passed it.
  for (int i = 1; i <= documentTypes.Size() && i <= pdmTypes.Size(); ++i) {
    if (documentTypes[i].View() == documentType.View()) {
      pdmType = pdmTypes[i];
      QorVltTrace("VQX_FileType  :", pdmType);
      rc = 0;
      break;
    }
  }
  QorVltTrace("<-- GetVQXFileTypeFromQorIADocType");
  return rc;
}
