#include "PdmTestSupport.h"

#include "PdmStandIn/QorPdmStandIn.h"
#include "Kernbase/QorSettingRepository.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorTestSupport.h"


std::string PdmRegisterInProcess(const char* progId)
{
  const CLSID* clsid = nullptr;
  std::string id(progId);
  // An id that matches none of the four names gets the record-list class; PdmInProcessRegistry
  // relies on this for "VzxRecList.VzxRecordList".
  if (id == "Vaultrix.Application") clsid = &CLSID_QorPdmStandInApplication;
  else if (id == "VzxCAD.VzxCADInterface") clsid = &CLSID_QorPdmStandInCad;
  else if (id == "VzxGUISrv.VzxGUIServices") clsid = &CLSID_QorPdmStandInGuiServices;
  else if (id == "VzxApplic.VzxConfig") clsid = &CLSID_QorPdmStandInConfig;
  else clsid = &CLSID_QorPdmStandInRecordList;
  // A braced GUID takes 38 characters, plus one for the terminating null.
  char text[39];
  QorGuidToString(*clsid, text);
  return "[HKEY_CLASSES_ROOT\\" + id + "\\CLSID]\n@=\"" + text + "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" + text +
         "\\InprocServer32]\n@=\"" + QOR_PDM_STANDIN_LIBRARY + "\"\n";
}

std::string PdmInProcessRegistry()
{
  return PdmRegisterInProcess("VzxCAD.VzxCADInterface") + PdmRegisterInProcess("VzxGUISrv.VzxGUIServices") +
         PdmRegisterInProcess("VzxApplic.VzxConfig") + PdmRegisterInProcess("VzxRecList.VzxRecordList");
}

std::string PdmHomeDir(const std::string& home)
{
  std::string escaped;
  for (char c : home) {
    // Quoted registry text escapes backslashes and quotes, so C:\pdm is written as C:\\pdm.
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vaultrix\\HomeDir]\n@=\"" + escaped + "\"\n";
}

std::vector<std::string> PdmLog() { return QorPdmStandInCalls(); }

std::vector<std::string> PdmLogLines(const std::string& text)
{
  std::vector<std::string> out;
  for (const std::string& line : PdmLog())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

std::string PdmRegisterLocalServer()
{
  char text[39];
  QorGuidToString(CLSID_QorPdmStandInApplication, text);
  return std::string("[HKEY_CLASSES_ROOT\\Vaultrix.Application\\CLSID]\n@=\"") + text +
         "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" + text + "\\LocalServer32]\n@=\"" + QOR_PDM_STANDIN_PROGRAM + "\"\n";
}

std::vector<std::string> PdmLogFile(const std::string& path) { return QorPdmStandInCalls(path); }

bool PdmInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected, std::string& missing)
{
  size_t at = 0;
  for (const std::string& e : expected) {
    while (at < lines.size() && lines[at] != e) ++at;
    if (at == lines.size()) {
      missing = e;
      return false;
    }
    // Step past the match, so a repeated expected line needs its own occurrence: {A, A} is not
    // found in {A}.
    ++at;
  }
  return true;
}

void PdmUseMapping(const std::vector<std::pair<const char*, const char*>>& pairs)
{
  // Static, so the folder outlives the call and later mappings are written to the same place.
  static TempDir settings;
  setenv("QOR_SETTINGS_DIR", settings.Path().c_str(), 1);
  QorSettingRepository* r = QorSettingRepository::GetRepository("Vaultrix");
  int n = int(pairs.size());
  (void)r->WriteSetting("nbtype", &n);
  for (int k = 0; k < n; ++k) {
    QorUnicodeString document(pairs[size_t(k)].first), pdm(pairs[size_t(k)].second);
    (void)r->WriteSetting(("CuvType" + std::to_string(k)).c_str(), &document);
    (void)r->WriteSetting(("VltType" + std::to_string(k)).c_str(), &pdm);
  }
}
