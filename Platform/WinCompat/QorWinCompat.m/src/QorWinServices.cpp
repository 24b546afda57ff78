// INI files, the message box, Sleep and Windows paths.
#include "WinCompat/QorWinServices.h"

#include "Kernbase/QorFiles.h"
#include "QorWinText.h"
#include "Kernbase/QorUnicodeString.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>

namespace {

// Stands in for a few Windows services on a POSIX system. The profile calls convert their
// arguments, map the file name to a native path, look the key up in the file's text and copy the
// result out, falling back to the caller's default. Message boxes go to an installed handler, or
// else to a log and stderr, with one lock over handler and log. Path lookup imitates a file system
// that ignores case by matching component by component.
bool SameNoCase(const std::string& a, const std::string& b) { return QorWinLower(a) == QorWinLower(b); }

// Copies `value` into a buffer of `size` characters (at most size - 1 and a terminator).
template <class C> uint32_t CopyOut(const std::basic_string<C>& value, C* buffer, uint32_t size)
{
  if (!buffer || size == 0) return 0;
  // Size 0 has been turned away above, so size - 1 cannot wrap. "hello" into a buffer of 4 gives
  // "hel" and returns 3, the count without the terminator.
  uint32_t n = uint32_t(std::min<size_t>(value.size(), size - 1));
  std::copy(value.begin(), value.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

std::string IniValue(const std::string& section, const std::string& key, const std::string& defaultValue,
                     const std::string& file)
{
  std::string text;
  std::string path = QorNativePath(file);
  // A path with a drive letter comes back empty and gives the default without opening anything.
  if (path.empty() || QorReadWholeFile(path, text, 16u << 20) != 0) return defaultValue;
  std::string out;
  return QorIniLookup(text, section, key, out) ? out : defaultValue;
}

std::mutex gBoxLock;
QorMessageBoxHandler gBoxHandler;
std::vector<std::string> gBoxLog;

} // namespace

bool QorIniLookup(const std::string& text, const std::string& section, const std::string& key, std::string& out)
{
  std::string wantSection = QorWinTrim(section), wantKey = QorWinTrim(key);
  bool inSection = false, found = false;
  // The callback returns true to go on and false to stop, so the first matching key wins. A
  // section that appears twice is searched in both places.
  QorForEachLine(text, [&](std::string_view raw, int) {
    std::string line = QorWinTrim(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') return true;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without ']' matches no section, so the keys below it are ignored until the next
      // header.
      inSection = close != std::string::npos && SameNoCase(QorWinTrim(std::string_view(line).substr(1, close - 1)), wantSection);
      return true;
    }
    if (!inSection) return true;
    // The first '=' splits the line, so a value may contain further ones.
    size_t eq = line.find('=');
    if (eq == std::string::npos || !SameNoCase(QorWinTrim(std::string_view(line).substr(0, eq)), wantKey)) return true;
    std::string value = QorWinTrim(std::string_view(line).substr(eq + 1));
    // One pair of enclosing quotes is removed after trimming, which keeps blanks inside them; the
    // size test leaves a lone quote as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    out = value;
    found = true;
    return false;
  });
  return found;
}

uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                                  char16_t* buffer, uint32_t size, const char16_t* file)
{
  std::string value = IniValue(QorUnicodeString(section).ToUtf8(), QorUnicodeString(key).ToUtf8(),
                               QorUnicodeString(defaultValue).ToUtf8(), QorUnicodeString(file).ToUtf8());
  return CopyOut(QorUnicodeString(value).ToU16String(), buffer, size);
}

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                  uint32_t size, const char* file)
{
  // A std::string cannot be built from a null pointer, so null arguments become empty strings
  // first.
  std::string value = IniValue(section ? section : "", key ? key : "", defaultValue ? defaultValue : "",
                               file ? file : "");
  return CopyOut(value, buffer, size);
}

int MessageBoxW(void*, const char16_t* text, const char16_t* caption, unsigned)
{
  std::string t = QorUnicodeString(text).ToUtf8(), c = QorUnicodeString(caption).ToUtf8();
  QorMessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> g(gBoxLock);
    // The handler is copied under the lock and called outside it, so it may open another box or
    // replace the handler without a deadlock.
    handler = gBoxHandler;
    if (!handler) gBoxLog.push_back("MessageBox[" + c + "]: " + t);
  }
  if (handler) handler(c, t);
  else std::fprintf(stderr, "MessageBox[%s]: %s\n", c.c_str(), t.c_str());
  return IDOK;
}

void QorSetMessageBoxHandler(QorMessageBoxHandler handler)
{
  std::lock_guard<std::mutex> g(gBoxLock);
  gBoxHandler = std::move(handler);
}

std::vector<std::string> QorMessageBoxLog()
{
  std::lock_guard<std::mutex> g(gBoxLock);
  return gBoxLog;
}

void QorClearMessageBoxLog()
{
  std::lock_guard<std::mutex> g(gBoxLock);
  gBoxLog.clear();
}

void Sleep(uint32_t milliseconds)
{
  // 1500 ms becomes 1 s and 500000000 ns; the nanosecond field must stay below one second.
  struct timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  // When a signal interrupts the wait, nanosleep stores the remaining time in ts and the loop
  // sleeps for just that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

std::string QorNativePath(const std::string& path)
{
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) return "";
  struct stat st;
  // A path that exists as written is returned at once, so an exact match wins over one that
  // differs in case.
  if (p.empty() || ::stat(p.c_str(), &st) == 0) return p;
  // Match each component without case, as the Windows file system would.
  std::string out = p[0] == '/' ? "/" : "";
  size_t pos = p[0] == '/' ? 1 : 0;
  while (pos <= p.size()) {
    size_t slash = p.find('/', pos);
    std::string part = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    // One past the end stops the loop after the last component, while a trailing slash still gets
    // one more pass with an empty part.
    pos = slash == std::string::npos ? p.size() + 1 : slash + 1;
    if (part.empty()) continue;
    std::string candidate = out + part;
    if (::stat(candidate.c_str(), &st) != 0) {
      std::string folder = out.empty() ? "." : out;
      std::vector<std::string> names;
      if (DIR* d = ::opendir(folder.c_str())) {
        while (struct dirent* e = ::readdir(d))
          if (SameNoCase(e->d_name, part)) names.push_back(e->d_name);
        ::closedir(d);
      }
      // Directory order is arbitrary, so sorting makes the choice repeatable: between "DATA" and
      // "data" the upper-case name comes first.
      std::sort(names.begin(), names.end());
      // Without a match the component stays as written, so a file that does not exist yet still
      // gets a usable path under the folders that were matched.
      if (!names.empty()) candidate = out + names.front();
    }
    out = candidate;
    if (pos <= p.size()) out += '/';
  }
  return out;
}

void QorSplitPath(const std::string& path, std::string& folder, std::string& fileName)
{
  // Either separator may come last: "a/b\c.txt" splits into "a/b" and "c.txt".
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) {
    folder.clear();
    fileName = path;
  } else {
    folder = path.substr(0, cut);
    fileName = path.substr(cut + 1);
  }
}
