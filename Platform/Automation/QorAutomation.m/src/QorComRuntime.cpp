// Initialisation, the class registry and in-process creation.
#include "Automation/QorComRuntime.h"

#include "QorOutOfProcess.h"
#include "Kernbase/QorUnicodeString.h"
#include "WinCompat/QorWinRegistry.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace {
// Kept per thread, so the first CoInitialize on each thread returns S_OK and later ones there
// return S_FALSE, which still passes SUCCEEDED.
thread_local bool tInitialised = false;
std::mutex gLibLock;
std::map<std::string, void*> gLibraries; // loaded server libraries, never unloaded

std::string ClsidText(const CLSID& clsid)
{
  char text[39];
  QorGuidToString(clsid, text);
  return text;
}
} // namespace

HRESULT CoInitialize(void*)
{
  if (tInitialised) return S_FALSE;
  tInitialised = true;
  return S_OK;
}

// Leaves tInitialised set, so a CoInitialize after it on the same thread returns S_FALSE.
void CoUninitialize() {}

HRESULT QorCLSIDFromProgID(const char* progId, CLSID* clsid)
{
  if (!progId || !*progId || !clsid) return CO_E_CLASSSTRING;
  std::string id(progId);
  // A ProgID names one key: separators would reach other keys.
  if (id.find_first_of("\\/") != std::string::npos) return CO_E_CLASSSTRING;
  std::string text;
  // For the ProgID "A.B" this reads the default value of "A.B\CLSID", which must hold the class id
  // as text.
  if (!QorRegistryReadText(HKEY_CLASSES_ROOT, id + "\\CLSID", "", text)) return CO_E_CLASSSTRING;
  if (!QorGuidFromString(text.c_str(), *clsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid)
{
  if (!progId) return CO_E_CLASSSTRING;
  return QorCLSIDFromProgID(QorUnicodeString(progId).ToUtf8().c_str(), clsid);
}

HRESULT QorCoCreateInstance(const CLSID& clsid, IDispatch** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  std::string key = "CLSID\\" + ClsidText(clsid);
  std::string library;
  // An in-process server wins over a local one; once a library is named here, a failure to load it
  // returns without trying LocalServer32.
  if (QorRegistryReadText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", library) && !library.empty()) {
    void* handle = nullptr;
    {
      std::lock_guard<std::mutex> g(gLibLock);
      auto it = gLibraries.find(library);
      if (it != gLibraries.end()) {
        handle = it->second;
      } else {
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call; a failed load is
        // not stored, so the next request tries again.
        handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return REGDB_E_CLASSNOTREG;
        gLibraries[library] = handle;
      }
    }
    // Runs after gLibLock is released, so a server that creates further objects from its own
    // create function does not deadlock on the non-recursive mutex.
    auto create = reinterpret_cast<QorAutomationCreateObjectFunction>(dlsym(handle, "QorAutomationCreateObject"));
    if (!create) return REGDB_E_CLASSNOTREG;
    HRESULT hr = create(&clsid, out);
    if (SUCCEEDED(hr) && !*out) hr = E_FAIL;
    return hr;
  }
  std::string program;
  if (QorRegistryReadText(HKEY_CLASSES_ROOT, key + "\\LocalServer32", "", program) && !program.empty())
    return QorLocalServerCreate(clsid, program, out);
  return REGDB_E_CLASSNOTREG;
}

HRESULT GetActiveObject(const CLSID& clsid, void*, IUnknown** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  return QorConnectActiveObject(clsid, out);
}
