/*
 * Maps a bare library name to the handle of an already loaded libX.so, and then to a symbol's
 * address; each failure is traced and yields null.
 */
#include "QorThrLibrary.h"
#include "Kernbase/QorDictionary.h"
#include "QorThrTrace.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <string>

void* QorThrLoadSymbol(const char* library, const char* symbol)
{
  std::string file = std::string("lib") + (library ? library : "") + ".so";
  bool plain = library && *library && !strchr(library, '/') && !strchr(library, '\\') && !strstr(library, "..");
  errno = 0;
  void* handle = nullptr;
  // RTLD_NOLOAD maps nothing itself: it yields a handle only if the library is already resident.
  if (plain && QorLoadLibrary(library)) handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    QorThrTraceAlways("Can't open library %s\n--> error = %d\n", file.c_str(), errno ? errno : ENOENT);
    return nullptr;
  }
  if (!symbol) return handle;
  void* found = dlsym(handle, symbol);
  if (!found) QorThrTraceAlways("Invalid Symbol %s in DLL\n", symbol);
  return found;
}
