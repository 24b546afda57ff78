// Benchmark of the PDM integration: the check-in of a product of N documents (one root with N - 1
// components), in process and out of process, with the time spent in the client (the stand-in's time
// excluded), and the preview of a product.
//
// Usage: QorPdmBench [documents] [work-folder]    (the stand-in program beside this one)
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltPreview.h"
#include "QorVaultrixIntegration/QorVltSettings.h"

#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchDriver.h"
#include "PdmStandIn/QorPdmStandIn.h"
#include "Kernbase/QorSettingRepository.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorProductStructure.h"
#include "WinCompat/QorWinRegistry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
double Ms(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

std::string Clsid(const CLSID& c)
{
  char text[39];
  QorGuidToString(c, text);
  return text;
}

std::string Registration(const char* progId, const CLSID& c, const char* kind, const std::string& server)
{
  return std::string("[HKEY_CLASSES_ROOT\\") + progId + "\\CLSID]\n@=\"" + Clsid(c) + "\"\n[HKEY_CLASSES_ROOT\\CLSID\\" +
         Clsid(c) + "\\" + kind + "]\n@=\"" + server + "\"\n";
}

// Microseconds the out-of-process stand-in spent serving (its test member).
double ServerMs()
{
  CLSID clsid;
  IUnknown* running = nullptr;
  if (FAILED(QorCLSIDFromProgID("Vaultrix.Application", &clsid)) || FAILED(GetActiveObject(clsid, nullptr, &running)))
    return 0;
  QorDispatchDriver app(running);
  int32_t us = 0;
  app.InvokeHelper(1001, DISPATCH_PROPERTYGET, VT_I4, &us);
  return us / 1000.0;
}
} // namespace

int main(int argc, char** argv)
{
  int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::string work = argc > 2 ? argv[2] : "/tmp/qor-pdm-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(work + "/home/LocalConfig");
  std::filesystem::create_directories(work + "/settings");
  setenv("QOR_SETTINGS_DIR", (work + "/settings").c_str(), 1);
  setenv("QOR_AUTOMATION_DIR", (work + "/run").c_str(), 1);
  QorSettingRepository* r = QorSettingRepository::GetRepository("Vaultrix");
  int one = 1;
  QorUnicodeString c0("QorProduct"), v0("Orvex Product");
  (void)r->WriteSetting("nbtype", &one);
  (void)r->WriteSetting("CuvType0", &c0);
  (void)r->WriteSetting("VltType0", &v0);

  // The mapping is read through the commands library, which owns its format.
  QorListValQorUnicodeString documentTypes, pdmTypes;
  ReadSettings(documentTypes, pdmTypes);
  QorUndoLog::SetEnabled(0);
  auto t = std::chrono::steady_clock::now();
  QorDocument* root = QorDocumentServices::New("QorProduct");
  QorIProduct_var top(PrdGiveDocRootProduct(root), QorAdopt);
  QorUnicodeString message;
  for (int i = 1; i < n; ++i) {
    QorDocument* c = QorDocumentServices::New("QorProduct");
    QorDocumentServices::SaveAs(c, QorUnicodeString(work + "/C" + std::to_string(i) + ".QorProduct"), &message);
    QorIProduct_var ref(PrdGiveDocRootProduct(c), QorAdopt);
    QorIProduct_var(top->AddProduct(ref, QorIContainer_var()), QorAdopt);
  }
  QorDocumentServices::SaveAs(root, QorUnicodeString(work + "/P.QorProduct"), &message);
  std::printf("%d documents made in %.0f ms\n", n, Ms(t));

  std::string library = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() +
                        "/lib/libPdmStandIn.so";
  std::string program = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/qor-pdm-standin";
  struct Mode {
    const char* name;
    std::string registry;
  } modes[] = {
    {"in process", Registration("VzxCAD.VzxCADInterface", CLSID_QorPdmStandInCad, "InprocServer32", library) +
                       Registration("VzxRecList.VzxRecordList", CLSID_QorPdmStandInRecordList, "InprocServer32", library) +
                       Registration("VzxApplic.VzxConfig", CLSID_QorPdmStandInConfig, "InprocServer32", library)},
    {"out of process", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vaultrix\\HomeDir]\n@=\"" + work + "/home\"\n" +
                           Registration("Vaultrix.Application", CLSID_QorPdmStandInApplication, "LocalServer32", program)},
  };
  for (const Mode& m : modes) {
    std::FILE* ini = std::fopen((work + "/home/LocalConfig/Vaurix32.ini").c_str(), "w");
    std::fprintf(ini, "[Orvex]\nOutOfProcess=%s\n", m.registry.find("LocalServer32") != std::string::npos ? "YES" : "NO");
    std::fclose(ini);
    QorRegistryParseText(m.registry);
    QorPdmStandInReset("app Orvex \"Orvex Product\"\n");
    if (!VaultrixInitialize()) {
      std::printf("%s: no connection\n", m.name);
      continue;
    }
    bool remote = m.registry.find("LocalServer32") != std::string::npos;
    double before = remote ? ServerMs() : QorPdmStandInServeNanoseconds() / 1e6;
    t = std::chrono::steady_clock::now();
    VaultrixCheckIn(root, false);
    double total = Ms(t);
    double served = (remote ? ServerMs() : QorPdmStandInServeNanoseconds() / 1e6) - before;
    std::printf("%-15s check-in of %d documents: %8.1f ms in all, %8.1f ms in the stand-in, %8.1f ms in the client\n",
                m.name, n, total, served, total - served);
    VaultrixTerminate();
  }
  QorAutomationReapServers(2000);
  t = std::chrono::steady_clock::now();
  QorCreateDocumentPreview(root);
  std::printf("preview of the product: %.1f ms\n", Ms(t));
  std::filesystem::remove_all(work);
  return 0;
}
