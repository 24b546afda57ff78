/*
 * Holds typed settings under text keys in memory and stores them as a text file, one tab-separated
 * line per setting. The constructor loads the file; after that reads and writes touch only the
 * map, under the repository's lock, and changes reach the disk only through SaveRepository.
 * ReloadRepository drops whatever was not saved. FormatLine and ParseLine must stay each other's
 * inverse, as must Escape and Unescape, or saved settings would not load again. GetRepository
 * shares one instance per name within the process.
 */
#include "Kernbase/QorSettingRepository.h"

#include "Kernbase/QorFiles.h"
#include "Kernbase/QorString.h"
#include "Kernbase/QorTrace.h"
#include "Kernbase/QorUnicodeString.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Only the vector that belongs to `type` is filled, and Count looks at that one. The numbers are
// long long so that the full ranges of both int and unsigned int fit.
struct Setting
{
  char type = 'i';                // 'i' int, 'u' unsigned int, 'd' double, 's' text
  std::vector<long long> numbers; // 'i' and 'u'
  std::vector<double> reals;      // 'd'
  std::vector<std::string> texts; // 's' (UTF-8)

  std::size_t Count() const
  {
    return type == 'd' ? reals.size() : type == 's' ? texts.size() : numbers.size();
  }
};

QorTrace& Trace() { return QorKernbaseTrace("QorSettingRepository"); }

void Warn(const std::string& text) { Trace().TraPrint(1, text.c_str()); }

const char* NonEmptyEnv(const char* name)
{
  // A variable set to an empty string counts as unset, so SettingsFolder moves on to its next
  // choice.
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

std::string SettingsFolder()
{
  if (const char* d = NonEmptyEnv("QOR_SETTINGS_DIR"))
    return d;
  if (const char* x = NonEmptyEnv("XDG_CONFIG_HOME"))
    return std::string(x) + "/qor";
  if (const char* h = NonEmptyEnv("HOME"))
    return std::string(h) + "/.config/qor";
  // With none of the variables set there is no folder, and the repository then lives in memory
  // only.
  return std::string();
}

// A key starting with '#' would read back as a comment line.
bool ValidKey(const char* key)
{
  // Keys are written without escaping, so a tab or line break in one would split its line into
  // wrong fields.
  return key && *key && *key != '#' && !std::strpbrk(key, "\t\n\r");
}

// After this a text holds no raw tab or line break, so one setting stays on one line and tabs only
// separate fields. The backslash is doubled so that a literal backslash followed by t does not
// read back as a tab.
void Escape(std::string& out, std::string_view text)
{
  for (char c : text)
  {
    switch (c)
    {
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
}

// Appends to `out`, which may hold a partial text when the answer is false. An unknown escape and
// a lone backslash at the end are both refused.
bool Unescape(std::string_view text, std::string& out)
{
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    char c = text[i];
    if (c != '\\')
    {
      out += c;
      continue;
    }
    if (++i == text.size())
      return false;
    switch (text[i])
    {
    case '\\':
      out += '\\';
      break;
    case 't':
      out += '\t';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    default:
      return false;
    }
  }
  return true;
}

template <class N>
bool ParseNumber(std::string_view s, N& out)
{
  if (s.empty())
    return false;
  // from_chars does not depend on the locale and reports values out of range. The whole field must
  // be used up: "12x" fails, and so does 3000000000 for a 32-bit signed number.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// One line of the file; false when it is not a well-formed setting.
bool ParseLine(std::string_view line, std::string& key, Setting& setting)
{
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  // Empty fields are kept, because an empty text is a valid value: key, "s", "1" and nothing after
  // the last tab make four fields.
  for (;;)
  {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos)
      break;
    start = tab + 1;
  }
  if (fields.size() < 3 || fields[0].empty() || fields[1].size() != 1)
    return false;
  unsigned count = 0;
  // The count must match the values present. A line with count 2 and the values 10 and 20 has 3 +
  // 2 = 5 fields; a line cut short at a tab is refused.
  if (!ParseNumber(fields[2], count) || count == 0 || fields.size() != 3 + static_cast<std::size_t>(count))
    return false;
  // From here on a false answer can leave `key` and `setting` partly filled, so the caller must
  // discard them.
  key.assign(fields[0]);
  setting = Setting();
  setting.type = fields[1][0];
  for (std::size_t k = 3; k < fields.size(); ++k)
  {
    std::string_view f = fields[k];
    switch (setting.type)
    {
    case 'i':
    {
      int32_t v;
      if (!ParseNumber(f, v))
        return false;
      setting.numbers.push_back(v);
      break;
    }
    case 'u':
    {
      uint32_t v;
      if (!ParseNumber(f, v))
        return false;
      setting.numbers.push_back(v);
      break;
    }
    case 'd':
    {
      double v;
      if (!ParseNumber(f, v))
        return false;
      setting.reals.push_back(v);
      break;
    }
    case 's':
    {
      std::string v;
      if (!Unescape(f, v))
        return false;
      setting.texts.push_back(std::move(v));
      break;
    }
    default:
      return false;
    }
  }
  return true;
}

void FormatLine(std::string& out, const std::string& key, const Setting& s)
{
  out += key;
  out += '\t';
  out += s.type;
  out += '\t';
  out += std::to_string(s.Count());
  char buf[64];
  for (std::size_t k = 0; k < s.Count(); ++k)
  {
    out += '\t';
    switch (s.type)
    {
    case 'd':
    {
      // Without a precision to_chars gives the shortest text that reads back as the same double,
      // which fits easily in the 64 bytes.
      auto r = std::to_chars(buf, buf + sizeof buf, s.reals[k]);
      out.append(buf, r.ptr);
      break;
    }
    case 's':
      Escape(out, s.texts[k]);
      break;
    default:
      out += std::to_string(s.numbers[k]);
      break;
    }
  }
  out += '\n';
}

// Creates the missing folders from the top down: "/a/b" tries "/a" and then "/a/b". The search
// starts after the first character, so the root itself is not tried.
bool MakeFolders(const std::string& folder)
{
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos)
  {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    if (partial.empty())
      continue;
    // Mode 0700 keeps new folders private to the user. EEXIST also comes back for a plain file of
    // that name, so the stat at the end decides whether the result is a folder.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// The lock guards `settings`. The name and the path are set in the constructor and not changed
// later, so GetName and GetFilePath read them without it.
struct QorSettingRepository::Impl
{
  mutable std::mutex lock;
  std::string name;
  std::string path; // empty: cannot be saved
  // std::less<> allows lookups by string_view without building a std::string.
  std::map<std::string, Setting, std::less<>> settings;

  // Reads the file into `settings`; false when it exists but cannot be read.
  bool Load()
  {
    // Load takes no lock itself: ReloadRepository holds it, and the constructor runs before the
    // object is shared. Clearing first means that a failed read leaves the repository empty.
    settings.clear();
    if (path.empty())
      return true;
    std::string text;
    if (int e = QorReadWholeFile(path, text))
    {
      // A missing file is the normal state before the first save and gives an empty repository.
      if (e == ENOENT)
        return true;
      Warn("cannot read " + path + ": " + std::strerror(e));
      return false;
    }
    QorForEachLine(text, [&](std::string_view line, int lineNo) {
      if (line.empty() || line.front() == '#')
        return;
      std::string key;
      Setting s;
      // One bad line does not stop the others from loading. It is not kept, though, so the next
      // save drops it from the file.
      if (!ParseLine(line, key, s))
      {
        Warn(path + ":" + std::to_string(lineNo) + ": unreadable setting skipped");
        return;
      }
      // When a key occurs twice in the file, the later line wins.
      settings[key] = std::move(s);
    });
    return true;
  }

  // The type must match exactly, so a setting written as int cannot be read as unsigned int.
  // Asking for fewer values than are stored gives the first ones; asking for more fails before
  // `fill` runs. `fill` runs under the lock and must not call back into the repository, as the
  // mutex is not recursive.
  template <class F>
  HRESULT Read(const char* key, char type, int count, F fill) const
  {
    if (!key || count <= 0)
      return E_FAIL;
    std::lock_guard<std::mutex> guard(lock);
    auto it = settings.find(std::string_view(key));
    if (it == settings.end() || it->second.type != type || it->second.Count() < static_cast<std::size_t>(count))
      return E_FAIL;
    fill(it->second);
    return S_OK;
  }

  HRESULT Write(const char* key, const void* values, int count, Setting&& s)
  {
    if (!ValidKey(key) || !values || count <= 0)
      return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(lock);
    // Replaces the whole setting, even one of another type or length.
    settings[key] = std::move(s);
    return S_OK;
  }
};

QorSettingRepository::QorSettingRepository(const char* name) : _impl(new Impl)
{
  _impl->name = name ? name : "";
  // A name that is empty or contains a slash gets no path, so a name cannot lead to a file in
  // another folder. Such a repository still works in memory.
  if (!_impl->name.empty() && _impl->name.find('/') == std::string::npos)
  {
    std::string folder = SettingsFolder();
    if (!folder.empty())
      _impl->path = folder + "/" + _impl->name + ".settings";
  }
  // The result is not needed: Load has already given the warning, and the repository starts empty.
  _impl->Load();
}

QorSettingRepository::~QorSettingRepository() { delete _impl; }

// The map keeps the pointer for the life of the process, so callers must not delete it. A null
// name means the same repository as an empty one.
QorSettingRepository* QorSettingRepository::GetRepository(const char* name)
{
  // Neither object is ever freed, so repositories stay usable while other static objects are
  // destroyed.
  static std::mutex* lock = new std::mutex;
  static auto* repositories = new std::map<std::string, QorSettingRepository*, std::less<>>;
  std::string key = name ? name : "";
  std::lock_guard<std::mutex> guard(*lock);
  auto it = repositories->find(key);
  // Creation happens under the lock, so two threads asking for a new name get the same instance.
  // Its file is read during that time.
  if (it == repositories->end())
    it = repositories->emplace(key, new QorSettingRepository(key.c_str())).first;
  return it->second;
}

HRESULT QorSettingRepository::ReadSetting(const char* key, int* values, int count) const
{
  // Tested here because the lambda writes through `values`; the key and the count are checked in
  // Read. On failure the caller's values stay as they were.
  if (!values)
    return E_FAIL;
  return _impl->Read(key, 'i', count, [&](const Setting& s) {
    for (int k = 0; k < count; ++k)
      values[k] = static_cast<int>(s.numbers[static_cast<std::size_t>(k)]);
  });
}

HRESULT QorSettingRepository::ReadSetting(const char* key, unsigned int* values, int count) const
{
  if (!values)
    return E_FAIL;
  return _impl->Read(key, 'u', count, [&](const Setting& s) {
    for (int k = 0; k < count; ++k)
      values[k] = static_cast<unsigned int>(s.numbers[static_cast<std::size_t>(k)]);
  });
}

HRESULT QorSettingRepository::ReadSetting(const char* key, double* values, int count) const
{
  if (!values)
    return E_FAIL;
  return _impl->Read(key, 'd', count, [&](const Setting& s) {
    for (int k = 0; k < count; ++k)
      values[k] = s.reals[static_cast<std::size_t>(k)];
  });
}

HRESULT QorSettingRepository::ReadSetting(const char* key, QorUnicodeString* values, int count) const
{
  if (!values)
    return E_FAIL;
  return _impl->Read(key, 's', count, [&](const Setting& s) {
    for (int k = 0; k < count; ++k)
      values[k] = QorUnicodeString(s.texts[static_cast<std::size_t>(k)]);
  });
}

// Shares type 's' with the QorUnicodeString overload, so either one finds a setting written by the
// other.
HRESULT QorSettingRepository::ReadSetting(const char* key, QorString* values, int count) const
{
  if (!values)
    return E_FAIL;
  return _impl->Read(key, 's', count, [&](const Setting& s) {
    for (int k = 0; k < count; ++k)
      values[k] = QorString(s.texts[static_cast<std::size_t>(k)]);
  });
}

HRESULT QorSettingRepository::WriteSetting(const char* key, const int* values, int count)
{
  Setting s;
  s.type = 'i';
  // The loop skips a null array or a count of zero or less, and Write then refuses the call with
  // E_INVALIDARG.
  for (int k = 0; values && k < count; ++k)
    s.numbers.push_back(values[k]);
  return _impl->Write(key, values, count, std::move(s));
}

HRESULT QorSettingRepository::WriteSetting(const char* key, const unsigned int* values, int count)
{
  Setting s;
  s.type = 'u';
  for (int k = 0; values && k < count; ++k)
    s.numbers.push_back(values[k]);
  return _impl->Write(key, values, count, std::move(s));
}

HRESULT QorSettingRepository::WriteSetting(const char* key, const double* values, int count)
{
  Setting s;
  s.type = 'd';
  for (int k = 0; values && k < count; ++k)
    s.reals.push_back(values[k]);
  return _impl->Write(key, values, count, std::move(s));
}

HRESULT QorSettingRepository::WriteSetting(const char* key, const QorUnicodeString* values, int count)
{
  Setting s;
  s.type = 's';
  for (int k = 0; values && k < count; ++k)
    s.texts.push_back(values[k].ToUtf8());
  return _impl->Write(key, values, count, std::move(s));
}

HRESULT QorSettingRepository::WriteSetting(const char* key, const QorString* values, int count)
{
  Setting s;
  s.type = 's';
  for (int k = 0; values && k < count; ++k)
    s.texts.push_back(values[k].ToStdString());
  return _impl->Write(key, values, count, std::move(s));
}

// S_FALSE means that there was nothing to remove. The file keeps the setting until the next save.
HRESULT QorSettingRepository::RemoveSetting(const char* key)
{
  if (!key)
    return S_FALSE;
  std::lock_guard<std::mutex> guard(_impl->lock);
  auto it = _impl->settings.find(std::string_view(key));
  if (it == _impl->settings.end())
    return S_FALSE;
  _impl->settings.erase(it);
  return S_OK;
}

int QorSettingRepository::GetValueCount(const char* key) const
{
  if (!key)
    return 0;
  std::lock_guard<std::mutex> guard(_impl->lock);
  auto it = _impl->settings.find(std::string_view(key));
  // 0 can only mean that the setting is absent, as both Write and ParseLine insist on at least one
  // value.
  return it == _impl->settings.end() ? 0 : static_cast<int>(it->second.Count());
}

HRESULT QorSettingRepository::SaveRepository()
{
  // Held until the file is written, so the text is one consistent state, and other calls that need
  // the lock wait for the disk.
  std::lock_guard<std::mutex> guard(_impl->lock);
  const std::string& path = _impl->path;
  if (path.empty())
  {
    Warn("repository '" + _impl->name + "' has no file and cannot be saved");
    return E_FAIL;
  }
  std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder))
  {
    Warn("cannot create " + folder + ": " + std::strerror(errno));
    return E_FAIL;
  }
  // The leading '#' makes Load skip this line. The map's order sorts the settings by key, so equal
  // settings give equal files.
  std::string text = "# Setting repository " + _impl->name + "\n";
  for (const auto& [key, setting] : _impl->settings)
    FormatLine(text, key, setting);

  // The file is replaced, not merged: whatever another process saved since the last load is lost.
  if (int e = QorWriteFileAtomically(path, text))
  {
    Warn("cannot write " + path + ": " + std::strerror(e));
    return E_FAIL;
  }
  return S_OK;
}

HRESULT QorSettingRepository::ReloadRepository()
{
  // On failure the old settings are gone as well, because Load clears them before it reads.
  std::lock_guard<std::mutex> guard(_impl->lock);
  return _impl->Load() ? S_OK : E_FAIL;
}

const char* QorSettingRepository::GetName() const { return _impl->name.c_str(); }

const char* QorSettingRepository::GetFilePath() const { return _impl->path.c_str(); }
