// The stand-in's store: an SQLite database (WAL, full sync), one transaction per call that changed anything.
#include "QorPdmStandInDb.h"

#include "Kernbase/QorEnv.h"
#include "WinCompat/QorWinRegistry.h"
#include "WinCompat/QorWinServices.h"

#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {
sqlite3* gStore = nullptr;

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

bool Exec(const char* sql)
{
  char* error = nullptr;
  if (sqlite3_exec(gStore, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "qor-pdm-standin: store: %s\n", error ? error : "failure");
  sqlite3_free(error);
  return false;
}

// A prepared statement run with text and integer parameters bound in order (never spliced into the SQL).
struct Statement {
  sqlite3_stmt* s = nullptr;
  explicit Statement(const char* sql) { sqlite3_prepare_v2(gStore, sql, -1, &s, nullptr); }
  ~Statement() { sqlite3_finalize(s); }
  Statement& Text(int i, const std::string& v)
  {
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Int(int i, long long v)
  {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  bool Run()
  {
    bool ok = s && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
  }
  bool Row() { return s && sqlite3_step(s) == SQLITE_ROW; }
  std::string ColText(int i)
  {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, i))) : std::string();
  }
  long long ColInt(int i) { return sqlite3_column_int64(s, i); }
};

std::string EncodeMap(const std::map<std::string, std::string>& m)
{
  std::vector<std::string> items;
  for (auto& [k, v] : m) {
    items.push_back(k);
    items.push_back(v);
  }
  return QorPdmEncodeList(items);
}

void WriteDocument(const QorPdmDatabase& db, const std::string& file)
{
  auto it = db.documents.find(file);
  if (it == db.documents.end()) {
    Statement("DELETE FROM documents WHERE file_name = ?1").Text(1, file).Run();
    return;
  }
  const QorPdmDocument& d = it->second;
  Statement("INSERT OR REPLACE INTO documents VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
    .Text(1, d.fileName).Int(2, d.objectId).Int(3, d.classId).Int(4, d.state)
    .Text(5, QorPdmEncodeList(d.treeChildren)).Text(6, QorPdmEncodeList(d.generalChildren))
    .Text(7, EncodeMap(d.attributes)).Run();
}

void WriteApplication(const QorPdmDatabase& db, const std::string& name)
{
  Statement("DELETE FROM applications WHERE name = ?1").Text(1, name).Run();
  auto it = db.applications.find(name);
  if (it == db.applications.end()) return;
  long long position = 0;
  for (const std::string& type : it->second.fileTypes) {
    auto c = it->second.classOf.find(type);
    Statement("INSERT INTO applications VALUES (?1, ?2, ?3, ?4)")
      .Text(1, name).Int(2, position++).Text(3, type).Int(4, c == it->second.classOf.end() ? 0 : c->second).Run();
  }
}

void WriteMeta(const QorPdmDatabase& db)
{
  std::vector<std::string> descriptors;
  for (auto& [n, id] : db.descriptors) {
    descriptors.push_back(n);
    descriptors.push_back(std::to_string(id));
  }
  std::vector<std::string> classes;
  for (auto& [id, c] : db.classes) {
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
  for (auto& [k, v] : values) Statement("INSERT OR REPLACE INTO meta VALUES (?1, ?2)").Text(1, k).Text(2, v).Run();
}

void Load(QorPdmDatabase& db)
{
  QorPdmDatabase loaded;
  loaded.Defaults();
  {
    Statement s("SELECT key, value FROM meta");
    while (s.Row()) {
      std::string k = s.ColText(0), v = s.ColText(1);
      std::vector<std::string> items;
      if (k == "next_object_id") loaded.nextObjectId = int32_t(std::atol(v.c_str()));
      else if (k == "vault") loaded.vault = v;
      else if (k == "copies") loaded.copies = v;
      else if (k == "selection") QorPdmDecodeList(v, loaded.selection);
      else if (k == "descriptors" && QorPdmDecodeList(v, items)) {
        loaded.descriptors.clear();
        for (size_t i = 0; i + 1 < items.size(); i += 2) loaded.descriptors[items[i]] = int16_t(std::atoi(items[i + 1].c_str()));
      } else if (k == "classes" && QorPdmDecodeList(v, items)) {
        loaded.classes.clear();
        for (const std::string& one : items) {
          std::vector<std::string> f;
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
  }
  {
    Statement s("SELECT path, value FROM config");
    while (s.Row()) loaded.config[s.ColText(0)] = s.ColText(1);
  }
  {
    Statement s("SELECT name, file_type, class_id FROM applications ORDER BY name, position");
    while (s.Row()) {
      QorPdmApplication& a = loaded.applications[s.ColText(0)];
      std::string type = s.ColText(1);
      a.fileTypes.push_back(type);
      if (long long c = s.ColInt(2)) a.classOf[type] = int16_t(c);
    }
  }
  {
    Statement s("SELECT file_name, object_id, class_id, state, tree, general, attributes FROM documents");
    while (s.Row()) {
      QorPdmDocument d;
      d.fileName = s.ColText(0);
      d.objectId = int32_t(s.ColInt(1));
      d.classId = int16_t(s.ColInt(2));
      d.state = int16_t(s.ColInt(3));
      QorPdmDecodeList(s.ColText(4), d.treeChildren);
      QorPdmDecodeList(s.ColText(5), d.generalChildren);
      std::vector<std::string> kv;
      if (QorPdmDecodeList(s.ColText(6), kv))
        for (size_t i = 0; i + 1 < kv.size(); i += 2) d.attributes[kv[i]] = kv[i + 1];
      loaded.documents[d.fileName] = d;
    }
  }
  db = loaded;
}
} // namespace

std::string QorPdmEncodeList(const std::vector<std::string>& items)
{
  std::string out;
  for (const std::string& item : items) out += std::to_string(item.size()) + ":" + item;
  return out;
}

bool QorPdmDecodeList(const std::string& text, std::vector<std::string>& items)
{
  items.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t colon = text.find(':', pos);
    if (colon == std::string::npos || colon == pos || colon - pos > 9) return false;
    size_t length = 0;
    for (size_t i = pos; i < colon; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      length = length * 10 + size_t(text[i] - '0');
    }
    if (length > text.size() - colon - 1) return false;
    items.push_back(text.substr(colon + 1, length));
    pos = colon + 1 + length;
  }
  return true;
}

void QorPdmStoreOpen(QorPdmDatabase& db, bool fixtureGiven)
{
  std::string home;
  std::string path = StorePath(home);
  if (path.empty()) return;
  if (!home.empty() && db.vault.empty()) {
    db.vault = home + "/vault";
    ::mkdir(db.vault.c_str(), 0700);
  }
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (sqlite3_open_v2(path.c_str(), &gStore, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    std::fprintf(stderr, "qor-pdm-standin: cannot open the store %s\n", path.c_str());
    sqlite3_close(gStore);
    gStore = nullptr;
    return;
  }
  ::chmod(path.c_str(), 0600);
  sqlite3_busy_timeout(gStore, 5000);
  bool ok = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") &&
            Exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)") &&
            Exec("CREATE TABLE IF NOT EXISTS config (path TEXT PRIMARY KEY, value TEXT)") &&
            Exec("CREATE TABLE IF NOT EXISTS applications (name TEXT, position INTEGER, file_type TEXT, class_id INTEGER)") &&
            Exec("CREATE TABLE IF NOT EXISTS documents (file_name TEXT PRIMARY KEY, object_id INTEGER, class_id INTEGER, "
                 "state INTEGER, tree TEXT, general TEXT, attributes TEXT)");
  if (!ok) {
    sqlite3_close(gStore);
    gStore = nullptr;
    return;
  }
  if (existed && !fixtureGiven) {
    std::string vault = db.vault;
    Load(db);
    if (db.vault.empty()) db.vault = vault;
  } else {
    QorPdmStoreWriteAll(db);
  }
}

void QorPdmStoreWriteAll(QorPdmDatabase& db)
{
  if (!gStore) return;
  Exec("BEGIN IMMEDIATE");
  Exec("DELETE FROM meta");
  Exec("DELETE FROM config");
  Exec("DELETE FROM applications");
  Exec("DELETE FROM documents");
  for (auto& [p, v] : db.config) Statement("INSERT INTO config VALUES (?1, ?2)").Text(1, p).Text(2, v).Run();
  for (auto& [n, a] : db.applications) WriteApplication(db, n);
  for (auto& [f, d] : db.documents) WriteDocument(db, f);
  WriteMeta(db);
  Exec("COMMIT");
  db.dirtyDocuments.clear();
  db.dirtyConfig.clear();
  db.dirtyApplications.clear();
  db.dirtyMeta = false;
}

void QorPdmStorePersist(QorPdmDatabase& db)
{
  if (!gStore || (db.dirtyDocuments.empty() && db.dirtyConfig.empty() && db.dirtyApplications.empty() && !db.dirtyMeta))
    return;
  Exec("BEGIN IMMEDIATE");
  for (const std::string& f : db.dirtyDocuments) WriteDocument(db, f);
  for (const std::string& p : db.dirtyConfig) {
    auto it = db.config.find(p);
    if (it != db.config.end()) Statement("INSERT OR REPLACE INTO config VALUES (?1, ?2)").Text(1, p).Text(2, it->second).Run();
  }
  for (const std::string& n : db.dirtyApplications) WriteApplication(db, n);
  if (db.dirtyMeta || !db.dirtyDocuments.empty()) WriteMeta(db);
  Exec("COMMIT");
  db.dirtyDocuments.clear();
  db.dirtyConfig.clear();
  db.dirtyApplications.clear();
  db.dirtyMeta = false;
}
