#pragma once
// Initialisation, the class registry, object creation and running objects.
//
// Classes are registered in the registry (WinCompat): HKEY_CLASSES_ROOT\<ProgID>\CLSID holds "{...}";
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names a library and \LocalServer32 a program (with its
// arguments, split on blanks, no shell). Creation prefers the library: it is loaded once (never unloaded)
// and its C function QorAutomationCreateObject(const CLSID*, IDispatch**) makes the object. A program is
// started when no object of the class is running, and asked for its object over a UNIX-domain socket in the
// private runtime folder (see docs/automation-protocol.md).
#pragma GCC visibility push(default)
#include "Automation/QorOleTypes.h"

// S_OK the first time in a thread, S_FALSE after; never balanced.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);
HRESULT QorCLSIDFromProgID(const char* progId, CLSID* clsid);
// A new object of the class: REGDB_E_CLASSNOTREG when neither a library nor a program is registered.
HRESULT QorCoCreateInstance(const CLSID& clsid, IDispatch** out);
// The running object of the class: MK_E_UNAVAILABLE when none runs.
HRESULT GetActiveObject(const CLSID& clsid, void* reserved, IUnknown** out);

// Server side of out-of-process objects. The running object of a class is offered on the socket
// "<runtime folder>/<CLSID>.sock"; QorAutomationServe serves its connections on the calling thread, one
// request at a time, until `quit` answers true and no connection is left (checked every 100 ms); a server
// started for its clients (`endWithLastClient`) also ends when the last of them is gone, even one that died
// without asking. Peers of another user are refused. A registration that fails tells why in `reason` (another
// server of the class runs, no private runtime folder, a socket path too long for a socket, ...).
#include <functional>
#include <string>
HRESULT QorRegisterActiveObject(const CLSID& clsid, IDispatch* object, std::string* reason = nullptr);
int QorAutomationServe(const std::function<bool()>& quit, bool endWithLastClient = false);
// The private runtime folder ($QOR_AUTOMATION_DIR, else $XDG_RUNTIME_DIR/qor-automation, else
// ~/.cache/qor-automation), made with mode 0700; "" when it cannot be made or is not this user's alone.
std::string QorAutomationRuntimeFolder();
// Reaps the local servers this process started that have ended, waiting up to `waitMs` for them: the number
// still running.
int QorAutomationReapServers(int waitMs);

// Entry point of an in-process server library.
typedef HRESULT (*QorAutomationCreateObjectFunction)(const CLSID* clsid, IDispatch** out);
#pragma GCC visibility pop
