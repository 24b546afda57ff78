// The file-type mapping settings: read, and written with the defaults when there are none.
#include "QorVaultrixIntegration/QorVltSettings.h"

#include "QorVaultrixIntegration/QorVltUtilities.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorSettingRepository.h"
#include "Kernbase/QorTrace.h"
#include "QorVltDiaTrace.h"

#include <algorithm>
#include <string>

namespace {
void Trace(const std::string& text) { QorVltDiaTrace(text); }

// The channel object is private to this file. Other sources reach it through QorVltDiaTrace, which
// fixes the level at 4.
QorTrace gTraceDia("QorVlt_Dia", "Vaultrix (dialog traces)", 0, "STDERR", 1024);

struct DefaultPair {
  const char* documentType;
  const char* pdmType;
};
// These pairs are candidates only: ReadSettings stores a pair when both of its types are currently
// known.
const DefaultPair kDefaults[] = {{"QorPart", "Orvex Part"},         {"QorProduct", "Orvex Product"},
                                 {"QorDrawing", "Orvex Drawing"},   {"model", "Orvex Model"},
                                 {"QorAnalysis", "Orvex Analysis"}, {"QorMaterial", "Orvex Material"},
                                 {"catalog", "Orvex Catalog"},      {"cgr", "Orvex cgr"}};

// Builds a numbered setting name, for example "CuvType" and 0 give "CuvType0". The dialog's
// WriteSettings builds the same names and must stay in step.
std::string Key(const char* prefix, int k) { return std::string(prefix) + std::to_string(k); }

// The result is inverted: 0 means the type is in the list, 1 means it is absent, as for an empty
// list. The comparison is exact, and the list counts from 1.
int ContainsNot(const QorUnicodeString& type, const QorListValQorUnicodeString& list)
{
  int result = 1;
  for (int i = 1; i <= list.Size(); ++i)
    if (list[i].View() == type.View()) result = 0;
  return result;
}

// The commands library owns the mapping: PdmUtilities reads it through this reader.
struct InstallReader {
  // Registers the reader while static objects are being built, and the destructor resets it to
  // null so that no pointer to ReadSettings stays registered afterwards.
  InstallReader() { QorVltSetSettingsReader(&ReadSettings); }
  ~InstallReader() { QorVltSetSettingsReader(nullptr); }
} gInstallReader;
} // namespace

void QorVltDiaTrace(const std::string& text) { gTraceDia.TraPrint(4, text); }

void QorVltFileTypeUtility::VQXFileType(QorUnicodeString type, QorListValQorUnicodeString list, int* result)
{
  Trace("--> QorVltFileTypeUtility::VQXFileType");
  int rc = ContainsNot(type, list);
  if (result) *result = rc;
  Trace("<-- QorVltFileTypeUtility::VQXFileType. RcVQX=" + std::to_string(rc));
}

void QorVltFileTypeUtility::CuvFileType(QorUnicodeString type, QorListValQorUnicodeString list, int* result)
{
  Trace("--> QorVltFileTypeUtility::CuvFileType");
  int rc = ContainsNot(type, list);
  if (result) *result = rc;
  Trace("<-- QorVltFileTypeUtility::CuvFileType. RcCuv=" + std::to_string(rc));
}

// Appends the editor names to whatever the caller's list already holds, then sorts the whole list
// through a vector and refills it. Duplicates are kept.
void CuvFileType(QorListValQorUnicodeString& list)
{
  Trace("--> CuvFileType()");
  for (const std::string& name : QorMetaClass::ListOfSupportedClass("QorIEditor")) list.Append(QorUnicodeString(name));
  std::vector<QorUnicodeString> sorted;
  for (int i = 1; i <= list.Size(); ++i) sorted.push_back(list[i]);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const QorUnicodeString& a, const QorUnicodeString& b) { return a.View() < b.View(); });
  list.RemoveAll();
  for (auto& s : sorted) list.Append(s);
  Trace("<--CuvFileType()");
}

// Appends the stored mapping to two parallel lists, where equal positions form a pair. When no
// positive count is stored, it first saves the usable defaults and then reads them back through
// the same loop.
void ReadSettings(QorListValQorUnicodeString& documentTypes, QorListValQorUnicodeString& pdmTypes)
{
  Trace("--> ReadSettings()");
  QorSettingRepository* repository = QorSettingRepository::GetRepository("Vaultrix");
  // Starts at 0 so that a count that cannot be read leads to the defaults, just as a stored 0
  // does.
  int n = 0;
  (void)repository->ReadSetting("nbtype", &n, 1);
  if (n <= 0) {
    Trace("fichier de setting n'existe pas");
    QorListValQorUnicodeString pdmList, documentList;
    VaultrixGetListOfFileTypes(pdmList);
    CuvFileType(documentList);
    int written = 0;
    for (const DefaultPair& pair : kDefaults) {
      int rcVqx = 1, rcCuv = 1;
      QorVltFileTypeUtility::VQXFileType(QorUnicodeString(pair.pdmType), pdmList, &rcVqx);
      QorVltFileTypeUtility::CuvFileType(QorUnicodeString(pair.documentType), documentList, &rcCuv);
      if (rcVqx != 0 || rcCuv != 0) continue;
      QorUnicodeString documentType(pair.documentType), pdmType(pair.pdmType);
      (void)repository->WriteSetting(Key("CuvType", written).c_str(), &documentType, 1);
      (void)repository->WriteSetting(Key("VltType", written).c_str(), &pdmType, 1);
      // Advances only for stored pairs, which keeps the numbering free of gaps: if only the second
      // default is rejected, the third is stored under index 1.
      ++written;
    }
    (void)repository->WriteSetting("nbtype", &written, 1);
    (void)repository->SaveRepository();
    n = written;
  }
  for (int k = 0; k < n; ++k) {
    QorUnicodeString documentType, pdmType;
    (void)repository->ReadSetting(Key("CuvType", k).c_str(), &documentType, 1);
    (void)repository->ReadSetting(Key("VltType", k).c_str(), &pdmType, 1);
    // Both lists grow on each pass, even if a value could not be read, so the pairs stay aligned.
    documentTypes.Append(documentType);
    pdmTypes.Append(pdmType);
  }
  Trace("<-- ReadSettings()");
}
