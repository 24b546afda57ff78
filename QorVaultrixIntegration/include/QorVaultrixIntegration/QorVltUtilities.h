#pragma once
// PdmUtilities' services of the file-type mapping: the PDM file type of a platform document type.
#pragma GCC visibility push(default)
#include "QorVaultrixIntegration/QorVltPdmLink.h"

// The PDM file type mapped to a document type ("QorPart" → "Orvex Part") by the first matching pair of the
// mapping: 0, else E_FAIL with `pdmType` unchanged.
long GetVQXFileTypeFromQorIADocType(const QorUnicodeString& documentType, QorUnicodeString& pdmType);

// The reader of the mapping: the commands library installs it when it loads (it owns the mapping's
// format); without one the mapping is empty.
typedef void (*QorVltSettingsReader)(QorListValQorUnicodeString& documentTypes, QorListValQorUnicodeString& pdmTypes);
void QorVltSetSettingsReader(QorVltSettingsReader reader);
#pragma GCC visibility pop
