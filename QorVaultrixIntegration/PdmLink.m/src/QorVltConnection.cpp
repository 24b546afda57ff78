// The one connection of the process to the PDM: modes, objects, connect and disconnect, configuration
// values, batch mode and the registration of the application and its file types.
#include "QorVaultrixIntegration/QorVltConnection.h"

#include "QorVaultrixIntegration/QorVltFileTypes.h"
#include "QorVaultrixIntegration/QorVltMembers.h"
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltTrace.h"

#include "Automation/QorComRuntime.h"
#include "WinCompat/QorWinRegistry.h"
#include "WinCompat/QorWinServices.h"

using namespace QorVlt;

namespace {

// Connects the process to the PDM through automation objects kept in process-wide holders.
// VaultrixInitialize picks the mode from the INI file, fills the CAD interface holder, opens it
// for the application and sets m_connected; VaultrixTerminate closes and releases what was filled.
// The functions that go from the CAD interface to its session, services or settings need that
// holder filled first. Automation failures arrive as QorOleException and become return codes.
// Those passed to QorVltCallFailed inside a QorVltUserOperation compete for one message: the first
// is shown when the outermost operation ends.
bool gOutOfProcess = false;
// Set while the in-process CAD interface is held, so a second VaultrixInitialize opens the
// existing object again instead of creating another. A failed open and VaultrixTerminate both
// clear it.
bool gCadCreated = false;
// Separates an instance launched by GetApplication from one that was already running;
// QuitStartedInstance leaves the latter alone.
bool gApplicationStarted = false;

// Holds the launched instance apart from the application holder, because AttachRunning releases
// and refills that one at each call.
QorDispatchDriver& StartedInstance()
{
  static QorDispatchDriver d;
  return d;
}

const char* const kProgApplication = "Vaultrix.Application";
const char* const kProgCad = "VzxCAD.VzxCADInterface";
const char* const kProgGui = "VzxGUISrv.VzxGUIServices";
const char* const kProgConfig = "VzxApplic.VzxConfig";
const char* const kProgRecordList = "VzxRecList.VzxRecordList";
const char* const kIniFile = "VAURIX32.INI";

void FailureBox(const char* text) { MessageBoxW(nullptr, QorUnicodeString(text).ToU16String().c_str(), u"Vaultrix", MB_OK); }

void TraceFailure(const char* where, const QorOleException& e) { QorVltCallFailed(where, e); }

// The user operation running (main thread only): its name, depth, and the first failure met.
struct UserOperation {
  int depth = 0;
  std::string name, failure;
};
UserOperation& Running()
{
  static UserOperation running;
  return running;
}

// Creates an object of the ProgID into the holder: 0; 1 without a message box when the ProgID is unknown,
// 1 with the box when creation fails.
int16_t CreateInto(QorDispatchDriver& holder, const char* progId, const char* failure)
{
  CLSID clsid;
  if (FAILED(QorCLSIDFromProgID(progId, &clsid))) return 1;
  try {
    holder.CreateDispatch(clsid);
  } catch (const QorOleException&) {
    FailureBox(failure);
    return 1;
  }
  return 0;
}

// Attaches the application holder to a running instance: 0, else 3.
int16_t AttachRunning()
{
  // Released before the search, so a return of 3 leaves the holder empty rather than pointing at
  // an earlier instance.
  QorVltApplicationHolder().ReleaseDispatch();
  CLSID clsid;
  if (FAILED(QorCLSIDFromProgID(kProgApplication, &clsid))) return 3;
  IUnknown* running = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &running)) || !running) return 3;
  IDispatch* p = nullptr;
  HRESULT hr = running->QueryInterface(IID_QorBaseUnknown, reinterpret_cast<void**>(&p));
  // QueryInterface has added its own reference to p, so the one from GetActiveObject is given back
  // here, also when the query failed.
  running->Release();
  if (FAILED(hr) || !p) return 3;
  QorVltApplicationHolder().AttachDispatch(p);
  return 0;
}

// Ends an instance the integration started: member 10, 100 × 1 ms, release.
void QuitStartedInstance()
{
  if (!gApplicationStarted) return;
  try {
    QorVltCall(StartedInstance(), AppQuit, nullptr);
  } catch (const QorOleException& e) {
    TraceFailure("quitting the started PDM", e);
  }
  // The pause of at least 100 ms lies between the quit call and the release of the last reference
  // held here; it is kept even when the quit call threw.
  for (int i = 0; i < 100; ++i) Sleep(1);
  StartedInstance().ReleaseDispatch();
  gApplicationStarted = false;
}

// The session of the CAD interface.
int16_t CadSessionOf(QorDispatchDriver& session) { return QorVltChild(QorVltCadInterface(), CadSession, session); }

int16_t ReadBatchMode()
{
  CCADDllApp& app = QorVltApp();
  QorUnicodeString value;
  int16_t rc = ReadPdmConfigValue("$Admin", app.m_appName, "BATCH_MODE", "FALSE", value);
  // The comparison is exact: a missing entry comes back as the default FALSE and gives 0, while
  // TRUE gives 1.
  app.m_batchMode = value.View() == u"FALSE" ? 0 : 1;
  return rc;
}

// Builds the key the configuration object expects: scope $Admin, section App and key BATCH_MODE
// give $Admin\App\BATCH_MODE. The path starts as a copy, so the caller's scope stays unchanged.
QorUnicodeString ConfigPath(const QorUnicodeString& scope, const QorUnicodeString& section, const QorUnicodeString& key)
{
  QorUnicodeString path(scope);
  path.Append("\\").Append(section).Append("\\").Append(key);
  return path;
}

} // namespace

CCADDllApp& QorVltApp()
{
  static CCADDllApp app;
  return app;
}

QorDispatchDriver& QorVltApplicationHolder()
{
  static QorDispatchDriver d;
  return d;
}

QorDispatchDriver& QorVltCadInterface()
{
  static QorDispatchDriver d;
  return d;
}

QorDispatchDriver& QorVltApplicationSettings()
{
  static QorDispatchDriver d;
  return d;
}

bool QorVltIsOutOfProcess() { return gOutOfProcess; }

std::string QorVltFailureReason(const QorOleException& e)
{
  HRESULT hr = e.GetCode();
  if (hr == RPC_E_DISCONNECTED || hr == RPC_E_SERVERFAULT || hr == CO_E_SERVER_EXEC_FAILURE || hr == MK_E_UNAVAILABLE)
    return "Vaultrix does not answer (its server ended or cannot be reached)";
  return e.what();
}

void QorVltCallFailed(const char* where, const QorOleException& e)
{
  QorVltTrace((std::string(where) + ": " + e.what()).c_str());
  UserOperation& op = Running();
  // The first failure is kept because later ones are often its consequences. Outside a user
  // operation the trace is the only record.
  if (op.depth > 0 && op.failure.empty()) op.failure = QorVltFailureReason(e);
}

// The old depth decides who owns the message: the first operation sees 0 and becomes the outer
// one, an operation nested in it sees 1 and leaves name and failure as they are.
QorVltUserOperation::QorVltUserOperation(const char* name) : _outer(Running().depth++ == 0)
{
  if (!_outer) return;
  Running().name = name;
  Running().failure.clear();
}

QorVltUserOperation::~QorVltUserOperation()
{
  UserOperation& op = Running();
  --op.depth;
  if (!_outer || op.failure.empty()) return;
  // The text is complete before the box opens. MessageBox dispatches messages while it is up, and
  // an operation started from one of them would overwrite the shared name and failure.
  std::string text = op.name + " failed: " + op.failure;
  op.failure.clear();
  FailureBox(text.c_str());
}

int16_t GetPdmIniPath(std::string& path)
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norvane\\Vaultrix\\HomeDir", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 1;
  // Room for 127 UTF-16 characters and the terminator; a longer value makes the query fail and the
  // function return 1.
  uint8_t buffer[256];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  LSTATUS rc = RegQueryValueExW(key, nullptr, nullptr, &type, buffer, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return 1;
  // The value is UTF-16: converted to UTF-8 (a path outside Latin-1 stays the same path).
  std::u16string wide(reinterpret_cast<const char16_t*>(buffer), size / 2);
  // The size counts bytes and can include the terminator, which the registry does not guarantee. A
  // value of C:\Vx stored with its terminator gives 12 bytes, so 6 units, cut here to 5 before the
  // rest of the path is added.
  size_t end = wide.find(u'\0');
  if (end != std::u16string::npos) wide.resize(end);
  path = QorUnicodeString(wide).ToUtf8() + "\\LocalConfig\\Vaurix32.ini";
  return 0;
}

// Out of process, a running instance is preferred, and one is launched when none can be attached.
// In process, each call drops the held object and creates a new one. The result is 0, 1 when
// creation fails, or 3 when the launched instance cannot be attached, so callers test for nonzero.
int16_t GetApplication()
{
  if (gOutOfProcess) {
    if (AttachRunning() == 0) return 0;
    CLSID clsid;
    if (FAILED(QorCLSIDFromProgID(kProgApplication, &clsid))) return 1;
    StartedInstance().ReleaseDispatch();
    try {
      StartedInstance().CreateDispatch(clsid);
    } catch (const QorOleException&) {
      FailureBox("Failed to create Vaultrix.Application object");
      return 1;
    }
    // Set before the attach, so that QuitStartedInstance can still end the launched instance if
    // the attach returns 3.
    gApplicationStarted = true;
    return AttachRunning();
  }
  QorVltApplicationHolder().ReleaseDispatch();
  return CreateInto(QorVltApplicationHolder(), kProgApplication, "Failed to create Vaultrix.Application object");
}

int16_t CreateCadInterface()
{
  return CreateInto(QorVltCadInterface(), kProgCad, "Failed to create IVzxCADInterface object");
}

// In process, the session's registry is asked first; an object created here is added to it under
// the same name, so later calls can find it instead of creating their own. Out of process, the
// application supplies the services for the given session.
int16_t GetGuiServices(QorDispatchDriver& out)
{
  try {
    QorDispatchDriver session;
    if (CadSessionOf(session)) return 1;
    if (gOutOfProcess) {
      if (GetApplication()) return 1;
      return QorVltChild(QorVltApplicationHolder(), AppGuiServices, out, session.Get());
    }
    QorDispatchDriver registry;
    if (QorVltChild(session, SessionServices, registry)) return 1;
    if (QorVltChild(registry, RegistryService, out, "VzxGUIService") == 0) return 0;
    if (CreateInto(out, kProgGui, "Failed to create IVzxGUIServices object")) return 1;
    int32_t added = 0;
    QorVltCall(registry, RegistryAdd, &added, "VzxGUIService", out.Get());
    return 0;
  } catch (const QorOleException& e) {
    TraceFailure("GetGuiServices", e);
    return 1;
  }
}

int16_t GetConfigObject(QorDispatchDriver& out)
{
  // Before the connection there may be no session to ask, so a free-standing configuration object
  // is created; once connected, the session's own is used.
  if (!QorVltApp().m_connected) return CreateInto(out, kProgConfig, "Failed to create IVzxConfig object");
  try {
    QorDispatchDriver session;
    if (CadSessionOf(session)) return 1;
    return QorVltChild(session, SessionConfig, out);
  } catch (const QorOleException& e) {
    TraceFailure("GetConfigObject", e);
    return 1;
  }
}

int16_t CreateRecordList(QorDispatchDriver& out)
{
  if (gOutOfProcess) {
    try {
      if (GetApplication()) return 1;
      return QorVltChild(QorVltApplicationHolder(), AppNewRecordList, out);
    } catch (const QorOleException& e) {
      TraceFailure("CreateRecordList", e);
      return 1;
    }
  }
  out.ReleaseDispatch();
  return CreateInto(out, kProgRecordList, "Failed to create IVzxRecordList object");
}

int16_t GetUtilityService(QorDispatchDriver& out)
{
  try {
    QorDispatchDriver session, registry;
    if (CadSessionOf(session) || QorVltChild(session, SessionServices, registry)) return 1;
    return QorVltChild(registry, RegistryService, out, "VzxUtil");
  } catch (const QorOleException& e) {
    TraceFailure("GetUtilityService", e);
    return 1;
  }
}

int16_t GetSettingsCatalogue(QorDispatchDriver& out)
{
  try {
    return QorVltChild(QorVltCadInterface(), CadSettingsCatalogue, out);
  } catch (const QorOleException& e) {
    TraceFailure("GetSettingsCatalogue", e);
    return 1;
  }
}

int16_t GetAdministration(QorDispatchDriver& out)
{
  try {
    return QorVltChild(QorVltCadInterface(), CadAdministration, out);
  } catch (const QorOleException& e) {
    TraceFailure("GetAdministration", e);
    return 1;
  }
}

// Refills the shared settings holder for the current application name. The file type functions
// call this before they read the holder, so they do not depend on an earlier call having done it.
int16_t GetApplicationSettings()
{
  try {
    QorDispatchDriver catalogue;
    if (QorVltChild(QorVltCadInterface(), CadSettingsCatalogue, catalogue)) return 1;
    return QorVltChild(catalogue, CatalogueSettings, QorVltApplicationSettings(), QorVltApp().m_appName);
  } catch (const QorOleException& e) {
    TraceFailure("GetApplicationSettings", e);
    return 1;
  }
}

int16_t ReadPdmConfigValue(const QorUnicodeString& scope, const QorUnicodeString& section, const QorUnicodeString& key,
                           const QorUnicodeString& defaultValue, QorUnicodeString& value)
{
  QorDispatchDriver config;
  if (GetConfigObject(config)) return 1;
  try {
    QorVltCall(config, ConfigIniFile, nullptr, kIniFile);
    QorUnicodeString read;
    QorVltCall(config, ConfigGet, &read, ConfigPath(scope, section, key));
    // An entry stored as empty cannot be told from a missing one: both give the default. On
    // failure the caller's value is left untouched, since the result goes through a local first.
    value = read.IsEmpty() ? defaultValue : read;
    return 0;
  } catch (const QorOleException& e) {
    TraceFailure("ReadPdmConfigValue", e);
    return 1;
  }
}

int16_t WritePdmConfigValue(const QorUnicodeString& scope, const QorUnicodeString& section, const QorUnicodeString& key,
                            const QorUnicodeString& value)
{
  QorDispatchDriver config;
  if (GetConfigObject(config)) return 1;
  try {
    QorVltCall(config, ConfigIniFile, nullptr, kIniFile);
    QorVltCall(config, ConfigPut, nullptr, ConfigPath(scope, section, key), value);
    return 0;
  } catch (const QorOleException& e) {
    TraceFailure("WritePdmConfigValue", e);
    return 1;
  }
}

// An application the catalogue already knows is left as it is. Otherwise an entry with the file
// types is stored first, and then each type is linked to the metadata class of the same name.
int16_t RegisterCadApplication()
{
  const QorUnicodeString& appName = QorVltApp().m_appName;
  try {
    QorDispatchDriver catalogue;
    if (QorVltChild(QorVltCadInterface(), CadSettingsCatalogue, catalogue)) return 1;
    bool known = false;
    QorVltCall(catalogue, CatalogueKnows, &known, appName);
    if (known) return 0;
    QorDispatchDriver app;
    QorVltChild(catalogue, CatalogueNewApplication, app, appName, QorUnicodeString());
    const QorUnicodeString* types = QorVltFileTypeNames();
    if (!app.IsEmpty()) {
      for (int i = 0; i < QorVltFileTypeCount; ++i) QorVltCall(app, AppEntryAddFileType, nullptr, types[i]);
      QorVltCall(app, AppEntryStore, nullptr);
    }
    int16_t rc = 0;
    // Without settings the fileType holder stays empty in each round, so no link is made.
    bool settings = GetApplicationSettings() == 0;
    for (int i = 0; i < QorVltFileTypeCount; ++i) {
      // Declared inside the loop so that each type starts with empty holders; a class or file type
      // that is not found cannot be mistaken for the one of the previous round.
      QorDispatchDriver session, metadata, cls, fileTypes, fileType, link;
      rc = 1;
      if (CadSessionOf(session) || QorVltChild(session, SessionMetadata, metadata)) continue;
      QorVltChild(metadata, MetaClassByName, cls, types[i]);
      if (settings && QorVltChild(QorVltApplicationSettings(), SettingsFileTypes, fileTypes) == 0)
        QorVltChild(fileTypes, FileTypesByName, fileType, types[i]);
      if (cls.IsEmpty() || fileType.IsEmpty()) continue;
      if (QorVltChild(catalogue, CatalogueLink, link, fileType.Get())) continue;
      QorVltCall(link, LinkSetClass, nullptr, cls.Get());
      QorVltCall(link, LinkSetFlag, nullptr, true);
      QorVltCall(link, LinkStore, nullptr);
      rc = 0;
    }
    if (!app.IsEmpty()) {
      QorVltCall(app, AppEntryStore, nullptr);
      QorVltCall(app, AppEntryStore, nullptr);
    }
    return rc;
  } catch (const QorOleException& e) {
    TraceFailure("RegisterCadApplication", e);
    return 1;
  }
}

// Returns 1 when connected, else 0. COM is initialized before any object is asked for, and mode
// and connection flag are reset so that a failed repeat call does not leave the old state showing.
int VaultrixInitialize()
{
  CCADDllApp& app = QorVltApp();
  CoInitialize(nullptr);
  gOutOfProcess = false;
  app.m_connected = 0;
  QorVltTrace("--> VaultrixInitialize");
  std::string ini;
  int16_t rc = GetPdmIniPath(ini);
  bool iniFound = rc == 0;
  if (iniFound) {
    char value[257];
    // The section is the application name. A missing entry reads as NO, and since the test below
    // is exact, a value such as yes also selects the in-process mode.
    GetPrivateProfileStringA(app.m_appName.CastToCharPtr(), "OutOfProcess", "NO", value, sizeof value, ini.c_str());
    value[256] = 0;
    gOutOfProcess = std::string(value) == "YES";
  }
  if (gOutOfProcess) {
    try {
      // Each object comes from the one before: the application gives the engine, the engine gives
      // the entry and a session, the entry's two texts open that session, and the session is
      // handed over to obtain the CAD interface. CadReady must then give 0 before the application
      // is registered and opened.
      QorDispatchDriver engine, entry, session, unused, gui;
      if (GetApplication() || QorVltChild(QorVltApplicationHolder(), AppEngine, engine)) return 0;
      if (QorVltChild(engine, EngineEntry, entry, int32_t(0)) ||
          QorVltChild(engine, EngineNewSession, session, app.m_appName, kIniFile))
        return 0;
      QorUnicodeString text1, text7;
      QorVltCall(entry, EntryText1, &text1);
      QorVltCall(entry, EntryText7, &text7);
      QorVltChild(session, SessionOpen, unused, text1, text7, true);
      QorVltChild(QorVltApplicationHolder(), AppGuiServices, gui, session.Get());
      QorVltChild(QorVltApplicationHolder(), AppCadInterface, QorVltCadInterface(), session.Get());
      int16_t ready = 1;
      QorVltCall(QorVltCadInterface(), CadReady, &ready, app.m_appName, QorUnicodeString(), QorUnicodeString());
      if (ready == 0) {
        if (RegisterCadApplication() != 0) return 0;
        int16_t open = 1;
        QorVltCall(QorVltCadInterface(), CadOpen, &open, app.m_appName);
        if (open != 0) return 0;
        // Set before ReadBatchMode, because GetConfigObject uses the session's configuration only
        // when connected.
        app.m_connected = 1;
        ReadBatchMode();
        QorVltTrace("<-- VaultrixInitialize: connected out of process");
        return 1;
      }
    } catch (const QorOleException& e) {
      TraceFailure("VaultrixInitialize", e);
    }
    // Not ready: the started instance ends and the application object goes.
    GetApplication();
    QuitStartedInstance();
    QorVltApplicationHolder().ReleaseDispatch();
    return 0;
  }
  // With the interface already held, rc still carries the 0 from GetPdmIniPath and the open below
  // is tried again; without the INI file such a repeat call ends. A first call does not need the
  // file, as rc is replaced by the result of the creation.
  if (!gCadCreated) {
    rc = CreateCadInterface();
    if (rc == 0) gCadCreated = true;
  } else if (!iniFound) {
    return 0;
  }
  if (rc == 0) {
    try {
      int16_t open = 1;
      QorVltCall(QorVltCadInterface(), CadOpen, &open, app.m_appName);
      if (open == 0) {
        app.m_connected = 1;
        ReadBatchMode();
        QorVltTrace("<-- VaultrixInitialize: connected in process");
        return 1;
      }
    } catch (const QorOleException& e) {
      TraceFailure("VaultrixInitialize", e);
    }
  }
  // Reached when creation or opening did not succeed. A failing close is traced, and the holder
  // and flag are still reset, so the next call creates a new interface.
  try {
    QorVltCall(QorVltCadInterface(), CadClose, nullptr);
  } catch (const QorOleException& e) {
    TraceFailure("VaultrixInitialize", e);
  }
  QorVltCadInterface().ReleaseDispatch();
  gCadCreated = false;
  return 0;
}

// Does nothing but clear the flag when not connected. The settings go first, then the CAD
// interface is closed and released, and the application last, since the others were obtained
// through it out of process. A PDM that was already running before the connection keeps running.
void VaultrixTerminate()
{
  CCADDllApp& app = QorVltApp();
  if (app.m_connected) {
    QorVltApplicationSettings().ReleaseDispatch();
    try {
      QorVltCall(QorVltCadInterface(), CadClose, nullptr);
    } catch (const QorOleException& e) {
      TraceFailure("VaultrixTerminate", e);
    }
    QorVltCadInterface().ReleaseDispatch();
    gCadCreated = false;
    if (gOutOfProcess) {
      GetApplication();
      QuitStartedInstance();
      QorVltApplicationHolder().ReleaseDispatch();
    } else {
      QorVltApplicationHolder().ReleaseDispatch();
    }
  }
  app.m_connected = 0;
}

// Reports the state cached at connection or by the last successful change, without asking the PDM;
// -1 means not connected.
int VaultrixGetBatchModeState()
{
  CCADDllApp& app = QorVltApp();
  if (!app.m_connected) return -1;
  return app.m_batchMode ? 1 : 0;
}

// The cached flag changes only after the write succeeded, so it keeps matching the stored value.
// Nothing is written when the mode is already on.
void VaultrixBatchModeTrue()
{
  CCADDllApp& app = QorVltApp();
  if (!app.m_connected || app.m_batchMode) return;
  if (WritePdmConfigValue("$Admin", app.m_appName, "BATCH_MODE", "TRUE") == 0) app.m_batchMode = 1;
}

void VaultrixBatchModeFalse()
{
  CCADDllApp& app = QorVltApp();
  if (!app.m_connected || !app.m_batchMode) return;
  if (WritePdmConfigValue("$Admin", app.m_appName, "BATCH_MODE", "FALSE") == 0) app.m_batchMode = 0;
}
