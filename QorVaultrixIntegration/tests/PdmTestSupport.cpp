#include "PdmTestSupport.h"

#include "PdmStandIn/QorPdmStandIn.h"

#include <regex>

std::string PdmRegisterInProcess(const char* progId)
{
  const CLSID* clsid = nullptr;
  std::string id(progId);
  if (id == "Vaultrix.Application") clsid = &CLSID_QorPdmStandInApplication;
  else if (id == "VzxCAD.VzxCADInterface") clsid = &CLSID_QorPdmStandInCad;
  else if (id == "VzxGUISrv.VzxGUIServices") clsid = &CLSID_QorPdmStandInGuiServices;
  else if (id == "VzxApplic.VzxConfig") clsid = &CLSID_QorPdmStandInConfig;
  else clsid = &CLSID_QorPdmStandInRecordList;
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
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vaultrix\\HomeDir]\n@=\"" + escaped + "\"\n";
}

std::vector<std::string> PdmLog()
{
  std::vector<std::string> out;
  for (const std::string& line : QorPdmStandInCallLog())
    out.push_back(std::regex_replace(line.substr(line.find(' ') + 1), std::regex("#[0-9]+"), "#"));
  return out;
}

std::vector<std::string> PdmLogLines(const std::string& text)
{
  std::vector<std::string> out;
  for (const std::string& line : PdmLog())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}
