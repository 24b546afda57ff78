#pragma once
// INI files, the message box, Sleep and Windows paths at the file-system boundary.
#pragma GCC visibility push(default)
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads `key` of `section` from the INI file `file` into `buffer` (at most size - 1 characters and a
// terminator): the value, else `defaultValue` when the file, the section or the key is missing. Lines
// "[section]" and "key=value"; ';' and '#' start comments; section and key compare without case after
// trimming blanks; the value is trimmed and one pair of enclosing double quotes removed; the first
// occurrence wins. Answers the number of characters copied.
uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                  char16_t* buffer, uint32_t size, const char16_t* file);
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                  uint32_t size, const char* file);
// The same lookup on INI text already read (UTF-8); false when the section or key is missing.
bool QorIniLookup(const std::string& text, const std::string& section, const std::string& key, std::string& out);

#define MB_OK 0x0u
#define IDOK 1
// Shows `text` under `caption` with an OK button and answers IDOK. With a handler installed (a display
// host) the handler shows it; otherwise one line "MessageBox[<caption>]: <text>" goes to standard error and
// to the message log, and the call returns at once.
int MessageBoxW(void* owner, const char16_t* text, const char16_t* caption, unsigned type);
typedef std::function<void(const std::string& caption, const std::string& text)> QorMessageBoxHandler;
void QorSetMessageBoxHandler(QorMessageBoxHandler handler);
// Lines of the message log ("MessageBox[<caption>]: <text>"), oldest first; cleared by the second call.
std::vector<std::string> QorMessageBoxLog();
void QorClearMessageBoxLog();

void Sleep(uint32_t milliseconds);

// A Windows path as a path of this system: '\' becomes '/'; a drive prefix ("C:") gives "" (no file); when
// the exact path does not exist, each component is matched without case in its folder (first in byte order).
std::string QorNativePath(const std::string& path);
// Splits at the last '/' or '\': folder (without the separator) and file name.
void QorSplitPath(const std::string& path, std::string& folder, std::string& fileName);
#pragma GCC visibility pop
