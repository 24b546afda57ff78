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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Reads the clock itself, so the span ends when the call is evaluated; callers store the result
// before doing anything that should not be counted.
double Ms(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

std::string Clsid(const CLSID& c)
{
  // A GUID in braces takes 38 characters (32 digits, 4 hyphens, 2 braces); the 39th is the
  // terminator.
  char text[39];
  QorGuidToString(c, text);
  return text;
}

// Builds two registry sections: the program id's CLSID, then that CLSID's server under `kind` (a
// library or a program path). The text ends with a newline, so main can join several registrations
// into one string.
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
  // The member's count is in microseconds: 2500 becomes 2.5 ms.
  return us / 1000.0;
}
// `calls` small calls (the application's member 1000) on the running stand-in: calls per second (and the
// longest call, in ms).
double Calls(int calls, double* longest = nullptr)
{
  CLSID clsid;
  IUnknown* running = nullptr;
  if (FAILED(QorCLSIDFromProgID("Vaultrix.Application", &clsid)) || FAILED(GetActiveObject(clsid, nullptr, &running)))
    return 0;
  QorDispatchDriver app(running);
  auto t = std::chrono::steady_clock::now();
  int32_t live = 0;
  for (int i = 0; i < calls; ++i) {
    auto one = std::chrono::steady_clock::now();
    app.InvokeHelper(1000, DISPATCH_PROPERTYGET, VT_I4, &live);
    // Only ever raises the value, so the caller must set it to 0 first.
    if (longest) *longest = std::max(*longest, Ms(one));
  }
  // 20000 calls in 500 ms give 40000 per second.
  return calls / (Ms(t) / 1000.0);
}

// Calls per second on the out-of-process stand-in: one client; four client processes at once; one client
// while another peer sends requests and never reads the replies.
void CallsPerSecond(const std::string& work)
{
  QorDispatchDriver app;
  try {
    // Has to come before the first use of Calls, which looks for a running object and creates
    // none.
    app.CreateDispatch("Vaultrix.Application");
  } catch (const QorOleException&) {
    std::printf("calls per second: no server\n");
    return;
  }
  const int calls = 20000;
  std::printf("calls per second, one client:               %8.0f\n", Calls(calls));
  auto t = std::chrono::steady_clock::now();
  std::vector<pid_t> clients;
  for (int c = 0; c < 4; ++c) {
    pid_t pid = ::fork();
    // Each of the four children makes 5000 calls, 20000 together, which is why the rate below
    // divides the full count by the elapsed time. _exit skips the flush of stdio buffers copied by
    // the fork, so output waiting in the parent is not printed twice.
    if (pid == 0) ::_exit(Calls(calls / 4) > 0 ? 0 : 1);
    clients.push_back(pid);
  }
  for (pid_t pid : clients) ::waitpid(pid, nullptr, 0);
  std::printf("calls per second, four clients at once:     %8.0f\n", calls / (Ms(t) / 1000.0));
  // The peer that does not read: requests for the running object, sent for as long as the server takes them.
  int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Must match QOR_AUTOMATION_DIR, which main sets to the run folder under the same work folder.
  std::string socket = work + "/run/" + Clsid(CLSID_QorPdmStandInApplication) + ".sock";
  // The address was zeroed and one byte is held back, so the path stays terminated.
  std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
  if (::connect(peer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    std::string flood;
    for (uint32_t i = 1; i <= 200000; ++i) {
      // Each request is three 32-bit words, 12 bytes, with a different last word; 200000 of them
      // make 2,400,000 bytes.
      uint32_t create[3] = {8, 1, i};
      flood.append(reinterpret_cast<const char*>(create), sizeof create);
    }
    size_t sent = 0;
    auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Ends when everything is sent or after 500 ms, whichever comes first.
    while (sent < flood.size() && std::chrono::steady_clock::now() < stop) {
      // The socket does not block: once its buffer is full, send fails and the loop sleeps 1 ms
      // before trying again. A partial send resumes at the byte where it stopped. MSG_NOSIGNAL
      // keeps a closed connection from killing the process.
      ssize_t n = ::send(peer, flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += size_t(n);
      else ::usleep(1000);
    }
    double longest = 0;
    // Measured while the peer is still connected with its replies unread, so it must stay ahead of
    // the close.
    double rate = Calls(2000, &longest);
    std::printf("calls per second, beside a peer not reading: %8.0f (longest call %.0f ms)\n", rate, longest);
  }
  ::close(peer);
  app.InvokeHelper(10, DISPATCH_METHOD, VT_EMPTY, nullptr);
  app.ReleaseDispatch();
  QorAutomationReapServers(5000);
}
} // namespace

int main(int argc, char** argv)
{
  int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  // The process id keeps default folders of concurrent runs apart. Documents, settings and sockets
  // all go below this folder, which is removed at the end.
  std::string work = argc > 2 ? argv[2] : "/tmp/qor-pdm-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(work + "/home/LocalConfig");
  std::filesystem::create_directories(work + "/settings");
  setenv("QOR_SETTINGS_DIR", (work + "/settings").c_str(), 1);
  setenv("QOR_AUTOMATION_DIR", (work + "/run").c_str(), 1);
  setenv("QOR_PDM_STANDIN_WORK", work.c_str(), 1);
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
  // Starts at 1 because the root counts as a document: 1000 documents are the root and 999
  // components.
  for (int i = 1; i < n; ++i) {
    QorDocument* c = QorDocumentServices::New("QorProduct");
    QorDocumentServices::SaveAs(c, QorUnicodeString(work + "/C" + std::to_string(i) + ".QorProduct"), &message);
    QorIProduct_var ref(PrdGiveDocRootProduct(c), QorAdopt);
    QorIProduct_var(top->AddProduct(ref, QorIContainer_var()), QorAdopt);
  }
  // The root is saved last, when every component has been added and saved.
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
  // The order matters: the out-of-process mode comes last, and its registration of
  // Vaultrix.Application is the one CallsPerSecond uses afterwards.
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
    // The serving counters are read before and after, and only the difference is used, so earlier
    // serving is left out.
    double before = remote ? ServerMs() : QorPdmStandInServeNanoseconds() / 1e6;
    t = std::chrono::steady_clock::now();
    VaultrixCheckIn(root, false);
    double total = Ms(t);
    // Read after the total is taken, so this query adds nothing to it. With 900 ms in all and 300
    // ms served, the client gets 600 ms, which out of process includes the transport between the
    // two.
    double served = (remote ? ServerMs() : QorPdmStandInServeNanoseconds() / 1e6) - before;
    std::printf("%-15s check-in of %d documents: %8.1f ms in all, %8.1f ms in the stand-in, %8.1f ms in the client\n",
                m.name, n, total, served, total - served);
    VaultrixTerminate();
  }
  QorAutomationReapServers(2000);
  CallsPerSecond(work);
  t = std::chrono::steady_clock::now();
  QorCreateDocumentPreview(root);
  std::printf("preview of the product: %.1f ms\n", Ms(t));
  std::filesystem::remove_all(work);
  return 0;
}
