// qor-pdm-standin: the stand-in PDM as a local server. Offers its application object as the running object
// of "Vaultrix.Application" and serves it until the application was asked to end and no client is left; started
// for a client (-Embedding), it also ends when its last client is gone.
#include "PdmStandIn/QorPdmStandIn.h"

#include "Automation/QorComRuntime.h"

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
  bool embedded = argc > 1 && std::string(argv[argc - 1]) == "-Embedding";
  std::signal(SIGPIPE, SIG_IGN);
  // A file-size limit makes a store write fail (answered as on a full disk) instead of ending the server.
  std::signal(SIGXFSZ, SIG_IGN);
  CoInitialize(nullptr);
  IDispatch* application = nullptr;
  if (FAILED(QorPdmStandInCreate(CLSID_QorPdmStandInApplication, &application))) return 1;
  std::string reason;
  HRESULT hr = QorRegisterActiveObject(CLSID_QorPdmStandInApplication, application, &reason);
  application->Release();
  if (FAILED(hr)) {
    std::fprintf(stderr, "qor-pdm-standin: cannot offer the application (%s)\n", reason.c_str());
    return 1;
  }
  return QorAutomationServe([] { return QorPdmStandInQuitRequested(); }, embedded);
}
