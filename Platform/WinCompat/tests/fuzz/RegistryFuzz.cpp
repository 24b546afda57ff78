// Registry text: any bytes parse without fault, and every value read back fits the size it reports.
#include "WinCompat/QorWinRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  QorRegistryParseText(std::string(reinterpret_cast<const char*>(data), size));
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT}) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, u"SOFTWARE\\Norvane\\Vaultrix\\HomeDir", 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    uint8_t buffer[256];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, buffer, &size) == ERROR_SUCCESS && size > sizeof buffer)
      __builtin_trap();
    RegCloseKey(key);
  }
  std::string text;
  QorRegistryReadText(HKEY_CLASSES_ROOT, "Vaultrix.Application\\CLSID", "", text);
  QorRegistryUseFile();
  return 0;
}
