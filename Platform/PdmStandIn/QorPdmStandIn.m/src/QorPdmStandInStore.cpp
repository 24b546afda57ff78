// The stand-in's store: an SQLite database (WAL, full sync), one transaction per call that changed anything.
#include "QorPdmStandInDb.h"

#include "Kernbase/QorEnv.h"
#include "WinCompat/QorWinRegistry.h"
#include "WinCompat/QorWinServices.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The one open connection of the process. Null means no store is in use, and then
// QorPdmStoreWriteAll and QorPdmStorePersist report success without writing.
sqlite3* gStore = nullptr;
std::string gOpenFailure;

// Picks the store file and, in `home`, the folder for a default vault. The environment variable
// goes before the registry: "/tmp/a.sqlite" gives home "/tmp", a bare "a.sqlite" gives ".", and
// "none" gives an empty path, which OpenOrMake takes as running without a store.
std::string StorePath(std::string& home)
{
  const char* env = QorGetEnv("QOR_PDM_STANDIN_STORE");
  if (env && *env) {
    std::string path(env);
    if (path == "none") return std::string();
    size_t cut = path.find_last_of('/');
    home = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
    return path;
  }
  if (!QorRegistryReadText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvane\\Vaultrix\\HomeDir", "", home)) return std::string();
  home = QorNativePath(home);
  return home.empty() ? std::string() : home + "/standin.sqlite";
}

// The longest wait for a store another process holds locked, per write.
int LockTimeoutMs()
{
  // Unset or empty gives 5000 ms. The rest is clamped to 0 up to one hour: "-5" gives 0 and
  // "4000000" gives 3600000. A text that is no number reads as 0, so a locked store fails at once.
  const char* v = QorGetEnv("QOR_PDM_STANDIN_LOCK_TIMEOUT_MS");
  if (!v || !*v) return 5000;
  long ms = std::atol(v);
  return ms < 0 ? 0 : ms > 3600000 ? 3600000 : int(ms);
}

// The store's last error, for messages.
std::string StoreError() { return gStore ? sqlite3_errmsg(gStore) : "no store"; }

// Runs SQL that has no parameters. The message comes from sqlite3_exec's own buffer, which must go
// back through sqlite3_free (null is allowed there); without one the connection's last error is
// used.
bool Exec(const char* sql, std::string& error)
{
  char* text = nullptr;
  if (sqlite3_exec(gStore, sql, nullptr, nullptr, &text) == SQLITE_OK) return true;
  error = text ? text : StoreError();
  sqlite3_free(text);
  return false;
}

// A prepared statement run with text and integer parameters bound in order (never spliced into the SQL).
struct Statement {
  // Stays null when the SQL could not be prepared. Run and Row test for that, so such a failure
  // shows up there and not in the constructor.
  sqlite3_stmt* s = nullptr;
  bool done = false; // the last step reached the end of the rows
  explicit Statement(const char* sql) { sqlite3_prepare_v2(gStore, sql, -1, &s, nullptr); }
  ~Statement() { sqlite3_finalize(s); }
  Statement& Text(int i, const std::string& v)
  {
    // Parameters count from 1, columns from 0. The length is passed, so a zero byte inside the
    // text is kept, and SQLITE_TRANSIENT makes SQLite copy the bytes, so `v` need not outlive the
    // call.
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Int(int i, long long v)
  {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  // For statements that return no rows: only SQLITE_DONE is success. The reset ends the statement,
  // so it holds no lock or cursor afterwards.
  [[nodiscard]] bool Run()
  {
    bool ok = s && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
  }
  // False means either the end of the rows or an error. Only `done` tells them apart, so a loop
  // over Row must test it afterwards or a half-read table passes for a whole one.
  bool Row()
  {
    if (!s) return false;
    int rc = sqlite3_step(s);
    done = rc == SQLITE_DONE;
    return rc == SQLITE_ROW;
  }
  std::string ColText(int i)
  {
    // The text is fetched before its byte count, since fetching may convert the value and the
    // count must be that of the converted text. A NULL column becomes "".
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, i))) : std::string();
  }
  long long ColInt(int i) { return sqlite3_column_int64(s, i); }
};

// Flattens the map to key, value, key, value; Load pairs them up again by stepping two items at a
// time.
std::string EncodeMap(const std::map<std::string, std::string>& m)
{
  std::vector<std::string> items;
  for (auto& [k, v] : m) {
    items.push_back(k);
    items.push_back(v);
  }
  return QorPdmEncodeList(items);
}

// Makes the row of one file name match memory. A name no longer in db.documents has its row
// deleted, which is how a name in dirtyDocuments also carries a removal to the store. The values
// follow the column order of the documents table in CreateSchema.
bool WriteDocument(const QorPdmDatabase& db, const std::string& file)
{
  auto it = db.documents.find(file);
  if (it == db.documents.end()) return Statement("DELETE FROM documents WHERE file_name = ?1").Text(1, file).Run();
  const QorPdmDocument& d = it->second;
  return Statement("INSERT OR REPLACE INTO documents VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
    .Text(1, d.fileName).Int(2, d.objectId).Int(3, d.classId).Int(4, d.state)
    .Text(5, QorPdmEncodeList(d.treeChildren)).Text(6, QorPdmEncodeList(d.generalChildren))
    .Text(7, EncodeMap(d.attributes)).Run();
}

bool WriteConfig(const QorPdmDatabase& db, const std::string& path)
{
  auto it = db.config.find(path);
  if (it == db.config.end()) return Statement("DELETE FROM config WHERE path = ?1").Text(1, path).Run();
  return Statement("INSERT OR REPLACE INTO config VALUES (?1, ?2)").Text(1, path).Text(2, it->second).Run();
}

// An application takes one row per file type and the table has no key to replace by, so its old
// rows go first; otherwise a second write would double them. `position` counts from 0 and keeps
// the order of the types.
bool WriteApplication(const QorPdmDatabase& db, const std::string& name)
{
  if (!Statement("DELETE FROM applications WHERE name = ?1").Text(1, name).Run()) return false;
  auto it = db.applications.find(name);
  if (it == db.applications.end()) return true;
  long long position = 0;
  for (const std::string& type : it->second.fileTypes) {
    // A type without a class is stored with class 0, and Load makes no classOf entry for 0.
    auto c = it->second.classOf.find(type);
    if (!Statement("INSERT INTO applications VALUES (?1, ?2, ?3, ?4)")
           .Text(1, name).Int(2, position++).Text(3, type).Int(4, c == it->second.classOf.end() ? 0 : c->second).Run())
      return false;
  }
  return true;
}

bool WriteMeta(const QorPdmDatabase& db)
{
  std::vector<std::string> descriptors;
  for (auto& [n, id] : db.descriptors) {
    descriptors.push_back(n);
    descriptors.push_back(std::to_string(id));
  }
  std::vector<std::string> classes;
  for (auto& [id, c] : db.classes) {
    // Each class is a list of id, kind, name and then its attributes, and that encoded text is one
    // item of the outer list. Class 3 of kind 1 named "A" without attributes gives "1:31:11:A",
    // stored as "9:1:31:11:A".
    std::vector<std::string> one{std::to_string(c.id), std::to_string(c.kind), c.name};
    one.insert(one.end(), c.attributes.begin(), c.attributes.end());
    classes.push_back(QorPdmEncodeList(one));
  }
  std::pair<const char*, std::string> values[] = {
    {"next_object_id", std::to_string(db.nextObjectId)},
    {"vault", db.vault},
    {"copies", db.copies},
    {"selection", QorPdmEncodeList(db.selection)},
    {"descriptors", QorPdmEncodeList(descriptors)},
    {"classes", QorPdmEncodeList(classes)},
    {"default_links", std::to_string(db.defaultProject[0]) + " " + std::to_string(db.defaultProject[1]) + " " +
                        std::to_string(db.defaultParent[0]) + " " + std::to_string(db.defaultParent[1])},
  };
  for (auto& [k, v] : values)
    if (!Statement("INSERT OR REPLACE INTO meta VALUES (?1, ?2)").Text(1, k).Text(2, v).Run()) return false;
  return true;
}

// A whole decimal number of 64 bits.
bool Number(const std::string& text, long long& n)
{
  // Accepts the text only when the digits reach its very end: "12x", " 12", "+12" and "" fail, as
  // does a value beyond 64 bits. A leading minus is accepted.
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, n);
  return ec == std::errc() && at == end && !text.empty();
}

bool Fits32(long long n) { return n >= INT32_MIN && n <= INT32_MAX; }

// Reads the whole store over the defaults: false, with the reason, when a table cannot be read to its end, or an
// object id is not a 32-bit number, is that of two documents, or the next one is in use.
bool Load(QorPdmDatabase& db, std::string& error)
{
  // Everything is read into a copy, and `db` is assigned only at the end, so a failed load leaves
  // the caller's database untouched.
  QorPdmDatabase loaded;
  loaded.Defaults();
  // Kept at 64 bits until it has been checked. Without a next_object_id row the default stays.
  long long next = loaded.nextObjectId;
  {
    Statement s("SELECT key, value FROM meta");
    while (s.Row()) {
      std::string k = s.ColText(0), v = s.ColText(1);
      std::vector<std::string> items;
      if (k == "next_object_id") {
        if (!Number(v, next) || !Fits32(next)) {
          error = "the next object id \"" + v + "\" is not a 32-bit number";
          return false;
        }
      } else if (k == "vault") loaded.vault = v;
      else if (k == "copies") loaded.copies = v;
      else if (k == "selection") QorPdmDecodeList(v, loaded.selection);
      else if (k == "descriptors" && QorPdmDecodeList(v, items)) {
        // A stored list replaces the defaults and is not merged with them. The clear comes after
        // the decode succeeded, so an unreadable list leaves the defaults standing.
        loaded.descriptors.clear();
        for (size_t i = 0; i + 1 < items.size(); i += 2) loaded.descriptors[items[i]] = int16_t(std::atoi(items[i + 1].c_str()));
      } else if (k == "classes" && QorPdmDecodeList(v, items)) {
        loaded.classes.clear();
        for (const std::string& one : items) {
          std::vector<std::string> f;
          // The first three items are id, kind and name; an entry with fewer is skipped, which
          // also keeps `f.begin() + 3` within the list.
          if (!QorPdmDecodeList(one, f) || f.size() < 3) continue;
          QorPdmClass c;
          c.id = int16_t(std::atoi(f[0].c_str()));
          c.kind = std::atoi(f[1].c_str());
          c.name = f[2];
          c.attributes.assign(f.begin() + 3, f.end());
          loaded.classes[c.id] = c;
        }
      } else if (k == "default_links") {
        std::sscanf(v.c_str(), "%d %d %d %d", &loaded.defaultProject[0], &loaded.defaultProject[1],
                    &loaded.defaultParent[0], &loaded.defaultParent[1]);
      }
    }
    // Row also returns false on a read error, so the table counts as read only when the last step
    // reached its end.
    if (!s.done) return error = StoreError(), false;
  }
  loaded.nextObjectId = int32_t(next);
  {
    Statement s("SELECT path, value FROM config");
    while (s.Row()) loaded.config[s.ColText(0)] = s.ColText(1);
    if (!s.done) return error = StoreError(), false;
  }
  {
    // The order by position matters: fileTypes is filled by appending, so the rows must arrive in
    // the order WriteApplication numbered them.
    Statement s("SELECT name, file_type, class_id FROM applications ORDER BY name, position");
    while (s.Row()) {
      QorPdmApplication& a = loaded.applications[s.ColText(0)];
      std::string type = s.ColText(1);
      a.fileTypes.push_back(type);
      if (long long c = s.ColInt(2)) a.classOf[type] = int16_t(c);
    }
    if (!s.done) return error = StoreError(), false;
  }
  // Object ids at their full width: each names one document, and the vault folder of its file.
  std::map<long long, std::string> byId;
  {
    Statement s("SELECT file_name, object_id, class_id, state, tree, general, attributes FROM documents");
    while (s.Row()) {
      QorPdmDocument d;
      d.fileName = s.ColText(0);
      // Only an integer is an id: SQLite reads a NULL, a text or a fraction as some number (0 for NULL).
      if (int type = sqlite3_column_type(s.s, 1); type != SQLITE_INTEGER) {
        error = type == SQLITE_NULL ? "the document \"" + d.fileName + "\" has no object id"
                                    : "the object id \"" + s.ColText(1) + "\" of the document \"" + d.fileName +
                                        "\" is not a 32-bit number";
        return false;
      }
      long long id = s.ColInt(1);
      // Checked before narrowing: 4294968296 is 2^32 + 1000 and would turn into 1000, the id of
      // another document perhaps.
      if (!Fits32(id)) {
        error = "the object id " + std::to_string(id) + " of the document \"" + d.fileName + "\" is not a 32-bit number";
        return false;
      }
      // When the id is already present, emplace inserts nothing and returns the earlier entry, so
      // the message can name both documents.
      if (auto [other, added] = byId.emplace(id, d.fileName); !added) {
        error = "the documents \"" + other->second + "\" and \"" + d.fileName + "\" have the same object id " +
                std::to_string(id);
        return false;
      }
      d.objectId = int32_t(id);
      d.classId = int16_t(s.ColInt(2));
      d.state = int16_t(s.ColInt(3));
      QorPdmDecodeList(s.ColText(4), d.treeChildren);
      QorPdmDecodeList(s.ColText(5), d.generalChildren);
      std::vector<std::string> kv;
      if (QorPdmDecodeList(s.ColText(6), kv))
        for (size_t i = 0; i + 1 < kv.size(); i += 2) d.attributes[kv[i]] = kv[i + 1];
      loaded.documents[d.fileName] = d;
    }
    if (!s.done) return error = StoreError(), false;
  }
  // The next new document would take this id. With documents 1000 and 1001, a stored next id of
  // 1001 is refused, while 1002 passes.
  if (auto used = byId.find(next); used != byId.end()) {
    error = "the next object id " + std::to_string(next) + " is that of the document \"" + used->second + "\"";
    return false;
  }
  db = loaded;
  return true;
}

bool CreateSchema(std::string& error)
{
  // The journal mode stays with the file, but `synchronous` belongs to the connection, so this
  // must run after every open, even when all tables exist. IF NOT EXISTS lets it be repeated
  // without touching their rows.
  return Exec("PRAGMA journal_mode=WAL", error) && Exec("PRAGMA synchronous=FULL", error) &&
         Exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)", error) &&
         Exec("CREATE TABLE IF NOT EXISTS config (path TEXT PRIMARY KEY, value TEXT)", error) &&
         Exec("CREATE TABLE IF NOT EXISTS applications (name TEXT, position INTEGER, file_type TEXT, class_id INTEGER)",
              error) &&
         Exec("CREATE TABLE IF NOT EXISTS documents (file_name TEXT PRIMARY KEY, object_id INTEGER, class_id INTEGER, "
              "state INTEGER, tree TEXT, general TEXT, attributes TEXT)",
              error);
}

// Opens with the caller's flags; without SQLITE_OPEN_CREATE among them a missing file is an error.
// SQLite usually hands back a connection even on failure, so the message is read from it first and
// it is then closed.
bool OpenStore(const std::string& path, int flags, std::string& error)
{
  if (sqlite3_open_v2(path.c_str(), &gStore, flags | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(gStore, LockTimeoutMs());
    return true;
  }
  error = StoreError();
  sqlite3_close(gStore);
  gStore = nullptr;
  return false;
}

void CloseStore()
{
  // Closing null does nothing, so this may be called with no store open or twice in a row.
  sqlite3_close(gStore);
  gStore = nullptr;
}

// An existing store is whole and ours: the quick check passes and its tables are there.
bool CheckStore(std::string& error)
{
  Statement check("PRAGMA quick_check");
  std::string verdict = check.Row() ? check.ColText(0) : StoreError();
  if (verdict != "ok") {
    error = verdict;
    return false;
  }
  Statement tables("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                   "('meta', 'config', 'applications', 'documents')");
  // SQLite takes a file of no bytes for a valid empty database, which passes the quick check; the
  // table count is what turns it away.
  if (!tables.Row() || tables.ColInt(0) != 4) {
    error = "not a store of the stand-in (its tables are missing)";
    return false;
  }
  return true;
}

// Makes a new store whole under a name of its own, then renames it into place: a store found at `path` is
// never one cut short while it was being made.
bool CreateStore(QorPdmDatabase& db, const std::string& path, std::string& error)
{
  // The name is in the same folder as `path`, so the rename stays within one file system, and the
  // process id keeps two processes from sharing it.
  std::string fresh = path + ".new-" + std::to_string(::getpid());
  // Leftovers of an earlier process with the same id would make the O_EXCL open fail, or be read
  // as the new database's journal.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((fresh + suffix).c_str());
  // The file is made here and not by SQLite, so that it has mode 0600 from the start and is known
  // to be new.
  int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::close(fd);
  bool ok = OpenStore(fresh, SQLITE_OPEN_READWRITE, error) && CreateSchema(error) && QorPdmStoreWriteAll(db, error);
  // Must come before the rename: closing the last connection moves the write-ahead log into the
  // main file, so renaming that one file carries all the data.
  CloseStore();
  if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((fresh + suffix).c_str());
    return false;
  }
  size_t cut = path.find_last_of('/');
  // Syncing the folder makes the rename itself survive a power loss. Keeping the slash in the cut
  // turns "/a.sqlite" into "/". A folder that cannot be opened is no failure, as the store is
  // already in place.
  int folder = ::open(cut == std::string::npos ? "." : path.substr(0, cut + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}
} // namespace

// Writes each item as its byte length, a colon and its bytes, so items may hold any character
// without escaping: "ab" and "" give "2:ab0:". No items give an empty text, while one empty item
// gives "0:".
std::string QorPdmEncodeList(const std::vector<std::string>& items)
{
  std::string out;
  for (const std::string& item : items) out += std::to_string(item.size()) + ":" + item;
  return out;
}

// Reads what QorPdmEncodeList writes. An empty text is an empty list. On false, `items` holds
// those read before the malformed place.
bool QorPdmDecodeList(const std::string& text, std::vector<std::string>& items)
{
  items.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t colon = text.find(':', pos);
    // At most nine digits are allowed, so the length stays below 10^9 and cannot overflow.
    if (colon == std::string::npos || colon == pos || colon - pos > 9) return false;
    size_t length = 0;
    for (size_t i = pos; i < colon; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      length = length * 10 + size_t(text[i] - '0');
    }
    // Compares with the bytes left, without adding to a position: in "5:ab" two bytes follow the
    // colon, so a length of 5 is refused.
    if (length > text.size() - colon - 1) return false;
    items.push_back(text.substr(colon + 1, length));
    pos = colon + 1 + length;
  }
  return true;
}

namespace {
bool OpenOrMake(QorPdmDatabase& db, bool fixtureGiven, std::string& error);
}

// Keeps the reason of a failed open for QorPdmStoreFailure; a later successful open clears it.
bool QorPdmStoreOpen(QorPdmDatabase& db, bool fixtureGiven)
{
  std::string error;
  bool ok = OpenOrMake(db, fixtureGiven, error);
  gOpenFailure = ok ? std::string() : error;
  return ok;
}

namespace {
// Finds the path, makes the store if there is none, opens it and brings `db` and the file into
// agreement. A given fixture is already in `db`, so it overwrites an existing store instead of
// being loaded over; that store must still pass CheckStore first.
bool OpenOrMake(QorPdmDatabase& db, bool fixtureGiven, std::string& error)
{
  std::string home;
  std::string path = StorePath(home);
  if (path.empty()) return true;
  if (!home.empty() && db.vault.empty()) {
    db.vault = home + "/vault";
    ::mkdir(db.vault.c_str(), 0700);
  }
  struct stat st;
  // Remembered from before CreateStore, since afterwards the file is there in both cases.
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (!existed && !CreateStore(db, path, error)) {
    error = "cannot make the store " + path + ": " + error;
    return false;
  }
  if (!OpenStore(path, SQLITE_OPEN_READWRITE, error)) {
    error = "cannot open the store " + path + ": " + error;
    return false;
  }
  bool ok = true;
  if (existed) {
    // Read first, written to only once it was read whole.
    std::string vault = db.vault;
    ok = CheckStore(error);
    if (ok && !fixtureGiven && !Load(db, error)) ok = false;
    ok = ok && CreateSchema(error);
    if (ok && fixtureGiven) ok = QorPdmStoreWriteAll(db, error);
    // Load replaces the whole of `db`, the vault included. If the store names no vault, the one
    // worked out above is put back.
    if (db.vault.empty()) db.vault = vault;
  } else {
    // CreateStore has closed its connection; this is a new one and needs its own `synchronous`
    // setting.
    ok = CreateSchema(error);
  }
  if (!ok) {
    CloseStore();
    error = "the store " + path + " cannot be read (" + error + "); it is left as it is: repair it, or move it away " +
            "to start from an empty PDM";
    return false;
  }
  // A vault kept by file name only moves to the documents' own places.
  QorPdmMigrateVault(db);
  return true;
}
} // namespace

const std::string& QorPdmStoreFailure() { return gOpenFailure; }

void QorPdmStoreClose() { CloseStore(); }

// One transaction: BEGIN IMMEDIATE takes the write lock first (waiting at most the lock timeout), every
// statement must succeed and the commit too, else everything is rolled back.
namespace {
// `write` returns false at the first statement that fails and need not set `error`. COMMIT runs
// only after it returned true.
template <class F> bool Transaction(F&& write, std::string& error)
{
  if (!Exec("BEGIN IMMEDIATE", error)) return false;
  if (write() && Exec("COMMIT", error)) return true;
  // Taken before the rollback, which would replace the connection's last error.
  if (error.empty()) error = StoreError();
  // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is then on
  // again, and a second ROLLBACK would only fail.
  if (!sqlite3_get_autocommit(gStore)) {
    std::string ignored;
    Exec("ROLLBACK", ignored);
  }
  return false;
}

// Forgets what waits to be written, so it may run only after a successful commit.
void Clean(QorPdmDatabase& db)
{
  db.dirtyDocuments.clear();
  db.dirtyConfig.clear();
  db.dirtyApplications.clear();
  db.dirtyMeta = false;
  db.dirtyAll = false;
}
} // namespace

// Empties the four tables and refills them in one transaction, so a failure part of the way leaves
// the previous rows in place.
bool QorPdmStoreWriteAll(QorPdmDatabase& db, std::string& error)
{
  if (!gStore) return true;
  bool ok = Transaction(
    [&] {
      std::string e;
      if (!Exec("DELETE FROM meta", e) || !Exec("DELETE FROM config", e) || !Exec("DELETE FROM applications", e) ||
          !Exec("DELETE FROM documents", e))
        return false;
      for (auto& [p, v] : db.config)
        if (!WriteConfig(db, p)) return false;
      for (auto& [n, a] : db.applications)
        if (!WriteApplication(db, n)) return false;
      for (auto& [f, d] : db.documents)
        if (!WriteDocument(db, f)) return false;
      return WriteMeta(db);
    },
    error);
  // After a failure everything is marked as changed, so the next QorPdmStorePersist tries the full
  // rewrite again.
  if (ok) Clean(db);
  else db.dirtyAll = true;
  return ok;
}

// Writes only what the dirty sets name. Nothing is written when nothing changed, and `dirtyAll`
// hands over to the full rewrite.
bool QorPdmStorePersist(QorPdmDatabase& db, std::string& error)
{
  if (!gStore || !db.Dirty()) return true;
  if (db.dirtyAll) return QorPdmStoreWriteAll(db, error);
  bool ok = Transaction(
    [&] {
      for (const std::string& f : db.dirtyDocuments)
        if (!WriteDocument(db, f)) return false;
      for (const std::string& p : db.dirtyConfig)
        if (!WriteConfig(db, p)) return false;
      for (const std::string& n : db.dirtyApplications)
        if (!WriteApplication(db, n)) return false;
      // The meta rows also go along with any changed document, because they hold next_object_id: a
      // document stored without the advanced counter could leave the next id in use, which Load
      // refuses.
      return !(db.dirtyMeta || !db.dirtyDocuments.empty()) || WriteMeta(db);
    },
    error);
  // On failure the dirty sets stay as they are, so the next call writes these changes together
  // with its own.
  if (ok) Clean(db);
  return ok;
}
