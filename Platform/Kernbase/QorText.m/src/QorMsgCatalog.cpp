/*
 * Loads "key = value" files from the message folders and serves their texts, with ".msg" for
 * messages and ".rsc" for resources. A process-wide registry parses a file on first request and
 * shares the result through reference counts, remembering absent files as well. Catalogue objects
 * hold a reference for their lifetime, while the static lookups hold one for a single call. Found
 * messages have their "{1}" to "{9}" marks replaced by the caller's parameters.
 */
#include "Kernbase/QorMsgCatalog.h"

#include "Kernbase/QorFiles.h"
#include "Kernbase/QorFolders.h"
#include "Kernbase/QorSystemHelpers.h"
#include "Kernbase/QorTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

// One parsed file. The initial count of 1 belongs to the registry. Entries are filled before the
// data is published and not changed afterwards, so lookups need no lock.
struct QorMsgCatalog::Data
{
  std::atomic<int> refs{1};
  std::string path;
  std::unordered_map<std::string, QorUnicodeString> entries;
};

namespace
{
using Data = QorMsgCatalog::Data;

void AddRef(const Data* d)
{
  if (d)
    const_cast<Data*>(d)->refs.fetch_add(1, std::memory_order_relaxed);
}

void Release(const Data* d)
{
  // The acquire-release order makes the uses by other holders complete before the last one deletes
  // the data.
  if (d && const_cast<Data*>(d)->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete d;
}

QorTrace& Trace() { return QorKernbaseTrace("QorMsgCatalog"); }

std::string_view Trim(std::string_view v)
{
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
    v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
    v.remove_suffix(1);
  return v;
}

void Warn(const std::string& path, int line, const char* what)
{
  // Tested first so that no message is built while the channel is off.
  if (!Trace().IsActive(1))
    return;
  std::string text = path + ":" + std::to_string(line) + ": " + what;
  Trace().TraPrint(1, text.c_str());
}

// Value of a quoted text starting at v[0] == '"'. False when the closing quote is missing or text
// other than a comment follows it.
bool Unquote(std::string_view v, std::string& out)
{
  std::size_t i = 1;
  for (; i < v.size() && v[i] != '"'; ++i)
  {
    char c = v[i];
    if (c == '\\' && i + 1 < v.size())
    {
      char e = v[++i];
      switch (e)
      {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // An unknown escape keeps its backslash, so "\\d" stays two characters.
        out += '\\';
        out += e;
        break;
      }
    }
    else
      out += c;
  }
  if (i >= v.size())
    return false;
  std::string_view rest = Trim(v.substr(i + 1));
  return rest.empty() || rest.front() == '#';
}

void ParseCatalog(const std::string& text, Data& data)
{
  std::string_view all(text);
  // Skips the UTF-8 byte order mark, which would otherwise become part of the first key.
  if (all.size() >= 3 && all.substr(0, 3) == "\xEF\xBB\xBF")
    all.remove_prefix(3);
  QorForEachLine(all, [&](std::string_view line, int lineNo) {
    line = Trim(line);
    if (line.empty() || line.front() == '#')
      return;
    // The first '=' separates, so "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
    {
      Warn(data.path, lineNo, "line without '=' ignored");
      return;
    }
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty())
    {
      Warn(data.path, lineNo, "line without key ignored");
      return;
    }
    std::string_view value = Trim(line.substr(eq + 1));
    std::string text;
    // Quotes preserve outer blanks and allow escapes and a trailing comment. In an unquoted value
    // a '#' is ordinary text.
    if (!value.empty() && value.front() == '"')
    {
      if (!Unquote(value, text))
      {
        Warn(data.path, lineNo, "malformed quoted text ignored");
        return;
      }
    }
    else
      text.assign(value);
    // The first definition of a key wins; a later one is reported and dropped.
    auto [it, inserted] = data.entries.try_emplace(std::string(key), text);
    if (!inserted)
      Warn(data.path, lineNo, ("duplicate key '" + std::string(key) + "' ignored").c_str());
  });
}

// A catalogue name is a plain file name: no folder part.
bool ValidName(const char* name) { return name && *name && !std::strchr(name, '/'); }

struct Registry
{
  std::mutex lock;
  std::map<std::string, const Data*, std::less<>> files; // "<name>.msg"/"<name>.rsc" -> data or null (absent)
};

Registry& Reg()
{
  static Registry* r = new Registry; // never destroyed: used by static destructors of any library
  return *r;
}

// The catalogue file "<name><ext>" with one reference for the caller, or null.
const Data* Acquire(const char* name, const char* ext)
{
  if (!ValidName(name))
    return nullptr;
  std::string file = std::string(name) + ext;
  Registry& reg = Reg();
  // Held during loading too, so two threads asking for the same file do not both parse it.
  std::lock_guard<std::mutex> guard(reg.lock);
  auto it = reg.files.find(file);
  if (it == reg.files.end())
  {
    const Data* loaded = nullptr;
    // Folders are tried in order, and the first one with a readable file supplies the whole
    // catalogue; entries are not merged.
    for (const std::string& folder : QorMessageFolders())
    {
      std::string path = folder + "/" + file;
      if (!LinkExistUnicodeName(path.c_str()))
        continue;
      std::string text;
      if (QorReadWholeFile(path, text) != 0)
      {
        Warn(path, 0, "unreadable catalogue");
        continue;
      }
      auto* d = new Data;
      d->path = path;
      ParseCatalog(text, *d);
      loaded = d;
      break;
    }
    // A null result is stored as well, so a missing file is not searched for again until
    // ReloadCatalogs.
    it = reg.files.emplace(file, loaded).first;
  }
  // Taken under the lock; otherwise ReloadCatalogs could free the data before the caller had its
  // reference.
  AddRef(it->second);
  return it->second;
}

const QorUnicodeString* Find(const Data* d, const char* key)
{
  if (!d || !key)
    return nullptr;
  // The returned pointer lies inside the data and is valid as long as the caller keeps its
  // reference.
  auto it = d->entries.find(key);
  return it == d->entries.end() ? nullptr : &it->second;
}

// Holds one reference for the length of a call.
struct Held
{
  const Data* d;
  explicit Held(const Data* data) : d(data) {}
  ~Held() { Release(d); }
  // A copy would release the same reference twice.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};
} // namespace

// Replaces "{n}" by params[n - 1] in one pass. With "a" and "b", "{2}: {1} {3}" gives "b: a {3}",
// as marks beyond count stay unchanged. Inserted text is not scanned again, so a "{1}" inside a
// parameter is kept.
QorUnicodeString QorMsgCatalog::SubstituteParameters(const QorUnicodeString& text, const QorUnicodeString* params,
                                                     int count)
{
  const std::u16string& t = text.ToU16String();
  if (!params || count <= 0 || t.find(u'{') == std::u16string::npos)
    return text;
  std::u16string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i)
  {
    if (t[i] == u'{' && i + 2 < t.size() && t[i + 1] >= u'1' && t[i + 1] <= u'9' && t[i + 2] == u'}')
    {
      int n = t[i + 1] - u'0';
      if (n <= count)
      {
        out += params[n - 1].ToU16String();
        // Together with the loop's own step this passes the three units of the mark.
        i += 2;
        continue;
      }
    }
    out += t[i];
  }
  return QorUnicodeString(std::move(out));
}

QorMsgCatalog::QorMsgCatalog() = default;

QorMsgCatalog::~QorMsgCatalog() { Release(_data); }

HRESULT QorMsgCatalog::LoadMsgCatalog(const char* name)
{
  const Data* d = Acquire(name, ".msg");
  Release(_data);
  _data = d;
  // A failed load also gives up the previous catalogue, leaving the object unloaded and without a
  // name.
  _name = d ? name : "";
  if (!d)
  {
    std::string text = std::string("LoadMsgCatalog failed: ") + (name ? name : "(null)");
    Trace().TraPrint(1, text.c_str());
  }
  return d ? S_OK : E_FAIL;
}

int QorMsgCatalog::IsLoaded() const { return _data ? 1 : 0; }

const char* QorMsgCatalog::GetCatalogName() const { return _name.c_str(); }

QorUnicodeString QorMsgCatalog::BuildMessage(const char* key, const QorUnicodeString* params, int count) const
{
  const QorUnicodeString* text = Find(_data, key);
  return text ? SubstituteParameters(*text, params, count) : QorUnicodeString();
}

int QorMsgCatalog::HasKey(const char* key) const { return Find(_data, key) ? 1 : 0; }

QorUnicodeString QorMsgCatalog::BuildMessage(const char* catalogue, const char* key, const QorUnicodeString* params,
                                             int count, const QorUnicodeString& defaultText)
{
  // The reference keeps the found text alive until the result has been built, even if the registry
  // is emptied meanwhile.
  Held held(Acquire(catalogue, ".msg"));
  const QorUnicodeString* text = Find(held.d, key);
  return text ? SubstituteParameters(*text, params, count) : defaultText;
}

HRESULT QorMsgCatalog::GetResourceValue(const char* catalogue, const char* key, QorUnicodeString& value)
{
  Held held(Acquire(catalogue, ".rsc"));
  const QorUnicodeString* text = Find(held.d, key);
  // On failure value keeps its former content.
  if (!text)
    return E_FAIL;
  value = *text;
  return S_OK;
}

void QorMsgCatalog::ReloadCatalogs()
{
  Registry& reg = Reg();
  std::lock_guard<std::mutex> guard(reg.lock);
  // Gives up the registry's references. Objects that loaded a catalogue keep the old texts through
  // their own reference until they load again, while new requests read the files afresh.
  for (auto& [file, data] : reg.files)
    Release(data);
  reg.files.clear();
}

QorResourceCatalog::QorResourceCatalog() = default;

QorResourceCatalog::~QorResourceCatalog() { Release(_data); }

HRESULT QorResourceCatalog::LoadResourceCatalog(const char* name)
{
  const Data* d = Acquire(name, ".rsc");
  // The old catalogue is released even when the new one could not be loaded.
  Release(_data);
  _data = d;
  return d ? S_OK : E_FAIL;
}

int QorResourceCatalog::IsLoaded() const { return _data ? 1 : 0; }

HRESULT QorResourceCatalog::GetValue(const char* key, QorUnicodeString& value) const
{
  const QorUnicodeString* text = Find(_data, key);
  if (!text)
    return E_FAIL;
  value = *text;
  return S_OK;
}
