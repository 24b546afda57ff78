// Link resolution offered to the platform's document-path services: available while the PDM is connected.
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "QorApplicationFrame/QorDBInterfaces.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorSystemHelpers.h"

// Tells the platform whether link resolution by the PDM is available. SolveLink leaves both of its
// arguments unchanged and answers only with the result of the connection test. That test keeps its
// outcome in a static state shared by all instances: it starts at 0, untested, and settles at 1 or
// 4, while 2 leads to a new test on the next call.
class VRXLinkResolution : public QorBaseUnknown {
  QOR_DECLARE_CLASS(VRXLinkResolution)
public:
  HRESULT SolveLink(QorUnicodeString&, QorUnicodeString&)
  {
    QorVltTrace("--> VRXLinkResolution::SolveLink");
    HRESULT rc = TestConnection();
    QorVltTrace("<-- VRXLinkResolution::SolveLink");
    return rc;
  }

private:
  // 1 refused (never tested again), 2 not connected (tested again), 4 connected (never tested again).
  static int& State()
  {
    static int state = 0;
    return state;
  }
  static HRESULT TestConnection()
  {
    QorVltTrace("--> VRXLinkResolution::TestConnection");
    int& state = State();
    if (state != 4 && state != 1) {
      // In the development stage the PDM has to be switched on through the environment variable;
      // otherwise the answer becomes a lasting refusal without the connection being asked.
      if (QorDevelopmentStage(0) && !QorGetEnv("ORVEX_WITH_VAULTRIX")) state = 1;
      else state = QorVltIsConnected() ? 4 : 2;
    }
    bool ok = state == 4;
    QorVltTrace(ok ? "<-- VRXLinkResolution::TestConnection. Returns S_OK" : "<-- VRXLinkResolution::TestConnection. Returns E_FAIL");
    return ok ? S_OK : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(VRXLinkResolution, QorBaseUnknown, QorKindDataExtension, "VRXDocPathServices", "PdmUtilities")
QOR_TIE(VRXILinkResolution, VRXLinkResolution)
