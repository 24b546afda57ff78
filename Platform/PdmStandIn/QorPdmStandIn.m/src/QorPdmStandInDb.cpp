// The stand-in's database, fixture text and call log.
#include "QorPdmStandInDb.h"

#include "PdmStandIn/QorPdmStandIn.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex gLogLock;
// The latest lines of the call log, their bytes (each line counted 32 bytes more) and the calls numbered so far.
std::deque<std::string> gLog;
size_t gLogBytes = 0;
unsigned long gLogCalls = 0;
constexpr size_t kLogLineOverhead = 32;

// Bytes of the latest lines the log keeps in memory ($QOR_PDM_STANDIN_LOG_MEMORY, else 8 MiB).
size_t LogMemory()
{
  const char* v = QorGetEnv("QOR_PDM_STANDIN_LOG_MEMORY");
  long long n = v ? std::atoll(v) : 0;
  return n > 0 ? size_t(n) : size_t(8) << 20;
}

const char* const kFileTypes[] = {"Orvex Product", "Orvex Part",     "Orvex Model", "Orvex Material",
                                  "Orvex Analysis", "Orvex Catalog", "Orvex cgr",   "Orvex Drawing"};
} // namespace

QorPdmDatabase& QorPdmDb()
{
  static QorPdmDatabase* db = [] {
    auto* d = new QorPdmDatabase;
    d->Defaults();
    const char* fixture = QorGetEnv("QOR_PDM_STANDIN_DB");
    bool fixtureGiven = fixture && *fixture;
    if (fixtureGiven) {
      std::string text, error;
      if (QorReadWholeFile(fixture, text, 16u << 20) == 0 && !d->Load(text, error)) {
        std::fprintf(stderr, "qor-pdm-standin: fixture %s: %s\n", fixture, error.c_str());
        d->Defaults();
      }
    }
    if (!QorPdmStoreOpen(*d, fixtureGiven)) std::fprintf(stderr, "qor-pdm-standin: %s\n", QorPdmStoreFailure().c_str());
    return d;
  }();
  return *db;
}

void QorPdmDatabase::Defaults()
{
  *this = QorPdmDatabase();
  int16_t id = 101;
  for (const char* name : kFileTypes) {
    QorPdmClass c;
    c.id = id++;
    c.kind = 1;
    c.name = name;
    c.attributes = {"FILE_NAME", "FILE_TYPE", "CLASS_NAME", "STATE", "DIRECTORY", "CAD_REF_FILE_NAME",
                    "CN_PART_NUMBER", "CN_REVISION", "CN_DEFINITION", "CN_NOMENCLATURE", "CN_DESCRIPTION"};
    classes[c.id] = c;
  }
  config["$Admin\\Orvex\\BATCH_MODE"] = "FALSE";
  descriptors["CopyFile"] = 1;
}

bool QorPdmTokens(const std::string& line, std::vector<std::string>& out)
{
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) word += line[i++];
        else if (d == '"') {
          closed = true;
          break;
        } else word += d;
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    out.push_back(word);
  }
  return true;
}

bool QorPdmDatabase::Load(const std::string& text, std::string& error)
{
  bool ok = true;
  QorForEachLine(text, [&](std::string_view raw, int number) {
    std::string line(raw);
    std::vector<std::string> t;
    if (!QorPdmTokens(line, t)) {
      error = "line " + std::to_string(number) + ": unterminated text";
      return ok = false;
    }
    if (t.empty() || t[0][0] == '#') return true;
    const std::string& what = t[0];
    try {
      if (what == "class" && t.size() >= 4) {
        QorPdmClass c;
        long id = std::stol(t[1]);
        if (id < INT16_MIN || id > INT16_MAX) throw std::out_of_range("class id");
        c.id = int16_t(id);
        c.kind = int32_t(std::stol(t[2]));
        c.name = t[3];
        c.attributes.assign(t.begin() + 4, t.end());
        classes[c.id] = c;
      } else if (what == "app" && t.size() >= 2) {
        QorPdmApplication& a = applications[t[1]];
        for (size_t k = 2; k < t.size(); ++k) a.fileTypes.push_back(t[k]);
      } else if (what == "answer" && t.size() == 4) {
        // answer <CAD member> "<file>" <code>: that member answers the code for that document, doing nothing
        long member = std::stol(t[1]), code = std::stol(t[3]);
        if (code < INT16_MIN || code > INT16_MAX) throw std::out_of_range("code");
        forced[{int(member), t[2]}] = int16_t(code);
      } else if (what == "titleblock" && t.size() == 8) {
        // titleblock "<document class>" "<property>" "<column>" <lookup class> <maximum length> <at load> <at save>
        QorPdmTitleField f;
        f.property = t[2];
        f.column = t[3];
        f.lookupClass = int32_t(std::stol(t[4]));
        long length = std::stol(t[5]);
        if (length < 0 || length > INT16_MAX) throw std::out_of_range("length");
        f.maxLength = int16_t(length);
        f.atLoad = t[6] != "0";
        f.atSave = t[7] != "0";
        titleBlocks[t[1]].push_back(f);
      } else if (what == "lookup" && t.size() == 4) {
        // lookup <class id> <id> "<text>"
        long cls = std::stol(t[1]);
        if (cls < INT16_MIN || cls > INT16_MAX) throw std::out_of_range("class");
        lookups[{int16_t(cls), int32_t(std::stol(t[2]))}] = t[3];
      } else if (what == "select") {
        selection.assign(t.begin() + 1, t.end());
      } else if (what == "attribute" && t.size() == 4) {
        // attribute "<file>" "<name>" "<value>" (the document is declared first)
        auto it = documents.find(t[1]);
        if (it == documents.end()) throw std::invalid_argument("unknown document");
        it->second.attributes[t[2]] = t[3];
      } else if (what == "copies" && t.size() == 2) {
        copies = t[1];
      } else if (what == "vault" && t.size() == 2) {
        vault = t[1];
      } else if (what == "workfolder" && t.size() == 2) {
        workFolders.push_back(t[1]);
      } else if (what == "document" && t.size() >= 4) {
        // document "<file>" <class id> <state> [tree "<child>"...] [general "<child>"...]
        QorPdmDocument d;
        d.fileName = t[1];
        if (documents.count(t[1])) d.attributes = documents[t[1]].attributes;
        long cls = std::stol(t[2]), state = std::stol(t[3]);
        if (cls < INT16_MIN || cls > INT16_MAX || state < INT16_MIN || state > INT16_MAX) throw std::out_of_range("id");
        d.classId = int16_t(cls);
        d.state = int16_t(state);
        d.objectId = nextObjectId++;
        std::vector<std::string>* into = nullptr;
        for (size_t k = 4; k < t.size(); ++k) {
          if (t[k] == "tree") into = &d.treeChildren;
          else if (t[k] == "general") into = &d.generalChildren;
          else if (into) into->push_back(t[k]);
          else throw std::invalid_argument("child without its kind");
        }
        documents[d.fileName] = d;
      } else if (what == "config" && t.size() == 3) {
        config[t[1]] = t[2];
      } else {
        error = "line " + std::to_string(number) + ": not understood";
        return ok = false;
      }
    } catch (const std::exception&) {
      error = "line " + std::to_string(number) + ": bad number or child";
      return ok = false;
    }
    return true;
  });
  return ok;
}

QorPdmDocument* QorPdmDatabase::Document(const std::string& fileName)
{
  auto it = documents.find(fileName);
  return it == documents.end() ? nullptr : &it->second;
}

const QorPdmClass* QorPdmDatabase::ClassById(int16_t id) const
{
  auto it = classes.find(id);
  return it == classes.end() ? nullptr : &it->second;
}

const QorPdmClass* QorPdmDatabase::ClassByName(const std::string& name) const
{
  for (auto& [id, c] : classes)
    if (c.name == name) return &c;
  return nullptr;
}

bool QorPdmDatabase::NewObjectId(int32_t& id)
{
  for (;;) {
    if (nextObjectId == INT32_MAX) return false;
    id = nextObjectId++;
    bool used = false;
    for (auto& [file, d] : documents) used = used || d.objectId == id;
    if (!used) return true;
  }
}

int16_t QorPdmDatabase::Descriptor(const std::string& name)
{
  auto it = descriptors.find(name);
  if (it != descriptors.end()) return it->second;
  int16_t next = 2;
  for (auto& [n, id] : descriptors) next = std::max<int16_t>(next, int16_t(id + 1));
  descriptors[name] = next;
  TouchMeta();
  return next;
}

namespace {
// The folder with its links resolved ("" when it does not exist).
std::string RealFolder(const std::string& folder)
{
  char* real = folder.empty() ? nullptr : ::realpath(folder.c_str(), nullptr);
  std::string out = real ? real : "";
  std::free(real);
  return out;
}

bool Inside(const std::string& path, const std::string& folder)
{
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path[folder.size()] == '/');
}
} // namespace

bool QorPdmReadDocumentFile(const std::string& file, std::string& bytes)
{
  std::vector<std::string> folders = QorPdmDb().workFolders;
  if (const char* env = QorGetEnv("QOR_PDM_STANDIN_WORK"))
    for (size_t pos = 0, end; pos <= std::strlen(env); pos = end + 1) {
      end = std::string_view(env).find(':', pos);
      if (end == std::string_view::npos) end = std::strlen(env);
      if (end > pos) folders.emplace_back(env + pos, end - pos);
    }
  if (folders.empty()) folders.push_back(".");
  // The file opened once, its kind and real path taken from that descriptor: no swap in between.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int openError = errno;
  struct stat st;
  bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string self = "/proc/self/fd/" + std::to_string(fd), real;
  char target[4096];
  ssize_t n = regular ? ::readlink(self.c_str(), target, sizeof target - 1) : -1;
  if (n > 0) real.assign(target, size_t(n));
  bool inside = false;
  for (const std::string& folder : folders) inside = inside || Inside(real, RealFolder(folder));
  bool ok = regular && inside && QorReadWholeFile(self, bytes, 1u << 30) == 0;
  if (fd >= 0) ::close(fd);
  if (!ok)
    std::fprintf(stderr, "qor-pdm-standin: %s is not copied: %s\n", file.c_str(),
                 fd < 0 ? std::strerror(openError) : !regular ? "not a regular file" : !inside ? "outside the work folders" :
                 "cannot be read");
  return ok;
}

void QorPdmLog(const std::string& line)
{
  std::lock_guard<std::mutex> g(gLogLock);
  std::string numbered = std::to_string(++gLogCalls) + " " + line;
  gLog.push_back(numbered);
  gLogBytes += numbered.size() + kLogLineOverhead;
  // The oldest lines go first; the latest is always kept.
  for (size_t keep = LogMemory(); gLogBytes > keep && gLog.size() > 1; gLog.pop_front())
    gLogBytes -= gLog.front().size() + kLogLineOverhead;
  const char* file = QorGetEnv("QOR_PDM_STANDIN_LOG");
  if (file && *file) {
    int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      std::string out = std::to_string(::getpid()) + " " + numbered + "\n";
      ssize_t w = ::write(fd, out.data(), out.size());
      (void)w;
      ::close(fd);
    }
  }
}

namespace {
std::string BaseName(const std::string& file) { return file.substr(file.find_last_of("/\\") + 1); }

// A name that is one entry of a folder.
bool EntryName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// An entry of a folder, looked at without following it.
enum class Kind { Absent, Folder, File, Link, Other };
Kind KindAt(int folder, const std::string& name)
{
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Kind::Absent : Kind::Other;
  return S_ISLNK(st.st_mode) ? Kind::Link : S_ISDIR(st.st_mode) ? Kind::Folder : S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

void Refuse(const std::string& path, Kind kind, const char* expected)
{
  std::fprintf(stderr, "qor-pdm-standin: the vault entry %s is %s: refused\n", path.c_str(),
               kind == Kind::Link ? "a link" : expected);
}

// A descriptor's path: opened through it, nothing on the way is looked up again.
std::string Through(int fd, const std::string& name = std::string())
{
  return "/proc/self/fd/" + std::to_string(fd) + (name.empty() ? "" : "/" + name);
}

// The vault folder (its own links followed: it is configured), -1 when it cannot be opened.
int OpenVault(const QorPdmDatabase& db) { return ::open(db.vault.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A document's folder in the vault, made first when `make`: -1 when absent, or refused (`refused`, with a message).
int DocumentFolder(const QorPdmDatabase& db, int vault, int32_t id, bool make, bool& refused)
{
  std::string name = std::to_string(id);
  if (make) ::mkdirat(vault, name.c_str(), 0700);
  int fd = ::openat(vault, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  Kind kind = fd < 0 ? KindAt(vault, name) : Kind::Folder;
  refused = fd < 0 && kind != Kind::Absent;
  if (refused) Refuse(db.vault + "/" + name, kind, "not a folder");
  return fd;
}

// Writes a document's file into its folder of the vault: false (with a message) when it could not be.
bool WriteInto(const QorPdmDatabase& db, int vault, const QorPdmDocument& d, const std::string& bytes)
{
  std::string name = BaseName(d.fileName), place = QorPdmVaultFile(db, d);
  if (!EntryName(name)) {
    std::fprintf(stderr, "qor-pdm-standin: %s has no file name to keep in the vault\n", d.fileName.c_str());
    return false;
  }
  bool refused = false;
  int folder = DocumentFolder(db, vault, d.objectId, true, refused);
  if (folder < 0) {
    if (!refused) std::fprintf(stderr, "qor-pdm-standin: the vault folder of %s cannot be made\n", place.c_str());
    return false;
  }
  // The file is replaced by a rename in that folder: a link there would be replaced, not followed, yet it is
  // no entry the stand-in made.
  Kind kind = KindAt(folder, name);
  bool ok = kind == Kind::Absent || kind == Kind::File;
  if (!ok) Refuse(place, kind, "not a regular file");
  else if (QorWriteFileAtomically(Through(folder, name), bytes, 0600) != 0) {
    std::fprintf(stderr, "qor-pdm-standin: the vault file %s could not be written\n", place.c_str());
    ok = false;
  }
  ::close(folder);
  return ok;
}
} // namespace

std::string QorPdmVaultFile(const QorPdmDatabase& db, const QorPdmDocument& d)
{
  if (db.vault.empty()) return std::string();
  return db.vault + "/" + std::to_string(d.objectId) + "/" + BaseName(d.fileName);
}

bool QorPdmVaultWrite(const QorPdmDatabase& db, const QorPdmDocument& d, const std::string& bytes)
{
  int vault = OpenVault(db);
  if (vault < 0) {
    std::fprintf(stderr, "qor-pdm-standin: the vault %s cannot be opened: %s\n", db.vault.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = WriteInto(db, vault, d, bytes);
  ::close(vault);
  return ok;
}

bool QorPdmVaultCheckOutFile(const QorPdmDatabase& db, const QorPdmDocument& d, std::string& file)
{
  file = QorPdmVaultFile(db, d);
  std::string name = BaseName(d.fileName);
  if (!EntryName(name)) {
    std::fprintf(stderr, "qor-pdm-standin: %s has no file name kept in the vault\n", d.fileName.c_str());
    return false;
  }
  int vault = db.vault.empty() ? -1 : OpenVault(db);
  if (vault < 0) {
    std::fprintf(stderr, "qor-pdm-standin: %s is not in the vault: the vault %s cannot be opened\n", file.c_str(),
                 db.vault.c_str());
    return false;
  }
  bool refused = false;
  int folder = DocumentFolder(db, vault, d.objectId, false, refused);
  Kind own = folder < 0 ? Kind::Absent : KindAt(folder, name);
  if (folder >= 0) ::close(folder);
  if (own != Kind::Absent && own != Kind::File) Refuse(file, own, "not a regular file"), refused = true;
  // A file a fixture put in the vault by its name alone is handed out while the document has none of its own.
  if (!refused && own == Kind::Absent) {
    Kind byName = KindAt(vault, name);
    if (byName == Kind::File) file = db.vault + "/" + name;
    else if (byName == Kind::Link) Refuse(db.vault + "/" + name, byName, ""), refused = true;
    // Nothing to hand out: a path that is not there is no check-out.
    else if (!refused) std::fprintf(stderr, "qor-pdm-standin: %s is not in the vault\n", file.c_str()), refused = true;
  }
  ::close(vault);
  return !refused;
}

void QorPdmMigrateVault(const QorPdmDatabase& db)
{
  if (db.vault.empty()) return;
  int vault = OpenVault(db);
  if (vault < 0) return;
  std::map<std::string, std::vector<const QorPdmDocument*>> byName;
  for (auto& [file, d] : db.documents) byName[BaseName(file)].push_back(&d);
  // A file kept by its name may stand where another document's folder goes (the document "1001" of id 1000 and
  // "1000" of id 1001): every such file is first set aside under a name no document's file has (a file name holds
  // no '\'), and only then is each placed, so that no document blocks another whatever the order. A file found
  // set aside is one of a move cut short: it is placed the same way.
  const std::string suffix = "\\moving";
  for (auto& [name, documents] : byName) {
    if (!EntryName(name)) continue;
    Kind kind = KindAt(vault, name);
    if (kind == Kind::Link) Refuse(db.vault + "/" + name, kind, "");
    if (kind == Kind::File && ::renameat(vault, name.c_str(), vault, (name + suffix).c_str()) != 0)
      std::fprintf(stderr, "qor-pdm-standin: the vault file %s/%s could not be set aside: %s\n", db.vault.c_str(),
                   name.c_str(), std::strerror(errno));
  }
  for (auto& [name, documents] : byName) {
    if (!EntryName(name)) continue;
    const std::string aside = name + suffix, old = db.vault + "/" + name;
    if (KindAt(vault, aside) != Kind::File) continue;
    // Read through the descriptor of the entry opened without following it.
    std::string bytes;
    int fd = ::openat(vault, aside.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int read = fd < 0 ? errno : QorReadWholeFile(Through(fd), bytes);
    if (fd >= 0) ::close(fd);
    if (read != 0) {
      std::fprintf(stderr, "qor-pdm-standin: the vault file %s\\moving could not be read: %s\n", old.c_str(),
                   std::strerror(read));
      continue;
    }
    bool all = true;
    for (const QorPdmDocument* d : documents) {
      bool refused = false;
      int folder = DocumentFolder(db, vault, d->objectId, false, refused);
      Kind place = folder < 0 ? Kind::Absent : KindAt(folder, name);
      if (folder >= 0) ::close(folder);
      if (refused) all = false;
      if (refused || place == Kind::File) continue;
      if (!WriteInto(db, vault, *d, bytes)) {
        std::fprintf(stderr, "qor-pdm-standin: the vault file %s could not be moved to %s\n", old.c_str(),
                     QorPdmVaultFile(db, *d).c_str());
        all = false;
      }
    }
    // Removed once every document of its name has its own copy; else it goes back under its name where that is
    // free, for the check-outs of the others to hand out, and the next start places them.
    if (all) ::unlinkat(vault, aside.c_str(), 0);
    else if (KindAt(vault, name) == Kind::Absent) ::renameat(vault, aside.c_str(), vault, name.c_str());
  }
  ::close(vault);
}

bool QorPdmStandInReset(const std::string& fixture, std::string* error)
{
  QorPdmDatabase& db = QorPdmDb();
  std::string vault = db.vault;
  db.Defaults();
  std::string e;
  bool ok = db.Load(fixture, e);
  if (!ok) {
    db.Defaults();
    if (error) *error = e;
  }
  if (db.vault.empty()) db.vault = vault;
  std::string failure;
  if (!QorPdmStoreWriteAll(db, failure)) std::fprintf(stderr, "qor-pdm-standin: store: %s\n", failure.c_str());
  QorPdmStandInClearLog();
  return ok;
}

std::vector<std::string> QorPdmStandInCallLog()
{
  std::lock_guard<std::mutex> g(gLogLock);
  return std::vector<std::string>(gLog.begin(), gLog.end());
}

std::vector<std::string> QorPdmStandInCalls(const std::string& logFile)
{
  std::vector<std::string> lines;
  if (logFile.empty()) {
    lines = QorPdmStandInCallLog();
  } else {
    std::string text;
    QorReadWholeFile(logFile, text);
    QorForEachLine(text, [&](std::string_view line, int) {
      size_t pid = line.find(' ');
      lines.emplace_back(pid == std::string_view::npos ? std::string_view() : line.substr(pid + 1));
    });
  }
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    size_t number = line.find(' ');
    std::string call = number == std::string::npos ? std::string() : line.substr(number + 1);
    std::string clean;
    for (size_t i = 0; i < call.size(); ++i) {
      clean += call[i];
      if (call[i] == '#')
        while (i + 1 < call.size() && call[i + 1] >= '0' && call[i + 1] <= '9') ++i;
    }
    out.push_back(clean);
  }
  return out;
}

void QorPdmStandInClearLog()
{
  std::lock_guard<std::mutex> g(gLogLock);
  gLog.clear();
  gLogBytes = 0;
  gLogCalls = 0;
}

bool QorPdmStandInQuitRequested() { return QorPdmDb().quitRequested; }

std::string QorPdmStandInConfigValue(const std::string& path)
{
  auto& c = QorPdmDb().config;
  auto it = c.find(path);
  return it == c.end() ? std::string() : it->second;
}

int QorPdmStandInDocumentState(const std::string& fileName)
{
  QorPdmDocument* d = QorPdmDb().Document(fileName);
  return d ? d->state : -1;
}

std::vector<std::string> QorPdmStandInDocumentChildren(const std::string& fileName, bool general)
{
  QorPdmDocument* d = QorPdmDb().Document(fileName);
  if (!d) return {};
  return general ? d->generalChildren : d->treeChildren;
}

std::string QorPdmStandInDocumentAttribute(const std::string& fileName, const std::string& attribute)
{
  QorPdmDocument* d = QorPdmDb().Document(fileName);
  if (!d) return std::string();
  auto it = d->attributes.find(attribute);
  return it == d->attributes.end() ? std::string() : it->second;
}

std::vector<std::string> QorPdmStandInApplicationFileTypes(const std::string& application)
{
  auto& a = QorPdmDb().applications;
  auto it = a.find(application);
  return it == a.end() ? std::vector<std::string>() : it->second.fileTypes;
}
