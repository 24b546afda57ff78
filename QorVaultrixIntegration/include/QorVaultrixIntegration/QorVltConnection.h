#pragma once
// The connection to the PDM and the services the integration's libraries build on. Every service answers
// a 16-bit code (0 success, 1 failure, 3 where stated) and fills a dispatch holder; a failed automation
// call (unknown member, server gone) is a failure code, never success.
#pragma GCC visibility push(default)
#include "Automation/QorDispatchDriver.h"
#include "Kernbase/QorUnicodeString.h"
#include <cstdint>
#include <string>

// The process-wide application record: name "Orvex", connected and batch-mode flags, an empty text.
struct CCADDllApp {
  QorUnicodeString m_appName{"Orvex"};
  int16_t m_connected = 0;
  int16_t m_batchMode = 0;
  QorUnicodeString m_empty;
};
CCADDllApp& QorVltApp();

// The path of the PDM's INI file from the registry: 0, or 1 when the key or its value is missing or does
// not fit 256 bytes. The value (UTF-16) is converted to UTF-8.
int16_t GetPdmIniPath(std::string& path);
// The application object (out-of-process: attached to a running instance, else a started one; code 3
// when attaching failed and nothing could be started... see the connection's source).
int16_t GetApplication();
int16_t CreateCadInterface();
int16_t GetGuiServices(QorDispatchDriver& out);
int16_t GetConfigObject(QorDispatchDriver& out);
int16_t CreateRecordList(QorDispatchDriver& out);
int16_t GetUtilityService(QorDispatchDriver& out);
int16_t GetApplicationSettings();
int16_t GetSettingsCatalogue(QorDispatchDriver& out);
int16_t GetAdministration(QorDispatchDriver& out);
int16_t ReadPdmConfigValue(const QorUnicodeString& scope, const QorUnicodeString& section,
                           const QorUnicodeString& key, const QorUnicodeString& defaultValue,
                           QorUnicodeString& value);
int16_t WritePdmConfigValue(const QorUnicodeString& scope, const QorUnicodeString& section,
                            const QorUnicodeString& key, const QorUnicodeString& value);
int16_t RegisterCadApplication();

// The process-wide holders.
QorDispatchDriver& QorVltApplicationHolder();
QorDispatchDriver& QorVltCadInterface();
QorDispatchDriver& QorVltApplicationSettings();
// The mode of the last connect attempt.
bool QorVltIsOutOfProcess();

// One operation the user asked of the PDM (a check-in, a save, ...): the first PDM call that failed during
// it (the server gone, a call refused) is told to the user when the operation ends, in the PDM's message
// box: "<operation> failed: <reason>" under the caption "Vaultrix". Operations nest: the outermost tells.
class QorVltUserOperation {
public:
  explicit QorVltUserOperation(const char* name);
  ~QorVltUserOperation();
  QorVltUserOperation(const QorVltUserOperation&) = delete;
  QorVltUserOperation& operator=(const QorVltUserOperation&) = delete;

private:
  bool _outer;
};
// Traces a failed PDM call ("<where>: <what>") and notes it for the user operation running.
void QorVltCallFailed(const char* where, const QorOleException& e);
// The reason told for a failed call: the server that no longer answers, or the PDM's own text.
std::string QorVltFailureReason(const QorOleException& e);
#pragma GCC visibility pop
