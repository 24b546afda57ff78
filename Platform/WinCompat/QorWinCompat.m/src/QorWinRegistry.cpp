// The registry file: parsing, lookup and the Win32-style calls over it.
#include "WinCompat/QorWinRegistry.h"

#include "Kernbase/QorEnv.h"
#include "Kernbase/QorFiles.h"
#include "QorWinText.h"
#include "Kernbase/QorUnicodeString.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>

// Answers Win32-style registry reads from a text file parsed into nested maps, keys by normalised
// path and then values by lower-case name. A lookup takes the lock, lets Refresh reload the file
// if it changed, and then searches the maps. An open key stores a path rather than a pointer into
// the maps, so it survives a reload, though a later query may find its key gone. Text given to
// QorRegistryParseText replaces the file as the source until QorRegistryUseFile is called.
struct QorRegKeyRecord {
  std::string path; // lower-case "root\sub\key"
  bool root;
};

// The predefined keys are static objects; their root flag keeps RegCloseKey from deleting them.
static QorRegKeyRecord gClassesRoot{"hkey_classes_root", true};
static QorRegKeyRecord gCurrentUser{"hkey_current_user", true};
static QorRegKeyRecord gLocalMachine{"hkey_local_machine", true};
HKEY const HKEY_CLASSES_ROOT = &gClassesRoot;
HKEY const HKEY_CURRENT_USER = &gCurrentUser;
HKEY const HKEY_LOCAL_MACHINE = &gLocalMachine;

namespace {

struct Value {
  DWORD type = REG_SZ;
  std::string text; // UTF-8 for REG_SZ
  DWORD number = 0;
};
typedef std::map<std::string, Value> Values; // by lower-case name; "" is the default value

struct Registry {
  std::map<std::string, Values> keys; // by lower-case path
  bool fromText = false;
  std::string filePath;
  struct timespec mtime = {0, 0};
  // -1 means that no file content is loaded, which no real file size can match.
  off_t fileSize = -1;
};

// Guards gRegistry, including the reload inside a lookup, so even a plain read must hold it.
std::mutex gLock;
Registry gRegistry;

// Reads a quoted string at s[pos] ('"' expected); pos ends after the closing quote.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out)
{
  if (pos >= s.size() || s[pos] != '"') return false;
  out.clear();
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '\\' && pos + 1 < s.size()) {
      out += s[++pos];
    } else if (c == '"') {
      ++pos;
      return true;
    } else {
      out += c;
    }
  }
  return false;
}

// Normalises a key path: lower case, separators '\', no empty components.
std::string NormaliseKey(std::string_view path)
{
  std::string out;
  std::string part;
  auto flush = [&]() {
    if (part.empty()) return;
    if (!out.empty()) out += '\\';
    out += QorWinLower(part);
    part.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') flush();
    else part += c;
  }
  flush();
  return out;
}

// Fills keys and returns the number of rejected lines; a bad line is skipped and parsing goes on.
// A rejected header also clears the current key, so the value lines under it count as bad too: an
// unknown root followed by two values adds 3.
int Parse(const std::string& text, std::map<std::string, Values>& keys)
{
  int bad = 0;
  Values* current = nullptr;
  QorForEachLine(text, [&](std::string_view raw, int) {
    std::string line = QorWinTrim(raw);
    if (line.empty() || line[0] == ';') return;
    if (line[0] == '[') {
      // The last bracket closes the header, so a key name may itself contain ']'. An empty "[]"
      // has it at position 1 and is refused.
      size_t close = line.rfind(']');
      if (close == std::string::npos || close < 2) {
        current = nullptr;
        ++bad;
        return;
      }
      std::string key = NormaliseKey(std::string_view(line).substr(1, close - 1));
      std::string rootName = key.substr(0, key.find('\\'));
      if (rootName != gClassesRoot.path && rootName != gCurrentUser.path && rootName != gLocalMachine.path) {
        current = nullptr;
        ++bad;
        return;
      }
      // The key is created even if no value follows, and a repeated header adds to the same key.
      // The pointer stays valid while other keys are inserted, because std::map does not move its
      // elements.
      current = &keys[key];
      return;
    }
    if (!current) {
      ++bad;
      return;
    }
    std::string name;
    size_t pos = 0;
    // '@' leaves the name empty, which is how the default value is stored.
    if (line[0] == '@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      ++bad;
      return;
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') {
      ++bad;
      return;
    }
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    Value v;
    std::string_view rest = std::string_view(line).substr(pos);
    if (rest.substr(0, 6) == "dword:") {
      std::string hex(rest.substr(6));
      // At most eight hex digits fit in 32 bits, so the conversion below cannot overflow;
      // dword:0000000a gives 10.
      if (hex.empty() || hex.size() > 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        ++bad;
        return;
      }
      v.type = REG_DWORD;
      v.number = DWORD(std::strtoul(hex.c_str(), nullptr, 16));
    } else {
      size_t q = pos;
      if (!ReadQuoted(line, q, v.text)) {
        ++bad;
        return;
      }
    }
    (*current)[QorWinLower(name)] = std::move(v);
  });
  return bad;
}

std::string Env(const char* name)
{
  // An unset variable and an empty one look the same to the callers, which then try the next
  // location.
  const char* v = QorGetEnv(name);
  return v ? v : "";
}

std::string RegistryFilePath()
{
  std::string path = Env("QOR_REGISTRY_FILE");
  if (!path.empty()) return path;
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = Env("HOME");
    if (home.empty()) return std::string();
    config = home + "/.config";
  }
  return config + "/qor/registry.reg";
}

// Brings the registry up to date with its file (the lock is held).
void Refresh()
{
  if (gRegistry.fromText) return;
  std::string path = RegistryFilePath();
  struct stat st;
  bool exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
  // Same path, size and modification time, down to the nanosecond, count as unchanged, so most
  // lookups cost one stat and no read.
  if (path == gRegistry.filePath && exists && gRegistry.fileSize == st.st_size &&
      gRegistry.mtime.tv_sec == st.st_mtim.tv_sec && gRegistry.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return;
  // There was no file before and there still is none, so the empty registry stands.
  if (path == gRegistry.filePath && !exists && gRegistry.fileSize < 0) return;
  gRegistry.keys.clear();
  gRegistry.filePath = path;
  gRegistry.fileSize = -1;
  gRegistry.mtime = {0, 0};
  if (!exists) return;
  std::string text;
  // The size stays at -1 after a failed read, so the next lookup tries the file again.
  if (QorReadWholeFile(path, text, 16u << 20) != 0) return;
  Parse(text, gRegistry.keys);
  gRegistry.fileSize = st.st_size;
  gRegistry.mtime = st.st_mtim;
}

bool KeyExists(const std::string& path)
{
  auto it = gRegistry.keys.lower_bound(path);
  if (it == gRegistry.keys.end()) return false;
  return it->first == path || (it->first.size() > path.size() && it->first.compare(0, path.size(), path) == 0 &&
                               it->first[path.size()] == '\\');
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY root, const char16_t* subKey, DWORD, REGSAM, HKEY* result)
{
  if (!root || !result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string sub = subKey ? QorUnicodeString(subKey).ToUtf8() : std::string();
  // The root may be any open key, since its record holds the full path. A null or empty subKey
  // leaves a trailing separator that normalising removes, giving the path of the root key itself.
  std::string path = NormaliseKey(root->path + "\\" + sub);
  std::lock_guard<std::mutex> g(gLock);
  Refresh();
  if (!KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  *result = new QorRegKeyRecord{path, false};
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD*, DWORD* type, uint8_t* data, DWORD* size)
{
  if (!key) return ERROR_INVALID_HANDLE;
  std::string name = valueName ? QorWinLower(QorUnicodeString(valueName).ToUtf8()) : std::string();
  std::lock_guard<std::mutex> g(gLock);
  Refresh();
  auto k = gRegistry.keys.find(key->path);
  if (k == gRegistry.keys.end()) return ERROR_FILE_NOT_FOUND;
  auto v = k->second.find(name);
  if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
  // The type is written before the buffer is examined, so a caller gets it from a size query and
  // with ERROR_MORE_DATA as well.
  if (type) *type = v->second.type;
  std::u16string wide;
  DWORD needed;
  if (v->second.type == REG_DWORD) {
    needed = sizeof(DWORD);
  } else {
    wide = QorUnicodeString(v->second.text).ToU16String();
    // Sizes are in bytes and include the terminator: "abc" needs (3 + 1) * 2 = 8.
    needed = DWORD((wide.size() + 1) * sizeof(char16_t));
  }
  if (!size) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  if (!data) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (v->second.type == REG_DWORD) std::memcpy(data, &v->second.number, sizeof(DWORD));
  else std::memcpy(data, wide.c_str(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
  if (!key) return ERROR_INVALID_HANDLE;
  // Only records allocated by RegOpenKeyExW are freed, so such a key must be closed once and not
  // used afterwards.
  if (!key->root) delete key;
  return ERROR_SUCCESS;
}

bool QorRegistryReadText(HKEY root, const std::string& subKey, const std::string& valueName, std::string& out)
{
  if (!root) return false;
  std::string path = NormaliseKey(root->path + "\\" + subKey);
  std::lock_guard<std::mutex> g(gLock);
  Refresh();
  auto k = gRegistry.keys.find(path);
  if (k == gRegistry.keys.end()) return false;
  auto v = k->second.find(QorWinLower(valueName));
  // A number is not converted to text; it answers false, and out is left as it was.
  if (v == k->second.end() || v->second.type != REG_SZ) return false;
  out = v->second.text;
  return true;
}

int QorRegistryParseText(const std::string& text)
{
  std::lock_guard<std::mutex> g(gLock);
  gRegistry.keys.clear();
  // Makes Refresh return at once, so a file on disk cannot overwrite the parsed text.
  gRegistry.fromText = true;
  return Parse(text, gRegistry.keys);
}

void QorRegistryUseFile()
{
  std::lock_guard<std::mutex> g(gLock);
  // The default state clears fromText and sets the size to -1, so the next lookup loads the file
  // if there is one.
  gRegistry = Registry();
}
