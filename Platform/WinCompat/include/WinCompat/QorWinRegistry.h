#pragma once
// The registry: a read-only text file in the ".reg" layout.
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Norvane\Vaultrix\HomeDir]
//   @="/srv/pdm"                  ; the key's default value
//   "Name"="text"                 ; a named text value (\\ and \" escaped)
//   "Count"=dword:0000000a
//
// The file is UTF-8; ';' starts a comment line. It is $QOR_REGISTRY_FILE, else
// $XDG_CONFIG_HOME/qor/registry.reg, else ~/.config/qor/registry.reg; a missing file is an empty registry;
// the file is read again when its path or modification time changes. Roots HKEY_LOCAL_MACHINE,
// HKEY_CLASSES_ROOT and HKEY_CURRENT_USER; key and value names compare without case.
#pragma GCC visibility push(default)
#include <cstdint>
#include <string>

struct QorRegKeyRecord;
typedef QorRegKeyRecord* HKEY;
typedef long LSTATUS;
typedef uint32_t DWORD;
typedef uint32_t REGSAM;

extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define KEY_READ 0x20019u
#define REG_SZ 1u
#define REG_DWORD 4u

// Opens `subKey` under `root` for reading: ERROR_SUCCESS and a key to close with RegCloseKey, or
// ERROR_FILE_NOT_FOUND.
LSTATUS RegOpenKeyExW(HKEY root, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result);
// Reads a value (null or "" names the default value). REG_SZ values are UTF-16 with their terminator,
// REG_DWORD values four bytes. `size` gives the buffer's size in bytes and receives the value's size;
// ERROR_MORE_DATA (nothing written) when the buffer is too short, ERROR_FILE_NOT_FOUND when absent.
// A null buffer asks for the size only.
LSTATUS RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD* reserved, DWORD* type, uint8_t* data,
                         DWORD* size);
LSTATUS RegCloseKey(HKEY key);

// Convenience: the text of a value in UTF-8 ("" names the default value); false when absent.
bool QorRegistryReadText(HKEY root, const std::string& subKey, const std::string& valueName, std::string& out);

// Parses registry text (the file's content) into a fresh registry used instead of the file until
// QorRegistryUseFile is called; answers the number of lines that could not be read.
int QorRegistryParseText(const std::string& text);
void QorRegistryUseFile();
#pragma GCC visibility pop
