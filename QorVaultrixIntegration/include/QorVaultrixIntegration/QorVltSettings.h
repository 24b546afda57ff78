#pragma once
// The file-type mapping settings (repository "Vaultrix"): pairs of a platform document type and a PDM file
// type, "nbtype" pairs kept under "CuvType<k>" and "VltType<k>".
#pragma GCC visibility push(default)
#include "QorVaultrixIntegration/QorVltPdmLink.h"

// Appends the mapping's document types and PDM file types pair by pair (entry i maps to entry i); writes
// and saves the default mapping first when the repository holds no pairs.
void ReadSettings(QorListValQorUnicodeString& documentTypes, QorListValQorUnicodeString& pdmTypes);
// The platform's document types with an editor (classes implementing "QorIEditor"), sorted.
void CuvFileType(QorListValQorUnicodeString& list);

class QorVltFileTypeUtility {
public:
  // *result = 0 when an entry of the list equals the type, else 1.
  static void VQXFileType(QorUnicodeString type, QorListValQorUnicodeString list, int* result);
  static void CuvFileType(QorUnicodeString type, QorListValQorUnicodeString list, int* result);
};
#pragma GCC visibility pop
