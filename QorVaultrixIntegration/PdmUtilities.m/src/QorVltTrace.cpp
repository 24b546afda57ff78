// The trace channel of the PDM integration.
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "Kernbase/QorUnicodeString.h"

#include <string>

// Sends the integration's trace lines to one channel, all at level 4. The overloads with a value
// first ask whether that level is active, which spares the conversion and joining of strings when
// it is not.
static QorTrace gTraceVlt("QorVlt", "Vaultrix Integration", 0, "STDERR", 1024);

QorTrace* GetTraceVlt() { return &gTraceVlt; }

// A null text is printed as an empty line.
void QorVltTrace(const char* text) { gTraceVlt.TraPrint(4, text ? text : ""); }

void QorVltTrace(const char* label, const QorUnicodeString& value)
{
  if (!gTraceVlt.IsActive(4)) return;
  gTraceVlt.TraPrint(4, std::string(label ? label : "") + value.ToUtf8());
}

void QorVltTrace(const char* label, long value)
{
  if (!gTraceVlt.IsActive(4)) return;
  gTraceVlt.TraPrint(4, std::string(label ? label : "") + std::to_string(value));
}
